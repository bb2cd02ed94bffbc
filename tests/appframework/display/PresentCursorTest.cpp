// Presenting frames and the software cursor: where the cursor lands, its clipping, moving it
// between frames, pillar-boxed and full-screen presents.
#include "appframework/DisplayTestSupport.h"

#include "duzeze/appframework/files/ImageLib.h"
#include "platform/ddraw/NullPresenter.h"

#include <algorithm>
#include <vector>

namespace {

using displaytest::DisplayFixture;
using displaytest::MakeFilled;

const uint32_t kBackground = 0xFF204060u;
const uint32_t kCursor = 0xFFFF0000u;

// A display that pretends its 3-D renderer started, for the pillar-boxed placement.
struct Display3D : Kit::DDInterface
{
    using DDInterface::DDInterface;
    bool Init3DRenderer(std::string&) override { return true; }
};

std::vector<uint32_t> Presented(Kit::DDInterface& display, int& w, int& h)
{
    auto* presenter = dynamic_cast<plat::NullPresenter*>(display.GetPresenter());
    EXPECT_NE(presenter, nullptr);
    return presenter ? presenter->GetLastFrame(w, h) : std::vector<uint32_t>();
}

// Counts the presented pixels of the colour inside a rectangle.
int CountColour(const std::vector<uint32_t>& frame, int w, const Kit::Rect& r, uint32_t colour)
{
    int n = 0;
    for (int y = r.mY; y < r.mY + r.mHeight; ++y)
        for (int x = r.mX; x < r.mX + r.mWidth; ++x)
            n += frame[size_t(y) * size_t(w) + size_t(x)] == colour;
    return n;
}

struct CursorSetup
{
    DisplayFixture f{32, true, 320, 240};
    Kit::DDInterface* display = nullptr;
    std::unique_ptr<Kit::DDImage> cursor;
    CursorSetup()
    {
        display = &f.Init();
        displaytest::FillSurface(display->mDrawSurface, kBackground & 0xFFFFFF);
        cursor = MakeFilled(*display, 32, 32, kCursor);
        EXPECT_TRUE(display->SetCursorImage(cursor.get()));
    }
};

TEST(PresentRedraw, NotInitialisedPresentsNothing)
{
    DisplayFixture f(32);
    Kit::AppBase& app = f.app;
    Kit::DDInterface display(&app);
    EXPECT_FALSE(display.Redraw(nullptr));
    Kit::Rect r(0, 0, 4, 4);
    EXPECT_FALSE(display.Redraw(&r));
}

TEST(PresentRedraw, WindowedFrameShowsTheScreenImage)
{
    DisplayFixture f(32, true, 64, 48);
    Kit::DDInterface& display = f.Init();
    Kit::DDImage* screen = display.GetScreenImage();
    screen->FillRect(Kit::Rect(0, 0, 64, 48), Kit::Color(1, 2, 3, 255), 0);
    screen->FillRect(Kit::Rect(10, 10, 5, 5), Kit::Color(255, 255, 255, 255), 0);
    ASSERT_TRUE(display.Redraw(nullptr));
    int w = 0, h = 0;
    const std::vector<uint32_t> frame = Presented(display, w, h);
    ASSERT_EQ(w, 64);
    ASSERT_EQ(h, 48);
    const uint32_t* pixels = screen->GetPixels();
    for (int i = 0; i < w * h; ++i)
        ASSERT_EQ(frame[size_t(i)], pixels[i]) << i;
}

TEST(PresentCursor, CursorIsCentredOnTheMouse)
{
    CursorSetup s;
    EXPECT_FALSE(s.display->SetCursorImage(s.cursor.get()));
    s.display->mCursorNewX = 100;
    s.display->mCursorNewY = 50;
    ASSERT_TRUE(s.display->Redraw(nullptr));
    int w = 0, h = 0;
    const std::vector<uint32_t> frame = Presented(*s.display, w, h);
    EXPECT_EQ(CountColour(frame, w, Kit::Rect(84, 34, 32, 32), kCursor), 32 * 32);
    EXPECT_EQ(CountColour(frame, w, Kit::Rect(0, 0, 320, 240), kCursor), 32 * 32);
    // The frame itself is clean again: the cursor went into the present only.
    const uint32_t* screen = s.display->GetScreenImage()->GetPixels();
    EXPECT_EQ(screen[50 * 320 + 100], kBackground);
    EXPECT_TRUE(s.display->mCursorDrawn);
    EXPECT_TRUE(s.display->SetCursorImage(nullptr));
}

// The game's pointers, drawn centred on the mouse as every cursor is, put their tip on the mouse
// point: the topmost, leftmost pixel the cursor changes is where the mouse is.
TEST(PresentCursor, TheShippedPointersTipIsTheMouse)
{
    for (const char* file : {"res/images/cursor.png", "res/images/cursor_busy.png"}) {
        SCOPED_TRACE(file);
        CursorSetup s;
        ImageLib::ImagePtr picture = ImageLib::ReadPNGImage(std::string(QUORVALE_SOURCE_DIR) + "/" + file);
        ASSERT_TRUE(picture);
        std::unique_ptr<Kit::DDImage> pointer = displaytest::MakeImage(*s.display, picture->mWidth, picture->mHeight, picture->mBits);
        s.display->SetCursorImage(pointer.get());
        s.display->mCursorNewX = 150;
        s.display->mCursorNewY = 100;
        ASSERT_TRUE(s.display->Redraw(nullptr));
        int w = 0, h = 0;
        const std::vector<uint32_t> frame = Presented(*s.display, w, h);
        int tipX = -1, tipY = -1;
        for (int y = 0; y < h && tipY < 0; ++y)
            for (int x = 0; x < w && tipY < 0; ++x)
                if (frame[size_t(y) * size_t(w) + size_t(x)] != kBackground) {
                    tipX = x;
                    tipY = y;
                }
        EXPECT_NEAR(tipX, 150, 1);
        EXPECT_NEAR(tipY, 100, 1);
        EXPECT_NE(frame[size_t(108) * size_t(w) + 153], kBackground) << "the arrow runs down to the right";
        s.display->SetCursorImage(nullptr);
    }
}

TEST(PresentCursor, CursorNearTheCornerIsClipped)
{
    CursorSetup s;
    Kit::Rect visible, area;
    s.display->CursorParts(5, 5, s.display->mPresentationRect, visible, area);
    EXPECT_EQ(visible, Kit::Rect(0, 0, 45, 45));
    EXPECT_EQ(area, Kit::Rect(35, 35, 45, 45));
    s.display->mCursorNewX = 5;
    s.display->mCursorNewY = 5;
    ASSERT_TRUE(s.display->Redraw(nullptr));
    int w = 0, h = 0;
    const std::vector<uint32_t> frame = Presented(*s.display, w, h);
    // The 32 x 32 image centred on (5, 5) shows its lower right 21 x 21 pixels.
    EXPECT_EQ(CountColour(frame, w, Kit::Rect(0, 0, 320, 240), kCursor), 21 * 21);
}

TEST(PresentCursor, MovingBetweenFramesRepairsTheOldPlace)
{
    struct Case
    {
        int dx, dy;
    };
    for (const Case c : {Case{10, 0}, Case{100, 100}}) {
        CursorSetup s;
        s.display->mCursorNewX = 100;
        s.display->mCursorNewY = 50;
        ASSERT_TRUE(s.display->Redraw(nullptr));
        s.display->SetCursorPos(100 + c.dx, 50 + c.dy);
        s.display->PresentPending();
        EXPECT_EQ(s.display->mCursorX.load(), 100 + c.dx);
        int w = 0, h = 0;
        const std::vector<uint32_t> frame = Presented(*s.display, w, h);
        const Kit::Rect now(84 + c.dx, 34 + c.dy, 32, 32);
        EXPECT_EQ(CountColour(frame, w, now, kCursor), 32 * 32) << c.dx;
        EXPECT_EQ(CountColour(frame, w, Kit::Rect(0, 0, 320, 240), kCursor), 32 * 32) << c.dx;
        EXPECT_EQ(frame[size_t(34) * 320 + 84], kBackground) << c.dx;
    }
}

TEST(PresentCursor, MoveNeverShowsTheScreenWithoutTheCursor)
{
    for (int dx : {10, 100}) {
        CursorSetup s;
        s.display->mCursorNewX = 100;
        s.display->mCursorNewY = 50;
        ASSERT_TRUE(s.display->Redraw(nullptr));
        plat::IDirectDrawSurface* real = s.display->mPrimarySurface;
        auto* primary = new displaytest::CountingSurface(real);
        // Counts the cursor's pixels on the screen after every blit onto it.
        std::vector<int> cursorPixels;
        primary->afterBlt = [&] {
            plat::DDSURFACEDESC desc;
            ASSERT_EQ(real->Lock(nullptr, &desc, plat::DDLOCK_WAIT | plat::DDLOCK_READONLY, nullptr),
                      plat::DD_OK);
            int count = 0;
            for (int y = 0; y < 240; ++y) {
                const auto* row = reinterpret_cast<const uint32_t*>(
                    static_cast<const uint8_t*>(desc.surface) + size_t(y) * size_t(desc.pitch));
                for (int x = 0; x < 320; ++x)
                    count += (row[x] & 0xFFFFFFu) == (kCursor & 0xFFFFFFu);
            }
            real->Unlock(nullptr);
            cursorPixels.push_back(count);
        };
        s.display->mPrimarySurface = primary;
        s.display->MoveCursor(primary, true, 100 + dx, 50);
        s.display->mPrimarySurface = real;
        primary->Release();
        // The old place, then the new place; without an overlap the old place is simply restored first.
        const std::vector<int> expected =
            dx < 80 ? std::vector<int>{32 * 32, 32 * 32} : std::vector<int>{0, 32 * 32};
        EXPECT_EQ(cursorPixels, expected) << dx;
    }
}

TEST(PresentRedraw, DirtyRectangleOnAPillarBoxedDisplayPresentsTheWholeBuffer)
{
    DisplayFixture f(32, false, 1024, 768, 1920, 1080);
    f.app.mDisplayFitOption = false;
    auto* display = new Display3D(&f.app);
    f.display.reset(display);
    display->mIs3D = true;
    ASSERT_EQ(display->InitDisplay(&f.window, false), 0) << display->mErrorString;
    ASSERT_TRUE(display->mIsPillarBoxed);
    // 3-D drawing is not built in: fill the draw surface directly.
    displaytest::FillSurface(display->mDrawSurface, 0x00FFFFFF);
    Kit::Rect dirty(10, 10, 4, 4);
    ASSERT_TRUE(display->Redraw(&dirty));
    int w = 0, h = 0;
    const std::vector<uint32_t> frame = Presented(*display, w, h);
    ASSERT_EQ(w, 1920);
    ASSERT_EQ(h, 1080);
    EXPECT_EQ(frame[0], 0xFF000000u);   // the bar
    EXPECT_EQ(frame[240], 0xFFFFFFFFu); // the draw buffer stretched into (240, 0, 1440, 1080)
    EXPECT_EQ(frame[size_t(1079) * 1920 + 1679], 0xFFFFFFFFu);
    EXPECT_EQ(frame[size_t(1079) * 1920 + 1680], 0xFF000000u);
}

TEST(PresentRedraw, FullScreenWithAPopupBlitsWithoutTheCursor)
{
    for (bool popup : {true, false}) {
        DisplayFixture f(32, false, 320, 240, 320, 240);
        Kit::DDInterface& display = f.Init(false);
        f.app.mPopupOpen = popup;
        displaytest::FillSurface(display.mDrawSurface, kBackground & 0xFFFFFF);
        auto cursor = MakeFilled(display, 32, 32, kCursor);
        display.SetCursorImage(cursor.get());
        display.mCursorNewX = 100;
        display.mCursorNewY = 50;
        ASSERT_TRUE(display.Redraw(nullptr));
        int w = 0, h = 0;
        const std::vector<uint32_t> frame = Presented(display, w, h);
        EXPECT_EQ(CountColour(frame, w, Kit::Rect(84, 34, 32, 32), kCursor), popup ? 0 : 32 * 32) << popup;
        EXPECT_EQ(frame[0], kBackground);
    }
}

// The loop's presents: only the parts that differ from the shown frame are sent, and the presented
// frame stays the screen image.
TEST(PresentRedraw, ChangedPartsAreSentAlone)
{
    for (bool windowed : {true, false}) {
        DisplayFixture f(32, windowed, 64, 48, 64, 48);
        Kit::DDInterface& display = f.Init(windowed);
        auto* presenter = dynamic_cast<plat::NullPresenter*>(display.GetPresenter());
        ASSERT_NE(presenter, nullptr);
        Kit::DDImage* screen = display.GetScreenImage();
        screen->FillRect(Kit::Rect(0, 0, 64, 48), Kit::Color(10, 20, 30, 255), 0);
        ASSERT_TRUE(display.RedrawChanges());
        int x = 0, y = 0, w = 0, h = 0;
        presenter->GetLastDirtyRect(x, y, w, h);
        EXPECT_EQ(std::vector<int>({x, y, w, h}), std::vector<int>({0, 0, 64, 48})) << windowed;

        // Two squares far apart: the presented area is what they cover, and the frame is right.
        screen->FillRect(Kit::Rect(5, 3, 4, 2), Kit::Color(255, 255, 255, 255), 0);
        screen->FillRect(Kit::Rect(50, 40, 3, 5), Kit::Color(255, 0, 0, 255), 0);
        ASSERT_TRUE(display.RedrawChanges());
        presenter->GetLastDirtyRect(x, y, w, h);
        EXPECT_EQ(std::vector<int>({x, y, w, h}), std::vector<int>({5, 3, 48, 42})) << windowed;
        int fw = 0, fh = 0;
        const std::vector<uint32_t> frame = presenter->GetLastFrame(fw, fh);
        ASSERT_EQ(fw * fh, 64 * 48);
        const uint32_t* pixels = screen->GetPixels();
        int differing = 0;
        for (int i = 0; i < fw * fh; ++i)
            differing += frame[size_t(i)] != (pixels[i] | 0xFF000000u);
        EXPECT_EQ(differing, 0) << windowed;

        // Nothing changed: a present of nothing.
        const int presents = presenter->GetPresentCount();
        ASSERT_TRUE(display.RedrawChanges());
        presenter->GetLastDirtyRect(x, y, w, h);
        EXPECT_EQ(w * h, 0) << windowed;
        EXPECT_EQ(presenter->GetPresentCount(), presents + 1);
        // A whole present still sends everything (a window to repaint).
        ASSERT_TRUE(display.Redraw(nullptr));
        presenter->GetLastDirtyRect(x, y, w, h);
        EXPECT_EQ(std::vector<int>({x, y, w, h}), std::vector<int>({0, 0, 64, 48})) << windowed;
    }
}

// A changed pixel anywhere in a row is found, whatever its place among the compare's steps: the
// row is 301 pixels wide (not a whole number of steps), and each pixel, alone or with another one
// further on, is changed in turn.
TEST(PresentRedraw, EveryChangedPixelOfARowIsSent)
{
    constexpr int kWidth = 301;
    DisplayFixture f(32, true, kWidth, 3, kWidth, 3);
    Kit::DDInterface& display = f.Init(true);
    auto* presenter = dynamic_cast<plat::NullPresenter*>(display.GetPresenter());
    ASSERT_NE(presenter, nullptr);
    Kit::DDImage* screen = display.GetScreenImage();
    screen->FillRect(Kit::Rect(0, 0, kWidth, 3), Kit::Color(10, 20, 30, 255), 0);
    ASSERT_TRUE(display.RedrawChanges());
    // Each changed pixel turns from white to black or back.
    std::vector<bool> white(kWidth, false);
    const auto flip = [&](int at) {
        white[size_t(at)] = !white[size_t(at)];
        const uint8_t v = white[size_t(at)] ? 255 : 0;
        screen->FillRect(Kit::Rect(at, 1, 1, 1), Kit::Color(v, v, v, 255), 0);
    };
    for (int x = 0; x < kWidth; ++x) {
        for (int second : {-1, std::min(x + 37, kWidth - 1), kWidth - 1}) {
            if (second == x) second = -1;
            flip(x);
            if (second >= 0) flip(second);
            ASSERT_TRUE(display.RedrawChanges());
            int rx = 0, ry = 0, rw = 0, rh = 0;
            presenter->GetLastDirtyRect(rx, ry, rw, rh);
            const int last = std::max(x, second);
            ASSERT_EQ(std::vector<int>({rx, ry, rw, rh}), std::vector<int>({x, 1, last - x + 1, 1}))
                << "x " << x << " second " << second;
            int fw = 0, fh = 0;
            const std::vector<uint32_t> frame = presenter->GetLastFrame(fw, fh);
            ASSERT_EQ(fw * fh, kWidth * 3);
            const uint32_t* pixels = screen->GetPixels();
            for (int i = 0; i < fw * fh; ++i)
                ASSERT_EQ(frame[size_t(i)], pixels[i] | 0xFF000000u) << "x " << x << " at " << i;
        }
    }
}

// Changed rows next to each other whose sides lie far apart go as parts of their own, not as one
// rectangle around both; more changed places than a present takes parts are joined, and every
// one of them still reaches the presented frame.
TEST(PresentRedraw, ChangedPlacesFarApartAreSentAsTheirOwnParts)
{
    constexpr int kWidth = 256, kHeight = 1024;
    DisplayFixture f(32, true, kWidth, kHeight, kWidth, kHeight);
    Kit::DDInterface& display = f.Init(true);
    auto* presenter = dynamic_cast<plat::NullPresenter*>(display.GetPresenter());
    ASSERT_NE(presenter, nullptr);
    Kit::DDImage* screen = display.GetScreenImage();
    screen->FillRect(Kit::Rect(0, 0, kWidth, kHeight), Kit::Color(10, 20, 30, 255), 0);
    ASSERT_TRUE(display.RedrawChanges());
    auto sentArea = [&] {
        int64_t area = 0;
        for (const plat::FrameArea& a : presenter->GetLastAreas())
            area += int64_t(a.width) * a.height;
        return area;
    };
    auto sameAsScreen = [&] {
        int w = 0, h = 0;
        const std::vector<uint32_t> frame = presenter->GetLastFrame(w, h);
        const uint32_t* pixels = screen->GetPixels();
        if (!pixels || w * h != kWidth * kHeight) return false;
        for (int i = 0; i < w * h; ++i)
            if (frame[size_t(i)] != (pixels[i] | 0xFF000000u)) return false;
        return true;
    };

    // A step: ten rows changed at the left, the next ten at the right.
    screen->FillRect(Kit::Rect(0, 100, 21, 10), Kit::Color(255, 255, 255, 255), 0);
    screen->FillRect(Kit::Rect(200, 110, 21, 10), Kit::Color(255, 255, 255, 255), 0);
    ASSERT_TRUE(display.RedrawChanges());
    EXPECT_EQ(presenter->GetLastAreas().size(), 2u);
    EXPECT_EQ(sentArea(), 2 * 21 * 10);
    EXPECT_TRUE(sameAsScreen());

    // A hundred small changes, each too far below the last to join it.
    for (int i = 0; i < 100; ++i)
        screen->FillRect(Kit::Rect((i * 37) % (kWidth - 2), i * 10, 2, 1), Kit::Color(250, 0, i, 255), 0);
    ASSERT_TRUE(display.RedrawChanges());
    EXPECT_LE(presenter->GetLastAreas().size(), size_t(plat::PresentFrame::kMaxAreas));
    EXPECT_GE(presenter->GetLastAreas().size(), size_t(plat::PresentFrame::kMaxAreas) / 2);
    EXPECT_TRUE(sameAsScreen());
}

} // namespace
