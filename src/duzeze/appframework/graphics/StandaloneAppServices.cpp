/*
 * Keeps registered images, shared images and fatal error texts in memory, guarded by one recursive
 * mutex, so a thread that holds it through LockImageSet can still call the other methods. Shared
 * images live in records keyed by file and variant; GetSharedImage sweeps out unheld records, then
 * finds or decodes the wanted one.
 */
#include "duzeze/appframework/graphics/StandaloneAppServices.h"
#include "duzeze/appframework/core/MemoryTracker.h"

#include "duzeze/appframework/core/Common.h"
#include "duzeze/appframework/files/ImageLib.h"
#include "duzeze/appframework/graphics/MemoryImage.h"

#include <cstdio>

namespace Kit {

StandaloneAppServices::StandaloneAppServices()
{
    BuildSaturatingAddTable(mSaturatingAdd);
}

StandaloneAppServices::~StandaloneAppServices()
{
    // Runs while the mutex and the image set still exist, as members are destroyed after this
    // body. Records whose decoding failed hold null, which delete ignores.
    for (auto& entry : mSharedImages)
        delete entry.second.mImage.exchange(nullptr);
}

ImageRef StandaloneAppServices::GetSharedImage(const std::string& fileName, const std::string& variant,
                                               bool* created, uint32_t alphaComposeColor)
{
    std::lock_guard<std::recursive_mutex> hold(mLock);
    // The sweep comes before the lookup, so an unheld record of the requested key goes too and is
    // decoded afresh.
    for (auto it = mSharedImages.begin(); it != mSharedImages.end();) {
        if (it->second.mRefCount.load() == 0) {
            delete it->second.mImage.exchange(nullptr);
            it = mSharedImages.erase(it);
        } else {
            ++it;
        }
    }
    // Upper-casing lets "a.png" and "A.PNG" share a record. Map nodes don't move, so the address
    // given to the handle survives other insertions.
    auto [it, inserted] = mSharedImages.try_emplace({ToUpper(fileName), ToUpper(variant)});
    if (created) *created = inserted;
    ImageRef ref(&it->second);
    // After a failed decode the record stays with a null image, and calls that find it don't
    // retry.
    if (inserted) {
        // Variants select nothing in the decoders: the file is read as it is.
        if (ImageLib::ImagePtr decoded = ImageLib::GetImage(fileName, true, std::string(), alphaComposeColor)) {
            auto* image = KIT_NEW MemoryImage(this);
            image->mFilePath = fileName;
            image->SetPixels(decoded->GetBits(), decoded->GetWidth(), decoded->GetHeight(), false);
            it->second.mImage.store(image);
        }
    }
    return ref;
}

void StandaloneAppServices::AddMemoryImage(MemoryImage* image)
{
    std::lock_guard<std::recursive_mutex> hold(mLock);
    mImages.insert(image);
}

void StandaloneAppServices::RemoveMemoryImage(MemoryImage* image)
{
    std::lock_guard<std::recursive_mutex> hold(mLock);
    if (mImages.erase(image) != 0) Remove3DData(image);
}

void StandaloneAppServices::Remove3DData(MemoryImage*) {}

void StandaloneAppServices::LockImageSet()
{
    mLock.lock();
}

void StandaloneAppServices::UnlockImageSet()
{
    mLock.unlock();
}

void StandaloneAppServices::ShowFatalError(const std::string& text)
{
    {
        std::lock_guard<std::recursive_mutex> hold(mLock);
        mFatalErrors.push_back(text);
    }
    std::fprintf(stderr, "FATAL ERROR: %s\n", text.c_str());
}

std::vector<MemoryImage*> StandaloneAppServices::GetImages()
{
    std::lock_guard<std::recursive_mutex> hold(mLock);
    return std::vector<MemoryImage*>(mImages.begin(), mImages.end());
}

bool StandaloneAppServices::HasImage(MemoryImage* image)
{
    std::lock_guard<std::recursive_mutex> hold(mLock);
    return mImages.count(image) != 0;
}

} // namespace Kit
