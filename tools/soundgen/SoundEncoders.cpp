// The WAV writer (field by field, little-endian) and the Ogg writer.
#include "SoundEncoders.h"

#include "VorbisWriter.h"

#include <cstdio>
#include <cstring>
#include <memory>

namespace soundgen {
namespace {

// Assembles a complete WAV file in memory, header first, and writes it to disk in one call, while
// Ogg output is handed over to the Vorbis writer. Multi-byte fields pass through two helpers that
// emit the low byte first, so the bytes don't depend on the byte order of the machine. A file that
// can't be opened, or a short write, makes the WAV writer return false.
struct FileCloser
{
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

void Put32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(v >> (8 * i)));
}
void Put16(std::vector<uint8_t>& out, uint16_t v)
{
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}
void PutTag(std::vector<uint8_t>& out, const char* tag) { out.insert(out.end(), tag, tag + 4); }

bool WriteAll(const std::string& path, const std::vector<uint8_t>& bytes)
{
    File f(std::fopen(path.c_str(), "wb"));
    if (!f)
        return false;
    return std::fwrite(bytes.data(), 1, bytes.size(), f.get()) == bytes.size();
}

} // namespace

bool WriteWav(const std::string& path, const std::vector<int16_t>& samples, int rate)
{
    // Two bytes per mono sample, so 22050 samples give 44100 data bytes.
    const uint32_t dataBytes = uint32_t(samples.size() * 2);
    std::vector<uint8_t> out;
    PutTag(out, "RIFF");
    // The RIFF size leaves out its own tag and size field: the 44 header bytes less those 8 are
    // 36.
    Put32(out, 36 + dataBytes);
    PutTag(out, "WAVE");
    PutTag(out, "fmt ");
    Put32(out, 16);
    Put16(out, 1);             // PCM
    Put16(out, 1);             // channels
    Put32(out, uint32_t(rate));
    Put32(out, uint32_t(rate) * 2);
    Put16(out, 2);             // block alignment
    Put16(out, 16);            // bits per sample
    PutTag(out, "data");
    Put32(out, dataBytes);
    for (int16_t s : samples)
        Put16(out, uint16_t(s));
    return WriteAll(path, out);
}

bool WriteOgg(const std::string& path, const std::vector<int16_t>& samples, int rate, int serial,
              float quality)
{
    return vorbiswriter::WriteVorbisFile(path, samples, 1, rate, serial, quality, "soundgen");
}

} // namespace soundgen
