// The loading screen's picture: the background, the bar at its place filled to the loading
// thread's fraction, and the black cover of the fade.
#include "FrontEndTestSupport.h"

#include "dialogs/LoadingScreen.h"

#include "duzeze/appframework/graphics/Graphics.h"
#include "duzeze/appframework/graphics/MemoryImage.h"
#include "tavro/NProgressBar.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

class LoadingScreenDraw : public frontendtest::FrontEnd
{
protected:
    LoadingScreenDraw() { app.mResourceManager->LoadResources("LOADING_SCREEN"); }

    // The screen drawn over a grey canvas with the loading thread at done / count.
    std::vector<uint32_t> DrawScreen(int done, int count, float fade)
    {
        Kit::LoadingScreen screen(&app);
        screen.mText.clear(); // the line's font is drawn by its own tests
        Tree().AddChild(&screen);
        app.mLoadingThreadStarted = true;
        app.mLoadingTaskCount = count;
        app.mLoadingTasksDone = done;
        screen.OnUpdate();
        screen.mFadeValue = fade;
        Kit::MemoryImage canvas;
        canvas.CreateBlank(1024, 768);
        std::vector<uint32_t> grey(1024 * 768, 0xFF808080u);
        canvas.SetPixels(grey.data(), 1024, 768, true);
        Kit::Graphics g(&canvas);
        screen.OnDraw(&g);
        Tree().RemoveChild(&screen);
        app.mLoadingThreadStarted = false;
        return std::vector<uint32_t>(canvas.GetPixels(), canvas.GetPixels() + 1024 * 768);
    }

    // What the screen must show: the background at (0, 0), then the bar's filling (its second
    // cel) from its left end at (261, 546), `fill` pixels wide, then the cover.
    std::vector<uint32_t> Expected(int fill, int coverAlpha)
    {
        Kit::MemoryImage canvas;
        canvas.CreateBlank(1024, 768);
        std::vector<uint32_t> grey(1024 * 768, 0xFF808080u);
        canvas.SetPixels(grey.data(), 1024, 768, true);
        Kit::Graphics g(&canvas);
        g.DrawImage(::LookupImage("IMAGE_LOADING_BG"), 0, 0);
        Kit::Image* bar = ::LookupImage("IMAGE_LOADING_BAR_LOADING");
        if (fill > 0) {
            const Kit::Rect part(0, 0, fill, bar->GetCelHeight());
            g.Translate(261, 546);
            g.DrawImageCelPart(bar, part, part, 0, 1);
            g.Translate(-261, -546);
        }
        g.SetColor(Kit::Color(0, 0, 0, coverAlpha));
        g.FillRect(0, 0, 1024, 768);
        return std::vector<uint32_t>(canvas.GetPixels(), canvas.GetPixels() + 1024 * 768);
    }
};

TEST_F(LoadingScreenDraw, TheBarSitsAtItsPlaceAndFillsToTheLoadedFraction)
{
    Kit::Image* bar = ::LookupImage("IMAGE_LOADING_BAR_LOADING");
    ASSERT_NE(bar, nullptr);
    const int width = bar->GetCelWidth();
    ASSERT_GT(width, 8);
    struct Case
    {
        int done, count;
        int fill;
    };
    const Case cases[] = {
        {0, 4, 0},
        {1, 4, int(float(width) * 0.25f)},
        {1, 3, int(float(width) * (1.0f / 3.0f))}, // cut, not rounded
        {3, 4, int(float(width) * 0.75f)},
        {4, 4, width},
        {9, 4, width}, // never past the end
    };
    for (const Case& c : cases) {
        const std::vector<uint32_t> shown = DrawScreen(c.done, c.count, 255.0f);
        const std::vector<uint32_t> expected = Expected(c.fill, 0);
        size_t differing = 0, first = 0;
        for (size_t i = 0; i < shown.size(); ++i)
            if (shown[i] != expected[i] && differing++ == 0) first = i;
        EXPECT_EQ(differing, 0u) << c.done << "/" << c.count << ": first at " << first % 1024 << ","
                                 << first / 1024;
    }
    // The filling is really there: a third of the bar differs from no bar at all.
    EXPECT_NE(Expected(width / 3, 0), Expected(0, 0));
}

TEST_F(LoadingScreenDraw, TheFadeCoversThePictureWithBlack)
{
    for (const float fade : {0.0f, 100.0f, 254.0f}) {
        const std::vector<uint32_t> shown = DrawScreen(2, 4, fade);
        EXPECT_TRUE(shown == Expected(int(float(::LookupImage("IMAGE_LOADING_BAR_LOADING")->GetCelWidth()) * 0.5f),
                                      int(255.0f - fade)))
            << fade;
    }
    const std::vector<uint32_t> black = DrawScreen(2, 4, 0.0f);
    EXPECT_EQ(black[0], 0xFF000000u);
    EXPECT_EQ(black[600 * 1024 + 500], 0xFF000000u);
}

} // namespace
