// The animated picture of the main menu: scrolling clouds, the landscape, swinging branches,
// swaying spruces and hat, a rabbit and three pairs of eyes.
#pragma once

#include "game/MultiAnimObject.h"

#include "duzeze/appframework/widgets/Widget.h"
#include "tavro/NControl.h"
#include "tavro/effects/xml/IXmlEffectListener.h"

#include <array>
#include <memory>
#include <string>

namespace Kit {

class IDialog;
class Image;
class XmlEffect;

// Moves only while its dialog is shown, 10 ms per update; takes no mouse input.
class MemoryImage;

class NMainField : public Widget, public NControl, public IXmlEffectListener
{
public:
    NMainField(IDialog* parent, const std::string& id);
    ~NMainField() override;

    void Init();
    // Set the rabbit and the eyes up anew from their images (also part of Init).
    void InitRabbit();
    void InitEyes();
    void OnUpdate() override;
    void OnDraw(Graphics* g) override;
    using Widget::OnMouseDown;
    void OnMouseDown(int32_t x, int32_t y, int32_t button, int32_t clickCount) override;
    void OnEffectComplete(std::string effectName, std::string onComplete, std::string actionId) override;

    float mCloudOffset = 0.0f;
    float mCloudWidth = 0.0f;
    Image* mClouds = nullptr;
    // The clouds with their first columns repeated after the last: the copy on the left is drawn
    // from it, so that where the picture repeats its filtered edge (half transparent, which showed
    // as a dark seam) lies over the copy on the right. Made from mClouds by MakeWrappedClouds;
    // null when the picture has no pixels of its own.
    static constexpr int32_t kCloudWrapColumns = 2;
    std::unique_ptr<MemoryImage> mCloudsWrapped;
    void MakeWrappedClouds();
    Image* mFront = nullptr;
    // Where the front is drawn, and its first row from which every row down to its bottom is
    // opaque across its width (-1 when none is): the clouds are hidden there.
    static constexpr int32_t kFrontTop = 134;
    // The first row (in the scene's coordinates) from which the scene covers its whole width with
    // opaque pixels when it draws; -1 when it covers no such rows (or does not draw).
    int32_t OpaqueFromRow() const;
    int32_t mFrontOpaqueFrom = -1;
    void FindFrontOpaqueRows();
    std::array<Image*, 2> mBranches{};
    std::array<Image*, 2> mSpruces{};
    Image* mHat = nullptr;
    std::array<std::unique_ptr<XmlEffect>, 2> mBranchEffects;
    std::array<std::unique_ptr<XmlEffect>, 2> mSpruceEffects;
    std::unique_ptr<XmlEffect> mHatEffect;
    MultiAnimObject mRabbit;
    std::array<MultiAnimObject, 3> mEyes;
    std::array<Image*, 3> mEyeImages{};
    Image* mRabbitImage = nullptr;

private:
    bool ParentShown() const;
};

} // namespace Kit
