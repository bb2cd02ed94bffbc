// Image textures: the size table, piece planning, format choice, texture surfaces, the per-format
// uploads and read-backs, and the renderer's texture operations.
#include "duzeze/appframework/display/ImageTextureTiles.h"
#include "duzeze/appframework/core/MemoryTracker.h"

#include "duzeze/appframework/display/D3DInterface.h"
#include "duzeze/appframework/display/DDInterface.h"
#include "duzeze/appframework/graphics/MemoryImage.h"

#include "platform/d3d/IDirect3DDevice7.h"
#include "platform/ddraw/IDirectDraw7.h"
#include "platform/ddraw/IDirectDrawPalette.h"
#include "platform/ddraw/IDirectDrawSurface7.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

namespace Kit {

// Piece side for an image side of 0 to 1023 pixels, filled by BuildTextureSizeTable on the first
// ChooseTextureSize call and read there for pieces that are not edges. An entry may be smaller
// than its index, in which case the image is cut into several pieces.
int32_t gTextureSizeTable[1024];

namespace detail {

bool gTextureSizeTableBuilt = false;

// Weighs wasted texels against extra pieces. A side is rounded up when that wastes at most 64
// texels, so 200 gives 256. Otherwise the side is cut into smaller powers of two until what is
// left over is small or is itself a power of two.
void BuildTextureSizeTable()
{
    for (int32_t n = 0; n < 1024; ++n) {
        const int32_t p = NextPowerOfTwo(n);
        if (p - n <= 64) {
            gTextureSizeTable[n] = p;
            continue;
        }
        // Halving stops once the remainder is below 64 or fills a power of two exactly. For 300,
        // 256 leaves 44 and is taken. For 700, 512 and 256 both leave 188, then 128 leaves 60 and
        // is taken. For 640, 512 leaves 128, a power of two, so 512 stays.
        int32_t s = p / 2;
        while (s > 1 && n % s >= 64 && !IsPowerOfTwo(n % s)) s /= 2;
        gTextureSizeTable[n] = s;
    }
    // Set after the loop, so the flag stands for a completely filled table.
    gTextureSizeTableBuilt = true;
}

// Used to count texture memory; a format without a case here counts as 0 bytes.
int32_t BytesPerTexel(TextureFormat format)
{
    switch (format) {
    case TextureFormat::A8R8G8B8:
        return 4;
    case TextureFormat::A4R4G4B4:
    case TextureFormat::R5G6B5:
        return 2;
    case TextureFormat::Palette8:
        return 1;
    default:
        return 0;
    }
}

// Each TextureFormat value is tested as a bit mask against gTextureFormatsSupported, from which
// BuildTextures can clear the Palette8 bit while running.
bool Supported(TextureFormat format)
{
    return (gTextureFormatsSupported & uint32_t(format)) != 0;
}

// The source word of pixel (x, y): the ARGB pixel, or the colour-table entry of the index byte.
struct SourcePixels
{
    const uint32_t* bits = nullptr;
    const uint32_t* table = nullptr;
    const uint8_t* indices = nullptr;
    int32_t width = 0;

    // The colour table is read directly only when the image has no ARGB pixels of its own; in
    // every other case GetPixels supplies them. The pointers are borrowed from the image, so this
    // reader must not outlive them.
    explicit SourcePixels(MemoryImage* image) : width(image->mWidth)
    {
        if (image->mColorTable && image->mColorIndices && !image->mBits) {
            table = image->mColorTable;
            indices = image->mColorIndices;
        } else {
            bits = image->GetPixels();
        }
    }
    // Does no bounds check: x and y must lie within the image, as UploadTexturePiece ensures by
    // clamping the piece to it.
    uint32_t At(int32_t x, int32_t y) const
    {
        const size_t i = size_t(y) * size_t(width) + size_t(x);
        if (bits) return bits[i];
        return table ? table[indices[i]] : 0;
    }
    bool Valid() const { return bits || table; }
};

// Copies a rectangle of the image into locked texture memory, turning each ARGB word into a Texel
// with convert. With extend the last texel of each row is written once more at column width, so
// the texture must be at least width + 1 texels wide.
template <typename Texel, typename Convert>
void Upload(uint8_t* out, int32_t pitch, MemoryImage* image, int32_t x, int32_t y, int32_t width, int32_t height,
            bool extend, Convert convert)
{
    const SourcePixels source(image);
    if (!source.Valid()) return;
    for (int32_t r = 0; r < height; ++r) {
        // Rows are pitch bytes apart, which can be more than width texels, so the row start is
        // worked out from the pitch.
        uint8_t* row = out + size_t(r) * size_t(pitch);
        Texel last = 0;
        for (int32_t c = 0; c < width; ++c) {
            last = convert(source.At(x + c, y + r));
            std::memcpy(row + size_t(c) * sizeof(Texel), &last, sizeof(Texel));
        }
        if (extend && width > 0) std::memcpy(row + size_t(width) * sizeof(Texel), &last, sizeof(Texel));
    }
}

// The reverse of Upload: writes the rectangle into the image's own mBits, which must already be
// allocated, or nothing happens. The duplicated edge texels are left behind because the caller
// passes the image's share of the piece as width and height.
template <typename Texel, typename Convert>
void ReadBack(const uint8_t* in, int32_t pitch, MemoryImage* image, int32_t x, int32_t y, int32_t width,
              int32_t height, Convert convert)
{
    uint32_t* bits = image->mBits;
    if (!bits) return;
    for (int32_t r = 0; r < height; ++r) {
        const uint8_t* row = in + size_t(r) * size_t(pitch);
        for (int32_t c = 0; c < width; ++c) {
            Texel t;
            std::memcpy(&t, row + size_t(c) * sizeof(Texel), sizeof(Texel));
            bits[size_t(y + r) * size_t(image->mWidth) + size_t(x + c)] = convert(t);
        }
    }
}

} // namespace detail

// Smallest power of two not below n: 200 gives 256, 256 stays 256, and 0 or a negative n gives 1.
// Stopping at 1 << 30 keeps the shift from overflowing, so a larger n gets a result smaller than
// itself.
int32_t NextPowerOfTwo(int32_t n)
{
    int32_t p = 1;
    while (p < n && p < (1 << 30)) p <<= 1;
    return p;
}

bool IsPowerOfTwo(int32_t n)
{
    // n & (n - 1) clears the lowest set bit, which leaves 0 when there was just one: 64 & 63 is 0,
    // but 96 & 95 is 64. Zero and negative numbers are ruled out first.
    return n > 0 && (n & (n - 1)) == 0;
}

// Turns a wanted size into a texture size within the device's limits, in place. An edge piece must
// hold the whole remainder, so it is rounded up instead of using the table, whose entry may be
// smaller. FewestPieces asks for the same rounding on every piece.
void ChooseTextureSize(int32_t& width, int32_t& height, bool edge, uint32_t flags)
{
    if (!detail::gTextureSizeTableBuilt) detail::BuildTextureSizeTable();
    const bool table = !edge && !(flags & FewestPieces);
    auto size = [&](int32_t n, int32_t limit) {
        if (n >= limit) return limit;
        // The clamp matters where the device allows textures over 1024: a side of 1500 then uses
        // entry 1023, which is 1024.
        if (table) return gTextureSizeTable[std::clamp(n, 0, 1023)];
        return NextPowerOfTwo(n);
    };
    width = size(width, gTextureMaxWidth);
    height = size(height, gTextureMaxHeight);
    width = std::max(width, gTextureMinWidth);
    height = std::max(height, gTextureMinHeight);
    // A limit of 0 or less counts as 1, which makes the texture square and lets the loops below
    // end. The 64-bit type keeps the products from overflowing.
    const int64_t aspect = std::max<int64_t>(gTextureMaxAspect, 1);
    // The shorter side is doubled rather than the longer one cut, so the content still fits. With
    // a limit of 8, 256 by 16 becomes 256 by 32, since 8 * 16 is less than 256 and 8 * 32 is not.
    if (height < width)
        while (aspect * height < width) height *= 2;
    else if (width < height)
        while (aspect * width < height) width *= 2;
}

// Creates one empty texture; the caller owns the reference and TexturePieceTable gives it back in
// ReleaseTextures. A missing device, a failed unbind or a failed creation all give nullptr.
plat::IDirectDrawSurface7* MakeTextureSurface(plat::IDirect3DDevice7* device, plat::IDirectDraw7* dd, int32_t width,
                                              int32_t height, TextureFormat format)
{
    if (!device || !dd) return nullptr;
    // Texture stage 0 is unbound before the surface is created. CheckResult is true on failure,
    // here and in the lock calls below.
    if (D3DInterface::CheckResult(device->SetTexture(0, nullptr), "SetTexture NULL")) return nullptr;
    plat::DDSURFACEDESC2 desc;
    desc.flags = plat::DDSD_CAPS | plat::DDSD_HEIGHT | plat::DDSD_WIDTH | plat::DDSD_PIXELFORMAT;
    desc.width = uint32_t(width);
    desc.height = uint32_t(height);
    desc.caps.caps = plat::DDSCAPS_TEXTURE;
    // Leaves it to Direct3D to move the texture in and out of video memory.
    desc.caps.caps2 = plat::DDSCAPS2_D3DTEXTUREMANAGE;
    PixelFormatForTexture(format, desc.pixelFormat);
    plat::IDirectDrawSurface7* surface = nullptr;
    if (plat::Failed(dd->CreateSurface(&desc, &surface, nullptr))) return nullptr;
    return surface;
}

void UploadA8R8G8B8(uint8_t* bits, int32_t pitch, MemoryImage* image, int32_t x, int32_t y, int32_t width,
                    int32_t height, bool extend)
{
    detail::Upload<uint32_t>(bits, pitch, image, x, y, width, height, extend, [](uint32_t c) { return c; });
}

void UploadA4R4G4B4(uint8_t* bits, int32_t pitch, MemoryImage* image, int32_t x, int32_t y, int32_t width,
                    int32_t height, bool extend)
{
    detail::Upload<uint16_t>(bits, pitch, image, x, y, width, height, extend, [](uint32_t c) {
        // Keeps the top four bits of each channel and cuts off the rest without rounding:
        // 0x80FF4020 becomes 0x8F42.
        return uint16_t((c >> 16 & 0xF000) | (c >> 12 & 0x0F00) | (c >> 8 & 0x00F0) | (c >> 4 & 0x000F));
    });
}

void UploadR5G6B5(uint8_t* bits, int32_t pitch, MemoryImage* image, int32_t x, int32_t y, int32_t width,
                  int32_t height, bool extend)
{
    detail::Upload<uint16_t>(bits, pitch, image, x, y, width, height, extend, [](uint32_t c) {
        // Keeps the top 5, 6 and 5 bits of red, green and blue and drops alpha: 0xFFFF8040 becomes
        // 0xFC08. BuildTextures picks this format just for images with neither mHasAlpha nor
        // mHasTrans set.
        return uint16_t((c >> 8 & 0xF800) | (c >> 5 & 0x07E0) | (c >> 3 & 0x001F));
    });
}

// Copies the index bytes unconverted; their colours come from the palette that BuildTextures sets
// on the surface. An image without indices leaves the texture unwritten.
void UploadPalette8(uint8_t* bits, int32_t pitch, MemoryImage* image, int32_t x, int32_t y, int32_t width,
                    int32_t height, bool extend)
{
    const uint8_t* indices = image->mColorIndices;
    if (!indices) return;
    for (int32_t r = 0; r < height; ++r) {
        uint8_t* row = bits + size_t(r) * size_t(pitch);
        std::memcpy(row, indices + size_t(y + r) * size_t(image->mWidth) + size_t(x), size_t(width));
        if (extend && width > 0) row[width] = row[width - 1];
    }
}

void ReadBackA8R8G8B8(const uint8_t* bits, int32_t pitch, MemoryImage* image, int32_t x, int32_t y, int32_t width,
                      int32_t height)
{
    detail::ReadBack<uint32_t>(bits, pitch, image, x, y, width, height, [](uint32_t t) { return t; });
}

void ReadBackA4R4G4B4(const uint8_t* bits, int32_t pitch, MemoryImage* image, int32_t x, int32_t y, int32_t width,
                      int32_t height)
{
    detail::ReadBack<uint16_t>(bits, pitch, image, x, y, width, height, [](uint16_t t) {
        // Widened to unsigned first, because shifting 0xF000 left by 16 would overflow a signed
        // int. The low four bits of each channel come back as 0: 0x8F42 gives 0x80F04020, not the
        // 0x80FF4020 it may have been uploaded from.
        const uint32_t v = t;
        return (v & 0xF000) << 16 | (v & 0x0F00) << 12 | (v & 0x00F0) << 8 | (v & 0x000F) << 4;
    });
}

void ReadBackR5G6B5(const uint8_t* bits, int32_t pitch, MemoryImage* image, int32_t x, int32_t y, int32_t width,
                    int32_t height)
{
    detail::ReadBack<uint16_t>(bits, pitch, image, x, y, width, height, [](uint16_t t) {
        const uint32_t v = t;
        // Alpha is set to full since the format has none, and the bits cut off at upload come back
        // as 0: 0xFC08 gives 0xFFF88040.
        return 0xFF000000u | (v & 0xF800) << 8 | (v & 0x07E0) << 5 | (v & 0x001F) << 3;
    });
}

// The palette must have 256 entries, because any byte value can turn up as an index. The flags
// byte carries alpha, matching how BuildTextures fills the entries.
void ReadBackPalette8(const uint8_t* bits, int32_t pitch, MemoryImage* image, int32_t x, int32_t y, int32_t width,
                      int32_t height, const plat::DDPaletteEntry* palette)
{
    detail::ReadBack<uint8_t>(bits, pitch, image, x, y, width, height, [palette](uint8_t t) {
        const plat::DDPaletteEntry& e = palette[t];
        return uint32_t(e.flags) << 24 | uint32_t(e.red) << 16 | uint32_t(e.green) << 8 | e.blue;
    });
}

// Fills one piece from the image, whose top left pixel for it is (x, y). Where the texture is
// larger than the image's share, the last column and row are repeated once, so that filtering at
// the image's edge blends with the same colour and not with leftover texels.
void UploadTexturePiece(plat::IDirectDrawSurface7* surface, MemoryImage* image, int32_t x, int32_t y,
                        int32_t textureWidth, int32_t textureHeight, TextureFormat format)
{
    if (!surface) return;
    plat::DDSURFACEDESC2 desc;
    if (D3DInterface::CheckResult(surface->Lock(nullptr, &desc, plat::DDLOCK_WAIT | plat::DDLOCK_WRITEONLY, nullptr),
                                  "Lock Texture"))
        return;
    // Never past the surface, whatever the sizes recorded.
    textureWidth = std::min<int32_t>(textureWidth, int32_t(desc.width));
    textureHeight = std::min<int32_t>(textureHeight, int32_t(desc.height));
    // What the image still has from (x, y) on: with a 300 pixel wide image, a 64 texel piece at x
    // = 256 gets 44 columns, and column 44 repeats column 43.
    const int32_t w = std::min(textureWidth, image->mWidth - x);
    const int32_t h = std::min(textureHeight, image->mHeight - y);
    const bool extend = w < textureWidth;
    auto* bits = static_cast<uint8_t*>(desc.surface);
    if (w > 0 && h > 0) {
        switch (format) {
        case TextureFormat::A8R8G8B8:
            UploadA8R8G8B8(bits, desc.pitch, image, x, y, w, h, extend);
            break;
        case TextureFormat::A4R4G4B4:
            UploadA4R4G4B4(bits, desc.pitch, image, x, y, w, h, extend);
            break;
        case TextureFormat::R5G6B5:
            UploadR5G6B5(bits, desc.pitch, image, x, y, w, h, extend);
            break;
        case TextureFormat::Palette8:
            UploadPalette8(bits, desc.pitch, image, x, y, w, h, extend);
            break;
        default:
            break;
        }
        // Runs after the rows are uploaded, so the copied row already includes the repeated last
        // texel and the corner is filled too.
        if (h < textureHeight)
            std::memcpy(bits + size_t(h) * size_t(desc.pitch), bits + size_t(h - 1) * size_t(desc.pitch),
                        size_t(desc.pitch));
    }
    D3DInterface::CheckResult(surface->Unlock(nullptr), "Texture Unlock");
}

TexturePieceTable::~TexturePieceTable()
{
    ReleaseTextures();
}

// Gives back every surface and the palette and resets the memory count. mFormat and the recorded
// image size stay; the empty mPieces is what makes the next BuildTextures create surfaces again.
void TexturePieceTable::ReleaseTextures()
{
    for (TexturePiece& piece : mPieces)
        if (piece.surface) piece.surface->Release();
    mPieces.clear();
    if (mPalette) mPalette->Release();
    mPalette = nullptr;
    mTextureMemory = 0;
}

// Cheap when nothing changed, so it can be called before each use. A format of None means the
// textures were not built yet or a surface could not be made, so such an image is tried again on
// every call.
void TexturePieceTable::RefreshTextures(MemoryImage* image, plat::IDirect3DDevice7* device, plat::IDirectDraw7* dd)
{
    if (mFormat == TextureFormat::None || image->mWidth != mImageWidth || image->mHeight != mImageHeight ||
        image->mBitsChangedCount != mChangeCount || image->mTextureFlags != mTextureFlags)
        BuildTextures(image, device, dd);
}

// Chooses a format, makes new surfaces if the layout or format changed, and uploads every piece.
// When just the pixels changed, the existing surfaces are kept and filled again.
void TexturePieceTable::BuildTextures(MemoryImage* image, plat::IDirect3DDevice7* device, plat::IDirectDraw7* dd)
{
    image->FreeSoftwareCaches();
    // Comes before the format choice, which depends on mHasAlpha and mHasTrans.
    image->RescanAlpha();

    // The choices below run in order and later ones override earlier ones: full colour, then 16
    // bits for opaque images, then a palette where the image has indices and a colour table.
    // Prefer4444 applies only if full colour is still chosen.
    TextureFormat format = TextureFormat::A8R8G8B8;
    if (!image->mHasAlpha && !image->mHasTrans && detail::Supported(TextureFormat::R5G6B5) &&
        !(image->mTextureFlags & Force8888))
        format = TextureFormat::R5G6B5;
    plat::IDirectDrawPalette* palette = nullptr;
    if (image->mColorIndices && image->mColorTable && detail::Supported(TextureFormat::Palette8) && dd) {
        plat::DDPaletteEntry entries[256];
        for (int i = 0; i < 256; ++i) {
            const uint32_t c = image->mColorTable[i];
            entries[i].red = uint8_t(c >> 16);
            entries[i].green = uint8_t(c >> 8);
            entries[i].blue = uint8_t(c);
            // Alpha travels in the flags byte, which DDPCAPS_ALPHA tells DirectDraw to read as
            // alpha.
            entries[i].flags = uint8_t(c >> 24);
        }
        if (!plat::Failed(dd->CreatePalette(plat::DDPCAPS_8BIT | plat::DDPCAPS_ALLOW256 | plat::DDPCAPS_ALPHA, entries,
                                            &palette, nullptr)) &&
            palette)
            format = TextureFormat::Palette8;
        else
            gTextureFormatsSupported &= ~uint32_t(TextureFormat::Palette8);
    }
    if ((image->mTextureFlags & Prefer4444) && format == TextureFormat::A8R8G8B8 &&
        detail::Supported(TextureFormat::A4R4G4B4))
        format = TextureFormat::A4R4G4B4;
    if (format == TextureFormat::A8R8G8B8 && !detail::Supported(TextureFormat::A8R8G8B8))
        format = TextureFormat::A4R4G4B4;

    // Evaluated before ReleaseTextures and the assignments below overwrite the recorded values it
    // compares.
    const bool remake = image->mWidth != mImageWidth || image->mHeight != mImageHeight || format != mFormat ||
                        image->mTextureFlags != mTextureFlags || mPieces.empty();
    if (remake) {
        ReleaseTextures();
        mFormat = format;
        mTextureFlags = image->mTextureFlags;
        PlanPieces(image);
    }

    // A refreshed palette replaces the old one on every piece (the pieces must show the colour
    // table their index bytes were uploaded for).
    if (mPalette && mPalette != palette) mPalette->Release();
    mPalette = palette;
    if (mPalette) mTextureMemory += 1024;

    const int32_t bytes = detail::BytesPerTexel(format);
    size_t index = 0;
    // Walks the pieces row by row, the same order in which PlanPieces lays out mPieces, so index
    // and (x, y) stay in step.
    for (int32_t y = 0; y < image->mHeight; y += mPieceHeight) {
        for (int32_t x = 0; x < image->mWidth; x += mPieceWidth) {
            if (index >= mPieces.size()) break;
            TexturePiece& piece = mPieces[index++];
            if (remake) {
                piece.surface = MakeTextureSurface(device, dd, piece.textureWidth, piece.textureHeight, format);
                if (!piece.surface) {
                    // Marks the table unusable: PrepareImageTexture then returns false, and the
                    // next refresh builds again. That build sees a changed format, so it first
                    // releases the surfaces made so far.
                    mFormat = TextureFormat::None;
                    return;
                }
                mTextureMemory += piece.textureWidth * piece.textureHeight * bytes;
            }
            if (mPalette) piece.surface->SetPalette(mPalette);
            UploadTexturePiece(piece.surface, image, x, y, piece.textureWidth, piece.textureHeight, format);
        }
    }
    // Recorded only after every piece went through the upload; RefreshTextures compares against
    // these to decide whether the textures are current.
    mImageWidth = image->mWidth;
    mImageHeight = image->mHeight;
    mChangeCount = image->mBitsChangedCount;
    mFormat = format;
}

// Cuts the image into a grid with four kinds of piece: inner, last column, last row and corner.
// With limits that allow it, 300 by 200 gets a 256 by 256 piece and a 64 by 256 one for the 44
// columns left. The image must not be empty, since mPieces.back() needs a piece.
void TexturePieceTable::PlanPieces(MemoryImage* image)
{
    const int32_t W = image->mWidth, H = image->mHeight;
    const uint32_t F = image->mTextureFlags;
    int32_t pw = W, ph = H;
    ChooseTextureSize(pw, ph, false, F);
    mPieceWidth = pw;
    mPieceHeight = ph;
    // The height goes in as well because the aspect limit may have to raise it for a narrow
    // column. A remainder of 0 means the last column is a full piece.
    int32_t rw = W % pw, rh = ph;
    if (rw > 0)
        ChooseTextureSize(rw, rh, true, F);
    else
        rw = pw;
    int32_t bw = pw, bh = H % ph;
    if (bh > 0)
        ChooseTextureSize(bw, bh, true, F);
    else
        bh = ph;
    // The corner takes the last column's width and the last row's height, then passes through the
    // limits again because that pair was not checked together.
    int32_t cw = rw, ch = bh;
    ChooseTextureSize(cw, ch, true, F);
    // Rounds up, so a partial piece counts: (300 + 255) / 256 is 2.
    mColumns = (W + pw - 1) / pw;
    mRows = (H + ph - 1) / ph;
    mPieces.assign(size_t(mColumns) * size_t(mRows), TexturePiece());
    for (TexturePiece& piece : mPieces) {
        piece.textureWidth = pw;
        piece.textureHeight = ph;
    }
    // The order matters: the last row overwrites the last column's entry where they meet, and the
    // corner is written after both. With a single row or column the same steps still leave the
    // right size in the last piece.
    for (int32_t r = 0; r < mRows; ++r) {
        mPieces[size_t(r) * size_t(mColumns) + size_t(mColumns - 1)].textureWidth = rw;
        mPieces[size_t(r) * size_t(mColumns) + size_t(mColumns - 1)].textureHeight = rh;
    }
    for (int32_t c = 0; c < mColumns; ++c) {
        mPieces[size_t(mRows - 1) * size_t(mColumns) + size_t(c)].textureWidth = bw;
        mPieces[size_t(mRows - 1) * size_t(mColumns) + size_t(c)].textureHeight = bh;
    }
    mPieces.back().textureWidth = cw;
    mPieces.back().textureHeight = ch;
    // The image's size measured in whole pieces, so it passes 1 when there is more than one
    // column: 300 / 256 is about 1.17.
    mExtentU = float(W) / float(pw);
    mExtentV = float(H) / float(ph);
}

// Finds the piece holding (x, y), cuts w and h to what lies in it, and gives the texture
// coordinates of that part. A caller covers a larger rectangle by stepping on by the returned w
// and h. The pieces must be built and (x, y) must lie in the image; the returned surface still
// belongs to the table.
plat::IDirectDrawSurface7* TexturePieceTable::GetPieceForRect(int32_t x, int32_t y, int32_t& w, int32_t& h,
                                                              float& leftU, float& topV, float& rightU,
                                                              float& bottomV) const
{
    const size_t index = size_t(y / mPieceHeight) * size_t(mColumns) + size_t(x / mPieceWidth);
    if (index >= mPieces.size()) {
        w = h = 0;
        return nullptr;
    }
    const TexturePiece& piece = mPieces[index];
    const int32_t lx = x % mPieceWidth, ly = y % mPieceHeight;
    // For a 300 pixel wide image, x = 250 and w = 50 end at 256, so w becomes 6 and rightU 1.
    // Asking again at x = 256 with w = 44 gives 0 to 44 / 64. The cut is at the texture's edge,
    // not the image's, so the rectangle must already be inside the image.
    const int32_t right = std::min(lx + w, piece.textureWidth);
    const int32_t bottom = std::min(ly + h, piece.textureHeight);
    w = right - lx;
    h = bottom - ly;
    leftU = float(lx) / float(piece.textureWidth);
    topV = float(ly) / float(piece.textureHeight);
    rightU = float(right) / float(piece.textureWidth);
    bottomV = float(bottom) / float(piece.textureHeight);
    return piece.surface;
}

// True means that the image has a piece table, not that its textures are usable: the format can
// still be None after a failed build.
bool GetTextureMemory(const MemoryImage& image, int64_t& bytes, TextureFormat& format)
{
    const auto* table = static_cast<const TexturePieceTable*>(image.mTextureData);
    bytes = table ? table->mTextureMemory : 0;
    format = table ? table->mFormat : TextureFormat::None;
    return table != nullptr;
}

// ----- the renderer's texture operations -----

bool D3DInterface::PrepareImageTexture(MemoryImage* image)
{
    if (!image || image->mWidth <= 0 || image->mHeight <= 0) return false;
    auto* table = static_cast<TexturePieceTable*>(image->mTextureData);
    // The first preparation creates the table and registers the image in mTexturedImages; later
    // ones just refresh it.
    const bool made = table == nullptr;
    bool purge = false;
    if (made) {
        table = KIT_NEW TexturePieceTable();
        image->mTextureData = table;
        purge = image->mPurgeBits;
        if (mDisplay) {
            std::lock_guard<CriticalSection> lock(mDisplay->mCritSect);
            mTexturedImages.insert(image);
        } else {
            mTexturedImages.insert(image);
        }
    }
    table->RefreshTextures(image, mDevice, mDD);
    // Must follow RefreshTextures, because the upload reads the pixels.
    if (made && purge) image->DropCpuPixels();
    return table->mFormat != TextureFormat::None;
}

// Undoes PrepareImageTexture: deleting the table releases its surfaces and palette, and the image
// leaves mTexturedImages. Does nothing for an image without texture data.
void D3DInterface::RemoveTextureData(MemoryImage* image)
{
    if (!image || !image->mTextureData) return;
    delete static_cast<TexturePieceTable*>(image->mTextureData);
    image->mTextureData = nullptr;
    if (mDisplay) {
        std::lock_guard<CriticalSection> lock(mDisplay->mCritSect);
        mTexturedImages.erase(image);
    } else {
        mTexturedImages.erase(image);
    }
}

// Copies the textures back into the image's mBits, which must exist. Refuses when the image
// changed in size or content since the upload, as old texels would overwrite newer pixels. A
// failure partway can leave earlier pieces already written.
bool D3DInterface::ReadTexturePixels(MemoryImage* image)
{
    auto* table = image ? static_cast<TexturePieceTable*>(image->mTextureData) : nullptr;
    if (!table || table->mChangeCount != image->mBitsChangedCount || table->mFormat == TextureFormat::None ||
        !image->mBits || table->mImageWidth != image->mWidth || table->mImageHeight != image->mHeight)
        return false;
    for (int32_t r = 0; r < table->mRows; ++r) {
        for (int32_t c = 0; c < table->mColumns; ++c) {
            const TexturePiece& piece = table->mPieces[size_t(r) * size_t(table->mColumns) + size_t(c)];
            const int32_t x = c * table->mPieceWidth, y = r * table->mPieceHeight;
            if (!piece.surface) return false;
            plat::DDSURFACEDESC2 desc;
            if (CheckResult(piece.surface->Lock(nullptr, &desc, plat::DDLOCK_WAIT | plat::DDLOCK_READONLY, nullptr),
                            "Lock Texture"))
                return false;
            // Limited to the image's share of the piece, which leaves out the repeated edge
            // texels, and to the surface's real size.
            const int32_t w = std::min({piece.textureWidth, image->mWidth - x, int32_t(desc.width)});
            const int32_t h = std::min({piece.textureHeight, image->mHeight - y, int32_t(desc.height)});
            const auto* bits = static_cast<const uint8_t*>(desc.surface);
            switch (table->mFormat) {
            case TextureFormat::A8R8G8B8:
                ReadBackA8R8G8B8(bits, desc.pitch, image, x, y, w, h);
                break;
            case TextureFormat::A4R4G4B4:
                ReadBackA4R4G4B4(bits, desc.pitch, image, x, y, w, h);
                break;
            case TextureFormat::R5G6B5:
                ReadBackR5G6B5(bits, desc.pitch, image, x, y, w, h);
                break;
            case TextureFormat::Palette8: {
                // Zeroed so that without a palette every index reads as 0 instead of an undefined
                // value.
                plat::DDPaletteEntry entries[256] = {};
                if (table->mPalette) table->mPalette->GetEntries(0, 0, 256, entries);
                ReadBackPalette8(bits, desc.pitch, image, x, y, w, h, entries);
                break;
            }
            default:
                break;
            }
            CheckResult(piece.surface->Unlock(nullptr), "Texture Unlock");
        }
    }
    return true;
}

} // namespace Kit
