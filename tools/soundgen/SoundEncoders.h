// Writing mono 16-bit samples as a plain WAV file or an Ogg Vorbis file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace soundgen {

// RIFF/WAVE, PCM, 1 channel, 16 bits. False when the file cannot be written.
bool WriteWav(const std::string& path, const std::vector<int16_t>& samples, int rate);
// Ogg Vorbis at the given quality (-0.1 to 1.0) with a fixed stream serial number, so that the same
// samples always give the same bytes.
bool WriteOgg(const std::string& path, const std::vector<int16_t>& samples, int rate, int serial,
              float quality);

} // namespace soundgen
