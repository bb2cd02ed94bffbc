// The splash screen.
#include "dialogs/LogoDlg.h"

#include "game/IGameApp.h"

#include "duzeze/appframework/app/AppBase.h"
#include "duzeze/appframework/graphics/Graphics.h"
#include "duzeze/appframework/graphics/MemoryImage.h"
#include "tavro/XmlLoad.h"
#include "tavro/effects/xml/XmlEffect.h"


namespace Kit {
namespace {
// A texture option of the 3-D display, set on every splash picture.
constexpr uint32_t kSplashTextureOption = MemoryImage::TEXFLAG_A8R8G8B8;
} // namespace

// Plays a list of pictures one at a time, under a black cover whose opacity follows an animation,
// then switches to the loading screen. The constructor loads the animation and the list and asks
// for the first picture. After that OnUpdate advances the animation, and its completion callback
// asks for the next picture. The index in mCurrentFrame only moves forward, so the list is played
// once.
LogoDlg::LogoDlg(AppBase* app) : mApp(app)
{
    mEffect = std::make_unique<XmlEffect>();
    mEffect->listener = this;
    mEffect->Load("logo");
    LoadSplash();
    NextFrame();
    // Set after the first NextFrame: until then a list with nothing to show only marks the
    // hand-over as pending instead of calling the game from the constructor.
    mConstructed = true;
}

LogoDlg::~LogoDlg()
{
    if (mEffect)
        mEffect->Stop();
    mEffect.reset();
    mCurrentImage.reset();
}

void LogoDlg::LoadSplash()
{
    mFrames.clear();
    pugi::xml_document document;
    if (!LoadOptionalXmlDocument(document, "res/splash.xml"))
        return;
    mFrames = ReadSplash(document);
}

std::vector<SplashFrame> LogoDlg::ReadSplash(const pugi::xml_document& document)
{
    std::vector<SplashFrame> frames;
    pugi::xml_node splash = document.child("splash");
    for (pugi::xml_node node = splash.child("frame"); node; node = node.next_sibling())
        frames.push_back(SplashFrame{node.attribute("image_path").value(), node.attribute("time_ms").as_int()});
    return frames;
}

void LogoDlg::NextFrame()
{
    mCurrentImage.reset();
    // The index starts at -1, so the first call looks at frame 0.
    ++mCurrentFrame;
    while (mCurrentFrame < int32_t(mFrames.size())) {
        const SplashFrame& frame = mFrames[size_t(mCurrentFrame)];
        // A picture that does not decode is skipped like one that is too small.
        std::unique_ptr<MemoryImage> image(mApp ? mApp->LoadImageFile(frame.imagePath, true) : nullptr);
        if (image) {
            image->mTextureFlags |= kSplashTextureOption;
            // Both sides must exceed 50: a 50x400 picture is skipped, a 51x51 one is shown.
            if (image->mWidth > 50 && image->mHeight > 50) {
                mCurrentImage = std::move(image);
                mEffect->Stop();
                // The display time from the list goes into the action while the effect is stopped,
                // before it runs again for this picture.
                mEffect->GetAction("wait_logo")->time = float(frame.timeMs);
                mEffect->Reset();
                mEffect->Start();
                return;
            }
        }
        ++mCurrentFrame;
    }
    // Nothing (more) to show.
    if (mConstructed)
        HandOver();
    else
        mHandOverPending = true;
}

void LogoDlg::HandOver()
{
    if (mHandedOver)
        return;
    // Set before the game is called, so a repeated call returns at once.
    mHandedOver = true;
    SetShown(false);
    if (IGameApp* game = GetGameApp())
        game->ShowLoadingScreen();
}

void LogoDlg::OnUpdate()
{
    if (!mVisible)
        return;
    if (mHandOverPending) {
        mHandOverPending = false;
        HandOver();
        return;
    }
    Widget::OnUpdate();
    mEffect->Update(10);
    Invalidate();
}

void LogoDlg::OnDraw(Graphics* g)
{
    if (!mVisible)
        return;
    // (512, 384) is the centre of the 1024x768 area: a 640x480 picture lands at (192, 144).
    if (mCurrentImage)
        g->DrawImage(mCurrentImage.get(), 512 - (mCurrentImage->mWidth >> 1), 384 - (mCurrentImage->mHeight >> 1));
    g->PushState();
    g->SetColorizeImages(true);
    // The cover is the inverse of the effect's alpha: 255 leaves the picture clear, 0 gives solid
    // black.
    g->SetColor(Color(0, 0, 0, int32_t(255.0f - mEffect->alpha)));
    g->FillRect(0, 0, 1024, 768);
    g->PopState();
}

void LogoDlg::OnEffectComplete(std::string /*effectName*/, std::string onComplete, std::string /*actionId*/)
{
    if (onComplete == "stop")
        NextFrame();
}

} // namespace Kit
