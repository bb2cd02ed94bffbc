// The comics screen.
#include "dialogs/ComicsDlg.h"

#include "dialogs/ComicsXml.h"
#include "dialogs/DialogManager.h"
#include "dialogs/ProfileManager.h"
#include "game/IGameApp.h"
#include "game/NPlayer.h"

#include "duzeze/appframework/app/AppBase.h"
#include "duzeze/appframework/graphics/Graphics.h"
#include "duzeze/appframework/graphics/MemoryImage.h"
#include "duzeze/appframework/widgets/ButtonWidget.h"
#include "tavro/NText.h"
#include "tavro/effects/xml/XmlEffect.h"

#include <cmath>

namespace Kit {
namespace {
// The song the comics loops.
constexpr SongId kComicsSong = 3;
// The last comics of the game leads to the main menu and its high scores.
const char* const kLastComics = "after_episode_comics_4";
} // namespace

// Only keeps the name; Prepare must run before pages can be shown, as the effect, script and
// labels are still null.
ComicsDlg::ComicsDlg(AppBase* app, const std::string& comicsName)
    : NDialog(app, "ComicsMenu", nullptr), mComicsName(comicsName)
{
}

ComicsDlg::~ComicsDlg()
{
    // The effect holds a plain pointer to this dialog as its listener, so it goes first, while the
    // dialog is still whole.
    mEffect.reset();
    mScript.Reset();
}

void ComicsDlg::Prepare()
{
    SetupFromXml();
    // The two labels are borrowed from the controls and take turns, one for each page. A control
    // of another class makes the reference cast throw std::bad_cast.
    mTexts[0] = &dynamic_cast<NText&>(*FindControl("idText1"));
    mTexts[1] = &dynamic_cast<NText&>(*FindControl("idText2"));
    mTextIndex = 0;

    mEffect = std::make_unique<XmlEffect>();
    mEffect->Load("comics");
    mEffect->listener = this;
    // OnUpdate uses this length to begin a page's fade-out that long before its time is up.
    mFadeTime = int32_t(mEffect->GetAction("fade_in")->time);
    mEffect->Stop();
    mEffect->Reset();
    mEffect->RunBlock("init");

    mScript = SharedPtr<ComicsXml>(new ComicsXml());
    mScript->Load(mComicsName);
    mPageTime = 0;
    mPageDone = mEnding = mFinished = false;
    ShowText();

    NPlayer* player = NPlayer::Instance();
    player->StopBackgroundSound();
    player->StopMusic();
    player->mRepeat = true;
    player->SwitchMusic(kComicsSong);
}

void ComicsDlg::Release()
{
    NPlayer* player = NPlayer::Instance();
    player->StopMusic();
    player->PlayMenuMusic();
    if (IGameApp* game = GetGameApp())
        if (ProfileManager* profiles = game->GetProfileManager()) {
            // Set before SaveProfile, so the saved profile includes it.
            profiles->mProfile.comicsSeen = 1;
            profiles->SaveProfile();
        }
}

void ComicsDlg::ShowText()
{
    NText* label = mTexts[mTextIndex];
    if (!label || !mScript)
        return;
    // A page without text clears the label, which may still hold the text of two pages ago.
    label->SetText(mScript->mTextId.empty() ? std::wstring() : LookupString(mScript->mTextId));
}

void ComicsDlg::EndPage()
{
    // Stays set until the fade-out completes, so neither Next nor OnUpdate can end the same page
    // twice. The last page has no fade-out and leaves at once.
    mEnding = true;
    if (mScript && !mScript->mNext.empty()) {
        HidePage();
        return;
    }
    mFinished = true;
    Leave();
}

void ComicsDlg::ShowPage()
{
    mEffect->Stop();
    mEffect->Reset();
    mEffect->RunBlock("show");
}

void ComicsDlg::HidePage()
{
    mEffect->Stop();
    mEffect->Reset();
    mEffect->RunBlock("hide");
}

void ComicsDlg::LoadNextScript()
{
    if (!mScript || mScript->mNext.empty())
        return;
    // The new script is loaded into a local first, since the name of the next page is read from
    // the current one.
    SharedPtr<ComicsXml> next(new ComicsXml());
    next->Load(mScript->mNext);
    mScript = next;
    mPageTime = 0;
    mPageDone = false;
}

void ComicsDlg::Leave()
{
    SharedPtr<DialogManager> router = GetDialogManager();
    // Compares the name the dialog was opened with, not that of the page now showing, so the whole
    // chain counts as the last comics.
    if (mComicsName == kLastComics)
        router->ShowMainMenu(true);
    else
        router->ShowMap(false);
}

void ComicsDlg::OnButtonClicked(ButtonWidget* button)
{
    Dialog::OnButtonClicked(button);
    const std::string& id = button->mName;
    if (id == "idNextBtn") {
        if (!mEnding)
            EndPage();
    } else if (id == "idSkipBtn") {
        if (mEffect)
            mEffect->Stop();
        // Keeps OnUpdate from ending the page and leaving a second time.
        mFinished = true;
        Leave();
    }
}

void ComicsDlg::OnEffectComplete(std::string /*effectName*/, std::string /*onComplete*/, std::string actionId)
{
    // Other actions of the effect also report here; only the fade-out turns the page.
    if (actionId != "fade_out")
        return;
    LoadNextScript();
    ShowPage();
    // LoadNextScript has already set the page time back to 0, so allowing an end again does not
    // end the new page at once.
    mEnding = false;
    if (NText* current = mTexts[mTextIndex])
        current->SetShown(false);
    // Switches between 0 and 1. ShowText comes after the switch, so the new text goes into the
    // label now shown.
    mTextIndex = 1 - mTextIndex;
    if (NText* shown = mTexts[mTextIndex])
        shown->SetShown(true);
    ShowText();
}

int32_t ComicsDlg::EffectAlpha() const
{
    // Converting NaN or infinity to an integer is undefined, so these give 0. Other values are
    // clamped: -3 gives 0 and 300 gives 255.
    if (!mEffect || !std::isfinite(mEffect->alpha))
        return 0;
    return int32_t(std::fmin(std::fmax(mEffect->alpha, 0.0f), 255.0f));
}

void ComicsDlg::OnUpdate()
{
    if (!mVisible)
        return;
    NDialog::OnUpdate();
    // Runs before the page checks, so a fade-out can still finish once the page's own time is
    // over. Its completion may replace mScript during this call.
    if (mEffect)
        mEffect->Update(10);
    if (mPageDone || !mScript)
        return;
    // Each update counts as 10. With a page time of 5000 and a fade of 500, EndPage is called at
    // 4500, the layers keep moving during the fade, and the page is done at 5000.
    mPageTime += 10;
    if (mPageTime < mScript->mPageTime)
        mScript->Update();
    else
        mPageDone = true;
    // Widened: a page time near the end of the range must not wrap.
    if (!mEnding && !mFinished && int64_t(mPageTime) >= int64_t(mScript->mPageTime) - int64_t(mFadeTime))
        EndPage();
    if (NText* current = mTexts[mTextIndex])
        current->mAlpha = EffectAlpha();
    Invalidate();
}

bool ComicsDlg::FrameClearOverWindow(int32_t& top, int32_t& end)
{
    auto* frame = dynamic_cast<MemoryImage*>(mComponentImage);
    // The frame must reach column 90 + 844 = 934 and row 93 + 418 = 511, or the scan would read
    // outside it.
    if (!frame || !mApp || frame->mWidth < kWindowX + kWindowWidth || frame->mHeight < kWindowY + kWindowHeight)
        return false;
    const uint32_t* native = frame->GetNativePremultipliedPixels(mApp->GetNativeDisplay());
    // For a palette image the native pixels are a colour table, reached through one index per
    // pixel.
    const uint8_t* indices = frame->mNativeIsPalette ? frame->mColorIndices : nullptr;
    if (!native || (frame->mNativeIsPalette && !indices))
        return false;
    // The scan is repeated only when the frame's content stamp changes.
    if (mClearWindowOf == 0 || mClearWindowOf != frame->mContentStamp) {
        // Frames with rounded inner corners are clear over all but a few rows at the top and bottom.
        mClearTop = mClearEnd = kWindowY;
        int32_t runTop = kWindowY;
        for (int32_t y = kWindowY; y < kWindowY + kWindowHeight; ++y) {
            bool clear = true;
            for (int32_t x = kWindowX; clear && x < kWindowX + kWindowWidth; ++x) {
                const size_t at = size_t(y) * size_t(frame->mWidth) + size_t(x);
                // The top byte is alpha; the row scan stops at the first pixel that is not clear.
                clear = (indices ? native[indices[at]] : native[at]) >> 24 == 0;
            }
            if (!clear) {
                runTop = y + 1;
            } else if (y + 1 - runTop > mClearEnd - mClearTop) {
                // If rows 93 to 99 are not clear and 100 to 504 are, runTop is 100 and the result
                // grows to [100, 505). The comparison is strict, so the first of two equal runs is
                // kept. With no clear row both ends stay at 93, and DrawBox draws the whole frame.
                mClearTop = runTop;
                mClearEnd = y + 1;
            }
        }
        mClearWindowOf = frame->mContentStamp;
    }
    top = mClearTop;
    end = mClearEnd;
    return true;
}

void ComicsDlg::DrawBox(Graphics* g)
{
    // A clear pixel drawn plain leaves the screen as it is: over the rows of the picture window
    // where the frame (drawn at the dialog's own size, each pixel in its place) is clear across
    // the window, it is left out.
    auto* frame = dynamic_cast<MemoryImage*>(mComponentImage);
    int32_t top = 0, bottom = 0;
    // The shortcut needs an unscaled frame, plain drawing and at least one clear row; otherwise
    // the frame is drawn whole.
    if (!frame || !mApp || frame->mWidth != mWidth || frame->mHeight != mHeight || mApp->Is3DAccelerated() ||
        !g->DrawsImagesPlain() || !FrameClearOverWindow(top, bottom) || bottom <= top) {
        NDialog::DrawBox(g);
        return;
    }
    const int32_t right = kWindowX + kWindowWidth;
    const Rect around[4] = {
        Rect(0, 0, mWidth, top),                        // above the clear rows
        Rect(0, bottom, mWidth, mHeight - bottom),      // below them
        Rect(0, top, kWindowX, bottom - top),           // left of them
        Rect(right, top, mWidth - right, bottom - top), // right of them
    };
    for (const Rect& part : around) {
        if (part.mWidth <= 0 || part.mHeight <= 0)
            continue;
        // Saving and restoring the state removes each clip before the next part is drawn.
        g->PushState();
        g->ClipRect(part);
        NDialog::DrawBox(g);
        g->PopState();
    }
}

void ComicsDlg::OnDraw(Graphics* g)
{
    if (!mVisible)
        return;
    if (mScript) {
        g->PushState();
        g->SetFastStretch(false);
        g->SetLinearBlend(true);
        g->SetColorizeImages(false);
        g->SetColor(Color(0, 0, 0, 255));
        g->FillRect(kWindowX, kWindowY, kWindowWidth, kWindowHeight);
        mScript->Draw(g, kOriginX, kOriginY);
        // A black cover makes the fade: an effect alpha of 55 gives a cover of 200, and 255
        // uncovers the picture fully.
        g->SetColor(Color(0, 0, 0, 255 - EffectAlpha()));
        g->FillRect(kWindowX, kWindowY, kWindowWidth, kWindowHeight);
        g->PopState();
    }
    // Drawn last, so the frame and controls lie over the picture and are not darkened by the
    // cover.
    NDialog::OnDraw(g);
}

} // namespace Kit
