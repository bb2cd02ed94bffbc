/*
 * Checks how Kit::Graphics turns drawing calls into work on its destination image: it applies
 * translation, scale and clip, chooses the colour and draw mode, and hands the rest to virtual
 * methods of the image. Most tests use a Recorder as destination, whose overrides store their
 * arguments, so expected rectangles are in destination pixels after clipping, and an empty list
 * means nothing was drawn. Sources for the Recorder are images with a size and a cel grid but no
 * pixels. The last two tests draw into MemoryImages and compare pixels instead.
 */
#include "duzeze/appframework/graphics/Graphics.h"
#include "duzeze/appframework/graphics/MemoryImage.h"

#include <gtest/gtest.h>
#include <memory>
#include <vector>

using namespace Kit;

namespace {

// A destination that records what the context hands it.
class Recorder : public Image
{
public:
    // What a and b mean depends on op. Fills, outlines and clears use a alone; blits keep their
    // place in a and the source rectangle in b; stretches keep destination and source. Lines leave
    // both empty and use the line array.
    struct Call
    {
        std::string op;
        Rect a, b;
        Color color;
        DrawMode mode = 0;
        bool fast = false;
        double line[4] = {0, 0, 0, 0};
    };
    std::vector<Call> calls;

    void Add(const char* op, Rect a, Rect b = Rect(), Color c = Color(), DrawMode m = 0, bool fast = false)
    {
        Call call;
        call.op = op;
        call.a = a;
        call.b = b;
        call.color = c;
        call.mode = m;
        call.fast = fast;
        calls.push_back(call);
    }

    Recorder(int32_t w, int32_t h)
    {
        mWidth = w;
        mHeight = h;
    }
    void FillRect(const Rect& r, const Color& c, DrawMode m) override { Add("fill", r, Rect(), c, m); }
    void DrawRect(const Rect& r, const Color& c, DrawMode m) override { Add("rect", r, Rect(), c, m); }
    void ClearRect(const Rect& r) override { Add("clear", r); }
    void DrawLine(double x1, double y1, double x2, double y2, const Color& c, DrawMode m) override
    {
        // Add has no parameter for end points, so they are written into the entry it has just
        // appended.
        Add("line", Rect(), Rect(), c, m);
        calls.back().line[0] = x1, calls.back().line[1] = y1, calls.back().line[2] = x2,
        calls.back().line[3] = y2;
    }
    void Blit(Image*, int32_t x, int32_t y, const Rect& src, const Color& c, DrawMode m) override
    {
        // A blit is given a place but no size, so a has width and height 0; the size drawn is that
        // of the source rectangle in b.
        Add("blit", Rect(x, y, 0, 0), src, c, m);
    }
    void BlitMirrored(Image*, int32_t x, int32_t y, const Rect& src, const Color& c, DrawMode m) override
    {
        Add("mirror", Rect(x, y, 0, 0), src, c, m);
    }
    // The third rectangle is not recorded, so the tests see the full destination even where it
    // reaches past the clip.
    void StretchBlit(Image*, const Rect& dest, const Rect& src, const Rect&, const Color& c, DrawMode m,
                     bool fast) override
    {
        Add("stretch", dest, src, c, m, fast);
    }
};

// With the default grid of 1 x 1 the whole image is a single cel.
Image Sized(int32_t w, int32_t h, int32_t cols = 1, int32_t rows = 1)
{
    Image img;
    img.mWidth = w;
    img.mHeight = h;
    img.mNumCols = cols;
    img.mNumRows = rows;
    return img;
}

} // namespace

TEST(Graphics, DefaultsAndNullDestination)
{
    Recorder dst(30, 20);
    Graphics g(&dst);
    EXPECT_EQ(g.GetClipRect(), Rect(0, 0, 30, 20));
    EXPECT_EQ(g.GetColor(), Color(0, 0, 0, 255));
    EXPECT_TRUE(g.mWriteColoredString);
    EXPECT_FALSE(g.GetColorizeImages());
    EXPECT_EQ(g.mScaleX, 1.0f);

    Graphics none(nullptr);
    // Without a destination the clip is empty, where otherwise it starts as the whole image.
    EXPECT_EQ(none.GetClipRect(), Rect(0, 0, 0, 0));
    none.FillRect(0, 0, 10, 10); // draws into the empty image: nothing happens
}

TEST(Graphics, TranslationAndClip)
{
    Recorder dst(100, 100);
    Graphics g(&dst);
    g.mTransX = 10.7f;
    g.SetClipRect(5, 0, 20, 20);
    // Translation is added before the fraction is dropped: 5 + 10.7 = 15.7 gives 15.
    EXPECT_EQ(g.GetClipRect(), Rect(15, 0, 20, 20));
    g.SetClipRect(90, 90, 50, 50);
    // The new clip starts from the whole destination, not from the clip before it. x is 100.7, cut
    // to 100, which leaves no columns in an image 100 wide; y 90 leaves 10 rows.
    EXPECT_EQ(g.GetClipRect(), Rect(100, 90, 0, 10));
    g.mTransX = -0.5f; // truncation toward zero: -0.5 + 0 gives 0
    g.SetClipRect(0, 0, 5, 5);
    EXPECT_EQ(g.GetClipRect(), Rect(0, 0, 5, 5));

    // Unlike SetClipRect, ClipRect intersects with the current clip. The two areas do not meet,
    // and the result is the all-zero rectangle, not an empty one at some other place.
    g.ClipRect(50, 50, 10, 10);
    EXPECT_EQ(g.GetClipRect(), Rect(0, 0, 0, 0));

    Graphics t(&dst);
    t.Translate(3, 4);
    t.Translate(1, 1);
    t.ClipRect(Rect(0, 0, 10, 10));
    // Translations add up: 3 + 1 and 4 + 1.
    EXPECT_EQ(t.GetClipRect(), Rect(4, 5, 10, 10));
    t.ClearClipRect();
    EXPECT_EQ(t.GetClipRect(), Rect(0, 0, 100, 100));
}

TEST(Graphics, StateStack)
{
    Recorder dst(100, 100);
    Recorder other(5, 5);
    Graphics g(&dst);
    g.PopState(); // nothing pushed: nothing changes
    EXPECT_EQ(g.GetClipRect(), Rect(0, 0, 100, 100));

    g.SetColor(Color(1, 2, 3, 4));
    g.PushState();
    g.SetColor(Color(5, 6, 7, 8));
    g.Translate(10, 10);
    g.mScaleX = 2.0f;
    g.PushState();
    g.ClipRect(0, 0, 5, 5);
    // The destination pointer belongs to the saved state, so the pop below must bring back dst.
    g.mDestImage = &other;
    g.PopState();
    EXPECT_EQ(g.GetClipRect(), Rect(0, 0, 100, 100));
    EXPECT_EQ(g.mDestImage, &dst);
    // This colour was set before the second push, so the first pop keeps it and only the next one
    // returns to the colour before.
    EXPECT_EQ(g.GetColor(), Color(5, 6, 7, 8));
    g.PopState();
    EXPECT_EQ(g.GetColor(), Color(1, 2, 3, 4));
    EXPECT_EQ(g.mTransX, 0.0f);
    EXPECT_EQ(g.mScaleX, 1.0f);

    // Copies take the state but not the saved states.
    g.PushState();
    g.SetColor(Color(9, 9, 9, 9));
    Graphics copy(g);
    // The copy has no saved states, so this pop does nothing and the colour stays, while g keeps
    // the state it pushed and can still return to it below.
    copy.PopState();
    EXPECT_EQ(copy.GetColor(), Color(9, 9, 9, 9));
    std::unique_ptr<Graphics> made(g.CreateCopy());
    made->PopState();
    EXPECT_EQ(made->GetColor(), Color(9, 9, 9, 9));
    g.PopState();
    EXPECT_EQ(g.GetColor(), Color(1, 2, 3, 4));
}

TEST(Graphics, RectanglesAndAlphaZero)
{
    Recorder dst(100, 100);
    Graphics g(&dst);
    g.Translate(10, 10);
    // With the translation this covers columns and rows 10 to 59.
    g.ClipRect(0, 0, 50, 50);
    g.SetColor(Color(1, 2, 3, 0));
    g.FillRect(0, 0, 5, 5);
    g.DrawRect(0, 0, 5, 5);
    EXPECT_TRUE(dst.calls.empty());
    g.DrawLine(0, 0, 5, 5); // no alpha test for lines
    ASSERT_EQ(dst.calls.size(), 1u);
    EXPECT_EQ(dst.calls[0].op, "line");
    g.ClearRect(-20, 0, 30, 5); // no alpha test, clipped
    // x runs from -20 + 10 = -10 to 20, and the clip starts at 10, which leaves 10 columns.
    EXPECT_EQ(dst.calls.back().a, Rect(10, 10, 10, 5));

    dst.calls.clear();
    g.SetColor(Color::White);
    g.FillRect(45, 45, 20, 20);
    // 45 + 10 = 55, and the clip ends at 60, so 5 of the 20 columns and rows remain.
    EXPECT_EQ(dst.calls.back().a, Rect(55, 55, 5, 5));
    // An outline inside the clip goes to the image whole; one crossing it becomes four clipped fills.
    dst.calls.clear();
    g.DrawRect(0, 0, 5, 5);
    ASSERT_EQ(dst.calls.size(), 1u);
    EXPECT_EQ(dst.calls[0].op, "rect");
    EXPECT_EQ(dst.calls[0].a, Rect(10, 10, 5, 5));
    dst.calls.clear();
    g.DrawRect(45, 0, 5, 5); // x 55 .. 60, clip ends at 60 (exclusive)
    ASSERT_EQ(dst.calls.size(), 4u);
    // An outline includes the column at x + width and the row at y + height, so a width of 5
    // covers 55 to 60, six columns, and the clip cuts the top edge to five.
    EXPECT_EQ(dst.calls[0].a, Rect(55, 10, 5, 1));
    EXPECT_EQ(dst.calls[1].a, Rect(55, 15, 5, 1));
    // The sides cover rows 11 to 14 only, because the top and bottom edges at 10 and 15 already
    // hold the corners.
    EXPECT_EQ(dst.calls[2].a, Rect(55, 11, 1, 4));
    // The right-hand side lies just outside the clip; it still reaches the image, as a fill of
    // width 0.
    EXPECT_EQ(dst.calls[3].a, Rect(60, 11, 0, 4));
}

TEST(Graphics, ClipLine)
{
    Recorder dst(100, 100);
    Graphics g(&dst);
    g.SetClipRect(10, 10, 20, 20); // columns and rows 10 .. 29
    struct Case
    {
        double x1, y1, x2, y2;
        bool kept;
        // Expected end points, compared only when the line is kept.
        double ex1, ey1, ex2, ey2;
    };
    const Case cases[] = {
        {0, 0, 5, 25, false, 0, 0, 0, 0},       // wholly left
        {30, 12, 40, 12, false, 0, 0, 0, 0},    // starts right of the last column
        {30, 0, 30, 40, false, 0, 0, 0, 0},     // vertical at x0 + W
        {29, 0, 29, 40, true, 29, 10, 29, 29},  // the last column is kept
        {0, 20, 40, 20, true, 10, 20, 29, 20},  // horizontal, cut at both sides
        {20, 0, 20, 5, false, 0, 0, 0, 0},      // above
        {35, 15, 15, 15, true, 15, 15, 29, 15}, // the end points come back ordered
        {0, 0, 40, 40, true, 10, 10, 29, 29},   // the diagonal
        {20, 29.5, 20, 35, false, 0, 0, 0, 0},  // bottom: ceil(y1) is compared, not y1
    };
    for (const Case& c : cases) {
        // ClipLine changes its arguments in place, so each case works on copies and keeps its own
        // numbers for the message.
        double x1 = c.x1, y1 = c.y1, x2 = c.x2, y2 = c.y2;
        ASSERT_EQ(g.ClipLine(x1, y1, x2, y2), c.kept) << c.x1 << "," << c.y1;
        if (c.kept) {
            EXPECT_DOUBLE_EQ(x1, c.ex1);
            EXPECT_DOUBLE_EQ(y1, c.ey1);
            EXPECT_DOUBLE_EQ(x2, c.ex2);
            EXPECT_DOUBLE_EQ(y2, c.ey2);
        }
    }
}

TEST(Graphics, DrawImageClipsTheSourceAlong)
{
    Recorder dst(100, 100);
    Graphics g(&dst);
    Image img = Sized(20, 20);
    g.DrawImage(&img, -5, -5);
    ASSERT_EQ(dst.calls.size(), 1u);
    EXPECT_EQ(dst.calls[0].a, Rect(0, 0, 0, 0));
    // The 5 columns and rows that fall outside are skipped in the source too, so what remains is
    // 15 x 15 starting at (5, 5).
    EXPECT_EQ(dst.calls[0].b, Rect(5, 5, 15, 15));
    // While images are not colorized the colour of the context is not used, and white is passed
    // on.
    EXPECT_EQ(dst.calls[0].color, Color::White);

    dst.calls.clear();
    g.SetColorizeImages(true);
    g.SetColor(Color(1, 2, 3, 4));
    g.SetDrawMode(DRAWMODE_ADDITIVE);
    g.DrawImageRect(&img, 95, 10, Rect(2, 3, 10, 10));
    ASSERT_EQ(dst.calls.size(), 1u);
    EXPECT_EQ(dst.calls[0].a, Rect(95, 10, 0, 0));
    // x 95 leaves 5 columns before the edge at 100, so the source width drops from 10 to 5 while
    // its origin stays put.
    EXPECT_EQ(dst.calls[0].b, Rect(2, 3, 5, 10));
    EXPECT_EQ(dst.calls[0].color, Color(1, 2, 3, 4));
    EXPECT_EQ(dst.calls[0].mode, DRAWMODE_ADDITIVE);

    // Source rectangles past the image, or negative ones, draw nothing.
    dst.calls.clear();
    // 15 + 10 = 25 exceeds the image width of 20. Such a draw is dropped whole, not cut to the
    // part that exists.
    g.DrawImageRect(&img, 0, 0, Rect(15, 0, 10, 10));
    g.DrawImageRect(&img, 0, 0, Rect(-1, 0, 10, 10));
    g.DrawImageRect(&img, -50, 0, Rect(0, 0, 10, 30));
    EXPECT_TRUE(dst.calls.empty());
}

TEST(Graphics, ScaledDrawsStretch)
{
    struct Case
    {
        float scale;
        Rect expected;
    };
    // A scaled size is rounded up and a scaled place down: 1.25 x 10 = 12.5 takes 13 pixels.
    const Case cases[] = {{2.0f, {6, 6, 20, 20}}, {1.5f, {4, 4, 15, 15}}, {1.25f, {3, 3, 13, 13}}};
    for (const Case& c : cases) {
        Recorder dst(100, 100);
        Graphics g(&dst);
        g.mScaleX = g.mScaleY = c.scale;
        g.SetFastStretch(true);
        Image img = Sized(10, 10);
        g.DrawImageRect(&img, 3, 3, Rect(0, 0, 10, 10));
        g.DrawImage(&img, 3, 3);
        ASSERT_EQ(dst.calls.size(), 2u);
        // Drawing the whole image must match drawing a source rectangle that covers it, so both
        // calls share one expectation.
        for (auto& call : dst.calls) {
            EXPECT_EQ(call.op, "stretch");
            EXPECT_EQ(call.a, c.expected);
            EXPECT_EQ(call.b, Rect(0, 0, 10, 10));
            EXPECT_TRUE(call.fast);
        }
    }
    // The scale origin stays fixed.
    Recorder dst(100, 100);
    Graphics g(&dst);
    g.mScaleX = g.mScaleY = 2.0f;
    g.mScaleOrigX = g.mScaleOrigY = 10.0f;
    Image img = Sized(10, 10);
    g.DrawImage(&img, 13, 10);
    // The distance from the origin is doubled: 10 + (13 - 10) x 2 = 16. y lies on the origin and
    // does not move.
    EXPECT_EQ(dst.calls[0].a, Rect(16, 10, 20, 20));
}

TEST(Graphics, MirroredAndStretchedDraws)
{
    Recorder dst(100, 100);
    Graphics g(&dst);
    g.SetClipRect(0, 0, 50, 50);
    Image img = Sized(20, 10);
    g.DrawImageMirror(&img, 40, 0, Rect(0, 0, 20, 10), true);
    ASSERT_EQ(dst.calls.size(), 1u);
    EXPECT_EQ(dst.calls[0].op, "mirror");
    // 10 columns fit; they come from the right-hand side of the source.
    EXPECT_EQ(dst.calls[0].b, Rect(10, 0, 10, 10));

    dst.calls.clear();
    g.Translate(2, 3);
    g.DrawImageStretched(&img, 1, 1, 40, 20);
    g.DrawImageStretchedRect(&img, Rect(0, 0, 7, 7), Rect(1, 1, 5, 5));
    ASSERT_EQ(dst.calls.size(), 2u);
    // Translation moves the place by (2, 3) but leaves the given size alone.
    EXPECT_EQ(dst.calls[0].a, Rect(3, 4, 40, 20));
    EXPECT_EQ(dst.calls[0].b, Rect(0, 0, 20, 10));
    EXPECT_EQ(dst.calls[1].a, Rect(2, 3, 7, 7));
    EXPECT_EQ(dst.calls[1].b, Rect(1, 1, 5, 5));
}

TEST(Graphics, CelNumbering)
{
    struct Case
    {
        bool rowMajor;
        int32_t cel;
        Rect expected;
    };
    // 3 columns x 2 rows of 10 x 10 cels.
    const Case cases[] = {
        {true, 0, {0, 0, 10, 10}},   {true, 4, {10, 10, 10, 10}}, {true, 2, {20, 0, 10, 10}},
        {false, 1, {0, 10, 10, 10}}, {false, 4, {20, 0, 10, 10}}, {false, 3, {10, 10, 10, 10}},
    };
    for (const Case& c : cases) {
        Recorder dst(100, 100);
        Graphics g(&dst);
        Image img = Sized(30, 20, 3, 2);
        img.mRowMajor = c.rowMajor;
        g.DrawImageCel(&img, 0, 0, c.cel);
        ASSERT_EQ(dst.calls.size(), 1u) << c.cel;
        EXPECT_EQ(dst.calls[0].b, c.expected) << c.cel;
    }
    Recorder dst(100, 100);
    Graphics g(&dst);
    Image img = Sized(30, 20, 3, 2);
    // Columns run from 0 to 2, rows from 0 to 1 and cels from 0 to 5; numbers outside draw nothing
    // and do not wrap round.
    g.DrawImageCelAt(&img, 0, 0, 3, 0); // column == columns
    g.DrawImageCelAt(&img, 0, 0, 0, -1);
    g.DrawImageCel(&img, 0, 0, 6);
    EXPECT_TRUE(dst.calls.empty());

    // Sequences offset the cel.
    img.mAnimInfo = new ImageAnimInfo();
    img.mAnimInfo->mFramesPerSequence = 2;
    img.mAnimInfo->mCurrentSequence = 2;
    // The offset is sequence times frames per sequence: 2 x 2 + 1 = 5.
    g.DrawImageCel(&img, 0, 0, 1); // cel 5: column 2, row 1
    ASSERT_EQ(dst.calls.size(), 1u);
    EXPECT_EQ(dst.calls[0].b, Rect(20, 10, 10, 10));

    dst.calls.clear();
    // Here the number is taken as it is: with the sequence offset it would be 8, past the last
    // cel.
    g.DrawImageCelStretched(&img, Rect(0, 0, 5, 5), 4);
    g.DrawImageCelPart(&img, Rect(0, 0, 5, 5), Rect(1, 2, 3, 4), 1, 1);
    ASSERT_EQ(dst.calls.size(), 2u);
    EXPECT_EQ(dst.calls[0].b, Rect(10, 10, 10, 10));
    // The part is relative to its cel: (1, 2) inside the cel at (10, 10) gives (11, 12).
    EXPECT_EQ(dst.calls[1].b, Rect(11, 12, 3, 4));
}

TEST(Graphics, AnimationDrawsTheCelOfTheTime)
{
    Recorder dst(100, 100);
    Graphics g(&dst);
    Image img = Sized(80, 10, 8, 1);
    img.mAnimInfo = new ImageAnimInfo();
    img.mAnimInfo->mAnimType = AnimType_Loop;
    img.mAnimInfo->mFrameDelay = 50;
    img.mAnimInfo->SetUp(8, 0, 0);
    g.DrawImageAnim(&img, 0, 0, 160);
    ASSERT_EQ(dst.calls.size(), 1u);
    // 160 holds three whole delays of 50, so cel 3 is drawn, at x 3 x 10.
    EXPECT_EQ(dst.calls[0].b, Rect(30, 0, 10, 10));
}

TEST(Graphics, NinePartBoxOfAThreeByThreeSource)
{
    // Nine different opaque greys, 0xFF111111 to 0xFF999999, so that a result pixel tells which
    // source pixel it came from.
    uint32_t src[9];
    for (uint32_t i = 0; i < 9; ++i)
        src[i] = 0xFF000000u | (i + 1) * 0x111111u;
    MemoryImage box;
    box.SetPixels(src, 3, 3, true);
    std::vector<uint32_t> back(6 * 5, 0xFF000000u);
    MemoryImage dst;
    dst.SetPixels(back.data(), 6, 5, true);
    Graphics g(&dst);
    g.DrawImageBox(Rect(0, 0, 6, 5), &box);
    const uint32_t* px = dst.GetPixels();
    // Corners keep their size of one pixel and the middle is repeated: columns 1 to 4 come from
    // source column 1, and rows 1 to 3 from source row 1.
    auto expect = [&](int x, int y) {
        int sx = x == 0 ? 0 : x == 5 ? 2 : 1;
        int sy = y == 0 ? 0 : y == 4 ? 2 : 1;
        return src[sy * 3 + sx];
    };
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(px[y * 6 + x], expect(x, y)) << x << "," << y;
}

TEST(Graphics, DrawsReachMemoryImages)
{
    uint32_t white = 0xFFFFFFFFu;
    MemoryImage src;
    src.SetPixels(&white, 1, 1, true);
    std::vector<uint32_t> back(4 * 4, 0);
    MemoryImage dst;
    dst.SetPixels(back.data(), 4, 4, true);
    Graphics g(&dst);
    g.Translate(1, 1);
    g.DrawImage(&src, 1, 1);
    g.SetColor(Color(0, 0, 0, 128));
    // Cancels the translation of (1, 1), so the fill covers the pixel at (0, 0).
    g.FillRect(-1, -1, 1, 1);
    const uint32_t* px = dst.GetPixels();
    // The place (1, 1) plus the translation is (2, 2), at index row x width + column. White is
    // expected as 0xFE in the colour bytes with the alpha full, so a test for pure white would
    // fail here.
    EXPECT_EQ(px[2 * 4 + 2], 0xFFFEFEFEu);
    // Black with alpha 128 over a fully transparent pixel leaves exactly that colour, 0x80 being
    // 128.
    EXPECT_EQ(px[0], 0x80000000u);
}
