// A handle to a shared image (copies count references) or to a plain image it does not own.
#pragma once

namespace Kit {

class Image;
class MemoryImage;
struct SharedImageRecord;

class ImageRef
{
public:
    ImageRef() = default;
    // Holds the record (its count + 1); null gives an empty handle.
    explicit ImageRef(SharedImageRecord* record);
    ImageRef(const ImageRef& other);
    ImageRef& operator=(const ImageRef& other);
    ~ImageRef();

    // Lets go of both pointers; a shared count that falls to 0 asks the application to sweep its
    // unused shared images.
    void Release();
    // Holds another record (not null) in place of whatever was held.
    void AssignShared(SharedImageRecord* record);
    // Keeps a plain image (not owned, not counted) in place of whatever was held.
    void AssignUnshared(Image* image);

    // The plain image when set, else the shared one, else null.
    Image* GetImage() const;
    Image* ToImage() const { return GetImage(); }
    operator Image*() const { return GetImage(); }
    // The shared record's image, or null without a record.
    MemoryImage* GetSharedImage() const;
    SharedImageRecord* GetRecord() const { return mSharedImage; }

private:
    SharedImageRecord* mSharedImage = nullptr;
    Image* mUnsharedImage = nullptr;
};

} // namespace Kit
