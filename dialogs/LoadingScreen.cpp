// The loading screen.
#include "dialogs/LoadingScreen.h"

#include "game/IGameApp.h"

#include "duzeze/appframework/app/AppBase.h"
#include "duzeze/appframework/graphics/Graphics.h"
#include "platform/tween/Easing.h"
#include "tavro/NProgressBar.h"

namespace Kit {

// Draws the loading picture under a black cover whose strength follows mFadeValue. Two tweens
// drive that one value, the clearing one up and the darkening one down, and OnUpdate steps them,
// so a fade moves only while updates arrive. The end of the darkening tween hands control to the
// game, which shows the main menu.
LoadingScreen::LoadingScreen(AppBase* app) : mApp(app)
{
    mDarkening = tween::TweenerParam(250.0f, tween::LINEAR, tween::EASE_OUT, 0.0f);
    mDarkening.AddProperty(&mFadeValue, 0.0f);
    mClearing = tween::TweenerParam(250.0f, tween::LINEAR, tween::EASE_OUT, 0.0f);
    mClearing.AddProperty(&mFadeValue, 255.0f);
    mFadeValue = 0.0f;

    mProgressBar = std::make_unique<NProgressBar>();
    mProgressBar->SetMultiImage(LookupImage("IMAGE_LOADING_BAR_LOADING", true));
    mProgressBar->mBackgroundCel = -1; // only the filling is drawn
    mFont = LookupFont("LFONT_MENU_WHITE_14");
    mProgressBar->SetLabelFont(mFont);
    mProgressBar->SetBounds(261, 546, 502, 50);
    mText = LookupString("LOADING_PLEASE_WAIT");
    mTweener.AddListener(this);
}

LoadingScreen::~LoadingScreen()
{
    // Stops the tweener from calling back into this object and drops the tweens that point at
    // mFadeValue before the members go.
    mTweener.RemoveListener(this);
    mTweener.RemoveAllTweens();
}

void LoadingScreen::AddClearingTween() { mTweener.AddTween(mClearing); }

void LoadingScreen::AddDarkeningTween() { mTweener.AddTween(mDarkening); }

void LoadingScreen::OnAttached(WidgetManager* manager)
{
    Widget::OnAttached(manager);
    mBackground = LookupImage("IMAGE_LOADING_BG", true);
}

void LoadingScreen::OnUpdate()
{
    Widget::OnUpdate();
    // Each update counts as 10 ms, so a 250 ms fade takes 25 updates.
    mTweener.Step(10);
    if (mApp)
        mProgressBar->SetProgress(float(mApp->GetLoadingProgress()));
    Invalidate();
}

void LoadingScreen::OnDraw(Graphics* g)
{
    if (mBackground)
        g->DrawImage(mBackground, 0, 0);
    // Kept so that the shift below can be undone exactly; the bar and its text are drawn relative
    // to the bar's corner.
    const int32_t barX = mProgressBar->mX, barY = mProgressBar->mY;
    g->Translate(barX, barY);
    mProgressBar->OnDraw(g);
    g->SetColor(Color(255, 255, 255, 255));
    g->SetFont(mFont);
    // Centred on half the bar's width.
    g->DrawTaggedString(mText, 0, mProgressBar->mHeight / 2 + 7, mProgressBar->mWidth, 0);
    g->Translate(-barX, -barY);
    // Fade value 0 gives alpha 255, full black; 100 gives 155; 255 gives 0, no cover. It is drawn
    // last so that it also hides the bar and the text.
    g->SetColor(Color(0, 0, 0, int32_t(255.0f - mFadeValue)));
    g->SetColorizeImages(true);
    g->FillRect(0, 0, 1024, 768);
    g->SetColorizeImages(false);
}

void LoadingScreen::OnMouseDown(int32_t, int32_t, int32_t) {}

void LoadingScreen::OnTweenComplete(const tween::TweenerParam& param)
{
    // The clearing tween ends here too and must not open the menu.
    if (param == mDarkening)
        if (IGameApp* game = GetGameApp())
            game->ShowMainMenuFirstTime();
}

} // namespace Kit
