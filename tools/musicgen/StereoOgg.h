// Writing interleaved stereo 16-bit samples as an Ogg Vorbis file with a fixed serial number, so
// that the same samples always give the same bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace musicgen {

bool WriteStereoOgg(const std::string& path, const std::vector<int16_t>& interleaved, int rate, int serial,
                    float quality);

} // namespace musicgen
