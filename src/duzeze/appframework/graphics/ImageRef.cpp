/*
 * Keeps a shared record's count in step with the handles that hold it. Taking a record adds one,
 * Release takes one off, and the other methods build on that pair. Plain images are just
 * remembered, without a count.
 */
#include "duzeze/appframework/graphics/ImageRef.h"

#include "duzeze/appframework/graphics/AppServices.h"
#include "duzeze/appframework/graphics/MemoryImage.h"
#include "duzeze/appframework/graphics/SharedImageRecord.h"

namespace Kit {

ImageRef::ImageRef(SharedImageRecord* record) : mSharedImage(record)
{
    if (mSharedImage) mSharedImage->mRefCount.fetch_add(1);
}

ImageRef::ImageRef(const ImageRef& other)
    : mSharedImage(other.mSharedImage), mUnsharedImage(other.mUnsharedImage)
{
    if (mSharedImage) mSharedImage->mRefCount.fetch_add(1);
}

ImageRef& ImageRef::operator=(const ImageRef& other)
{
    // Count the new record before letting the old one go, so assigning a handle to itself keeps it.
    SharedImageRecord* record = other.mSharedImage;
    Image* plain = other.mUnsharedImage;
    if (record) record->mRefCount.fetch_add(1);
    Release();
    mSharedImage = record;
    mUnsharedImage = plain;
    return *this;
}

ImageRef::~ImageRef()
{
    Release();
}

void ImageRef::Release()
{
    mUnsharedImage = nullptr;
    if (mSharedImage) {
        // fetch_sub returns the count from before, so 1 means this was the last handle. The record
        // is not deleted here; the sweep is requested if an application exists.
        if (mSharedImage->mRefCount.fetch_sub(1) == 1) {
            if (AppServices* app = GetApplicationServices()) app->RequestSharedImageCleanUp();
        }
        mSharedImage = nullptr;
    }
}

void ImageRef::AssignShared(SharedImageRecord* record)
{
    // Counted before Release, so assigning the record already held cannot drop its count to 0 on
    // the way.
    if (record) record->mRefCount.fetch_add(1);
    Release();
    mSharedImage = record;
}

void ImageRef::AssignUnshared(Image* image)
{
    Release();
    mUnsharedImage = image;
}

Image* ImageRef::GetImage() const
{
    if (mUnsharedImage) return mUnsharedImage;
    return GetSharedImage();
}

MemoryImage* ImageRef::GetSharedImage() const
{
    return mSharedImage ? mSharedImage->mImage.load(std::memory_order_acquire) : nullptr;
}

} // namespace Kit
