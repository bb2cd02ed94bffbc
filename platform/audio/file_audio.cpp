// File output: mixes with the program's clock and writes raw 16-bit little-endian stereo.
#include "platform/audio/ClockedAudioBackend.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace plat {
namespace {

class FileAudioBackend final : public ClockedAudioBackend
{
public:
    explicit FileAudioBackend(std::string path) : mPath(std::move(path)) {}
    // Close runs here because a virtual call made from the base destructor would no longer reach
    // this class's End.
    ~FileAudioBackend() override { Close(); }

protected:
    bool Begin() override
    {
        mFile = std::fopen(mPath.c_str(), "wb");
        if (!mFile) mError = mPath + ": " + std::strerror(errno);
        return mFile != nullptr;
    }

public:
    std::string OpenError() const override { return mError; }

protected:
    void Consume(const int16_t* samples, uint32_t frames) override
    {
        const size_t n = size_t(frames) * AudioMixer::kChannels;
        // The buffer is a member so that its capacity is reused from one block to the next.
        mBytes.resize(n * 2);
        for (size_t i = 0; i < n; ++i) {
            // Going through an unsigned value and separate bytes fixes the order whatever the
            // host's: -2 becomes 0xFFFE and is written as FE, FF.
            const uint16_t v = uint16_t(samples[i]);
            mBytes[2 * i] = uint8_t(v & 0xFF);
            mBytes[2 * i + 1] = uint8_t(v >> 8);
        }
        std::fwrite(mBytes.data(), 1, mBytes.size(), mFile);
    }
    void End() override
    {
        if (mFile)
            std::fclose(mFile);
        // Clearing the pointer makes a second End do nothing instead of closing the same file
        // twice.
        mFile = nullptr;
    }

private:
    std::string mPath;
    std::string mError;
    std::FILE* mFile = nullptr;
    std::vector<uint8_t> mBytes;
};

} // namespace

std::unique_ptr<AudioBackend> CreateFileAudioBackend(const std::string& path)
{
    return std::make_unique<FileAudioBackend>(path);
}

} // namespace plat
