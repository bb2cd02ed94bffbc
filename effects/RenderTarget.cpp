/*
 * Builds blank images for the application's display, or in plain memory when there is no
 * application or display. Render targets come from the same builder and are then set up for
 * surface drawing.
 */
#include "effects/RenderTarget.h"

#include "duzeze/appframework/app/AppBase.h"
#include "duzeze/appframework/display/DDImage.h"
#include "duzeze/appframework/display/DDInterface.h"

namespace Kit::detail {

SharedPtr<MemoryImage> MakeDisplayImage(int32_t width, int32_t height, bool surface)
{
    SharedPtr<MemoryImage> image;
    if (gApp && gApp->mDisplay) {
        auto* display = new DDImage(gApp->mDisplay);
        display->mWantSurface = surface;
        image = SharedPtr<MemoryImage>(display);
    } else {
        image = SharedPtr<MemoryImage>(new MemoryImage());
    }
    image->CreateBlank(width > 0 ? width : 0, height > 0 ? height : 0);
    return image;
}

SharedPtr<MemoryImage> MakeRenderTarget(int32_t width, int32_t height)
{
    SharedPtr<MemoryImage> image = MakeDisplayImage(width, height, true);
    image->ForceAlphaFlags(false, true);
    image->SetBlitHint(true);
    // Comes last, once the size, the alpha flags and the blit hint are set on the image.
    image->DropCpuPixels();
    return image;
}

} // namespace Kit::detail
