// An image cut into a grid of power-of-two texture pieces for the 3-D renderer: the format chosen
// for it, the piece sizes, the upload of its pixels into every piece and the mapping of image
// rectangles onto pieces.
#pragma once

#include "duzeze/appframework/core/Color.h"
#include "duzeze/appframework/core/Matrix3.h"
#include "duzeze/appframework/core/Rect.h"
#include "duzeze/appframework/core/TriVertex.h"

#include "platform/d3d/D3DTypes.h"

#include <cstdint>
#include <vector>

namespace plat {
class IDirect3DDevice7;
class IDirectDraw7;
class IDirectDrawPalette;
class IDirectDrawSurface7;
} // namespace plat

namespace Kit {

class MemoryImage;

// A texture pixel format, coded so that formats combine into a bit set.
enum class TextureFormat : uint32_t
{
    None = 0,
    A8R8G8B8 = 1,
    A4R4G4B4 = 2,
    R5G6B5 = 4,
    Palette8 = 8,
};

// An image's texture options (its texture flags).
enum ImageTextureFlags : uint32_t
{
    FewestPieces = 1, // full pieces sized by the next power of two
    Prefer4444 = 4,   // A4R4G4B4 where A8R8G8B8 would be, when offered
    Force8888 = 8,    // never R5G6B5
};

// The texture size of the full pieces that cover a length below 1024, built on first use.
extern int32_t gTextureSizeTable[1024];

// The smallest power of two not below n (1 for n up to 1).
int32_t NextPowerOfTwo(int32_t n);
bool IsPowerOfTwo(int32_t n);
// The texture size of a piece of width x height (an edge piece or a full one) within the limits.
void ChooseTextureSize(int32_t& width, int32_t& height, bool edge, uint32_t flags);
// A managed texture surface of the format; null when it cannot be made.
plat::IDirectDrawSurface7* MakeTextureSurface(plat::IDirect3DDevice7* device, plat::IDirectDraw7* dd,
                                              int32_t width, int32_t height, TextureFormat format);
// Locks the surface and copies the image's rectangle at (x, y) into its top-left corner, repeating
// the last column and row next to the covered part.
void UploadTexturePiece(plat::IDirectDrawSurface7* surface, MemoryImage* image, int32_t x, int32_t y,
                        int32_t textureWidth, int32_t textureHeight, TextureFormat format);
// Per-format copies (rows of pitch bytes; extend repeats the row's last texel once more).
void UploadA8R8G8B8(uint8_t* bits, int32_t pitch, MemoryImage* image, int32_t x, int32_t y, int32_t width,
                    int32_t height, bool extend);
void UploadA4R4G4B4(uint8_t* bits, int32_t pitch, MemoryImage* image, int32_t x, int32_t y, int32_t width,
                    int32_t height, bool extend);
void UploadR5G6B5(uint8_t* bits, int32_t pitch, MemoryImage* image, int32_t x, int32_t y, int32_t width,
                  int32_t height, bool extend);
void UploadPalette8(uint8_t* bits, int32_t pitch, MemoryImage* image, int32_t x, int32_t y, int32_t width,
                    int32_t height, bool extend);
void ReadBackA8R8G8B8(const uint8_t* bits, int32_t pitch, MemoryImage* image, int32_t x, int32_t y,
                      int32_t width, int32_t height);
void ReadBackA4R4G4B4(const uint8_t* bits, int32_t pitch, MemoryImage* image, int32_t x, int32_t y,
                      int32_t width, int32_t height);
void ReadBackR5G6B5(const uint8_t* bits, int32_t pitch, MemoryImage* image, int32_t x, int32_t y,
                    int32_t width, int32_t height);
void ReadBackPalette8(const uint8_t* bits, int32_t pitch, MemoryImage* image, int32_t x, int32_t y,
                      int32_t width, int32_t height, const plat::DDPaletteEntry* palette);

// The texture memory recorded for the image's pieces (bytes) and their format; false when the
// image has no texture data.
bool GetTextureMemory(const MemoryImage& image, int64_t& bytes, TextureFormat& format);

// One texture of an image.
struct TexturePiece
{
    plat::IDirectDrawSurface7* surface = nullptr; // owned
    int32_t textureWidth = 0;
    int32_t textureHeight = 0;
};

class TexturePieceTable
{
public:
    std::vector<TexturePiece> mPieces;          // columns x rows, row by row
    plat::IDirectDrawPalette* mPalette = nullptr; // owned
    int32_t mImageWidth = 0;
    int32_t mImageHeight = 0;
    int32_t mColumns = 0;
    int32_t mRows = 0;
    int32_t mPieceWidth = 64;
    int32_t mPieceHeight = 64;
    int32_t mChangeCount = 0;
    int32_t mTextureMemory = 0;
    float mExtentU = 0.0f;
    float mExtentV = 0.0f;
    TextureFormat mFormat = TextureFormat::None;
    uint32_t mTextureFlags = 0;

    TexturePieceTable() = default;
    TexturePieceTable(const TexturePieceTable&) = delete;
    TexturePieceTable& operator=(const TexturePieceTable&) = delete;
    virtual ~TexturePieceTable();

    // Builds when the format is none or the image's size, changes or flags differ from those recorded.
    void RefreshTextures(MemoryImage* image, plat::IDirect3DDevice7* device, plat::IDirectDraw7* dd);
    void BuildTextures(MemoryImage* image, plat::IDirect3DDevice7* device, plat::IDirectDraw7* dd);
    void PlanPieces(MemoryImage* image);
    void ReleaseTextures();
    // The piece holding image point (x, y): w and h become the part inside it, with its texture
    // coordinates.
    plat::IDirectDrawSurface7* GetPieceForRect(int32_t x, int32_t y, int32_t& w, int32_t& h, float& leftU,
                                               float& topV, float& rightU, float& bottomV) const;

    // Drawing through the pieces (the renderer has set the states).
    void DrawPieces(plat::IDirect3DDevice7* device, float x, float y, const Rect& source, const Color& color);
    void DrawPiecesTransformed(plat::IDirect3DDevice7* device, const Matrix3& matrix, const Rect& source,
                               const Color& color, const Rect* clip, float x, float y, bool centred);
    void DrawPieceTriangles(plat::IDirect3DDevice7* device, const TriVertex* triangles, int32_t count,
                            uint32_t color, float tx, float ty);
};

} // namespace Kit
