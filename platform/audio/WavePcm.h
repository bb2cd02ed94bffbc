// RIFF/WAVE files of integer PCM read from memory: the format chunk and where the samples lie.
#pragma once

#include <cstddef>
#include <cstdint>

namespace plat {

inline uint32_t Le32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
inline uint16_t Le16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

struct WavePcm
{
    int channels = 0;
    uint32_t rate = 0;
    int bits = 0;
    const uint8_t* data = nullptr;
    uint64_t declared = 0;  // the data chunk's own length
    uint64_t available = 0; // what of it the file holds
};

// True for a WAVE of 8- or 16-bit PCM in one or two channels with a data chunk after its format.
// Chunks of odd length are padded to even; the pad may be missing at the end of the file.
bool ParseWavePcm(const uint8_t* p, size_t size, WavePcm& out);

} // namespace plat
