// The click ribbon (its render, fade-in and pulse), the click overlay's draw and input, and the
// level-won panel's timeline, timers, event and rendering.
#include "GameEffectsFixture.h"
#include "game/DrawTestSupport.h"

#include "effects/ClickEffect.h"
#include "effects/WinEffect.h"
#include "game/interface/ClickWidget.h"

#include "duzeze/appframework/graphics/Graphics.h"
#include "duzeze/appframework/graphics/MemoryImage.h"
#include "platform/win/VirtualKeys.h"
#include "tavro/EventCode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace boardtest;
namespace EventCode = Kit::EventCode;

using gameeffectstest::GameEffects;

TEST_F(GameEffects, TheClickRibbonRendersItsTextCentredOnTheRibbon)
{
    Kit::ClickEffect effect;
    effect.font = &font;
    effect.text = L"Click me";
    int32_t w = 0, h = 0;
    effect.MeasureText(w, h);
    EXPECT_EQ(w, 8 * 6);
    drawn.clear();
    effect.Render();
    Kit::Image* ribbon = LookupImage("IMAGE_II_RIBBON_START");
    ASSERT_NE(effect.mImage, nullptr);
    EXPECT_EQ(effect.mImage->GetWidth(), ribbon->GetCelWidth());
    EXPECT_EQ(effect.mImage->GetHeight(), ribbon->GetCelHeight());
    ASSERT_FALSE(drawn.empty());
    EXPECT_EQ(drawn.back().text, L"Click me");
    EXPECT_EQ(drawn.back().x, (ribbon->GetCelWidth() - w) / 2);
    EXPECT_EQ(drawn.back().y, (ribbon->GetCelHeight() - h) / 2 + (8 - 2));
    // Without a font, or with no text, there is no image.
    effect.font = nullptr;
    effect.Render();
    EXPECT_EQ(effect.mImage, nullptr);
}

TEST_F(GameEffects, TheClickRibbonFadesInThenPulses)
{
    Kit::ClickEffect effect;
    effect.Start();
    EXPECT_TRUE(effect.mRunning);
    EXPECT_FLOAT_EQ(effect.mAlpha, 0.0f);
    int ms = 0;
    while (effect.mAlpha < 255.0f && ms < 1000) {
        effect.Update(10);
        ms += 10;
        EXPECT_FLOAT_EQ(effect.mScaleX, 1.0f) << ms;
        // Eased in and out: slow at first, 0.14 of the way after a quarter of the time.
        if (ms == 120) {
            EXPECT_NEAR(effect.mAlpha, 255.0f * 0.136f, 8.0f);
        }
    }
    EXPECT_LE(ms, 510);
    EXPECT_GE(ms, 490);
    // The pulse (our choice): stretch to (1.3, 0.9), then squeeze to (0.9, 1.3), each in 1000 ms.
    float widest = 0.0f, narrowest = 2.0f, tallest = 0.0f;
    for (int step = 0; step < 400; ++step) {
        effect.Update(10);
        widest = std::max(widest, effect.mScaleX);
        narrowest = std::min(narrowest, effect.mScaleX);
        tallest = std::max(tallest, effect.mScaleY);
        EXPECT_FLOAT_EQ(effect.mAlpha, 255.0f);
    }
    EXPECT_NEAR(widest, 1.3f, 0.001f);
    EXPECT_NEAR(narrowest, 0.9f, 0.001f);
    EXPECT_NEAR(tallest, 1.3f, 0.001f);
    // Stop hides it at alpha 0; a new start begins with the fade-in again.
    effect.Stop();
    EXPECT_FALSE(effect.mVisible);
    EXPECT_FLOAT_EQ(effect.mAlpha, 0.0f);
    effect.Start();
    EXPECT_FLOAT_EQ(effect.mScaleX, 1.0f);
    EXPECT_FLOAT_EQ(effect.mScaleY, 1.0f);
}

TEST_F(GameEffects, TheClickWidgetDrawsTheRibbonNearItsFootAndSendsFiftySix)
{
    app->SetString("CLICK_TO_START", L"Click to start");
    Kit::ClickWidget widget;
    widget.SetBounds(0, 0, 1024, 714);
    ASSERT_NE(widget.clickEffect.mImage, nullptr) << "the text of CLICK_TO_START is rendered at once";
    widget.clickEffect.Start();
    widget.clickEffect.mAlpha = 255.0f;

    drawtest::EnableTriangles();
    Kit::MemoryImage target;
    target.CreateBlank(1024, 714);
    std::unique_ptr<Kit::Graphics> g(target.CreateGraphics());
    widget.OnDraw(g.get());
    // The fixture ribbon is a flat red 200 x 40, centred on (512, 644).
    EXPECT_TRUE(drawtest::SameColour(0xFFC04030, drawtest::Pixel(target, 512, 644), 2));
    EXPECT_TRUE(drawtest::SameColour(0xFFC04030, drawtest::Pixel(target, 413, 625), 2));
    EXPECT_EQ(drawtest::Alpha(drawtest::Pixel(target, 411, 644)), 0);
    EXPECT_EQ(drawtest::Alpha(drawtest::Pixel(target, 512, 622)), 0);

    struct Input
    {
        const char* what;
        int key; // -1: a mouse press
        int sends;
    };
    const Input inputs[] = {{"press", -1, 1}, {"Enter", int(plat::VK_RETURN), 1}, {"Space", 32, 0}, {"Escape", 27, 0}};
    for (const Input& input : inputs) {
        recorder.events.clear();
        if (input.key < 0)
            widget.OnMouseDown(10, 10, 1, 1);
        else
            widget.OnKeyDown(input.key);
        EXPECT_EQ(Count(EventCode::ClickToStart), input.sends) << input.what;
    }
}

TEST_F(GameEffects, TheWinPanelWaitsZoomsInStaysAndEndsWithFiftySevenOnce)
{
    Kit::WinEffect effect;
    effect.Start();
    ASSERT_NE(effect.mImage, nullptr);
    EXPECT_EQ(effect.mImage->GetWidth(), 556);
    EXPECT_EQ(effect.mImage->GetHeight(), 400);
    int ms = 0;
    auto step = [&] {
        effect.Update(10);
        ms += 10;
    };
    // Invisible (alpha 0) and at half size for 3000 ms.
    while (ms < 3000) {
        step();
        ASSERT_FLOAT_EQ(effect.mAlpha, 0.0f) << ms;
        ASSERT_FLOAT_EQ(effect.mScaleX, 0.5f) << ms;
    }
    // Fades in within 500 ms while it zooms to full size in 1000 ms.
    int opaqueAt = -1, fullAt = -1;
    while (ms < 7200 && effect.mRunning) {
        step();
        if (opaqueAt < 0 && effect.mAlpha >= 255.0f) opaqueAt = ms;
        if (fullAt < 0 && effect.mScaleX >= 1.0f) fullAt = ms;
        // Both start two steps after the wait: the fade runs evenly, 230 of its 500 ms in at
        // 3250; the zoom is eased out, 0.48 of the way (the sine of 29 degrees) 320 ms in.
        if (ms == 3250) {
            EXPECT_NEAR(effect.mAlpha, 255.0f * 230.0f / 500.0f, 3.0f);
        }
        if (ms == 3340) {
            EXPECT_NEAR(effect.mScaleX, 0.5f + 0.5f * 0.482f, 0.01f);
        }
        if (effect.mRunning) {
            EXPECT_EQ(Count(EventCode::WinEffectDone), 0) << ms;
        }
    }
    EXPECT_NEAR(opaqueAt, 3000 + 500, 40);
    EXPECT_NEAR(fullAt, 3000 + 1000, 40);
    // Ends at once about 7000 ms after its start (plus the kit's completion steps), then 57.
    EXPECT_FALSE(effect.mRunning);
    EXPECT_FALSE(effect.mVisible);
    EXPECT_FLOAT_EQ(effect.mAlpha, 0.0f);
    EXPECT_NEAR(ms, 7000, 80);
    EXPECT_EQ(Count(EventCode::WinEffectDone), 1);
    for (int i = 0; i < 100; ++i)
        effect.Update(10);
    EXPECT_EQ(Count(EventCode::WinEffectDone), 1);
    EXPECT_EQ(recorder.events.back().sender, static_cast<void*>(&effect));
}

TEST_F(GameEffects, TheWinPanelsTwoTimersAreToldApartByTheirNames)
{
    Kit::WinEffect effect;
    EXPECT_EQ(effect.prewait.duration, effect.wait.duration);
    EXPECT_FALSE(effect.prewait == effect.wait);
    // Completing "wait" ends the effect; completing "prewait" starts the zoom.
    effect.Start();
    effect.OnTweenComplete(effect.prewait);
    EXPECT_TRUE(effect.mRunning);
    EXPECT_TRUE(effect.mTweener.HasTween(effect.scaleup));
    EXPECT_TRUE(effect.mTweener.HasTween(effect.fadeout));
    effect.OnTweenComplete(effect.wait);
    EXPECT_FALSE(effect.mRunning);
    EXPECT_EQ(Count(EventCode::WinEffectDone), 1);
}

TEST_F(GameEffects, TheWinPanelKeepsTheImageOfItsFirstStartAndCentresThePrize)
{
    Kit::WinEffect effect;
    effect.SetContent("IMG_SH_BONUS", 2, L"First");
    effect.Start();
    Kit::Image* first = effect.mImage;
    ASSERT_NE(first, nullptr);
    // The fixture's bonus strip is 20 x 80, one column of four flat cels: cel 2 is blue, centred
    // on x 278 and y 190 of the 556-wide panel.
    auto* memory = dynamic_cast<Kit::MemoryImage*>(first);
    ASSERT_NE(memory, nullptr);
    EXPECT_TRUE(drawtest::SameColour(0xFF0000FF, drawtest::Pixel(*memory, 278, 190), 2));
    EXPECT_TRUE(drawtest::SameColour(0xFF0000FF, drawtest::Pixel(*memory, 268, 181), 2));
    EXPECT_TRUE(drawtest::SameColour(0xFF503010, drawtest::Pixel(*memory, 266, 190), 2));
    EXPECT_TRUE(drawtest::SameColour(0xFF503010, drawtest::Pixel(*memory, 278, 179), 2));

    effect.SetContent("", 0, L"Second");
    effect.Start();
    EXPECT_EQ(effect.mImage, first);
    EXPECT_TRUE(drawtest::SameColour(0xFF0000FF, drawtest::Pixel(*memory, 278, 190), 2));
}

} // namespace
