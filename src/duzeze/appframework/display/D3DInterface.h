// The 3-D renderer of the display: the device on the draw surface, its states per scene and draw
// mode, untextured lines, rectangles and polygons, image textures and textured drawing.
#pragma once

#include "duzeze/appframework/core/Color.h"
#include "duzeze/appframework/core/DrawMode.h"
#include "duzeze/appframework/core/Matrix3.h"
#include "duzeze/appframework/core/Point.h"
#include "duzeze/appframework/core/Rect.h"
#include "duzeze/appframework/core/TriVertex.h"
#include "duzeze/appframework/display/ImageTextureTiles.h"
#include "duzeze/appframework/raster/ClipVertexList.h"

#include "platform/d3d/D3DTypes.h"

#include <cstdint>
#include <set>
#include <string>

namespace plat {
class IDirect3D7;
class IDirect3DDevice7;
class IDirectDraw7;
class IDirectDrawSurface7;
class Window;
} // namespace plat

namespace Kit {

class DDInterface;
class Image;
class MemoryImage;

// What the device accepts and offers, for the whole program (main thread only).
extern int32_t gTextureMinWidth;
extern int32_t gTextureMinHeight;
extern int32_t gTextureMaxWidth;
extern int32_t gTextureMaxHeight;
extern int32_t gTextureMaxAspect;
extern uint32_t gTextureFormatsSupported; // bits of TextureFormat
extern bool gTextureFilterLinear;         // the stage-0 filter last set
extern std::string gD3DErrorText;         // "step: NAME" of the last failure
extern bool gD3DBeginSceneFailed;

// The 32-byte pixel format of a texture format (only the size for other codes).
void PixelFormatForTexture(TextureFormat format, plat::DDPixelFormat& out);
// The format whose fields all match, else None.
TextureFormat TextureFormatFromPixelFormat(const plat::DDPixelFormat& format);
// EnumTextureFormats' callback: adds the format to gTextureFormatsSupported and goes on.
plat::HRESULT OnTextureFormat(plat::DDPixelFormat* format, void* context);
// Sets the three stage-0 filters when linear differs from gTextureFilterLinear.
void ApplyTextureFilter(plat::IDirect3DDevice7* device, bool linear);
// Cuts the polygon to the rectangle and draws what is left as a fan with the states already set.
void DrawPolygonInRect(plat::IDirect3DDevice7* device, const Rect& rect, const ClipVertexList& polygon);

class D3DInterface
{
public:
    plat::Window* mWindow = nullptr;
    plat::IDirectDraw7* mDD = nullptr;               // borrowed from the display
    plat::IDirectDrawSurface7* mDrawSurface = nullptr; // one reference owned
    plat::IDirect3D7* mD3D = nullptr;                // owned
    plat::IDirect3DDevice7* mDevice = nullptr;       // owned
    plat::D3DVIEWPORT7 mViewport{0, 0, 0, 0, 0.0f, 0.0f};
    bool mSceneOpen = false;
    std::set<MemoryImage*> mTexturedImages; // images holding a piece table; not owned
    DDInterface* mDisplay = nullptr;        // set by InitFromDisplay

    D3DInterface();
    D3DInterface(const D3DInterface&) = delete;
    D3DInterface& operator=(const D3DInterface&) = delete;
    virtual ~D3DInterface();

    bool InitFromDisplay(DDInterface* display);
    bool CreateDevice();
    void SetViewportFromWindow();
    // True for a failure, which becomes gD3DErrorText and "Test3D\RuntimeError" in the settings.
    static bool CheckResult(plat::HRESULT result, const std::string& step);
    // Opens the scene on the first call of a frame; false while nothing can be drawn.
    bool BeginDraw();
    void ApplyDrawMode(DrawMode mode, const Color& color, Image* image);
    void EndScene();
    void Cleanup();

    void DrawLine(double x1, double y1, double x2, double y2, const Color& color, DrawMode mode);
    void FillRect(const Rect& rect, const Color& color, DrawMode mode);
    void FillPolygon(const Point* points, int32_t count, const Rect* clip, const Color& color, DrawMode mode,
                     int32_t tx, int32_t ty);

    // Image textures.
    bool PrepareImageTexture(MemoryImage* image);
    void RemoveTextureData(MemoryImage* image);
    bool ReadTexturePixels(MemoryImage* image);

    // Textured drawing.
    void Blit(Image* image, float x, float y, const Rect& source, const Color& color, DrawMode mode, bool linear);
    void BlitClipped(Image* image, float x, float y, const Rect& source, const Rect& clip, const Color& color,
                     DrawMode mode);
    void BlitMirrored(Image* image, float x, float y, const Rect& source, const Color& color, DrawMode mode,
                      bool linear);
    void StretchBlit(Image* image, const Rect& dest, const Rect& source, const Rect& clip, const Color& color,
                     DrawMode mode, bool fast, bool mirror);
    void BlitRotated(Image* image, float x, float y, const Rect& clip, const Color& color, DrawMode mode,
                     double angle, float centerX, float centerY, const Rect& source);
    void BlitTransformed(Image* image, const Rect* clip, const Color& color, DrawMode mode, const Rect& source,
                         const Matrix3& matrix, bool linear, float x, float y, bool centred);
    void DrawTrianglesTex(const TriVertex* triangles, int32_t count, const Color& color, DrawMode mode,
                          Image* image, float tx, float ty, bool linear);
};

// The packed diffuse colour of a Color: alpha << 24 | red << 16 | green << 8 | blue.
uint32_t PackColor(const Color& color);

} // namespace Kit
