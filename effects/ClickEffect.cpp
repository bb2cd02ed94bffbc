/*
 * Draws a text onto the ribbon picture and animates the result with a chain of tweens. SetText
 * looks up the font and has Render build the image, while Start resets alpha and scale and queues
 * the fade-in. Update steps the tweener, and each completed tween makes OnTweenComplete queue the
 * next, so the pulse has no end of its own.
 */
#include "effects/ClickEffect.h"

#include "effects/TextBlock.h"

#include "effects/RenderTarget.h"

#include "duzeze/appframework/app/AppBase.h"
#include "duzeze/appframework/graphics/Font.h"
#include "duzeze/appframework/graphics/Graphics.h"
#include "duzeze/appframework/graphics/MemoryImage.h"

#include <memory>

namespace Kit {

ClickEffect::ClickEffect()
    : fadeIn(500.0f, tween::SINE, tween::EASE_IN_OUT), stretch(1000.0f, tween::SINE, tween::EASE_IN_OUT),
      squeeze(1000.0f, tween::SINE, tween::EASE_IN_OUT)
{
    // The tweens hold the addresses of this object's own members and write to them as they run.
    fadeIn.AddProperty(&mAlpha, 255.0f);
    stretch.name = "stretch";
    stretch.AddProperty(&mScaleX, 1.3f);
    stretch.AddProperty(&mScaleY, 0.9f);
    squeeze.name = "squeeze";
    squeeze.AddProperty(&mScaleX, 0.9f);
    squeeze.AddProperty(&mScaleY, 1.3f);
}

ClickEffect::~ClickEffect()
{
    mTweener.RemoveAllTweens();
}

void ClickEffect::SetText(const std::wstring& newText)
{
    // The stored text begins empty, so an empty first text also returns here.
    if (newText == text) return;
    text = newText;
    font = LookupFont("FONT_MENU_WHITE_14");
    Render();
}

void ClickEffect::MeasureText(int32_t& width, int32_t& height) const
{
    MeasureTextBlock(font, text, 100, width, height);
}

void ClickEffect::Render()
{
    rendered = SharedPtr<MemoryImage>();
    SetImage(nullptr);
    if (!font || text.empty()) return;
    int32_t w = 0, h = 0;
    MeasureText(w, h);
    Image* ribbon = LookupImage("IMAGE_II_RIBBON_START");
    const int32_t cw = ribbon->GetCelWidth(), ch = ribbon->GetCelHeight();
    // The image has the size of one ribbon cel, whatever the text measures.
    rendered = detail::MakeRenderTarget(cw, ch);
    {
        std::unique_ptr<Graphics> g(rendered->CreateGraphics());
        g->DrawImage(ribbon, 0, 0);
        g->SetColor(Color(255, 255, 255));
        g->SetFont(font);
        // Centres the text: on a ribbon 300 wide a text of 100 starts at x 100. The ascent less
        // its padding moves y from the top of the text to its baseline.
        g->DrawString(text, (cw - w) / 2, (ch - h) / 2 + (font->GetAscent() - font->GetAscentPadding()));
    }
    SetImage(rendered.Get());
}

void ClickEffect::Start()
{
    BaseEffect::Start();
    mAlpha = 0.0f;
    mScaleX = mScaleY = 1.0f;
    // A restart in mid-pulse would otherwise keep the old tweens beside the new fade-in.
    mTweener.RemoveAllTweens();
    mTweener.AddTween(fadeIn);
}

void ClickEffect::Stop()
{
    BaseEffect::Stop();
    mAlpha = 0.0f;
}

void ClickEffect::Update(int elapsedMs)
{
    // A stopped effect keeps its queued tweens but no longer steps them; Start clears them.
    if (mRunning) mTweener.Step(elapsedMs);
}

void ClickEffect::OnTweenComplete(const tween::TweenerParam& param)
{
    // Our choice for the pulse: it begins when the ribbon has faded in, with the stretch.
    if (param == fadeIn)
        mTweener.AddTween(stretch);
    else if (param == stretch)
        mTweener.AddTween(squeeze);
    else if (param == squeeze)
        mTweener.AddTween(stretch);
}

} // namespace Kit
