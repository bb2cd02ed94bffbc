/*
 * Checks the picture decoders and writers of ImageLib against files and byte strings built on the
 * spot. Helpers encode TGA and GIF by hand and use libpng and libjpeg directly for variants the
 * library's own writers do not produce; the results come back as 0xAARRGGBB pixels and are
 * compared one by one. Fixture tests put their files in a scratch folder and look at how a name
 * leads to a format and to an alpha companion. The last part asks for the same pictures with
 * DecodeAhead running, and compares them with what GetPixels gave before it was started.
 */
#include "duzeze/appframework/files/ImageLib.h"

#include "appframework/TestFiles.h"

#include <gtest/gtest.h>

#include <png.h>
#include <cstdio>
#include <jpeglib.h>

#include <map>

namespace {

using namespace testfiles;
using ImageLib::Image;
using ImageLib::ImagePtr;

// A picture of one colour, given as 0xAARRGGBB; the Image constructor has already sized mBits for
// w times h pixels.
Image Solid(int32_t w, int32_t h, uint32_t argb)
{
    Image image(w, h);
    std::fill(image.mBits.begin(), image.mBits.end(), argb);
    return image;
}

// Low byte first, as both TGA and GIF store their sizes: 0x0102 becomes 02 01. Bits above the
// sixteenth are dropped.
void Put16(Bytes& out, uint32_t v)
{
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

// Builds an 18-byte header, with type 2 for uncompressed true colour, and then the pixels. The
// pixel count is not checked against w and h, which lets a case supply too few.
Bytes Tga(uint32_t w, uint32_t h, uint8_t descriptor, const std::vector<uint32_t>& pixels)
{
    Bytes out = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    Put16(out, w);
    Put16(out, h);
    out.push_back(32);
    out.push_back(descriptor);
    // Low byte first gives blue, green, red, alpha: 0x11223344 is stored as 44 33 22 11.
    for (uint32_t p : pixels)
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<uint8_t>(p >> (8 * i)));
    return out;
}

// A GIF encoder for the tests: LZW with the dictionary rules of the format.
struct GifSpec
{
    uint32_t width, height;
    std::vector<uint32_t> palette; // RGB
    std::vector<uint8_t> indices;  // in the order they are stored (interlaced order when so)
    // A negative value leaves out the graphic control extension altogether, so no index is
    // transparent.
    int transparent = -1;
    bool interlaced = false;
    bool localTable = false;
    // Must be large enough for every index: 2 bits cover indices 0 to 3, and a 16-colour picture
    // needs 4.
    int minimumCodeSize = 2;
};

// Writes the parts in file order: screen descriptor, global table if wanted, extensions, image
// descriptor, local table if wanted, then the LZW codes cut into blocks. The codes are collected
// in a separate stream first because each block starts with its length.
Bytes Gif(const GifSpec& s)
{
    Bytes out = {'G', 'I', 'F', '8', '9', 'a'};
    Put16(out, s.width);
    Put16(out, s.height);
    int tableBits = 1;
    // A GIF colour table holds a power of two of entries: three colours give 2 bits and four
    // entries, the spare one filled with black.
    while ((1u << tableBits) < s.palette.size())
        ++tableBits;
    auto table = [&]() {
        for (size_t i = 0; i < (1u << tableBits); ++i) {
            const uint32_t c = i < s.palette.size() ? s.palette[i] : 0;
            out.push_back(static_cast<uint8_t>(c >> 16));
            out.push_back(static_cast<uint8_t>(c >> 8));
            out.push_back(static_cast<uint8_t>(c));
        }
    };
    // The top bit announces a global table and the low three bits hold its size as bits minus one,
    // so four entries give 0x81.
    out.push_back(s.localTable ? 0x00 : static_cast<uint8_t>(0x80 | (tableBits - 1)));
    out.push_back(0);
    out.push_back(0);
    if (!s.localTable)
        table();
    // An application extension and a comment, which the reader skips.
    const std::string app = "NETSCAPE2.0";
    out.insert(out.end(), {0x21, 0xFF, 11});
    out.insert(out.end(), app.begin(), app.end());
    out.insert(out.end(), {3, 1, 0, 0, 0, 0x21, 0xFE, 2, 'h', 'i', 0});
    // The transparent index applies to the image that follows, so this block has to stand before
    // the image descriptor.
    if (s.transparent >= 0)
        out.insert(out.end(), {0x21, 0xF9, 4, 1, 0, 0, static_cast<uint8_t>(s.transparent), 0});
    out.push_back(',');
    Put16(out, 0);
    Put16(out, 0);
    Put16(out, s.width);
    Put16(out, s.height);
    // 0x40 marks interlaced rows; a local table sets 0x80 and its size the same way as the global
    // one.
    out.push_back(static_cast<uint8_t>((s.interlaced ? 0x40 : 0) | (s.localTable ? 0x80 | (tableBits - 1) : 0)));
    if (s.localTable)
        table();
    out.push_back(static_cast<uint8_t>(s.minimumCodeSize));

    Bytes stream;
    uint32_t bits = 0;
    int count = 0;
    // For a minimum size of 2, codes 0 to 3 are colours, 4 clears the dictionary, 5 ends the data,
    // and 6 is the first free one. Codes therefore start out 3 bits wide.
    const int clear = 1 << s.minimumCodeSize;
    int width = s.minimumCodeSize + 1;
    int next = clear + 2;
    // Packs codes from the low bit upwards. For codes 4, 0 and 1 at 3 bits each, the first byte is
    // 4 | 0 << 3 | 1 << 6 = 0x44 and one bit waits for the next code. Fewer than 8 bits remain
    // after each call, so the 32-bit buffer has ample room.
    auto emit = [&](int code) {
        bits |= static_cast<uint32_t>(code) << count;
        count += width;
        while (count >= 8) {
            stream.push_back(static_cast<uint8_t>(bits));
            bits >>= 8;
            count -= 8;
        }
    };
    emit(clear);
    std::map<std::pair<int, int>, int> dictionary;
    int w = s.indices.empty() ? -1 : s.indices[0];
    // w is the code of the longest known string so far; it grows while the dictionary knows it
    // with the next index added. Otherwise w goes out and the longer string gets a new code.
    // Indices 1, 1, 1, 1 come out as 4, 1, 6, 1, 5, where 6 stands for two ones.
    for (size_t i = 1; i < s.indices.size(); ++i) {
        const int c = s.indices[i];
        const auto it = dictionary.find({w, c});
        if (it != dictionary.end()) {
            w = it->second;
            continue;
        }
        emit(w);
        dictionary[{w, c}] = next++;
        // Widens once a code has been assigned that needs the extra bit: after code 8 is given
        // out, next is 9 and the width goes from 3 to 4. The decoder learns each entry one code
        // later, and both must switch at the same code. The dictionary is not cleared when full,
        // so pictures must be small enough to stay within GIF's 4096 codes.
        if (next > (1 << width))
            ++width;
        w = c;
    }
    if (w >= 0)
        emit(w);
    emit(clear + 1);
    // The last bits go out as a byte padded with zeros.
    if (count > 0)
        stream.push_back(static_cast<uint8_t>(bits));
    // A data block has a one-byte length, so it carries at most 255 bytes; a block of length 0
    // ends the chain.
    for (size_t i = 0; i < stream.size(); i += 255) {
        const size_t n = std::min<size_t>(255, stream.size() - i);
        out.push_back(static_cast<uint8_t>(n));
        out.insert(out.end(), stream.begin() + static_cast<long>(i), stream.begin() + static_cast<long>(i + n));
    }
    out.push_back(0);
    out.push_back(';');
    return out;
}

// PNG files the writer does not make: 16 bits per channel, interlaced.
void WriteSpecialPng(const std::string& path, int bitDepth, bool interlaced, uint32_t w, uint32_t h,
                     const std::function<void(uint32_t, uint32_t, uint8_t*)>& pixel)
{
    // The callback fills one RGB pixel in place: 3 bytes at depth 8, or 6 at depth 16, where PNG
    // wants the high byte of each sample first.
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, f);
    png_set_IHDR(png, info, w, h, bitDepth, PNG_COLOR_TYPE_RGB, interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    const size_t bytesPerPixel = bitDepth == 16 ? 6 : 3;
    std::vector<uint8_t> image(w * h * bytesPerPixel);
    std::vector<png_bytep> rows(h);
    for (uint32_t y = 0; y < h; ++y) {
        rows[y] = image.data() + y * w * bytesPerPixel;
        for (uint32_t x = 0; x < w; ++x)
            pixel(x, y, rows[y] + x * bytesPerPixel);
    }
    // Takes the whole picture at once, because libpng goes over the rows several times itself when
    // the file is interlaced.
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
}

// Gives every sample the same value, so the decoded colour can be predicted despite lossy
// compression.
void WriteJpeg(const std::string& path, J_COLOR_SPACE space, int components, uint32_t w, uint32_t h, uint8_t value)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, f);
    info.image_width = w;
    info.image_height = h;
    info.input_components = components;
    info.in_color_space = space;
    // The input colour space must be set before this call, which derives the file's own colour
    // space and components from it.
    jpeg_set_defaults(&info);
    jpeg_start_compress(&info, TRUE);
    std::vector<JSAMPLE> row(w * static_cast<uint32_t>(components), value);
    // libjpeg advances next_scanline itself, so handing in the same row each time still ends the
    // loop.
    while (info.next_scanline < h) {
        JSAMPROW p = row.data();
        jpeg_write_scanlines(&info, &p, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::fclose(f);
}

class ImageLibFiles : public testing::Test
{
protected:
    // GoogleTest has set the current test before it builds the fixture, so the folder can take the
    // test's name.
    ScratchFolder folder{testing::UnitTest::GetInstance()->current_test_info()->name()};

    // Writes with the library's own PNG writer and returns the full path for use as a request.
    std::string Png(const std::string& name, const Image& image)
    {
        const std::string path = folder / name;
        EXPECT_TRUE(ImageLib::WritePNGImage(path, image));
        return path;
    }
};

// Four files share one base name, and each is told apart by its colour or size. Removing the one
// just found uncovers the next in the order. The JPEG is known by its width of 8, as its colours
// may shift in compression.
TEST_F(ImageLibFiles, TriesPngJpegTgaGifInThatOrder)
{
    Png("img.png", Solid(2, 2, 0xFFFF0000));
    ASSERT_TRUE(ImageLib::WriteJPEGImage(folder / "img.jpg", Solid(8, 8, 0xFF00FF00)));
    WriteFile(folder / "img.tga", Tga(1, 1, 0x28, {0x80000080}));
    WriteFile(folder / "img.gif", Gif({1, 1, {0x0000FF, 0}, {0}}));

    const std::string name = folder / "img";
    ImagePtr image = ImageLib::GetImage(name, false);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->mBits[0], 0xFFFF0000u);

    std::filesystem::remove(folder / "img.png");
    image = ImageLib::GetImage(name, false);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->mWidth, 8);

    std::filesystem::remove(folder / "img.jpg");
    image = ImageLib::GetImage(name, false);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->mBits[0], 0x80000080u);

    std::filesystem::remove(folder / "img.tga");
    image = ImageLib::GetImage(name, false);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->mBits[0], 0xFF0000FFu);
}

TEST_F(ImageLibFiles, ExtensionChoosesTheFormatWithoutRegardToCase)
{
    Png("img.png", Solid(2, 2, 0xFF123456));
    WriteFile(folder / "img.gif", Gif({1, 1, {0x0000FF, 0}, {0}}));
    ImagePtr image = ImageLib::GetImage(folder / "img.PNG", false);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->mBits[0], 0xFF123456u);
    // img.png and img.gif are both there, yet an extension the library does not read is not
    // swapped for one it does.
    EXPECT_EQ(ImageLib::GetImage(folder / "img.bmp", false), nullptr);
    image = ImageLib::GetImage(folder / "img.gif", false);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->mBits[0], 0xFF0000FFu);
    // The later of '\' and '/' separates the folder: the dot in "v1.0" is not an extension.
    std::filesystem::create_directories(folder / "v1.0");
    Png("v1.0/x.png", Solid(1, 1, 0xFF000001));
    EXPECT_NE(ImageLib::GetImage(folder.rel + "\\v1.0/x", false), nullptr);
}

TEST_F(ImageLibFiles, AlphaCompanionsGiveTheAlphaChannel)
{
    // "_name": colour 0x00RRGGBB keeps its colour and takes the blue of the alpha image.
    Png("a.png", Solid(2, 2, 0xFF102030));
    Png("_a.png", Solid(2, 2, 0xFF000077));
    ImagePtr image = ImageLib::GetImage(folder / "a.png");
    ASSERT_NE(image, nullptr);
    // The 0x77 is the blue byte of the companion 0xFF000077; the companion's own alpha of 0xFF
    // plays no part.
    EXPECT_EQ(image->mBits[3], 0x77102030u);

    // "name_" for a name without an extension.
    Png("b.png", Solid(2, 2, 0xFF405060));
    Png("b_.png", Solid(2, 2, 0xFF000011));
    image = ImageLib::GetImage(folder / "b");
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->mBits[0], 0x11405060u);
    // ...which the name with an extension never finds.
    image = ImageLib::GetImage(folder / "b.png");
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->mBits[0], 0xFF405060u);

    // A named alpha file, in any format.
    WriteFile(folder / "mask.tga", Tga(2, 2, 0x28, {0x22, 0x22, 0x22, 0x22}));
    // The alpha name says .png while the file on disk is mask.tga, so its extension does not bind
    // the format. The mask's blue 0x22 becomes the alpha.
    image = ImageLib::GetImage(folder / "b.png", true, folder / "mask.png");
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->mBits[0], 0x22405060u);
}

TEST_F(ImageLibFiles, AlphaOfAnotherSizeLeavesTheColourImage)
{
    Png("c.png", Solid(2, 2, 0xFF102030));
    // One column wider than the picture, so its alpha cannot be matched pixel by pixel and is
    // ignored.
    Png("_c.png", Solid(3, 2, 0xFF000077));
    ImagePtr image = ImageLib::GetImage(folder / "c.png");
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->mWidth, 2);
    EXPECT_EQ(image->mBits[0], 0xFF102030u);
}

TEST_F(ImageLibFiles, AlphaAloneGivesTheComposeColour)
{
    Image mask(2, 1);
    // Just the blue bytes count, 0xAB and 0x34; the red and green of the second pixel must leave
    // no trace in the result.
    mask.mBits = {0xFF0000AB, 0xFF121234};
    Png("_d.png", mask);
    ImagePtr image = ImageLib::GetImage(folder / "d.png");
    ASSERT_NE(image, nullptr);
    // There is no d.png here, so the mask alone makes the picture: its blue goes on top as alpha
    // and the compose colour fills the rest, white unless one is given.
    EXPECT_EQ(image->mBits, (std::vector<uint32_t>{0xABFFFFFF, 0x34FFFFFF}));
    image = ImageLib::GetImage(folder / "d.png", true, "", 0x123456);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->mBits, (std::vector<uint32_t>{0xAB123456, 0x34123456}));
    EXPECT_EQ(ImageLib::GetImage(folder / "none.png"), nullptr);
}

TEST(ImageLib, GifTransparencyAndPalette)
{
    // Index 1 is green in the palette but declared transparent, and must come out as zero in all
    // four channels, not as green with alpha 0.
    GifSpec s{3, 1, {0xFF0000, 0x00FF00, 0x0000FF}, {0, 1, 3}};
    s.transparent = 1;
    ImagePtr image = ImageLib::DecodeGIFImage(Gif(s).data(), Gif(s).size());
    ASSERT_NE(image, nullptr);
    // Index 3 lies beyond the three colours: the table's fourth entry is black.
    EXPECT_EQ(image->mBits, (std::vector<uint32_t>{0xFFFF0000, 0x00000000, 0xFF000000}));

    // The global table now disappears from the file, so the colours can come from the local one
    // alone, and index 1 is opaque green again.
    s.localTable = true;
    s.transparent = -1;
    const Bytes local = Gif(s);
    image = ImageLib::DecodeGIFImage(local.data(), local.size());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->mBits[1], 0xFF00FF00u);
}

TEST(ImageLib, GifInterlacedRowsComeOutInOrder)
{
    // Ten rows of one pixel, row r holding index r; stored in the four-pass order.
    std::vector<uint32_t> palette;
    for (uint32_t i = 0; i < 16; ++i)
        palette.push_back(i * 0x010101);
    GifSpec s{1, 10, palette, {}};
    s.interlaced = true;
    s.minimumCodeSize = 4;
    // The passes start at rows 0, 4, 2 and 1 and step by 8, 8, 4 and 2. Ten rows make the first
    // pass hold two rows, 0 and 8.
    for (uint8_t row : {0, 8, 4, 2, 6, 1, 3, 5, 7, 9})
        s.indices.push_back(row);
    const Bytes gif = Gif(s);
    ImagePtr image = ImageLib::DecodeGIFImage(gif.data(), gif.size());
    ASSERT_NE(image, nullptr);
    // The palette entry for index r is the grey r * 0x010101, so row 9 must be 0xFF090909 wherever
    // it was stored.
    for (uint32_t r = 0; r < 10; ++r)
        EXPECT_EQ(image->mBits[r], 0xFF000000u | r * 0x010101u) << r;
}

TEST(ImageLib, GifDecodesRepeatsThroughTheDictionary)
{
    // Long runs and a repeating pattern make codes that are defined by the code itself.
    GifSpec s{64, 20, {0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00}, {}};
    // The first 300 pixels are one run, which the encoder splits into strings of 1, 2, 3 and so on
    // up to 24 pixels, enough to widen the codes past 4 bits. After that, groups of three equal
    // pixels shift by one colour on each row.
    for (uint32_t i = 0; i < 64 * 20; ++i)
        s.indices.push_back(static_cast<uint8_t>(i < 300 ? 1 : (i / 3 + i / 64) % 4));
    const Bytes gif = Gif(s);
    ImagePtr image = ImageLib::DecodeGIFImage(gif.data(), gif.size());
    ASSERT_NE(image, nullptr);
    for (size_t i = 0; i < s.indices.size(); ++i)
        ASSERT_EQ(image->mBits[i], 0xFF000000u | s.palette[s.indices[i]]) << i;
}

TEST(ImageLib, HostileGifsAreRefusedOrZeroFilled)
{
    GifSpec s{2, 2, {0xFFFFFF, 0}, {1, 1, 1, 1}};
    Bytes gif = Gif(s);
    // The minimum code size follows the image descriptor: ',' and nine bytes.
    const size_t codeSizeAt = static_cast<size_t>(std::find(gif.begin() + 13, gif.end(), ',') - gif.begin()) + 10;
    // Makes sure the offset really hits the code size before the byte is changed.
    ASSERT_EQ(gif[codeSizeAt], 2);
    // Colours of 12 bits would need codes of 13, over GIF's limit of 12; a size of 0 is refused as
    // well.
    gif[codeSizeAt] = 12;
    EXPECT_EQ(ImageLib::DecodeGIFImage(gif.data(), gif.size()), nullptr);
    gif[codeSizeAt] = 0;
    EXPECT_EQ(ImageLib::DecodeGIFImage(gif.data(), gif.size()), nullptr);

    // Data cut after the first pixels: the rest stays zero.
    GifSpec big{4, 4, {0xFFFFFF, 0x0000FF}, std::vector<uint8_t>(16, 1)};
    gif = Gif(big);
    // The codes fill four bytes, followed by the empty block and ';'. The cut removes those two
    // and half the codes, leaving 4, 1, 6, 7 and 8, which stand for ten of the sixteen pixels.
    gif.resize(gif.size() - 4);
    ImagePtr image = ImageLib::DecodeGIFImage(gif.data(), gif.size());
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->mBits[0], 0xFF0000FFu);
    EXPECT_EQ(image->mBits[15], 0u);

    // Neither of the two GIF signatures, 87a or 89a, and too short for a screen descriptor.
    const Bytes notGif = ToBytes("GIF90a....");
    EXPECT_EQ(ImageLib::DecodeGIFImage(notGif.data(), notGif.size()), nullptr);
}

struct TgaCase
{
    const char* label;
    Bytes bytes;
    bool decodes;
};

void PrintTo(const TgaCase& c, std::ostream* os) { *os << c.label; }

class ImageLibTga : public testing::TestWithParam<TgaCase>
{};

// Every decodable case must yield the same two pixels, with alpha 0x11 and 0x55 kept as stored.
TEST_P(ImageLibTga, AcceptsOnlyTopLeftThirtyTwoBit)
{
    ImagePtr image = ImageLib::DecodeTGAImage(GetParam().bytes.data(), GetParam().bytes.size());
    EXPECT_EQ(image != nullptr, GetParam().decodes);
    if (image) {
        EXPECT_EQ(image->mWidth, 2);
        EXPECT_EQ(image->mHeight, 1);
        EXPECT_EQ(image->mBits, (std::vector<uint32_t>{0x11223344, 0x55667788}));
    }
}

// The bytes with one of them changed.
Bytes WithByte(Bytes bytes, size_t at, uint8_t value)
{
    bytes[at] = value;
    return bytes;
}

// Descriptor 0x28 is 8 alpha bits plus the flag for a top-left origin, and 0x08 lacks that flag.
// Byte 16 holds the bits per pixel. "short" has 4 of its 8 pixel bytes, and 17 bytes are one less
// than a header. The 65535 square would need about 17 billion bytes, more than 32-bit arithmetic
// can hold.
INSTANTIATE_TEST_SUITE_P(
    ImageLib, ImageLibTga,
    testing::Values(TgaCase{"top-left", Tga(2, 1, 0x28, {0x11223344, 0x55667788}), true},
                    TgaCase{"bottom-left", Tga(2, 1, 0x08, {0x11223344, 0x55667788}), false},
                    TgaCase{"24 bits a pixel", WithByte(Tga(2, 1, 0x28, {0x11223344, 0x55667788}), 16, 24), false},
                    TgaCase{"short", Tga(2, 1, 0x28, {0x11223344}), false},
                    TgaCase{"header only", Bytes(17, 0), false},
                    TgaCase{"65535 square", Tga(65535, 65535, 0x28, {1, 2, 3}), false},
                    TgaCase{"zero width", Tga(0, 5, 0x28, {}), false}));

TEST_F(ImageLibFiles, PngWriteAndReadBack)
{
    Image image(5, 3);
    // Every pixel gets its own colour and alpha: i = 1 gives 0x11010203. The largest colour part,
    // 0x0E1C2A at i = 14, stays clear of the alpha byte.
    for (size_t i = 0; i < image.mBits.size(); ++i)
        image.mBits[i] = static_cast<uint32_t>(i * 0x10203 + 0x01000000 * (i * 17 % 256));
    const std::string path = Png("round.png", image);
    ImagePtr back = ImageLib::ReadPNGImage(path);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->mWidth, 5);
    EXPECT_EQ(back->mHeight, 3);
    EXPECT_EQ(back->mBits, image.mBits);
    // The file holds R, G, B, A: the first pixel's bytes after the signature and chunks are
    // compressed, so check through a second reader instead: the colour type is RGB with alpha.
    const Bytes bytes = ReadFile(path);
    // The header chunk comes first: 8 bytes of signature, 4 of length, 4 of chunk name and 4 each
    // for width and height put the bit depth at 24 and the colour type at 25.
    ASSERT_GT(bytes.size(), 26u);
    EXPECT_EQ(bytes[24], 8); // bit depth
    EXPECT_EQ(bytes[25], 6); // RGBA
}

TEST_F(ImageLibFiles, JpegWriteAndReadBack)
{
    Image image(16, 16);
    // A gentle slope of 12 per pixel, which compression changes little; the source alpha of 0x40
    // has no place in a JPEG and must come back as 0xFF.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            image.mBits[static_cast<size_t>(y * 16 + x)] =
                0x40000000u | uint32_t(x * 12) << 16 | uint32_t(y * 12) << 8 | 0x80u;
    ASSERT_TRUE(ImageLib::WriteJPEGImage(folder / "round.jpg", image));
    ImagePtr back = ImageLib::ReadJPEGImage(folder / "round.jpg");
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->mBits.size(), image.mBits.size());
    for (size_t i = 0; i < image.mBits.size(); ++i) {
        EXPECT_EQ(back->mBits[i] >> 24, 0xFFu);
        for (int shift : {0, 8, 16}) {
            const int a = static_cast<int>((image.mBits[i] >> shift) & 0xFF);
            const int b = static_cast<int>((back->mBits[i] >> shift) & 0xFF);
            // JPEG is lossy, so each channel may differ by up to 12 instead of having to match.
            EXPECT_NEAR(a, b, 12) << i;
        }
    }
}

TEST_F(ImageLibFiles, SixteenBitAndInterlacedPngsDecodeWhole)
{
    WriteSpecialPng(folder / "deep.png", 16, false, 3, 2, [](uint32_t x, uint32_t y, uint8_t* p) {
        // Blue 0x00FF tells cutting from rounding: its high byte is 00, while scaling to 8 bits
        // with rounding would give 01.
        const uint16_t r = static_cast<uint16_t>(0x1234 * (x + 1)), g = static_cast<uint16_t>(0xABCD - y),
                       b = 0x00FF;
        const uint16_t v[3] = {r, g, b};
        for (int i = 0; i < 3; ++i) {
            p[2 * i] = static_cast<uint8_t>(v[i] >> 8);
            p[2 * i + 1] = static_cast<uint8_t>(v[i]);
        }
    });
    ImagePtr image = ImageLib::ReadPNGImage(folder / "deep.png");
    ASSERT_NE(image, nullptr);
    // The high byte of each sample; alpha added as 0xFF.
    EXPECT_EQ(image->mBits[0], 0xFF12AB00u);
    // Pixel 5 is x = 2, y = 1: red 0x369C and green 0xABCC keep 36 and AB.
    EXPECT_EQ(image->mBits[5], 0xFF36AB00u);

    // At 9 by 9 all seven interlace passes hold pixels and the picture runs past one 8 by 8 tile.
    // The largest value, 8 * 20 = 160, fits a byte.
    WriteSpecialPng(folder / "inter.png", 8, true, 9, 9, [](uint32_t x, uint32_t y, uint8_t* p) {
        p[0] = static_cast<uint8_t>(x * 20);
        p[1] = static_cast<uint8_t>(y * 20);
        p[2] = 7;
    });
    image = ImageLib::ReadPNGImage(folder / "inter.png");
    ASSERT_NE(image, nullptr);
    for (uint32_t y = 0; y < 9; ++y)
        for (uint32_t x = 0; x < 9; ++x)
            ASSERT_EQ(image->mBits[y * 9 + x], 0xFF000007u | (x * 20) << 16 | (y * 20) << 8) << x << "," << y;

    // A file cut short gives nothing, never half an image.
    Bytes cut = ReadFile(folder / "inter.png");
    // The closing chunk is 12 bytes long, so cutting 20 also damages the image data before it.
    cut.resize(cut.size() - 20);
    EXPECT_EQ(ImageLib::DecodePNGImage(cut.data(), cut.size()), nullptr);
}

TEST_F(ImageLibFiles, JpegComponentsDecideTheReader)
{
    WriteJpeg(folder / "grey.jpg", JCS_GRAYSCALE, 1, 8, 8, 0x5A);
    ImagePtr image = ImageLib::ReadJPEGImage(folder / "grey.jpg");
    ASSERT_NE(image, nullptr);
    // One grey sample is repeated in red, green and blue.
    EXPECT_EQ(image->mBits[0], 0xFF5A5A5Au);

    WriteJpeg(folder / "cmyk.jpg", JCS_CMYK, 4, 8, 8, 0x40);
    // Four components have no direct RGB form, and the file is refused although it is a valid
    // JPEG.
    EXPECT_EQ(ImageLib::ReadJPEGImage(folder / "cmyk.jpg"), nullptr);
    const Bytes empty;
    EXPECT_EQ(ImageLib::DecodeJPEGImage(empty.data(), 0), nullptr);
}

} // namespace

// ----- pictures decoded ahead -----

// Pictures of several kinds (plain, with an alpha companion, an alpha file alone with a compose
// colour, a JPEG, a damaged file, a missing one), asked for as a group is loaded: with workers
// decoding ahead every picture comes out exactly as GetPixels decodes it alone, and a file that
// fails fails the same way.
class DecodeAheadFiles : public ImageLibFiles, public testing::WithParamInterface<unsigned>
{
protected:
    // Returns 13 requests in loading order. The tests address them by index, so a change here has
    // to be followed there: 2 has an alpha companion, 4 is broken, 7 is missing, 11 is the mask
    // alone and 12 the JPEG.
    std::vector<ImageLib::DecodeAhead::Request> MakePictures()
    {
        std::vector<ImageLib::DecodeAhead::Request> requests;
        for (int i = 0; i < 9; ++i) {
            Image image(5 + i, 3 + i % 4);
            // Sizes and colours differ from picture to picture, so a result handed out for the
            // wrong request is noticed. The OR keeps alpha at 0xFF even where the sum runs past 24
            // bits.
            for (size_t p = 0; p < image.mBits.size(); ++p)
                image.mBits[p] = 0xFF000000u | uint32_t(i * 0x010203 + p * 0x0F0E0D);
            requests.push_back({Png("p" + std::to_string(i) + ".png", image)});
        }
        // Has to match p2, which is 5 + 2 wide and 3 + 2 high, or the alpha would be ignored.
        Png("_p2.png", Solid(5 + 2, 3 + 2, 0xFF000040));
        Png("_mask.png", Solid(4, 4, 0xFF000099));
        requests.push_back({folder / "mask.png", 0x123456});
        EXPECT_TRUE(ImageLib::WriteJPEGImage(folder / "photo.jpg", Solid(8, 8, 0xFF00FF00)));
        requests.push_back({folder / "photo"});
        // A correct PNG signature followed by three stray bytes: the format is recognised, and
        // decoding then fails.
        WriteFile(folder / "broken.png", Bytes{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0});
        requests.insert(requests.begin() + 4, {folder / "broken.png"});
        // Position 7 counts the broken file already inserted at 4, so these two lines cannot
        // change places.
        requests.insert(requests.begin() + 7, {folder / "missing.png"});
        return requests;
    }

    // A failed decode becomes an empty vector, so failures compare with == like pictures do.
    static std::vector<uint32_t> Copy(const ImageLib::Pixels& pixels)
    {
        return pixels ? std::vector<uint32_t>(pixels.mBits.get(), pixels.mBits.get() + pixels.Count())
                      : std::vector<uint32_t>();
    }
};

TEST_P(DecodeAheadFiles, GiveEveryPictureAsDecodedAlone)
{
    const auto requests = MakePictures();
    std::vector<std::vector<uint32_t>> alone;
    for (const auto& request : requests)
        alone.push_back(Copy(ImageLib::GetPixels(request.fileName, true, "", request.alphaComposeColor)));
    // Confirms that the two bad files fail on their own before they are used to compare failures.
    ASSERT_TRUE(alone[4].empty() && alone[7].empty());
    ASSERT_EQ(alone[9 + 2].size(), 16u) << "the alpha file alone makes the picture";

    // Started after the reference pictures are made: GetPixels is not handed this object, yet
    // answers from it while it lives, as the bound test below shows by its colours.
    ImageLib::DecodeAhead ahead(requests, GetParam());
    for (size_t i = 0; i < requests.size(); ++i)
        EXPECT_EQ(Copy(ImageLib::GetPixels(requests[i].fileName, true, "", requests[i].alphaComposeColor)), alone[i])
            << requests[i].fileName;
}

TEST_P(DecodeAheadFiles, SkippedPicturesAndOtherQuestionsAreDecodedAsAlone)
{
    const auto requests = MakePictures();
    std::vector<std::vector<uint32_t>> alone;
    for (const auto& request : requests)
        alone.push_back(Copy(ImageLib::GetPixels(request.fileName, true, "", request.alphaComposeColor)));
    const std::vector<uint32_t> otherColour = Copy(ImageLib::GetPixels(folder / "mask.png", true, "", 0xABCDEF));
    const std::vector<uint32_t> withoutAlpha = Copy(ImageLib::GetPixels(requests[2].fileName, false));
    // If the companion made no difference for p2, the check without alpha below would prove
    // nothing.
    ASSERT_NE(withoutAlpha, alone[2]);

    ImageLib::DecodeAhead ahead(requests, GetParam());
    // Not announced in these forms: another compose colour, without the alpha companion.
    EXPECT_EQ(Copy(ImageLib::GetPixels(folder / "mask.png", true, "", 0xABCDEF)), otherColour);
    EXPECT_EQ(Copy(ImageLib::GetPixels(requests[2].fileName, false)), withoutAlpha);
    // Out of order: one further on first (those before it are passed over), then earlier ones,
    // one twice, then the rest.
    for (size_t i : {6, 0, 2, 6, 8, 12, 8, 11, 3})
        EXPECT_EQ(Copy(ImageLib::GetPixels(requests[i].fileName, true, "", requests[i].alphaComposeColor)), alone[i])
            << "picture " << i;
}

// Runs both tests for each worker count, zero included, since the count may change the timing but
// not the pictures.
INSTANTIATE_TEST_SUITE_P(Workers, DecodeAheadFiles, testing::Values(0u, 1u, 2u, 5u));

// One worker, a bound of 1000 bytes and pictures of 400: it stops after the third picture and
// goes on by one as the caller takes one. Each file is rewritten once the worker has settled, so
// the colour a picture comes out in tells when it was decoded.
TEST_F(ImageLibFiles, DecodeAheadStopsAtItsBoundAndGoesOnAsPicturesAreTaken)
{
    // A picture takes 10 * 10 * 4 = 400 bytes. The low digit of the colour names the picture and
    // the rest tells which of the three writings it was read from.
    auto write = [&](int i, uint32_t colour) {
        return Png("q" + std::to_string(i) + ".png", Solid(10, 10, colour + i));
    };
    std::vector<ImageLib::DecodeAhead::Request> requests;
    for (int i = 0; i < 6; ++i)
        requests.push_back({write(i, 0xFF000010)});
    // After two pictures the worker holds 800 bytes, still under 1000, so it decodes a third,
    // reaches 1200 and stops. Pictures 0 to 2 are then in memory with their first colours.
    ImageLib::DecodeAhead ahead(requests, 1, 1000);
    // Without this wait the worker might still be reading a file while it is rewritten, and the
    // colours would depend on timing.
    ahead.WaitUntilSettled();
    for (int i = 0; i < 6; ++i)
        write(i, 0xFF001000);
    auto take = [&](int i) {
        const ImageLib::Pixels pixels = ImageLib::GetPixels(requests[i].fileName);
        return pixels ? pixels.mBits[0] : 0u;
    };
    // The first colour shows the picture was decoded before the rewrite. Taking it leaves 800
    // bytes, so the worker goes on with picture 3 and finds its second colour.
    EXPECT_EQ(take(0), 0xFF000010u);
    // Picture 3 has to be finished before its file changes a third time.
    ahead.WaitUntilSettled();
    for (int i = 3; i < 6; ++i)
        write(i, 0xFF100000);
    std::vector<uint32_t> rest;
    for (int i = 1; i < 6; ++i)
        rest.push_back(take(i));
    // 1 and 2 come from the first writing, 3 from the second, and 4 and 5 from the third, because
    // the bound held them back until more pictures were taken.
    EXPECT_EQ(rest, (std::vector<uint32_t>{0xFF000011u, 0xFF000012u, 0xFF001003u, 0xFF100004u, 0xFF100005u}));
}
