// The image decoders refuse, before allocating, an image larger than the size limit or one whose
// header claims more pixels than the file's data could make; real images at the same sizes still
// decode.
#include "duzeze/appframework/files/ImageLib.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

void Put16(Bytes& out, uint32_t v)
{
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}

void Put32BE(Bytes& out, uint32_t v)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(uint8_t(v >> shift));
}

// A 35-byte GIF: a two-colour table, an image descriptor claiming width x height, and three bytes
// of LZW data.
Bytes ShortGif(uint32_t width, uint32_t height)
{
    Bytes out = {'G', 'I', 'F', '8', '9', 'a'};
    Put16(out, width);
    Put16(out, height);
    out.insert(out.end(), {0x80, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, ','});
    Put16(out, 0);
    Put16(out, 0);
    Put16(out, width);
    Put16(out, height);
    out.insert(out.end(), {0, 2, 2, 0x44, 0x01, 0, ';'});
    return out;
}

// A GIF of one colour whose LZW data is written out in full (each code one pixel longer than the
// last, as an encoder makes it).
Bytes SolidGif(uint32_t width, uint32_t height)
{
    Bytes out = ShortGif(width, height);
    out.resize(out.size() - 5); // back to the minimum code size
    Bytes stream;
    uint32_t bits = 0;
    int count = 0;
    int codeWidth = 3;
    auto emit = [&](int code) {
        bits |= uint32_t(code) << count;
        count += codeWidth;
        while (count >= 8) {
            stream.push_back(uint8_t(bits));
            bits >>= 8;
            count -= 8;
        }
    };
    const int clear = 4;
    emit(clear);
    // After a clear, code 0 is one pixel and code 6 + k a run of k + 2 pixels, added one per code.
    uint64_t left = uint64_t(width) * height;
    int next = clear + 2;
    uint64_t longest = 1; // the longest run the table holds
    while (left > 0) {
        if (next >= 4095) {
            emit(clear);
            codeWidth = 3;
            next = clear + 2;
            longest = 1;
        }
        const uint64_t run = std::min(longest, left);
        emit(run == 1 ? 0 : int(clear + 2 + (run - 2)));
        left -= run;
        // The entry this code adds is the run and one more pixel.
        ++next;
        if (run == longest)
            ++longest;
        if (next > (1 << codeWidth) && codeWidth < 12)
            ++codeWidth;
    }
    emit(clear + 1);
    if (count > 0)
        stream.push_back(uint8_t(bits));
    for (size_t at = 0; at < stream.size(); at += 255) {
        const size_t n = std::min<size_t>(255, stream.size() - at);
        out.push_back(uint8_t(n));
        out.insert(out.end(), stream.begin() + std::ptrdiff_t(at), stream.begin() + std::ptrdiff_t(at + n));
    }
    out.insert(out.end(), {0, ';'});
    return out;
}

// A PNG signature and header claiming width x height, then an empty data chunk.
Bytes ShortPng(uint32_t width, uint32_t height)
{
    Bytes out = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    Put32BE(out, 13);
    out.insert(out.end(), {'I', 'H', 'D', 'R'});
    Put32BE(out, width);
    Put32BE(out, height);
    out.insert(out.end(), {8, 6, 0, 0, 0});
    Put32BE(out, 0); // the CRC is not checked before the size
    Put32BE(out, 2);
    out.insert(out.end(), {'I', 'D', 'A', 'T', 0x78, 0x9C, 0, 0, 0, 0});
    return out;
}

Bytes ShortTga(uint32_t width, uint32_t height, size_t pixelBytes)
{
    Bytes out = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    Put16(out, width);
    Put16(out, height);
    out.insert(out.end(), {32, 0x28});
    out.resize(out.size() + pixelBytes, 0x7F);
    return out;
}

TEST(ImageLimits, HeadersClaimingMoreThanTheFileHoldsAreRefused)
{
    const struct
    {
        const char* what;
        Bytes bytes;
        ImageLib::ImagePtr (*decode)(const uint8_t*, size_t);
    } cases[] = {
        {"35-byte GIF of 8000 x 8000", ShortGif(8000, 8000), &ImageLib::DecodeGIFImage},
        {"35-byte GIF of 1024 x 1024", ShortGif(1024, 1024), &ImageLib::DecodeGIFImage},
        {"GIF of 65535 x 65535", ShortGif(65535, 65535), &ImageLib::DecodeGIFImage},
        {"GIF of 16385 x 1", SolidGif(16385, 1), &ImageLib::DecodeGIFImage},
        {"PNG of 16000 x 16000", ShortPng(16000, 16000), &ImageLib::DecodePNGImage},
        {"PNG of 4000 x 4000", ShortPng(4000, 4000), &ImageLib::DecodePNGImage},
        {"PNG of 16385 x 1", ShortPng(16385, 1), &ImageLib::DecodePNGImage},
        {"TGA of 4096 x 4096 with 100 bytes", ShortTga(4096, 4096, 100), &ImageLib::DecodeTGAImage},
        {"TGA of 2 x 2 one byte short", ShortTga(2, 2, 15), &ImageLib::DecodeTGAImage},
        {"TGA of 65535 x 65535", ShortTga(65535, 65535, 64), &ImageLib::DecodeTGAImage},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.decode(c.bytes.data(), c.bytes.size()), nullptr);
    }
    EXPECT_EQ(ShortGif(8000, 8000).size(), 35u);
}

TEST(ImageLimits, RealImagesOfTheSameSizesDecode)
{
    const Bytes gif = SolidGif(1024, 1024);
    ImageLib::ImagePtr image = ImageLib::DecodeGIFImage(gif.data(), gif.size());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->mWidth, 1024);
    EXPECT_EQ(image->mBits[1024 * 1024 - 1], 0xFF000000u);

    const Bytes wide = SolidGif(16384, 1);
    image = ImageLib::DecodeGIFImage(wide.data(), wide.size());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->mWidth, 16384);

    const Bytes tga = ShortTga(2, 2, 16);
    image = ImageLib::DecodeTGAImage(tga.data(), tga.size());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->mBits[3], 0x7F7F7F7Fu);
}

} // namespace
