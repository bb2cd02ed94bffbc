/*
 * Walks the chunks of a RIFF/WAVE image in memory and reports its format fields and where its
 * samples start. Nothing is copied: the result points into the caller's buffer, which must outlive
 * it.
 */
#include "platform/audio/WavePcm.h"

#include <algorithm>
#include <cstring>

namespace plat {

bool ParseWavePcm(const uint8_t* p, size_t size, WavePcm& out)
{
    if (size < 12 || std::memcmp(p, "RIFF", 4) != 0 || std::memcmp(p + 8, "WAVE", 4) != 0)
        return false;
    uint64_t at = 12;
    bool haveFormat = false;
    while (at + 8 <= size) {
        const uint8_t* chunk = p + at;
        const uint64_t length = Le32(chunk + 4);
        const uint64_t body = at + 8;
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            if (length < 16 || length > size - body || Le16(p + body) != 1)
                return false;
            // These fields are stored before the later checks, so a false return can still leave
            // them changed.
            out.channels = Le16(p + body + 2);
            out.rate = Le32(p + body + 4);
            out.bits = Le16(p + body + 14);
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0) {
            if (!haveFormat || out.channels < 1 || out.channels > 2 || (out.bits != 8 && out.bits != 16) ||
                out.rate == 0)
                return false;
            out.data = p + body;
            out.declared = length;
            // A data chunk cut short is accepted: 1000 bytes declared with 600 left gives 600
            // available.
            out.available = std::min<uint64_t>(length, size - body);
            return true;
        }
        if (length > size - body)
            return false;
        at = body + length + (length & 1);
    }
    return false;
}

} // namespace plat
