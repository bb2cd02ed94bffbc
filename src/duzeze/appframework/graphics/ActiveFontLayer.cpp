// Copying and freeing prepared font layers.
#include "duzeze/appframework/graphics/ActiveFontLayer.h"
#include "duzeze/appframework/core/MemoryTracker.h"

#include "duzeze/appframework/graphics/MemoryImage.h"

namespace Kit {

ActiveFontLayer::ActiveFontLayer(const ActiveFontLayer& other)
    : mBaseFontLayer(other.mBaseFontLayer), mScaledImage(other.mScaledImage), mOwnsImage(other.mOwnsImage),
      mScaledCharImageRects(other.mScaledCharImageRects)
{
    // The member initialisers have already copied the pointer, so without this step both layers
    // would delete the same image. The cast relies on an owned image being a MemoryImage.
    if (mOwnsImage && mScaledImage)
        mScaledImage = KIT_NEW MemoryImage(*static_cast<MemoryImage*>(other.mScaledImage));
}

ActiveFontLayer::~ActiveFontLayer()
{
    if (mOwnsImage)
        delete mScaledImage;
}

} // namespace Kit
