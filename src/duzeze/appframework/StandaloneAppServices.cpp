/*
 * Keeps registered image pointers and reported errors behind one recursive mutex. Each image call
 * locks for itself, and a caller can hold the set still across several calls with LockImageSet and
 * UnlockImageSet on one thread. Images are not owned.
 */
#include "duzeze/appframework/StandaloneAppServices.h"

#include <cstdio>

namespace Kit {

StandaloneAppServices::StandaloneAppServices()
{
    BuildSaturatingAddTable(mSaturatingAdd);
}

void StandaloneAppServices::AddMemoryImage(MemoryImage* image)
{
    std::lock_guard<std::recursive_mutex> hold(mLock);
    mImages.insert(image);
}

void StandaloneAppServices::RemoveMemoryImage(MemoryImage* image)
{
    std::lock_guard<std::recursive_mutex> hold(mLock);
    // Runs with the lock held, and only for an image that was registered.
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
        // The lock covers only the list and is released before writing to stderr.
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
