// Shared glyph images of font layers, by upper-cased path.
#include "duzeze/appframework/detail/FontImageHandle.h"

#include "duzeze/appframework/Common.h"
#include "duzeze/appframework/ImageLib.h"
#include "duzeze/appframework/MemoryImage.h"

#include <map>
#include <mutex>

namespace Kit::detail {

// Puts two kinds of glyph image behind one shared_ptr type: a held image gets a deleter that does
// nothing, so its owner must outlive every handle, while a loaded image lives as long as some
// handle to it, because the cache keeps only weak references.
FontImageHandle HoldFontImage(Image* image)
{
    return FontImageHandle(image, [](Image*) {});
}

FontImageHandle LoadSharedFontImage(AppServices* app, const std::string& path, bool& newlyLoaded)
{
    static std::mutex lock;
    static std::map<std::string, std::weak_ptr<Image>> images;
    newlyLoaded = false;
    const std::string key = ToUpper(path);
    // Held through the decoding too, so two threads asking for the same path cannot both load it.
    std::lock_guard<std::mutex> guard(lock);
    // A new key and an image whose last handle is gone both fail lock() here, and both lead to a
    // fresh load.
    if (auto existing = images[key].lock())
        return existing;
    ImageLib::ImagePtr decoded = ImageLib::GetImage(path);
    if (!decoded)
        return nullptr;
    auto image = std::make_shared<MemoryImage>(app);
    image->SetPixels(decoded->GetBits(), decoded->GetWidth(), decoded->GetHeight(), true);
    images[key] = image;
    newlyLoaded = true;
    return image;
}

} // namespace Kit::detail
