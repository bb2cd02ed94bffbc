// The main-menu scene.
#include "dialogs/NMainField.h"

#include "duzeze/appframework/app/AppBase.h"
#include "duzeze/appframework/graphics/Graphics.h"
#include "duzeze/appframework/graphics/Image.h"
#include "duzeze/appframework/graphics/MemoryImage.h"
#include "tavro/IDialog.h"
#include "tavro/effects/xml/XmlEffect.h"

#include "platform/sys/PixelMemory.h"

#include <algorithm>
#include <numbers>
#include <vector>

namespace Kit {
namespace {

// Draws an animated landscape: two copies of a cloud picture drifting sideways, a fixed front
// picture, then swaying and blinking parts over it. Init looks up the pictures and starts the
// effects, OnUpdate advances everything by fixed steps and OnDraw paints from back to front, the
// last two only while the parent dialog is shown. Init also prepares two things from the pixels:
// the row from which the front is opaque, which limits drawing here and is offered to others by
// OpaqueFromRow, and a widened cloud picture that hides the join between the copies.
std::unique_ptr<XmlEffect> StartEffect(const std::string& name)
{
    auto effect = std::make_unique<XmlEffect>();
    effect->Load(name);
    effect->Start();
    return effect;
}

} // namespace

NMainField::NMainField(IDialog* parent, const std::string& id) : NControl(SharedPtr<XmlControl>(), parent)
{
    mName = id;
    mHasTransparentParts = true;
    mRabbit.SetName("rabbit");
    mEyes[0].SetName("1");
    mEyes[1].SetName("2");
    mEyes[2].SetName("3");
    // The eye and rabbit pictures are looked up before Init, because InitRabbit and InitEyes copy
    // these pointers into their parts.
    mEyeImages[0] = LookupImage("IMAGE_MAIN_EYES_LEFT", true);
    mEyeImages[1] = LookupImage("IMAGE_MAIN_EYES_MAIN", true);
    mEyeImages[2] = LookupImage("IMAGE_MAIN_EYES_RIGHT", true);
    mRabbitImage = LookupImage("IMAGE_MAIN_RABBIT", true);
    Init();
}

NMainField::~NMainField()
{
    mBranchEffects[0].reset();
    mBranchEffects[1].reset();
    mSpruceEffects[0].reset();
    mSpruceEffects[1].reset();
    mHatEffect.reset();
}

void NMainField::Init()
{
    mClip = false;
    InitRabbit();
    InitEyes();
    // The clouds and the front must each be looked up before the call that reads their pixels,
    // MakeWrappedClouds and FindFrontOpaqueRows.
    mClouds = LookupImage("IMAGE_MAIN_CLOUDS", true);
    mCloudWidth = float(mClouds->mWidth);
    mCloudOffset = 0.0f;
    MakeWrappedClouds();
    mFront = LookupImage("IMAGE_MAIN_FRONT", true);
    FindFrontOpaqueRows();
    mBranches[0] = LookupImage("IMAGE_MAIN_BRANCH_1", true);
    mBranches[1] = LookupImage("IMAGE_MAIN_BRANCH_2", true);
    mSpruces[0] = LookupImage("IMAGE_MAIN_SPRUSE_1", true);
    mSpruces[1] = LookupImage("IMAGE_MAIN_SPRUSE_2", true);
    mHat = LookupImage("IMAGE_MAIN_HAT", true);
    mBranchEffects[0] = StartEffect("branch1");
    mBranchEffects[1] = StartEffect("branch2");
    mSpruceEffects[0] = StartEffect("spruse1");
    mSpruceEffects[1] = StartEffect("spruse2");
    mHatEffect = StartEffect("hat");
    SetBounds(0, 0, 1024, 768);
}

void NMainField::FindFrontOpaqueRows()
{
    mFrontOpaqueFrom = -1;
    auto* front = dynamic_cast<MemoryImage*>(mFront);
    const uint32_t* pixels = front ? front->GetPixels() : nullptr;
    if (!pixels) return;
    const int32_t w = front->mWidth;
    // Goes up from the bottom row and stops at the first row with a pixel whose alpha is not 255.
    // If rows 200 to 499 of a 500-row picture are opaque, the result is 200; if the bottom row is
    // not, it stays -1. Opaque rows above such a gap do not count.
    for (int32_t y = front->mHeight - 1; y >= 0; --y) {
        const uint32_t* row = pixels + size_t(y) * size_t(w);
        if (!std::all_of(row, row + w, [](uint32_t p) { return (p >> 24) == 0xFF; })) break;
        mFrontOpaqueFrom = y;
    }
}

int32_t NMainField::OpaqueFromRow() const
{
    // The row is counted from the top of the field, hence the added kFrontTop. The answer is -1
    // when the scene is not shown or the front is narrower than the field, since its rows then do
    // not cover the whole width.
    if (!ParentShown() || !mVisible || mFrontOpaqueFrom < 0 || !mFront || mFront->mWidth < mWidth) return -1;
    return kFrontTop + mFrontOpaqueFrom;
}

void NMainField::InitRabbit()
{
    mRabbit.Reset();
    AnimPartDesc sitting;
    sitting.image = mRabbitImage;
    sitting.sequence = 0;
    sitting.still = true;
    sitting.randomStartFrame = false;
    sitting.startFrame = 0;
    sitting.startDelayMin = 4000;
    sitting.startDelayMax = 6000;
    // Copied once the shared settings are filled in, so the second part differs only in its frame
    // and its shorter delay range: 1000 to 1700 instead of 4000 to 6000.
    AnimPartDesc looking = sitting;
    looking.startFrame = 1;
    looking.startDelayMin = 1000;
    looking.startDelayMax = 1700;
    mRabbit.parts = {sitting, looking};
    mRabbit.x = 758.0f;
    mRabbit.y = 545.0f;
    mRabbit.Start();
}

void NMainField::InitEyes()
{
    // Entry i belongs to mEyes[i] and mEyeImages[i], so the three arrays must keep the same order.
    static constexpr float kPositions[3][2] = {{263.0f, 298.0f}, {404.0f, 269.0f}, {553.5f, 298.5f}};
    for (size_t i = 0; i < mEyes.size(); ++i) {
        MultiAnimObject& eyes = mEyes[i];
        eyes.Reset();
        AnimPartDesc looking;
        looking.image = mEyeImages[i];
        looking.randomStartFrame = true;
        looking.still = true;
        looking.startDelayMin = 4000;
        looking.startDelayMax = 8000;
        AnimPartDesc blink; // no image: the blink
        blink.still = true;
        eyes.parts = {looking, blink};
        eyes.x = kPositions[i][0];
        eyes.y = kPositions[i][1];
        eyes.Start();
    }
}

void NMainField::MakeWrappedClouds()
{
    mCloudsWrapped.reset();
    auto* clouds = dynamic_cast<MemoryImage*>(mClouds);
    // A picture too narrow to lend its first columns is not widened; mCloudsWrapped then stays
    // null and OnDraw uses mClouds for both copies.
    if (!clouds || clouds->mWidth <= 1 || clouds->mHeight <= 0) return;
    const int32_t w = clouds->mWidth, h = clouds->mHeight;
    const uint32_t* source = clouds->GetPixels();
    if (!source) return;
    // The first two columns again after the last: the filtered edge of this copy then lies inside
    // the copy to its right.
    // Written once, straight into the block the image takes over (with the word to spare after the
    // last pixel that an image's block has): the menu is made while the screen is dark, and every
    // pass over fresh memory of this size delays its fading in.
    const int32_t wrappedWidth = w + kCloudWrapColumns;
    const size_t count = size_t(wrappedWidth) * size_t(h);
    auto* pixels = static_cast<uint32_t*>(plat::AllocatePixels((count + 1) * sizeof(uint32_t)));
    if (!pixels) return;
    for (int32_t y = 0; y < h; ++y) {
        const uint32_t* row = source + size_t(y) * size_t(w);
        uint32_t* out = pixels + size_t(y) * size_t(wrappedWidth);
        // With two extra columns, a row of 1000 pixels becomes 1002, where pixels 1000 and 1001
        // repeat pixels 0 and 1.
        std::copy(row, row + w, out);
        std::copy(row, row + kCloudWrapColumns, out + w);
    }
    mCloudsWrapped = std::make_unique<MemoryImage>();
    mCloudsWrapped->AdoptPixels(pixels, wrappedWidth, h, true);
}

bool NMainField::ParentShown() const
{
    // A field without a parent dialog counts as not shown, so it is neither updated nor drawn.
    const Widget* dialog = mParentDialog ? mParentDialog->GetWidget() : nullptr;
    return dialog && dialog->mVisible;
}

void NMainField::OnUpdate()
{
    if (!ParentShown())
        return;
    mCloudOffset = float(mCloudOffset + 0.1);
    // Going back by one full width does not show as a jump, because OnDraw puts a second copy
    // exactly one width away. At 0.1 per update, clouds 1000 pixels wide need about 10000 updates
    // for a round.
    if (mCloudOffset >= mCloudWidth)
        mCloudOffset -= mCloudWidth;
    if (mCloudOffset < -mCloudWidth)
        mCloudOffset += mCloudWidth;
    mBranchEffects[0]->Update(10);
    mBranchEffects[1]->Update(10);
    mSpruceEffects[0]->Update(10);
    mSpruceEffects[1]->Update(10);
    mHatEffect->Update(10);
    mRabbit.Update(10);
    for (MultiAnimObject& eyes : mEyes)
        eyes.Update(10);
}

void NMainField::OnDraw(Graphics* g)
{
    if (!ParentShown())
        return;
    // The copy on the left comes from the wrapped picture (when there is one for these clouds), so
    // the join is an inner column of it.
    Image* left = mCloudsWrapped && float(mCloudsWrapped->mWidth) == mCloudWidth + float(kCloudWrapColumns) ? mCloudsWrapped.get() : mClouds;
    // With a width of 1000 and an offset of 300 the copies start at 300 and -700 and together
    // cover -700 to 1300. The one at -700 is the left one and uses the widened picture, whose two
    // extra columns overlap the start of the copy at 300.
    const float second = mCloudOffset >= 0.0f ? mCloudOffset - mCloudWidth : mCloudOffset + mCloudWidth;
    g->PushState();
    // The front's opaque rows hide the clouds: where the front spans the whole clip, the clouds
    // stop above them (only rows are clipped, so the drawn rows keep their pixels).
    const Rect clip = g->GetClipRect();
    if (mFrontOpaqueFrom >= 0 && g->DrawsImagesPlain() && clip.mX >= g->TransX(0) &&
        clip.mX + clip.mWidth <= g->TransX(0) + mFront->mWidth) {
        constexpr int32_t kFar = 1 << 24;
        // The rectangle starts kFar above the origin and is kFar plus the row high, so its lower
        // edge falls on that row; the other three sides lie too far out to cut anything.
        g->ClipRect(-kFar, -kFar, 2 * kFar, kFar + kFrontTop + mFrontOpaqueFrom);
    }
    g->DrawImageF(mCloudOffset < second ? left : mClouds, mCloudOffset, 0.0f);
    g->DrawImageF(second < mCloudOffset ? left : mClouds, second, 0.0f);
    // Lifts the row limit before the front is drawn; otherwise its opaque rows would be cut off
    // and nothing would cover the place the clouds left out.
    g->PopState();
    g->DrawImage(mFront, 0, kFrontTop);
    for (size_t i = 0; i < 2; ++i) {
        const XmlEffect& effect = *mBranchEffects[i];
        const Rect cel = mBranches[i]->GetCelRect(0);
        // The effect gives its angle in degrees and the draw call gets radians: 90 becomes pi / 2.
        g->DrawImageRotatedF(mBranches[i], effect.x + effect.param1, effect.y + effect.param2,
                             double(effect.angle) * std::numbers::pi / 180.0, 0.0f, 0.0f, &cel);
    }
    mRabbit.Draw(g);
    // Each picture finds its effect by comparing pointers, so the three have to be different
    // images. They are drawn after the rabbit and therefore lie over it.
    for (Image* image : {mSpruces[0], mSpruces[1], mHat}) {
        const XmlEffect& effect = image == mHat ? *mHatEffect : *mSpruceEffects[image == mSpruces[0] ? 0 : 1];
        g->DrawImageSkewed(image, effect.param1, effect.param2, effect.param3, float(image->mHeight));
    }
    for (MultiAnimObject& eyes : mEyes)
        eyes.Draw(g);
}

void NMainField::OnMouseDown(int32_t, int32_t, int32_t, int32_t) {}

// Nothing in the scene waits for an effect to end; StartEffect sets no listener.
void NMainField::OnEffectComplete(std::string, std::string, std::string) {}

} // namespace Kit
