/*
 * Renders the win panel once into its own image and animates it with a chain of tweens. Start adds
 * prewait, and each later stage is added by OnTweenComplete when the one before it ends. The last
 * stage stops the effect and sends the done event.
 */
#include "effects/WinEffect.h"

#include "effects/RenderTarget.h"

#include "duzeze/appframework/app/AppBase.h"
#include "duzeze/appframework/graphics/Font.h"
#include "duzeze/appframework/graphics/Graphics.h"
#include "duzeze/appframework/graphics/MemoryImage.h"
#include "tavro/ReplaceAll.h"
#include "tavro/EventCode.h"
#include "tavro/EventsManager.h"

#include <memory>

namespace Kit {

WinEffect::WinEffect()
    : prewait(3000.0f, tween::LINEAR, tween::EASE_OUT), fadeout(500.0f, tween::LINEAR, tween::EASE_OUT),
      scaleup(1000.0f, tween::SINE, tween::EASE_OUT), wait(3000.0f, tween::LINEAR, tween::EASE_OUT)
{
    prewait.name = "prewait";
    // The target is the value timer already has, so this tween only lets its 3 seconds pass.
    prewait.AddProperty(&timer, 0.0f);
    fadeout.name = "fadeout";
    // Despite its name this raises alpha, from the 0 set in Start to 255.
    fadeout.AddProperty(&mAlpha, 255.0f);
    scaleup.name = "scaleup";
    scaleup.AddProperty(&mScaleX, 1.0f);
    scaleup.AddProperty(&mScaleY, 1.0f);
    wait.name = "wait";
    wait.AddProperty(&timer, 0.0f);
    contentText = LookupString("GAME_WIN_TEXT");
}

WinEffect::~WinEffect()
{
    // The tweens were given the addresses of this object's members.
    mTweener.RemoveAllTweens();
}

void WinEffect::SetContent(const std::string& imageId, int32_t cel, const std::wstring& text)
{
    contentImageId = imageId;
    contentCel = cel;
    contentText = text;
}

void WinEffect::RenderWinImage()
{
    Image* background = LookupImage("TUT_TUTORIAL_BG");
    Font* font = LookupFont("FONT_MENU_FINAL_20");
    winImage = detail::MakeRenderTarget(background->GetWidth(), background->GetHeight());
    std::unique_ptr<Graphics> g(winImage->CreateGraphics());
    g->DrawImage(background, 0, 0);
    g->SetFont(font);
    g->SetColor(Color(255, 255, 255));
    std::wstring text = contentText;
    // Turns the two characters backslash and n into a real line break.
    ReplaceAll(text, L"\\n", L"\n");
    g->DrawWrappedTextAt(text, 128, 292, 300, -1, 0);
    if (!contentImageId.empty()) {
        Image* prize = LookupImage(contentImageId);
        // Half the cel size is taken off each centre: a cel 80 high is drawn from y 150.
        g->DrawImageCel(prize, (winImage->GetWidth() - prize->GetCelWidth()) >> 1, 190 - (prize->GetCelHeight() >> 1),
                        contentCel);
    }
}

void WinEffect::Start()
{
    if (!mImage) {
        RenderWinImage();
        SetImage(winImage.Get());
    }
    BaseEffect::Start();
    mAlpha = 0.0f;
    mScaleX = mScaleY = 0.5f;
    // Drops tweens left from an earlier run, so a restart begins with prewait alone.
    mTweener.RemoveAllTweens();
    timer = 0.0f;
    mTweener.AddTween(prewait);
}

void WinEffect::Stop()
{
    BaseEffect::Stop();
    mAlpha = 0.0f;
}

void WinEffect::OnTweenComplete(const tween::TweenerParam& param)
{
    if (param == prewait) {
        mTweener.AddTween(fadeout);
        // Scaleup carries the chain on, as it outlasts the 500 ms fade: 3000 + 1000 + 3000 ms make
        // the 7 seconds.
        mTweener.AddTween(scaleup);
    } else if (param == scaleup) {
        mTweener.AddTween(wait);
    } else if (param == wait) {
        Stop();
        GetEventsManager()->Send(EventCode::WinEffectDone, this);
    }
}

} // namespace Kit
