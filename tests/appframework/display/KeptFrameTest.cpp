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

// An opaque frame over the whole screen with a clear window at (40, 36) of 60 x 24 with partly
// clear corners: the tiles of the window are (32, 32) to (128, 64).
constexpr int kHoleX = 40, kHoleY = 36, kHoleW = 60, kHoleH = 24;
std::vector<uint32_t> FrameWithHole()
{
    std::vector<uint32_t> p(size_t(kW) * size_t(kH), 0xFF805020u);
    for (int y = kHoleY; y < kHoleY + kHoleH; ++y)
        for (int x = kHoleX; x < kHoleX + kHoleW; ++x)
            p[size_t(y) * size_t(kW) + size_t(x)] = 0;
    for (const int y : {kHoleY, kHoleY + kHoleH - 1})
        for (const int x : {kHoleX, kHoleX + kHoleW - 1})
            p[size_t(y) * size_t(kW) + size_t(x)] = 0x80402010u;
    return p;
}

// A picture of w x h filtered to `dest` (over most of the screen) for frame i.
void Zoomed(Kit::Graphics& g, Kit::Image* picture, int i, bool shrinking)
{
    g.SetFastStretch(false);
    const Kit::Rect dest = shrinking ? Kit::Rect(6 + i, 4 + i, 140 - 2 * i, 84 - 2 * i)
                                     : Kit::Rect(8 - i, 6 - i, 120 + 2 * i, 70 + 2 * i);
    g.DrawImageStretchedRect(picture, dest, Kit::Rect(0, 0, picture->mWidth, picture->mHeight));
}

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
    {"a picture enlarged more each frame under an opaque frame with a window",
     [](Kit::DDInterface& d, auto& images) {
         images.push_back(MakeFilled(d, kW, kH, 0xFF102030u));
         images.push_back(MakeImage(d, 40, 24, Sprite(40, 24)));
         images.push_back(MakeImage(d, kW, kH, FrameWithHole()));
     },
     [](Kit::Graphics& g, auto& images, int i) {
         g.DrawImage(images[0].get(), 0, 0);
         Zoomed(g, images[1].get(), i, false);
         g.DrawImage(images[2].get(), 0, 0);
     },
     true},
    {"a picture shrunk more each frame under an opaque frame with a window",
     [](Kit::DDInterface& d, auto& images) {
         images.push_back(MakeFilled(d, kW, kH, 0xFF102030u));
         images.push_back(MakeImage(d, 200, 120, Sprite(200, 120)));
         images.push_back(MakeImage(d, kW, kH, FrameWithHole()));
     },
     [](Kit::Graphics& g, auto& images, int i) {
         g.DrawImage(images[0].get(), 0, 0);
         Zoomed(g, images[1].get(), i, true);
         g.DrawImage(images[2].get(), 0, 0);
     },
     true},
    {"a dimmed screen under an opaque window with a moving picture and a fade over it",
     [](Kit::DDInterface& d, auto& images) {
         images.push_back(MakeFilled(d, kW, kH, 0xFF204060u));
         images.push_back(MakeImage(d, 40, 24, Sprite(40, 24)));
         images.push_back(MakeImage(d, 20, 16, Sprite(20, 16)));
     },
     [](Kit::Graphics& g, auto& images, int i) {
         g.DrawImage(images[0].get(), 0, 0);
         g.DrawImage(images[2].get(), 50 + i, 40); // hidden by the window below
         g.SetColor(Kit::Color(0, 0, 0, 128));
         g.FillRect(0, 0, kW, kH);
         // Two opaque fills that cover the window's tiles only together, rows apart.
         g.SetColor(Kit::Color(10, 10, 10, 255));
         g.FillRect(30, 30, 100, 18);
         g.SetColor(Kit::Color(20, 20, 20, 255));
         g.FillRect(30, 48, 100, 18);
         g.PushState();
         g.ClipRect(Kit::Rect(30, 30, 100, 36));
         Zoomed(g, images[1].get(), i, false);
         g.PopState();
         g.SetColor(Kit::Color(0, 0, 0, 40 + i * 10));
         g.FillRect(30, 30, 100, 36);
     },
     true},
    {"a picture enlarged more each frame and tinted, with nothing over it",
     [](Kit::DDInterface& d, auto& images) {
         images.push_back(MakeFilled(d, kW, kH, 0xFF102030u));
         images.push_back(MakeImage(d, 40, 24, Sprite(40, 24)));
     },
     [](Kit::Graphics& g, auto& images, int i) {
         g.DrawImage(images[0].get(), 0, 0);
         g.SetColorizeImages(true);
         g.SetColor(Kit::Color(250, 200, 100, 220));
         Zoomed(g, images[1].get(), i, false);
     },
     true},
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

// A draw that later opaque draws hide in a damaged tile is not drawn there again: the background
// and the dimming under an opaque window are left out where the window's fills cover whole tiles,
// alone or together, and drawn where the window leaves part of a tile open.
TEST(KeptFrame, DrawsHiddenByLaterOpaqueDrawsAreLeftOutOfTheTilesTheyHide)
{
    struct Case
    {
        const char* name;
        Kit::Rect upper, lower; // the window's two opaque fills
        int64_t drawn;          // pixels drawn again in the damaged tile (64, 32) - (96, 64)
    };
    // The sprite (20 x 16 at (70, 40)) alone is 320 pixels; the tile 1024.
    const Case cases[] = {
        {"one fill covers the tile", Kit::Rect(32, 32, 96, 32), Kit::Rect(), 1024 + 320},
        {"a later fill covers it again", Kit::Rect(32, 32, 96, 32), Kit::Rect(32, 32, 96, 32), 1024 + 320},
        {"two fills cover it together", Kit::Rect(32, 32, 96, 10), Kit::Rect(32, 42, 96, 22), 320 + 704 + 320},
        {"the fills leave a row open", Kit::Rect(32, 32, 96, 10), Kit::Rect(32, 43, 96, 21),
         1024 + 1024 + 320 + 672 + 320},
        {"the fill leaves a column open", Kit::Rect(32, 32, 63, 32), Kit::Rect(), 1024 + 1024 + 992 + 320},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Screen kept;
        std::vector<std::unique_ptr<Kit::DDImage>> images;
        images.push_back(MakeFilled(*kept.fixture.display, kW, kH, 0xFF204060u));
        images.push_back(MakeImage(*kept.fixture.display, 20, 16, Sprite(20, 16)));
        for (int i = 0; i < 3; ++i)
            kept.Frame(true, [&](Kit::Graphics& g) {
                g.DrawImage(images[0].get(), 0, 0);
                g.SetColor(Kit::Color(0, 0, 0, 128));
                g.FillRect(0, 0, kW, kH);
                g.SetColor(Kit::Color(10, 10, 10, 255));
                g.FillRect(c.upper);
                g.FillRect(c.lower);
                g.DrawImage(images[1].get(), 68 + i, 40);
            });
        ASSERT_TRUE(kept.screen->mFrameRecord->LastFrameWasPartial());
        ASSERT_EQ(kept.screen->mFrameRecord->GetDamage().size(), 1u);
        EXPECT_EQ(kept.screen->mFrameRecord->GetDamage()[0], Kit::Rect(64, 32, 32, 32));
        EXPECT_EQ(kept.screen->mFrameRecord->GetLastDrawnArea(), c.drawn);
    }
}

// A filtered stretch that changes under an opaque frame with a window is drawn again only in the
// tiles of the window: the frame drawn after it, the same as in the last frame, hides the rest.
TEST(KeptFrame, AStretchUnderAnUnchangedOpaqueFrameDamagesOnlyTheTilesOfItsWindow)
{
    for (const bool shrinking : {false, true}) {
        SCOPED_TRACE(shrinking ? "shrinking" : "enlarging");
        Screen kept;
        std::vector<std::unique_ptr<Kit::DDImage>> images;
        images.push_back(MakeFilled(*kept.fixture.display, kW, kH, 0xFF102030u));
        images.push_back(shrinking ? MakeImage(*kept.fixture.display, 200, 120, Sprite(200, 120))
                                   : MakeImage(*kept.fixture.display, 40, 24, Sprite(40, 24)));
        images.push_back(MakeImage(*kept.fixture.display, kW, kH, FrameWithHole()));
        for (int i = 0; i < 3; ++i)
            kept.Frame(true, [&](Kit::Graphics& g) {
                g.DrawImage(images[0].get(), 0, 0);
                Zoomed(g, images[1].get(), i, shrinking);
                g.DrawImage(images[2].get(), 0, 0);
            });
        ASSERT_TRUE(kept.screen->mFrameRecord->LastFrameWasPartial());
        const std::vector<Kit::Rect>& damage = kept.screen->mFrameRecord->GetDamage();
        ASSERT_EQ(damage.size(), 1u);
        EXPECT_EQ(damage[0], Kit::Rect(32, 32, 96, 32));
        // A frame that changes too (its window moved a pixel): the tiles where it differs as well.
        std::vector<uint32_t> moved = FrameWithHole();
        moved[size_t(kHoleY) * size_t(kW) + size_t(kHoleX + kHoleW)] = 0;
        images.push_back(MakeImage(*kept.fixture.display, kW, kH, moved));
        kept.Frame(true, [&](Kit::Graphics& g) {
            g.DrawImage(images[0].get(), 0, 0);
            Zoomed(g, images[1].get(), 3, shrinking);
            g.DrawImage(images[3].get(), 0, 0);
        });
        int area = 0;
        for (const Kit::Rect& r : kept.screen->mFrameRecord->GetDamage())
            area += r.mWidth * r.mHeight;
        EXPECT_EQ(area, kW * kH) << "the frame itself differs everywhere it is drawn";
    }
}

// The part of a filtered stretch drawn alone: exactly the whole stretch's pixels within the part,
// the screen untouched elsewhere; enlarged, shrunk, tinted, and clipped by the caller's clip.
TEST(KeptFrame, APartOfAFilteredStretchHasTheWholeStretchsPixels)
{
    struct Case
    {
        const char* name;
        int w, h;
        Kit::Rect dest, clip;
        Kit::Color color;
    };
    const Case cases[] = {
        {"enlarged", 40, 24, Kit::Rect(5, 3, 131, 77), Kit::Rect(0, 0, kW, kH), Kit::Color(255, 255, 255, 255)},
        {"shrunk", 200, 120, Kit::Rect(7, 5, 143, 81), Kit::Rect(0, 0, kW, kH), Kit::Color(255, 255, 255, 255)},
        {"tinted", 40, 24, Kit::Rect(5, 3, 131, 77), Kit::Rect(0, 0, kW, kH), Kit::Color(250, 200, 100, 220)},
        {"clipped", 40, 24, Kit::Rect(-9, -4, 171, 97), Kit::Rect(20, 10, 120, 70), Kit::Color(255, 255, 255, 255)},
    };
    const Kit::Rect parts[] = {Kit::Rect(32, 32, 32, 32), Kit::Rect(0, 0, 37, 19), Kit::Rect(96, 40, 64, 56),
                               Kit::Rect(41, 17, 1, 1), Kit::Rect(0, 0, kW, kH)};
    for (const Case& c : cases)
        for (const Kit::Rect& part : parts) {
            SCOPED_TRACE(testing::Message() << c.name << ", part " << part.mX << "," << part.mY << " "
                                            << part.mWidth << "x" << part.mHeight);
            Screen whole, alone;
            auto drawOn = [&](Screen& screen, bool inPart) {
                auto background = MakeFilled(*screen.fixture.display, kW, kH, 0xFF102030u);
                auto picture = MakeImage(*screen.fixture.display, c.w, c.h, Sprite(c.w, c.h));
                Kit::FrameRecord::SetEnabled(false);
                ASSERT_TRUE(screen.screen->LockSurface());
                Kit::Graphics(screen.screen).DrawImage(background.get(), 0, 0);
                ASSERT_TRUE(screen.screen->StretchesSmoothInParts(picture.get()));
                const Kit::Rect src(0, 0, c.w, c.h);
                if (inPart)
                    screen.screen->StretchBlitPart(picture.get(), c.dest, src, c.clip, c.color, 0, part);
                else
                    screen.screen->StretchBlit(picture.get(), c.dest, src, c.clip, c.color, 0, false);
                screen.screen->UnlockSurface();
                Kit::FrameRecord::SetEnabled(true);
            };
            drawOn(whole, false);
            drawOn(alone, true);
            const std::vector<uint32_t> expected = ScreenWords(*whole.screen), got = ScreenWords(*alone.screen);
            int drawn = 0;
            for (int y = 0; y < kH; ++y)
                for (int x = 0; x < kW; ++x) {
                    const size_t at = size_t(y) * kW + size_t(x);
                    const bool inside = part.Intersects(Kit::Rect(x, y, 1, 1));
                    ASSERT_EQ(got[at], inside ? expected[at] : 0x102030u) << x << "," << y;
                    drawn += inside && got[at] != 0x102030u;
                }
            if (part.Intersects(c.dest.Intersection(c.clip)) && part.mWidth > 1) {
                EXPECT_GT(drawn, 0);
            }
        }
}

} // namespace
