/*
 * Builds small RIFF files in memory and checks what ParseWavePcm accepts and reports. Put32 writes
 * the sizes, Chunk wraps a body in its header, Fmt makes the format chunk and Riff joins the
 * chunks behind the file header. Each table row changes one thing about a good file, so a failure
 * points at one rule.
 */
#include "platform/audio/WavePcm.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

void Put32(Bytes& b, uint32_t v)
{
    // Lowest byte first, as RIFF stores numbers: 22050 (0x5622) becomes 22 56 00 00.
    for (int i = 0; i < 4; ++i)
        b.push_back(uint8_t(v >> (8 * i)));
}

// With `claimed` left at ~0u the header holds the real body size; another value makes the header
// disagree with the body. The pad byte is not counted: a body of {7, 7, 7} has size 3 but takes 4
// bytes after the header.
Bytes Chunk(const char* tag, const Bytes& body, bool pad = true, uint32_t claimed = ~0u)
{
    Bytes c(tag, tag + 4);
    Put32(c, claimed == ~0u ? uint32_t(body.size()) : claimed);
    c.insert(c.end(), body.begin(), body.end());
    if (pad && (body.size() & 1))
        c.push_back(0);
    return c;
}

Bytes Fmt(uint16_t format, uint16_t channels, uint32_t rate, uint16_t bits)
{
    Bytes b{uint8_t(format), uint8_t(format >> 8), uint8_t(channels), uint8_t(channels >> 8)};
    Put32(b, rate);
    // Bytes per second: 22050 * 1 * 16 / 8 = 44100.
    Put32(b, rate * channels * bits / 8);
    b.push_back(uint8_t(channels * bits / 8));
    b.push_back(0);
    b.push_back(uint8_t(bits));
    b.push_back(0);
    return Chunk("fmt ", b);
}

Bytes Riff(const std::vector<Bytes>& chunks)
{
    Bytes w{'R', 'I', 'F', 'F'};
    // The size in the file header stays 0, and the good rows must still be accepted.
    Put32(w, 0);
    w.insert(w.end(), {'W', 'A', 'V', 'E'});
    for (const auto& c : chunks)
        w.insert(w.end(), c.begin(), c.end());
    return w;
}

TEST(WavePcm, FilesAreReadOrRefused)
{
    const Bytes pcm{1, 2, 3, 4};
    struct Case
    {
        const char* what;
        Bytes file;
        bool ok;
        // `declared` is the size the data chunk claims, `available` the bytes really there: 10 and
        // 4 in the "short data" row.
        uint64_t declared, available;
    } cases[] = {
        {"plain", Riff({Fmt(1, 1, 22050, 16), Chunk("data", pcm)}), true, 4, 4},
        {"odd chunk padded before data", Riff({Fmt(1, 1, 22050, 16), Chunk("note", {7, 7, 7}), Chunk("data", pcm)}), true, 4, 4},
        {"short data", Riff({Fmt(1, 2, 8000, 8), Chunk("data", pcm, true, 10)}), true, 10, 4},
        // An odd chunk at the very end, its pad byte missing: no data, and no read past the end.
        {"odd last chunk unpadded", Riff({Fmt(1, 1, 22050, 16), Chunk("note", {7, 7, 7}, false)}), false, 0, 0},
        {"data before format", Riff({Chunk("data", pcm), Fmt(1, 1, 22050, 16)}), false, 0, 0},
        {"compressed", Riff({Fmt(2, 1, 22050, 16), Chunk("data", pcm)}), false, 0, 0},
        {"three channels", Riff({Fmt(1, 3, 22050, 16), Chunk("data", pcm)}), false, 0, 0},
        {"chunk past the end", Riff({Fmt(1, 1, 22050, 16), Chunk("note", {1}, false, 0xFFFFFFF0u)}), false, 0, 0},
        {"not a wave", Bytes{'R', 'I', 'F', 'F', 0, 0, 0, 0, 'A', 'V', 'I', ' '}, false, 0, 0},
    };
    for (const auto& c : cases) {
        // An exact-size copy, so that a read past the end is seen by the address checker.
        std::vector<uint8_t> exact(c.file);
        plat::WavePcm w;
        EXPECT_EQ(plat::ParseWavePcm(exact.data(), exact.size(), w), c.ok) << c.what;
        if (c.ok) {
            EXPECT_EQ(w.declared, c.declared) << c.what;
            EXPECT_EQ(w.available, c.available) << c.what;
            EXPECT_EQ(std::memcmp(w.data, pcm.data(), 4), 0) << c.what;
        }
    }
}

} // namespace
