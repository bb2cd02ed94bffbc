// Application services for use without an application object (tests, tools): an image set under
// a re-entrant lock, the saturating-add table, an 8-8-8 display and errors written to stderr.
#pragma once

#include "duzeze/appframework/AppServices.h"

#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace Kit {

class StandaloneAppServices : public AppServices
{
public:
    StandaloneAppServices();

    void AddMemoryImage(MemoryImage* image) override;
    void RemoveMemoryImage(MemoryImage* image) override;
    void Remove3DData(MemoryImage* image) override;
    void LockImageSet() override;
    void UnlockImageSet() override;
    const uint8_t* GetSaturatingAddTable() const override { return mSaturatingAdd; }
    const NativeDisplay& GetNativeDisplay() const override { return mDisplay; }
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
    std::vector<std::string> mFatalErrors;
};

} // namespace Kit
