// Encoding interleaved 16-bit samples as an Ogg Vorbis file with a fixed stream serial number, so
// that the same samples always give the same bytes. Shared by the content generators.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vorbiswriter {

// `interleaved` holds frames of `channels` samples each; `quality` runs from -0.1 to 1.0 and
// `encoder` names the tool in the stream's comment. False when the encoder refuses the format or
// the file cannot be written.
bool WriteVorbisFile(const std::string& path, const std::vector<int16_t>& interleaved, int channels, int rate,
                     int serial, float quality, const char* encoder);

} // namespace vorbiswriter
