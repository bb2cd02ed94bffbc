// The records of the resource manifest by id and group, and their loading.
#pragma once

#include "duzeze/appframework/core/CriticalSection.h"
#include "duzeze/appframework/files/ResourceManagerException.h"
#include "duzeze/appframework/graphics/ImageAnimInfo.h"
#include "duzeze/appframework/graphics/ImageRef.h"

#include <atomic>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <string>

struct XMLElementRecord;

namespace ImageLib {
class DecodeAhead;
}

namespace Kit {

class ResourceHost;
class Font;
class Image;
class XMLParser;

enum ResourceKind : int32_t
{
    ResourceKind_Image = 0,
    ResourceKind_Sound = 1,
    ResourceKind_Font = 2,
};

class ResourceManager
{
public:
    // What the manifest says of one resource, plus the slot of its loaded object.
    class BaseRes
    {
    public:
        virtual ~BaseRes() = default;
        // Frees the loaded object and keeps the record.
        virtual void ReleaseResource() {}

        ResourceKind mKind = ResourceKind_Image;
        std::string mId;
        std::string mGroup;
        // Default path + the "path" value, or the value as written when it starts with '!'.
        std::string mPath;
        // Every attribute of the manifest element, known or not.
        std::map<std::wstring, std::wstring> mAttributes;
        // The "path" value is "!program": the program fills it, the manager never loads it.
        bool mProgramSupplied = false;
    };

    class ImageRes : public BaseRes
    {
    public:
        ImageRes() { mKind = ResourceKind_Image; }
        void ReleaseResource() override { mImage.Release(); }

        ImageRef mImage;
        std::string mAlphaImage;
        std::string mAlphaGridImage;
        std::string mVariant;
        bool mPalettize = false;
        bool mA4R4G4B4 = false;
        bool mA8R8G8B8 = false;
        bool mDDSurface = false;
        bool mPurgeBits = false;
        bool mMinimizeSubdivisions = false;
        int32_t mRows = 1;
        int32_t mCols = 1;
        // True: cels numbered row by row.
        bool mRowMajor = true;
        uint32_t mAlphaColor = 0xFFFFFF;
        ImageAnimInfo mAnimInfo;
    };

    class SoundRes : public BaseRes
    {
    public:
        SoundRes() { mKind = ResourceKind_Sound; }
        // Gives the id back to the application's sound manager.
        void ReleaseResource() override;

        ResourceHost* mApp = nullptr;
        std::atomic<int32_t> mSoundId{-1};
        double mVolume = -1.0;
        int32_t mPanning = 0;
    };

    class FontRes : public BaseRes
    {
    public:
        FontRes() { mKind = ResourceKind_Font; }
        void ReleaseResource() override;

        std::atomic<Font*> mFont{nullptr}; // owned
        Image* mImage = nullptr;           // owned; only for fonts made from an "image" file
        std::string mImagePath;
        std::string mTags;
        bool mSysFont = false;
        bool mBold = false;
        bool mItalic = false;
        bool mUnderline = false;
        bool mShadow = false;
        int32_t mSize = 0;
    };

    using ResMap = std::map<std::string, std::unique_ptr<BaseRes>>;
    using ResList = std::list<BaseRes*>;
    using ResGroupMap = std::map<std::string, ResList>;

    explicit ResourceManager(ResourceHost* app);
    virtual ~ResourceManager();
    ResourceManager(const ResourceManager&) = delete;
    ResourceManager& operator=(const ResourceManager&) = delete;

    // ----- the manifest -----
    // Reads one manifest into the records; true when no error was recorded. A second call adds to
    // the same records and keeps an earlier error.
    bool ParseManifestFile(const std::string& fileName);
    bool ParseResourcesSection();
    virtual bool ParseCommonResource(const XMLElementRecord& element, std::unique_ptr<BaseRes>& res,
                                     ResMap& map);
    virtual bool ParseSoundResource(const XMLElementRecord& element);
    virtual bool ParseImageResource(const XMLElementRecord& element);
    virtual bool ParseFontResource(const XMLElementRecord& element);
    virtual bool ParseSetDefaults(const XMLElementRecord& element);
    virtual bool ParseResources();

    // ----- loading -----
    virtual void UnloadGroup(const std::string& group);
    virtual void UnloadResourceMap(ResMap& map, const std::string& group);
    virtual bool LoadImage(ImageRes* res);
    // A "ddsurface" image without partial alpha: the display image that holds it (made in place
    // of a plain memory image this load created), set to live on a surface.
    MemoryImage* MoveToSurfaceImage(ImageRef& ref, MemoryImage* image, bool created);
    virtual bool LoadFont(FontRes* res);
    virtual bool LoadSound(SoundRes* res);
    // The next not yet loaded resource of the current group; false when the group is done or
    // after an error (HadError tells which).
    virtual bool LoadNextResource();
    // How many threads decode the pictures of a group ahead of its loading (beside the thread that
    // loads it); ImageLib::DecodeAhead::DefaultWorkers() unless set.
    void SetDecodeAheadWorkers(unsigned workers) { mDecodeAheadWorkers = workers; }
    virtual void OnResourceLoaded(BaseRes* res);
    virtual void StartLoadResources(const std::string& group);
    // Groups this thread is about to load in this order, each with StartLoadResources and
    // LoadNextResource: the workers decode the pictures of all of them ahead, across the groups'
    // ends, until the last of them is done, a group out of this order is started or a load fails.
    void DecodeAheadOfGroups(const std::vector<std::string>& groups);
    // The whole group; true when no error was recorded.
    virtual bool LoadResources(const std::string& group);
    // How many resources the group will load; an empty name counts every record.
    int GetNumResources(const std::string& group);

    // ----- lookups -----
    // Whatever the record holds, loaded or not: empty, -1 or null for an unknown id. No error.
    ImageRef GetImage(const std::string& id);
    int GetSound(const std::string& id);
    Font* GetFont(const std::string& id);
    // The loaded object, else the error is recorded and thrown.
    virtual ImageRef GetImageThrow(const std::string& id);
    virtual int GetSoundThrow(const std::string& id);
    virtual Font* GetFontThrow(const std::string& id);

    // ----- errors -----
    // Records the first error since the last group load started; always false.
    bool Fail(const std::string& text);
    bool HadError() const { return mHasFailed.load(); }
    std::string GetErrorText();

    // The records (complete once the manifest is read).
    const ResMap& GetImageMap() const { return mImageMap; }
    const ResMap& GetSoundMap() const { return mSoundMap; }
    const ResMap& GetFontMap() const { return mFontMap; }
    const ResGroupMap& GetGroups() const { return mResGroupMap; }

protected:
    bool MergeAlphaImage(ImageRes* res, MemoryImage* image);
    bool MergeAlphaGrid(ImageRes* res, MemoryImage* image);

    ResMap mImageMap;
    ResMap mSoundMap;
    ResMap mFontMap;
    XMLParser* mXMLParser = nullptr;
    std::mutex mErrorLock;  // guards the error text (lookups on one thread, loading on another)
    std::mutex mRecordLock; // guards the image handles of the records while they are copied or set
    std::string mError;
    std::atomic<bool> mHasFailed{false};
    ResourceHost* mApp;
    std::string mCurResGroup;
    std::string mDefaultPath;
    std::string mDefaultIdPrefix;
    ResGroupMap mResGroupMap;
    ResList* mCurResGroupList = nullptr;
    ResList::iterator mCurResGroupListItr;
    CriticalSection mLoadCrit;

private:
    bool LoadNextRecord();
    // The pictures of the current group (or of the groups announced by DecodeAheadOfGroups, those
    // not yet done in mAheadGroups) decoded ahead; ended with the group or the last announced one
    // (declared last: its workers stop before the records go).
    unsigned mDecodeAheadWorkers;
    std::vector<std::string> mAheadGroups;
    std::unique_ptr<ImageLib::DecodeAhead> mDecodeAhead;
};

} // namespace Kit
