/*
 * Checks the parts of the image base class that need no pixels: animation timing, cel geometry,
 * copying and the drawing calls that reduce to rectangle fills. For timing, SetUp turns a frame
 * count and the delays into a frame map, a delay list and a total time, and GetCel then looks a
 * time up in them, so SetUp has to come first. An image reaches the same timing through its own
 * animation record and answers cel 0 when it has none. Drawing is observed through a subclass that
 * stores the rectangles it is asked to fill.
 */
#include "duzeze/appframework/graphics/Graphics.h"
#include "duzeze/appframework/graphics/Image.h"

#include <gtest/gtest.h>
#include <memory>
#include <vector>

using namespace Kit;

namespace {

// Records the fills the base class's outline and span operations turn into.
class FillRecorder : public Image
{
public:
    std::vector<Rect> fills;
    void FillRect(const Rect& r, const Color&, DrawMode) override { fills.push_back(r); }
};

// Sets only the type and the common delay; the frame map and total time are not there until the
// test calls SetUp.
ImageAnimInfo Anim(ImageAnimType type, int32_t delay)
{
    ImageAnimInfo a;
    a.mAnimType = type;
    a.mFrameDelay = delay;
    return a;
}

} // namespace

TEST(ImageBase, PingPongFrameMap)
{
    ImageAnimInfo a = Anim(AnimType_PingPong, 10);
    a.SetUp(4, 0, 0);
    // The way back leaves out both end frames, so neither is shown twice in a row: 4 frames give 4
    // + 2 = 6 cels, and 6 x 10 gives the total of 60.
    EXPECT_EQ(a.mFrameMap, (std::vector<int32_t>{0, 1, 2, 3, 2, 1}));
    EXPECT_EQ(a.mNumCels, 6);
    EXPECT_EQ(a.mTotalAnimTime, 60);
    // The cel at each frame time walks the map.
    for (int f = 0; f < 6; ++f)
        EXPECT_EQ(a.GetCel(f * 10 + 5), a.mFrameMap[size_t(f)]);
}

TEST(ImageBase, LoopAndOnceTiming)
{
    struct Case
    {
        ImageAnimType type;
        int32_t t;
        int32_t cel;
    };
    const Case cases[] = {
        {AnimType_Loop, 0, 0},   {AnimType_Loop, 250, 2}, {AnimType_Loop, 499, 4},  {AnimType_Loop, 500, 0},
        {AnimType_Once, 250, 2}, {AnimType_Once, 500, 4}, {AnimType_Once, 9999, 4},
    };
    for (const Case& c : cases) {
        // Five frames of 100 last 500 in all. At 500 a loop starts again at cel 0, while a single
        // run stays on its last cel, 4, however late the time.
        ImageAnimInfo a = Anim(c.type, 100);
        a.SetUp(5, 0, 0);
        EXPECT_EQ(a.GetCel(c.t), c.cel) << "type " << c.type << " t " << c.t;
    }
}

TEST(ImageBase, PerFrameDelaysFillGapsWithTheFrameDelay)
{
    ImageAnimInfo a = Anim(AnimType_Loop, 100);
    // Only frame 1 gets its own delay, before SetUp, which then fills frames 0 and 2 with the
    // common 100.
    a.SetPerFrameDelay(1, 50);
    a.SetUp(3, 0, 0);
    EXPECT_EQ(a.mPerFrameDelay, (std::vector<int32_t>{100, 50, 100}));
    EXPECT_EQ(a.mTotalAnimTime, 250);
    EXPECT_EQ(a.GetCel(99), 0);
    EXPECT_EQ(a.GetCel(120), 1);
    EXPECT_EQ(a.GetCel(149), 1);
    EXPECT_EQ(a.GetCel(150), 2);
    // The time wraps at the total of 250, leaving 120, which falls in frame 1 (100 to 149).
    EXPECT_EQ(a.GetCel(250 + 120), 1);
}

TEST(ImageBase, BeginAndEndDelays)
{
    ImageAnimInfo a = Anim(AnimType_Loop, 10);
    // The begin and end delays replace those of the first and last frames rather than adding to
    // them: 500 + 10 + 10 + 300 = 820.
    a.SetUp(4, 500, 300);
    EXPECT_EQ(a.mPerFrameDelay, (std::vector<int32_t>{500, 10, 10, 300}));
    EXPECT_EQ(a.mTotalAnimTime, 820);
    EXPECT_EQ(a.GetCel(505), 1);
    EXPECT_EQ(a.GetCel(510), 2);
}

TEST(ImageBase, SequencesAndManualAnimations)
{
    Image img;
    img.mAnimInfo = new ImageAnimInfo(Anim(AnimType_Sequence, 100));
    img.mAnimInfo->mFramesPerSequence = 4;
    img.mAnimInfo->SetUp(12, 0, 0);
    img.SetAnimSequence(3); // 3 x 4 is not below 12
    EXPECT_EQ(img.mAnimInfo->mCurrentSequence, 0);
    img.SetAnimSequence(2);
    EXPECT_EQ(img.mAnimInfo->mCurrentSequence, 2);
    // Within a sequence the frame wraps at the frames per sequence.
    EXPECT_EQ(img.GetAnimCel(450), 0);
    // 350 / 100 is frame 3. The answer is the frame within the sequence, so the current sequence,
    // 2, does not shift it.
    EXPECT_EQ(img.GetAnimCel(350), 3);

    Image plain;
    EXPECT_EQ(plain.GetAnimCel(12345), 0);
    plain.SetAnimSequence(5); // no record: nothing happens
    EXPECT_EQ(plain.mAnimInfo, nullptr);
}

TEST(ImageBase, CelGeometry)
{
    Image img;
    img.mWidth = 100;
    img.mHeight = 30;
    img.mNumCols = 3;
    // Integer division drops the remainder: 100 / 3 is 33, and the last pixel column belongs to no
    // cel.
    EXPECT_EQ(img.GetCelWidth(), 33);
    EXPECT_EQ(img.GetCelHeight(), 30);

    img.mNumRows = 2;
    EXPECT_EQ(img.GetCelRect(4), Rect(33, 15, 33, 15)); // column 1, row 1
    img.mRowMajor = false;                              // GetCelRect is row-major regardless
    EXPECT_EQ(img.GetCelRect(4), Rect(33, 15, 33, 15));
}

TEST(ImageBase, CopiesDeepCopyTheAnimationButNotNameOrDrawnFlag)
{
    Image img;
    img.mFilePath = "x.png";
    img.mDrawn = true;
    img.mWidth = 8;
    img.mNumCols = 4;
    img.mAnimInfo = new ImageAnimInfo(Anim(AnimType_Loop, 7));
    Image copy(img);
    EXPECT_TRUE(copy.mFilePath.empty());
    EXPECT_FALSE(copy.mDrawn);
    EXPECT_EQ(copy.mNumCols, 4);
    ASSERT_NE(copy.mAnimInfo, nullptr);
    // The pointers must differ, so that changing one image's animation leaves the other's alone.
    EXPECT_NE(copy.mAnimInfo, img.mAnimInfo);
    EXPECT_EQ(copy.mAnimInfo->mFrameDelay, 7);

    Image other;
    other.CopyCelLayout(img);
    EXPECT_EQ(other.mNumCols, 4);
    ASSERT_NE(other.mAnimInfo, nullptr);
    other.CopyCelLayout(Image()); // none when the other has none
    EXPECT_EQ(other.mAnimInfo, nullptr);
}

TEST(ImageBase, OutlineAndSpansBecomeFills)
{
    FillRecorder img;
    img.DrawRect(Rect(10, 10, 5, 5), Color::White, DRAWMODE_NORMAL);
    // The outline includes the far edges, so a 5 x 5 rectangle touches 6 x 6 pixels. The sides
    // start one row down and are 4 high, so no corner is filled twice, which would show with a
    // translucent colour.
    EXPECT_EQ(img.fills, (std::vector<Rect>{{10, 10, 6, 1}, {10, 15, 6, 1}, {10, 11, 1, 4}, {15, 11, 1, 4}}));

    img.fills.clear();
    // A span holds its row, its first column and its width, so {3, 1, 4} becomes the one-row
    // rectangle at x 1, y 3.
    Span spans[] = {{3, 1, 4}, {4, 2, 5}};
    img.FillSpans(spans, 2, Color::White, DRAWMODE_NORMAL);
    EXPECT_EQ(img.fills, (std::vector<Rect>{{1, 3, 4, 1}, {2, 4, 5, 1}}));

    EXPECT_FALSE(img.FillPolygon3D(nullptr, 0, nullptr, Color::White, DRAWMODE_NORMAL, 0, 0));
    // The caller owns the new graphics object, hence the unique_ptr.
    std::unique_ptr<Graphics> g(img.CreateGraphics());
    EXPECT_EQ(g->mDestImage, &img);
}
