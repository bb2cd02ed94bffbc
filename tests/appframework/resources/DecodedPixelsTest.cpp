// Pictures through the game's own loader (AppBase::LoadImageFile, the resource manager): every kind
// of PNG and JPEG is decoded straight into the image's own pixels, so each kind must come out pixel
// for pixel as the file says, whatever was in the memory before; a damaged file gives no image at
// all; alpha files merge into the decoded pixels.
#include "duzeze/appframework/app/AppBase.h"
#include "duzeze/appframework/files/ImageLib.h"
#include "duzeze/appframework/graphics/MemoryImage.h"
#include "duzeze/appframework/resources/ResourceManager.h"

#include "platform/win/MessageBox.h"

#include "appframework/TestFiles.h"
#include "DirtyHeap.h"

#include <gtest/gtest.h>

#include <png.h>
#include <cstdio>
#include <jpeglib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace testfiles;

// Makes each picture twice, as the samples of a file and as the pixels they must decode to, writes
// the file and compares what the loader returns word by word. For PNG, MakeFixture derives both
// sides from Seed, WritePng writes the samples, and Load and ExpectPixels check the result. JPEG
// loses detail, so its expected pixels come from ReferenceJpeg reading the same file that
// WriteJpeg wrote. The last two tests also go through a manifest and the resource manager, with
// message boxes caught by the test class. A width of 13 makes rows of low bit depth end inside a
// byte: 13 pixels of 1 bit leave 3 bits of the second byte over.
constexpr uint32_t kWidth = 13, kHeight = 7;

// One kind of PNG file: its header, and per pixel the samples written and the colour expected.
struct PngKind
{
    const char* name;
    int colorType;
    int bitDepth;
    bool interlaced = false;
    // Set it only for colour types without an alpha channel. A palette kind with it needs 4 bits
    // or more, because WritePng then hands over 10 alphas and 2 bits give only 4 palette entries.
    bool transparency = false; // a tRNS chunk
};

// Runs from 5 at the top left to 875 at (12, 6), so seeds pass 255 and the high and low bytes of
// the 16-bit samples made from them can differ.
uint32_t Seed(uint32_t x, uint32_t y) { return x * 37 + y * 71 + 5; }

// The palette of the palette kinds: entry i, and the alphas of tRNS for its first entries.
constexpr int kPaletteSize = 20;
// With i up to 19 no channel leaves its byte: entry 19 is red 228, green 84, blue 98. A larger
// palette must keep i * 12 and i * 9 within 255.
uint32_t PaletteRgb(uint32_t i) { return (i * 12) << 16 | (255 - i * 9) << 8 | (i * 5 + 3); }
// Entry 0 is fully transparent, entries 1 to 9 run from 25 to 225, and later ones are opaque, as
// PNG treats entries that tRNS does not reach. The limit of 10 must match the count given to
// png_set_tRNS in WritePng.
uint32_t PaletteAlpha(uint32_t i, bool transparency) { return transparency && i < 10 ? i * 25 : 255; }

struct PngFixture
{
    std::vector<uint16_t> samples; // per pixel, per channel, in the file's order
    std::vector<uint32_t> expected;
    // Held at the file's own bit depth, not scaled to 8 bits, because tRNS is compared with raw
    // samples. Palette kinds do not use it.
    png_color_16 transparent{};
};

// Samples per pixel in the file; a palette pixel counts as one, its index. The default stands for
// RGBA.
int Channels(int colorType)
{
    switch (colorType) {
    case PNG_COLOR_TYPE_GRAY:
    case PNG_COLOR_TYPE_PALETTE:
        return 1;
    case PNG_COLOR_TYPE_GRAY_ALPHA:
        return 2;
    case PNG_COLOR_TYPE_RGB:
        return 3;
    default:
        return 4;
    }
}

// The samples of every pixel and the 0xAARRGGBB the loader must make of them: low depths scale to
// 8 bits (a grey of 4 bits v is v * 17), 16-bit samples keep their high byte, tRNS makes its grey
// or colour, or the palette entries it names, transparent.
PngFixture MakeFixture(const PngKind& kind)
{
    PngFixture f;
    const int channels = Channels(kind.colorType);
    const uint32_t top = (1u << kind.bitDepth) - 1;
    // Scales by the largest sample of the depth: 1 bit gives 0 or 255, 2 bits give steps of 85, 8
    // bits stay as they are.
    auto eight = [&](uint32_t v) { return kind.bitDepth == 16 ? v >> 8 : v * 255 / top; };
    // The transparent grey or colour is that of a pixel of the picture, so some pixels take it.
    const uint32_t seedOfTransparent = Seed(3, 2);
    for (uint32_t y = 0; y < kHeight; ++y)
        for (uint32_t x = 0; x < kWidth; ++x) {
            // Seed(1, 1) is 113, which leaves 49 modulo 64, so every pixel whose seed leaves 49
            // takes the seed of (3, 2), 258, instead. That spreads the transparent colour over
            // several pixels.
            const uint32_t s = Seed(x, y) % 64 == Seed(1, 1) % 64 ? seedOfTransparent : Seed(x, y);
            // The factor 257 repeats a seed below 256 in both bytes of a 16-bit sample, while
            // larger seeds give unequal bytes: 300 becomes 0x2D2C, so keeping the wrong byte shows
            // up as 0x2C instead of 0x2D. At 8 bits and below the factor has no effect after the
            // mask. The last value is the alpha.
            uint32_t v[4] = {(s * 257) & top, (s * 5 * 257) & top, (s * 11 * 257) & top, (s * 3 * 257 + 77) & top};
            uint32_t argb = 0;
            if (kind.colorType == PNG_COLOR_TYPE_PALETTE) {
                // The index must stay below both the palette size and what the depth can hold:
                // below 4 at 2 bits, 16 at 4 bits and 20 at 8 bits.
                v[0] = s % std::min<uint32_t>(kPaletteSize, top + 1);
                argb = PaletteAlpha(v[0], kind.transparency) << 24 | PaletteRgb(v[0]);
            } else if (channels <= 2) {
                const uint32_t g = eight(v[0]);
                const uint32_t a = channels == 2 ? eight(v[3]) : 255;
                argb = a << 24 | g << 16 | g << 8 | g;
            } else {
                const uint32_t a = channels == 4 ? eight(v[3]) : 255;
                argb = a << 24 | eight(v[0]) << 16 | eight(v[1]) << 8 | eight(v[2]);
            }
            // Tests the seed, not the position, so the replaced pixels store the same values
            // again. At 8 bits seed 258 gives red 2, green 10, blue 22.
            if (s == seedOfTransparent) {
                f.transparent.gray = png_uint_16(v[0]);
                f.transparent.red = png_uint_16(v[0]);
                f.transparent.green = png_uint_16(v[1]);
                f.transparent.blue = png_uint_16(v[2]);
            }
            // The last channel of a grey and alpha or RGBA pixel is v[3], so grey and alpha writes
            // v[0] and v[3] and skips v[1].
            for (int c = 0; c < channels; ++c)
                f.samples.push_back(uint16_t(c == channels - 1 && (channels == 2 || channels == 4) ? v[3] : v[c]));
            f.expected.push_back(argb);
        }
    // Runs after all samples are known and compares values, not seeds: at 8 bits pixel (8, 3) has
    // seed 514, which gives the same samples as 258, so it must turn transparent too.
    if (kind.transparency && kind.colorType != PNG_COLOR_TYPE_PALETTE)
        for (size_t i = 0; i < f.expected.size(); ++i) {
            const uint16_t* p = &f.samples[i * size_t(channels)];
            const bool match = channels == 1 ? p[0] == f.transparent.gray
                                             : p[0] == f.transparent.red && p[1] == f.transparent.green &&
                                                   p[2] == f.transparent.blue;
            // Only the alpha is cleared; the colour is still expected underneath, such as
            // 0x00020A16 for the 8-bit RGB kind.
            if (match) f.expected[i] &= 0x00FFFFFFu;
        }
    return f;
}

void WritePng(const std::string& path, const PngKind& kind, const PngFixture& f)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    // A failed assertion leaves only this function, so the caller goes on and fails later, when it
    // loads the file.
    ASSERT_NE(file, nullptr);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, file);
    png_set_IHDR(png, info, kWidth, kHeight, kind.bitDepth, kind.colorType,
                 kind.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (kind.colorType == PNG_COLOR_TYPE_PALETTE) {
        png_color palette[kPaletteSize];
        png_byte alphas[kPaletteSize];
        for (uint32_t i = 0; i < kPaletteSize; ++i) {
            const uint32_t rgb = PaletteRgb(i);
            palette[i] = {png_byte(rgb >> 16), png_byte(rgb >> 8), png_byte(rgb)};
            alphas[i] = png_byte(PaletteAlpha(i, true));
        }
        // A palette may not hold more entries than the bit depth can index, so 4 bits write 16 of
        // the 20 and 2 bits write 4.
        const int entries = std::min(kPaletteSize, 1 << kind.bitDepth);
        png_set_PLTE(png, info, palette, entries);
        if (kind.transparency) png_set_tRNS(png, info, alphas, 10, nullptr);
    } else if (kind.transparency) {
        png_color_16 transparent = f.transparent;
        png_set_tRNS(png, info, nullptr, 0, &transparent);
    }
    // Writes the header, palette and tRNS set so far, so they must all be set before this call.
    png_write_info(png, info);
    // Samples below 8 bits are handed over one to a byte and packed by libpng.
    if (kind.bitDepth < 8) png_set_packing(png);
    const int channels = Channels(kind.colorType);
    const size_t bytesPerSample = kind.bitDepth == 16 ? 2 : 1;
    std::vector<uint8_t> bytes(f.samples.size() * bytesPerSample);
    for (size_t i = 0; i < f.samples.size(); ++i) {
        if (bytesPerSample == 2) {
            // PNG stores 16-bit samples high byte first, and libpng takes the rows in that order:
            // 0x2D2C goes out as 0x2D, 0x2C.
            bytes[2 * i] = uint8_t(f.samples[i] >> 8);
            bytes[2 * i + 1] = uint8_t(f.samples[i]);
        } else {
            bytes[i] = uint8_t(f.samples[i]);
        }
    }
    std::vector<png_bytep> rows(kHeight);
    // The stride counts whole bytes per sample even below 8 bits, since packing happens later: 13
    // bytes for a 1-bit grey row, 78 for 16-bit RGB.
    for (uint32_t y = 0; y < kHeight; ++y) rows[y] = bytes.data() + y * kWidth * size_t(channels) * bytesPerSample;
    // Takes the rows of the full picture for interlaced kinds too; libpng makes the Adam7 passes
    // from them itself.
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Closing flushes the last bytes to disk, which the loaders need because they open the file by
    // its path.
    std::fclose(file);
}

class DecodedPixels : public testing::Test
{
protected:
    ScratchFolder folder{testing::UnitTest::GetInstance()->current_test_info()->name()};
    // The text of each message box shown since the test began or last cleared the list, in order.
    std::vector<std::string> boxes;
    Kit::AppBase app;

    DecodedPixels()
    {
        // The handler holds a pointer to this object and appends to boxes, so it must not outlive
        // the test. It answers OK to each box.
        plat::SetMessageBoxHandler([this](const std::string&, const std::string& text, unsigned) {
            boxes.push_back(text);
            return plat::IDOK;
        });
    }
    // Runs before the members are destroyed, so a box shown while app goes away can no longer
    // reach boxes.
    ~DecodedPixels() override { plat::SetMessageBoxHandler(nullptr); }

    // The picture as the game loads it (with the alpha scan the resource manager does after).
    std::unique_ptr<Kit::MemoryImage> Load(const std::string& path, uint32_t composeColor = 0xFFFFFF)
    {
        // Asks for the size of the picture's pixels plus the guard word: 92 words, 368 bytes. A
        // picture of another size would need this changed to match.
        DirtyTheHeap((size_t(kWidth) * kHeight + 1) * sizeof(uint32_t));
        // The caller owns the loaded image, and a failed load comes back as null.
        std::unique_ptr<Kit::MemoryImage> image(app.LoadImageFile(path, true, composeColor));
        return image;
    }

    // Every pixel as expected, and the guard word after the last.
    static void ExpectPixels(Kit::MemoryImage& image, const std::vector<uint32_t>& expected, uint32_t width,
                             const std::string& what)
    {
        // The pixel count and the width together settle the height. These assertions leave only
        // this function, so the calling test carries on after a mismatch.
        ASSERT_EQ(size_t(image.mWidth) * size_t(image.mHeight), expected.size()) << what;
        ASSERT_EQ(uint32_t(image.mWidth), width) << what;
        ASSERT_NE(image.mBits, nullptr) << what;
        for (size_t i = 0; i < expected.size(); ++i)
            ASSERT_EQ(image.mBits[i], expected[i]) << what << ": pixel " << i % width << ", " << i / width;
        // The guard word sits right after the last pixel, at index 91 here, so a decoder that
        // writes one pixel too many destroys it.
        EXPECT_EQ(image.mBits[expected.size()], Kit::MemoryImage::kGuardWord) << what;
        // Works out the flags the image must carry: one for a pixel of alpha 0, the other for an
        // alpha from 1 to 254. A picture with only alphas 0 and 255 sets just the first, and an
        // opaque one sets neither.
        bool trans = false, alpha = false;
        for (uint32_t p : expected) {
            trans = trans || p >> 24 == 0;
            alpha = alpha || (p >> 24 != 0 && p >> 24 != 255);
        }
        EXPECT_EQ(image.mHasTrans, trans) << what;
        EXPECT_EQ(image.mHasAlpha, alpha) << what;
    }
};

TEST_F(DecodedPixels, EveryKindOfPngComesOutAsTheFileSays)
{
    // Fields left out mean not interlaced and no tRNS.
    const PngKind kinds[] = {
        {"palette 8-bit", PNG_COLOR_TYPE_PALETTE, 8},
        {"palette 2-bit", PNG_COLOR_TYPE_PALETTE, 2},
        {"palette with tRNS", PNG_COLOR_TYPE_PALETTE, 8, false, true},
        {"palette 4-bit interlaced with tRNS", PNG_COLOR_TYPE_PALETTE, 4, true, true},
        {"grey 8-bit", PNG_COLOR_TYPE_GRAY, 8},
        {"grey 1-bit", PNG_COLOR_TYPE_GRAY, 1},
        {"grey 4-bit", PNG_COLOR_TYPE_GRAY, 4},
        {"grey with tRNS", PNG_COLOR_TYPE_GRAY, 8, false, true},
        {"grey 16-bit", PNG_COLOR_TYPE_GRAY, 16},
        {"grey and alpha", PNG_COLOR_TYPE_GRAY_ALPHA, 8},
        {"grey and alpha 16-bit interlaced", PNG_COLOR_TYPE_GRAY_ALPHA, 16, true},
        {"RGB", PNG_COLOR_TYPE_RGB, 8},
        {"RGB with tRNS", PNG_COLOR_TYPE_RGB, 8, false, true},
        {"RGB 16-bit", PNG_COLOR_TYPE_RGB, 16},
        {"RGBA", PNG_COLOR_TYPE_RGB_ALPHA, 8},
        {"RGBA 16-bit", PNG_COLOR_TYPE_RGB_ALPHA, 16},
        {"RGBA interlaced", PNG_COLOR_TYPE_RGB_ALPHA, 8, true},
        {"RGB interlaced with tRNS", PNG_COLOR_TYPE_RGB, 8, true, true},
    };
    int n = 0;
    for (const PngKind& kind : kinds) {
        const PngFixture fixture = MakeFixture(kind);
        // tRNS makes some of the pixels, not all, transparent.
        if (kind.transparency) {
            // Guards the fixture itself: if no pixel matched the tRNS colour, the kind would pass
            // without testing transparency.
            const auto clear = std::count_if(fixture.expected.begin(), fixture.expected.end(),
                                             [](uint32_t p) { return p >> 24 == 0; });
            EXPECT_GT(clear, 0) << kind.name;
            EXPECT_LT(size_t(clear), fixture.expected.size()) << kind.name;
        }
        const std::string path = folder / ("kind" + std::to_string(n++) + ".png");
        WritePng(path, kind, fixture);
        const std::unique_ptr<Kit::MemoryImage> image = Load(path);
        // Ends the whole test at the first kind that does not load, while a failed check inside
        // ExpectPixels lets the remaining kinds run.
        ASSERT_NE(image, nullptr) << kind.name;
        ExpectPixels(*image, fixture.expected, kWidth, kind.name);
        // The same pixels through the decoder's other callers.
        const ImageLib::ImagePtr plain = ImageLib::ReadPNGImage(path);
        ASSERT_NE(plain, nullptr) << kind.name;
        // Compares whole vectors, so the number of pixels has to agree as well.
        EXPECT_EQ(plain->mBits, fixture.expected) << kind.name;
    }
}

// libjpeg's own decode of the file, as R, G, B or grey bytes, made 0xFFRRGGBB.
std::vector<uint32_t> ReferenceJpeg(const std::string& path)
{
    std::vector<uint32_t> out;
    FILE* file = std::fopen(path.c_str(), "rb");
    // An empty result makes the caller's size check fail.
    if (!file) return out;
    jpeg_decompress_struct info;
    jpeg_error_mgr errors;
    // The standard handler ends the process on a fatal error, so this reader is only for intact
    // files. It must be in place before the decompressor is created, which may already report
    // errors.
    info.err = jpeg_std_error(&errors);
    jpeg_create_decompress(&info);
    jpeg_stdio_src(&info, file);
    jpeg_read_header(&info, TRUE);
    jpeg_start_decompress(&info);
    // The output size and component count are settled only by jpeg_start_decompress, so the row
    // cannot be sized earlier.
    std::vector<JSAMPLE> row(size_t(info.output_width) * size_t(info.output_components));
    while (info.output_scanline < info.output_height) {
        JSAMPROW p = row.data();
        jpeg_read_scanlines(&info, &p, 1);
        for (size_t x = 0; x < info.output_width; ++x) {
            const JSAMPLE* s = &row[x * size_t(info.output_components)];
            // The factor 0x010101 copies a grey byte into all three channels: 0x40 becomes
            // 0xFF404040. JPEG has no alpha, so it is always 255.
            out.push_back(info.output_components == 1 ? 0xFF000000u | uint32_t(s[0]) * 0x010101u
                                                      : 0xFF000000u | uint32_t(s[0]) << 16 | uint32_t(s[1]) << 8 | s[2]);
        }
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    std::fclose(file);
    return out;
}

void WriteJpeg(const std::string& path, bool colour)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, file);
    info.image_width = kWidth;
    info.image_height = kHeight;
    info.input_components = colour ? 3 : 1;
    info.in_color_space = colour ? JCS_RGB : JCS_GRAYSCALE;
    // Chooses its settings from the input colour space, so that must be set first, and it would
    // overwrite a quality set before it.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 90, TRUE);
    jpeg_start_compress(&info, TRUE);
    std::vector<JSAMPLE> row(kWidth * size_t(info.input_components));
    while (info.next_scanline < kHeight) {
        const uint32_t y = info.next_scanline;
        // The channels use factors 3, 7 and 11, so a swapped red and blue shows: seed 42 gives
        // 126, 38 and 206.
        for (uint32_t x = 0; x < kWidth; ++x)
            for (int c = 0; c < info.input_components; ++c)
                row[x * size_t(info.input_components) + size_t(c)] = JSAMPLE((Seed(x, y) * (c * 4 + 3)) & 0xFF);
        JSAMPROW p = row.data();
        jpeg_write_scanlines(&info, &p, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::fclose(file);
}

TEST_F(DecodedPixels, JpegsComeOutAsLibjpegDecodesThem)
{
    for (const bool colour : {true, false}) {
        const std::string what = colour ? "colour JPEG" : "grey JPEG";
        const std::string path = folder / (colour ? "colour.jpg" : "grey.jpg");
        WriteJpeg(path, colour);
        const std::vector<uint32_t> expected = ReferenceJpeg(path);
        ASSERT_EQ(expected.size(), size_t(kWidth) * kHeight) << what;
        const std::unique_ptr<Kit::MemoryImage> image = Load(path);
        ASSERT_NE(image, nullptr) << what;
        ExpectPixels(*image, expected, kWidth, what);
    }
}

// Cuts and damage of a good file: each fails, names the file, and leaves no image behind.
TEST_F(DecodedPixels, ADamagedPngFailsWithItsNameAndLeavesNoImage)
{
    const PngKind kind{"RGBA", PNG_COLOR_TYPE_RGB_ALPHA, 8};
    const PngFixture fixture = MakeFixture(kind);
    WritePng(folder / "good.png", kind, fixture);
    const Bytes good = ReadFile(folder / "good.png");
    // Where the image data's bytes start: after the signature, IHDR (25 bytes) and IDAT's length and type.
    const size_t idat = 8 + 25 + 8;
    // Makes sure the cut at byte 61 and the changed byte 51 both lie well inside the file.
    ASSERT_GT(good.size(), idat + 40);
    struct Damage
    {
        const char* name;
        Bytes bytes;
    };
    Bytes flipped = good;
    // Changes a byte of the compressed data but not the chunk's checksum, so the two no longer
    // agree.
    flipped[idat + 10] ^= 0x5A;
    // The end chunk is 12 bytes with no data, so the second cut leaves every pixel in the file,
    // and the load must still fail.
    const Damage damages[] = {
        {"cut in the image data", Bytes(good.begin(), good.begin() + long(idat + 20))},
        {"cut before the end chunk", Bytes(good.begin(), good.end() - 12)},
        {"image data damaged", flipped},
    };
    Kit::ResourceManager& rm = *app.mResourceManager;
    std::string groups;
    for (size_t i = 0; i < std::size(damages); ++i) {
        WriteFile(folder / ("bad" + std::to_string(i) + ".png"), damages[i].bytes);
        // One group per damage, so each failure is seen by itself. The good picture comes first
        // and gets its own id in each group, because the same file under its default id would
        // clash between groups.
        groups += "<Resources id=\"G" + std::to_string(i) + "\">\n<SetDefaults path=\"" + folder.rel +
                  "\" idprefix=\"IMAGE_\"/>\n<Image path=\"good.png\" id=\"GOOD" + std::to_string(i) +
                  "\"/>\n<Image path=\"bad" + std::to_string(i) + ".png\"/>\n</Resources>\n";
    }
    WriteFile(folder / "resources.xml",
              ToBytes("<?xml version=\"1.0\"?>\n<ResourceManifest>\n" + groups + "</ResourceManifest>\n"));
    ASSERT_TRUE(rm.ParseManifestFile(folder / "resources.xml"));
    for (size_t i = 0; i < std::size(damages); ++i) {
        const Damage& damage = damages[i];
        const std::string bad = "bad" + std::to_string(i);
        EXPECT_FALSE(ImageLib::DecodePNGPixels(damage.bytes.data(), damage.bytes.size())) << damage.name;
        EXPECT_EQ(ImageLib::ReadPNGImage(folder / (bad + ".png")), nullptr) << damage.name;
        EXPECT_EQ(Load(folder / (bad + ".png")), nullptr) << damage.name;

        // Drops what the direct loads above or the previous round may have shown, so that only the
        // boxes of LoadResources are counted.
        boxes.clear();
        EXPECT_FALSE(rm.LoadResources("G" + std::to_string(i))) << damage.name;
        EXPECT_EQ(rm.GetErrorText(), "Failed to load image: " + folder / (bad + ".png")) << damage.name;
        // Exactly one box is expected, holding the error text and a line break.
        EXPECT_EQ(boxes, std::vector<std::string>{rm.GetErrorText() + "\n"}) << damage.name;
        EXPECT_EQ(rm.GetImage("IMAGE_" + bad).GetSharedImage(), nullptr) << damage.name;
        // The good picture listed before the damaged one must survive the failed load. The pointer
        // is only borrowed, so it is not put in a unique_ptr.
        Kit::MemoryImage* loaded = rm.GetImage("IMAGE_GOOD" + std::to_string(i)).GetSharedImage();
        ASSERT_NE(loaded, nullptr) << damage.name;
        ExpectPixels(*loaded, fixture.expected, kWidth, damage.name);
    }
}

// Alpha from a separate grey file: its blue becomes the alpha of the colour picture's pixels, or,
// alone, of pixels in the compose colour; named in the manifest or found by its "_" name.
TEST_F(DecodedPixels, SeparateAlphaFilesGiveEveryPixelItsAlpha)
{
    const PngKind rgb{"RGB", PNG_COLOR_TYPE_RGB, 8};
    const PngKind grey{"grey", PNG_COLOR_TYPE_GRAY, 8};
    const PngFixture colour = MakeFixture(rgb), alpha = MakeFixture(grey);
    // Three pairings: pic.png finds _pic.png by name, plain.png gets mask.png only through the
    // manifest, and _glow.png has no glow.png beside it.
    WritePng(folder / "pic.png", rgb, colour);
    WritePng(folder / "_pic.png", grey, alpha);
    WritePng(folder / "mask.png", grey, alpha);
    WritePng(folder / "plain.png", rgb, colour);
    WritePng(folder / "_glow.png", grey, alpha);
    std::vector<uint32_t> merged(colour.expected.size()), composed(colour.expected.size());
    for (size_t i = 0; i < merged.size(); ++i) {
        // The grey file is opaque itself, so its value is read from the low byte. At (0, 0) colour
        // 0xFF051937 and grey 5 give 0x05051937, and the compose colour gives 0x05123456.
        merged[i] = (colour.expected[i] & 0x00FFFFFFu) | (alpha.expected[i] & 0xFFu) << 24;
        composed[i] = 0x00123456u | (alpha.expected[i] & 0xFFu) << 24;
    }

    std::unique_ptr<Kit::MemoryImage> image = Load(folder / "pic.png");
    ASSERT_NE(image, nullptr);
    ExpectPixels(*image, merged, kWidth, "\"_\" companion");
    // Names a file that does not exist, so the picture must be built from _glow.png and the colour
    // passed here instead of the white default.
    image = Load(folder / "glow.png", 0x123456);
    ASSERT_NE(image, nullptr);
    ExpectPixels(*image, composed, kWidth, "alpha file alone");

    Kit::ResourceManager& rm = *app.mResourceManager;
    WriteFile(folder / "resources.xml",
              ToBytes("<?xml version=\"1.0\"?>\n<ResourceManifest>\n<Resources id=\"G\">\n<SetDefaults path=\"" +
                      folder.rel + "\" idprefix=\"IMAGE_\"/>\n<Image path=\"plain.png\" alphaimage=\"mask.png\"/>\n"
                      "</Resources>\n</ResourceManifest>\n"));
    ASSERT_TRUE(rm.ParseManifestFile(folder / "resources.xml"));
    ASSERT_TRUE(rm.LoadResources("G")) << rm.GetErrorText();
    Kit::MemoryImage* named = rm.GetImage("IMAGE_plain").GetSharedImage();
    ASSERT_NE(named, nullptr);
    // ExpectPixels also compares the two alpha flags, so they are brought up to date with the
    // merged pixels first.
    named->RescanAlpha();
    ExpectPixels(*named, merged, kWidth, "alpha image named in the manifest");
}

} // namespace
