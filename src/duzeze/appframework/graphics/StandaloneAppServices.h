// Application services for use without an application object (tests, tools): an image set under
// a re-entrant lock, shared images, the saturating-add table, an 8-8-8 display and errors written
// to stderr.
#pragma once

#include "duzeze/appframework/graphics/AppServices.h"

#include "duzeze/appframework/graphics/SharedImageRecord.h"

#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace Kit {

class StandaloneAppServices : public AppServices
{
public:
    StandaloneAppServices();
    // Deletes the shared images; no handle to them may outlive the services.
    ~StandaloneAppServices() override;

    void AddMemoryImage(MemoryImage* image) override;
    void RemoveMemoryImage(MemoryImage* image) override;
    void Remove3DData(MemoryImage* image) override;
    void LockImageSet() override;
    void UnlockImageSet() override;
    const uint8_t* GetSaturatingAddTable() const override { return mSaturatingAdd; }
    const NativeDisplay& GetNativeDisplay() const override { return mDisplay; }
    // Shared images are decoded once per (file, variant); entries no handle holds any more are
    // dropped at the next call.
    ImageRef GetSharedImage(const std::string& fileName, const std::string& variant, bool* created,
                            uint32_t alphaComposeColor = 0xFFFFFF) override;
    void ShowFatalError(const std::string& text) override;

    // The registered images, in no particular order.
    std::vector<MemoryImage*> GetImages();
    bool HasImage(MemoryImage* image);
    const std::vector<std::string>& GetFatalErrors() const { return mFatalErrors; }

    NativeDisplay mDisplay;

private:
    uint8_t mSaturatingAdd[512];
    std::recursive_mutex mLock;
    std::set<MemoryImage*> mImages;
    std::map<std::pair<std::string, std::string>, SharedImageRecord> mSharedImages;
    std::vector<std::string> mFatalErrors;
};

} // namespace Kit
