// The floating gain with the shipped fonts and icons, drawn on a screen at full size: the gains the
// game shows (a building's "+N" with the icon of its resource, the blast game's score) come out
// whole, centred on their point.
#include "effects/FloatingUpResEffect.h"

#include "content/ShippedContent.h"
#include "game/DrawTestSupport.h"

#include "duzeze/appframework/graphics/Font.h"
#include "duzeze/appframework/graphics/Graphics.h"
#include "duzeze/appframework/graphics/MemoryImage.h"
#include "duzeze/appframework/resources/ResourceManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

namespace {

using drawtest::Pixel;
using drawtest::SameColour;

struct Box
{
    int left = -1, top = -1, right = -1, bottom = -1;
    int Width() const { return left < 0 ? 0 : right - left + 1; }
    int Height() const { return left < 0 ? 0 : bottom - top + 1; }
};

// A mid blue behind the gains, so that both their white and their dark outline show.
constexpr uint32_t kGround = 0xFF3070B0u;

// The box of every pixel that is not the ground.
Box InkOf(Kit::MemoryImage& screen)
{
    Box box;
    for (int y = 0; y < screen.mHeight; ++y)
        for (int x = 0; x < screen.mWidth; ++x)
            if (!SameColour(kGround, Pixel(screen, x, y), 8)) {
                if (box.left < 0 || x < box.left) box.left = x;
                if (box.top < 0) box.top = y;
                box.right = std::max(box.right, x);
                box.bottom = y;
            }
    return box;
}

class FloatingGain : public contenttest::ShippedContent
{
protected:
    FloatingGain()
    {
        drawtest::EnableTriangles();
        Kit::ResourceManager& rm = *app.mResourceManager;
        EXPECT_TRUE(rm.LoadResources("INGAME_INTERFACE")) << rm.GetErrorText();
        EXPECT_TRUE(rm.LoadResources("BLAST")) << rm.GetErrorText();
    }
};

TEST_F(FloatingGain, TheGainsOfTheGameAreDrawnWholeAndCentredOnTheirPoint)
{
    // A building's gain: the in-game fly font and the icon of its kind; the blast game's score:
    // its own font, no icon, 5 points a stone, at most a full field of 12 x 15 stones.
    const struct
    {
        const char* font;
        int32_t amount;
        int32_t kind;
    } gains[] = {
        {"FONT_INGAME_FLY_13", 3, 1},  {"FONT_INGAME_FLY_13", 10, 0}, {"FONT_INGAME_FLY_13", 25, 2},
        {"FONT_INGAME_FLY_13", 40, 3}, {"FONT_MG_FLY_21", 10, -1},    {"FONT_MG_FLY_21", 900, -1},
    };
    for (const auto& gain : gains) {
        SCOPED_TRACE(std::string(gain.font) + " +" + std::to_string(gain.amount) + " kind " +
                     std::to_string(gain.kind));
        Kit::Font* font = LookupFont(gain.font);
        ASSERT_NE(nullptr, font);
        const std::wstring text = L"+" + std::to_wstring(gain.amount);
        Kit::Image* icon = Kit::FloatingUpResEffect::GetResourceIcon(gain.kind);

        // The text and the icon as they are, drawn side by side: the ink a whole gain has.
        auto plain = drawtest::Solid(300, 100, kGround);
        auto textOnly = drawtest::Solid(300, 100, kGround);
        auto iconOnly = drawtest::Solid(300, 100, kGround);
        {
            std::unique_ptr<Kit::Graphics> g(plain->CreateGraphics());
            g->SetColor(Kit::Color::White);
            g->SetFont(font);
            g->DrawString(text, 50, 50);
            if (icon) g->DrawImage(icon, 50 + font->MeasureWidestLine(text), 30);
            std::unique_ptr<Kit::Graphics> t(textOnly->CreateGraphics());
            t->SetColor(Kit::Color::White);
            t->SetFont(font);
            t->DrawString(text, 50, 50);
            std::unique_ptr<Kit::Graphics> i(iconOnly->CreateGraphics());
            if (icon) i->DrawImage(icon, 50, 30);
        }
        const Box whole = InkOf(*plain);
        const Box textInk = InkOf(*textOnly);
        const Box iconInk = InkOf(*iconOnly);
        ASSERT_GT(whole.Width(), 0);

        // The gain at full size (the pop ends at 750 ms), its point at (300, 300) of the screen.
        Kit::FloatingUpResEffect effect;
        effect.SetFont(gain.font);
        effect.startX = 300.0f;
        effect.startY = 300.0f;
        effect.SetAmount(gain.amount, gain.kind);
        effect.Start();
        for (int ms = 0; ms < 760; ms += 10)
            effect.Update(10);
        ASSERT_EQ(1.0f, effect.mScaleX);
        auto screen = drawtest::Solid(600, 400, kGround);
        {
            std::unique_ptr<Kit::Graphics> g(screen->CreateGraphics());
            effect.Draw(g.get(), 0.0f, 0.0f);
        }
        const Box drawn = InkOf(*screen);
        {
            Kit::MemoryImage& r = *effect.rendered;
            int top=-1,bottom=-1,left=-1,right=-1;
            for (int y = 0; y < r.mHeight; ++y) for (int x = 0; x < r.mWidth; ++x) if ((Pixel(r,x,y)>>24) > 0) { if (top<0) top=y; bottom=y; if (left<0||x<left) left=x; right=std::max(right,x);}
            printf("RENDERED %s %d: x %d..%d y %d..%d ; drawn %d..%d %d..%d pointY %f whole %d x %d\n", gain.font, gain.amount, left, right, top, bottom, drawn.left, drawn.right, drawn.top, drawn.bottom, 300.0f + effect.mOffset.y, whole.Width(), whole.Height());
        }
        {
            Kit::MemoryImage& r = *effect.rendered;
            int top=-1,bottom=-1,left=-1,right=-1;
            for (int y = 0; y < r.mHeight; ++y) for (int x = 0; x < r.mWidth; ++x) if ((Pixel(r,x,y)>>24) > 0) { if (top<0) top=y; bottom=y; if (left<0||x<left) left=x; right=std::max(right,x);}
            printf("RENDERED %s %d: x %d..%d y %d..%d ; drawn %d..%d %d..%d pointY %f\n", gain.font, gain.amount, left, right, top, bottom, drawn.left, drawn.right, drawn.top, drawn.bottom, 300.0f + effect.mOffset.y);
        }
        EXPECT_EQ(whole.Width(), drawn.Width()) << "the text and the icon side by side, nothing cut";
        EXPECT_GE(drawn.Height(), textInk.Height()) << "the text's full height";
        EXPECT_GE(drawn.Height(), iconInk.Height()) << "the icon's full height";
        // Centred on the point, which has risen with the gain (by 160 pixels over 1500 ms): within
        // the half pixels of centring and the outline's pixel; the text sits a little low.
        const float pointY = 300.0f + effect.mOffset.y;
        EXPECT_NEAR(300.0f, (drawn.left + drawn.right + 1) / 2.0f, 2.0f);
        EXPECT_NEAR(pointY, (drawn.top + drawn.bottom + 1) / 2.0f, 4.0f);
    }
}

} // namespace
