// The application object's image services: loading image files, the table of shared images, the
// cache operations over the image set, and the lookups of resources by id.
#include "duzeze/appframework/app/AppBase.h"
#include "duzeze/appframework/core/MemoryTracker.h"

#include "duzeze/appframework/core/Common.h"
#include "duzeze/appframework/display/DDImage.h"
#include "duzeze/appframework/display/DDInterface.h"
#include "duzeze/appframework/files/ImageLib.h"
#include "duzeze/appframework/graphics/Graphics.h"
#include "duzeze/appframework/graphics/MemoryImage.h"
#include "duzeze/appframework/resources/ResourceManager.h"

#include "platform/sys/Excerpt.h"

#include <memory>
#include <mutex>
#include <vector>

namespace Kit {

namespace detail {

// A new image for the display. The display draws memory images directly, so that is what it gets.
MemoryImage* NewDisplayImage(AppBase* app)
{
    return KIT_NEW MemoryImage(app);
}

} // namespace detail

MemoryImage* AppBase::LoadImageFile(const std::string& fileName, bool rescanAlpha, uint32_t alphaComposeColor)
{
    // Decoded straight into the block that becomes the image's pixel array.
    ImageLib::Pixels decoded = ImageLib::GetPixels(fileName, true, std::string(), alphaComposeColor);
    if (!decoded) return nullptr;
    MemoryImage* image = detail::NewDisplayImage(this);
    image->mFilePath = fileName;
    image->AdoptPixels(decoded.mBits.release(), decoded.mWidth, decoded.mHeight, rescanAlpha);
    return image;
}

MemoryImage* AppBase::LoadImageFileWithVariant(const std::string& fileName, const std::string& variant,
                                               bool rescanAlpha)
{
    // The decoders know no variants: the name reaches them unchanged and selects nothing.
    (void)variant;
    ImageLib::Pixels decoded = ImageLib::GetPixels(fileName, true, std::string());
    if (!decoded) return nullptr;
    MemoryImage* image = detail::NewDisplayImage(this);
    image->AdoptPixels(decoded.mBits.release(), decoded.mWidth, decoded.mHeight, rescanAlpha);
    return image;
}

MemoryImage* AppBase::NewSurfaceImage()
{
    return mDisplay ? new DDImage(mDisplay) : nullptr;
}

ImageRef AppBase::GetSharedImage(const std::string& fileName, const std::string& variant, bool* created,
                                 uint32_t alphaComposeColor)
{
    const std::pair<std::string, std::string> key(ToUpper(fileName), ToUpper(variant));
    ImageRef ref;
    bool isNew = false;
    {
        std::lock_guard<CriticalSection> lock(mImageSetLock);
        auto [it, inserted] = mSharedImages.try_emplace(key);
        isNew = inserted;
        ref = ImageRef(&it->second);
    }
    if (created) *created = isNew;
    if (isNew) {
        MemoryImage* image = nullptr;
        if (!fileName.empty() && fileName[0] == '!')
            image = detail::NewDisplayImage(this);
        else
            image = LoadImageFile(fileName, false, alphaComposeColor);
        std::lock_guard<CriticalSection> lock(mImageSetLock);
        ref.GetRecord()->mImage.store(image, std::memory_order_release);
    }
    return ref;
}

void AppBase::CleanSharedImages()
{
    std::lock_guard<CriticalSection> lock(mImageSetLock);
    if (!mCleanUpSharedImages.load()) return;
    for (auto it = mSharedImages.begin(); it != mSharedImages.end();) {
        if (it->second.mRefCount.load() == 0) {
            delete it->second.mImage.exchange(nullptr);
            it = mSharedImages.erase(it);
        } else {
            ++it;
        }
    }
    mCleanUpSharedImages.store(false);
}

MemoryImage* AppBase::CopyImage(Image* image, const Rect& rect)
{
    MemoryImage* copy = detail::NewDisplayImage(this);
    copy->CreateBlank(rect.mWidth, rect.mHeight);
    std::unique_ptr<Graphics> g(copy->CreateGraphics());
    g->DrawImage(image, -rect.mX, -rect.mY);
    copy->CopyCelLayout(*image);
    return copy;
}

MemoryImage* AppBase::CopyImage(Image* image)
{
    return CopyImage(image, Rect(0, 0, image->mWidth, image->mHeight));
}

void AppBase::FreeAllImageCaches()
{
    std::lock_guard<CriticalSection> lock(mImageSetLock);
    for (MemoryImage* image : mImageSet)
        image->FreeAllCaches();
}

void AppBase::FreeNativeImageCaches()
{
    // Main thread only; a copy, since freeing may not change the set but other code run by it might.
    const std::vector<MemoryImage*> images(mImageSet.begin(), mImageSet.end());
    for (MemoryImage* image : images)
        image->FreeNativeCaches();
}

void AppBase::ApplyImageStorageOptions()
{
    const std::vector<MemoryImage*> images(mImageSet.begin(), mImageSet.end());
    for (MemoryImage* image : images)
        image->ApplyStorageOptions();
}

void AppBase::LoadResourceManifest()
{
    if (!mResourceManager->ParseManifestFile("res\\xml\\resources.xml")) ShowManifestError(true);
}

void AppBase::ShowManifestError(bool exitProgram)
{
    ShowFatalError(mResourceManager->GetErrorText());
    if (exitProgram) ExitProgram(kLoadErrorExitCode);
}

} // namespace Kit

Kit::Font* LookupFont(const std::string& id)
{
    return gApp->mResourceManager->GetFontThrow(id);
}

Kit::Image* LookupImage(const std::string& id, bool mustExist)
{
    if (mustExist) return gApp->mResourceManager->GetImageThrow(id).GetImage();
    return gApp->mResourceManager->GetImage(id).GetImage();
}

int LookupSound(const std::string& id, bool mustExist)
{
    if (mustExist) return gApp->mResourceManager->GetSoundThrow(id);
    return gApp->mResourceManager->GetSound(id);
}

namespace Kit {

Image* AppBase::GetInlineImageThrow(const std::string& id)
{
    // Without a resource manager there are no resources: every id is unknown, as to the manager.
    if (!mResourceManager)
        throw ResourceManagerException("Image resource not found: " + plat::ExcerptCp1251(id));
    return mResourceManager->GetImageThrow(id).GetImage();
}

} // namespace Kit
