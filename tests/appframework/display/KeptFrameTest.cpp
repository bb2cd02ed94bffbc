// Kept frames of the screen: a frame drawn only where its draws differ from the last one leaves
// exactly the pixels that drawing it whole leaves, frame after frame, whatever changes: a picture
// moving over an opaque background, a picture's own pixels changed between frames or within the
// frame after it was drawn, a translucent layer with nothing opaque under it, and a screen touched
// outside the frame.
#include "appframework/DisplayTestSupport.h"

#include "duzeze/appframework/display/FrameRecord.h"
#include "duzeze/appframework/graphics/Graphics.h"

#include <functional>

namespace {

using displaytest::DisplayFixture;
using displaytest::MakeFilled;
using displaytest::MakeImage;
using displaytest::SurfacePixel;

constexpr int kW = 160, kH = 96;

std::vector<uint32_t> ScreenWords(Kit::DDImage& screen)
{
    std::vector<uint32_t> out;
    for (int y = 0; y < screen.mHeight; ++y)
        for (int x = 0; x < screen.mWidth; ++x)
            out.push_back(SurfacePixel(screen.mSurface, x, y) & 0xFFFFFFu);
    return out;
}

// A picture with clear, translucent and opaque pixels.
std::vector<uint32_t> Sprite(int w, int h)
{
    std::vector<uint32_t> p(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const uint32_t a = (x + y) % 3 == 0 ? 0u : (x % 4 == 0 ? 0x80u : 0xFFu);
            p[size_t(y) * size_t(w) + size_t(x)] = (a << 24) | uint32_t(x * 7 + y * 3) << 8 | 0x30u;
        }
    return p;
}

// One frame: `draw` runs with the screen kept (when `keep`) as the widget tree's frame would.
struct Screen
{
    DisplayFixture fixture{32, true, kW, kH};
    Kit::DDImage* screen = nullptr;

    Screen()
    {
        fixture.Init();
        screen = fixture.display->GetScreenImage();
    }
    void Frame(bool keep, const std::function<void(Kit::Graphics&)>& draw)
    {
        Kit::FrameRecord::SetEnabled(keep);
        ASSERT_TRUE(screen->LockSurface());
        const bool kept = screen->BeginKeptFrame();
        EXPECT_EQ(kept, keep);
        {
            Kit::Graphics g(screen);
            draw(g);
        }
        if (kept) screen->mFrameRecord->End();
        screen->UnlockSurface();
        Kit::FrameRecord::SetEnabled(true);
    }
};

struct Scene
{
    const char* name;
    // Frame i of the scene; `images` are made once per screen by `make`.
    std::function<void(Kit::DDInterface&, std::vector<std::unique_ptr<Kit::DDImage>>&)> make;
    std::function<void(Kit::Graphics&, std::vector<std::unique_ptr<Kit::DDImage>>&, int)> frame;
    bool partial; // the kept frames after the first are drawn only in part
};

const Scene kScenes[] = {
    {"a picture moving over an opaque background",
     [](Kit::DDInterface& d, auto& images) {
         images.push_back(MakeFilled(d, kW, kH, 0xFF204060u));
         images.push_back(MakeImage(d, 20, 16, Sprite(20, 16)));
     },
     [](Kit::Graphics& g, auto& images, int i) {
         g.DrawImage(images[0].get(), 0, 0);
         g.DrawImage(images[1].get(), 10 + i * 3, 20);
         g.SetColor(Kit::Color(0, 0, 0, 128));
         g.FillRect(0, 60, kW, 20);
         g.DrawImageF(images[1].get(), 90.25f + float(i) * 0.5f, 40.5f);
     },
     true},
    {"a translucent layer with nothing opaque under it",
     [](Kit::DDInterface& d, auto& images) { images.push_back(MakeImage(d, 20, 16, Sprite(20, 16))); },
     [](Kit::Graphics& g, auto& images, int i) {
         g.SetColor(Kit::Color(200, 20, 20, 60));
         g.FillRect(0, 0, kW, kH);
         g.DrawImage(images[0].get(), 5 + i, 5);
     },
     true},
    {"a picture's pixels changed between frames, drawn at the same place",
     [](Kit::DDInterface& d, auto& images) {
         images.push_back(MakeFilled(d, kW, kH, 0xFF102030u));
         images.push_back(MakeImage(d, 20, 16, Sprite(20, 16)));
     },
     [](Kit::Graphics& g, auto& images, int i) {
         if (i > 0) {
             Kit::Graphics into(images[1].get());
             into.SetColor(Kit::Color(255, 255, 0, 255));
             into.FillRect(i % 20, 0, 1, 16);
         }
         g.DrawImage(images[0].get(), 0, 0);
         g.DrawImage(images[1].get(), 40, 30);
     },
     true},
    {"a picture drawn, changed within the frame and drawn again",
     [](Kit::DDInterface& d, auto& images) {
         images.push_back(MakeFilled(d, kW, kH, 0xFF102030u));
         images.push_back(MakeImage(d, 20, 16, Sprite(20, 16)));
     },
     [](Kit::Graphics& g, auto& images, int i) {
         g.DrawImage(images[0].get(), 0, 0);
         g.DrawImage(images[1].get(), 10, 10);
         {
             Kit::Graphics into(images[1].get());
             into.SetColor(Kit::Color(0, 255, 0, 255));
             into.FillRect(i % 20, 0, 2, 16);
         }
         g.DrawImage(images[1].get(), 60, 10);
     },
     false},
};

TEST(KeptFrame, EveryFrameMatchesTheWholeDraw)
{
    for (const Scene& scene : kScenes) {
        SCOPED_TRACE(scene.name);
        Screen whole, kept;
        std::vector<std::unique_ptr<Kit::DDImage>> wholeImages, keptImages;
        scene.make(*whole.fixture.display, wholeImages);
        scene.make(*kept.fixture.display, keptImages);
        for (int i = 0; i < 12; ++i) {
            SCOPED_TRACE(i);
            whole.Frame(false, [&](Kit::Graphics& g) { scene.frame(g, wholeImages, i); });
            kept.Frame(true, [&](Kit::Graphics& g) { scene.frame(g, keptImages, i); });
            ASSERT_EQ(ScreenWords(*kept.screen), ScreenWords(*whole.screen));
            if (i > 0) {
                EXPECT_EQ(kept.screen->mFrameRecord->LastFrameWasPartial(), scene.partial);
            }
        }
    }
}

TEST(KeptFrame, OnlyTheTilesThatDifferAreDrawnAgain)
{
    Screen kept;
    std::vector<std::unique_ptr<Kit::DDImage>> images;
    images.push_back(MakeFilled(*kept.fixture.display, kW, kH, 0xFF204060u));
    images.push_back(MakeFilled(*kept.fixture.display, 8, 8, 0xFFFFFFFFu));
    for (int i = 0; i < 3; ++i)
        kept.Frame(true, [&](Kit::Graphics& g) {
            g.DrawImage(images[0].get(), 0, 0);
            g.DrawImage(images[1].get(), 100 + i, 70);
        });
    // The small picture moved within one tile (96..128 by 64..96): that tile alone.
    const std::vector<Kit::Rect>& damage = kept.screen->mFrameRecord->GetDamage();
    ASSERT_EQ(damage.size(), 1u);
    EXPECT_EQ(damage[0], Kit::Rect(96, 64, 32, 32));
    // The same frame again: nothing differs, nothing is drawn.
    kept.Frame(true, [&](Kit::Graphics& g) {
        g.DrawImage(images[0].get(), 0, 0);
        g.DrawImage(images[1].get(), 102, 70);
    });
    EXPECT_TRUE(kept.screen->mFrameRecord->GetDamage().empty());
    // A draw outside a kept frame: the next frame is drawn whole.
    Kit::Graphics(kept.screen).FillRect(0, 0, 4, 4);
    kept.Frame(true, [&](Kit::Graphics& g) {
        g.DrawImage(images[0].get(), 0, 0);
        g.DrawImage(images[1].get(), 102, 70);
    });
    EXPECT_FALSE(kept.screen->mFrameRecord->LastFrameWasPartial());
    EXPECT_EQ(SurfacePixel(kept.screen->mSurface, 1, 1) & 0xFFFFFFu, 0x204060u);
}

} // namespace
