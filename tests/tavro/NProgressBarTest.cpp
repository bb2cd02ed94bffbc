// The progress bar: the revealed part of the foreground, clipping, and the caption that moves and
// joins the widget manager with it.
#include "DialogTestSupport.h"

#include "duzeze/appframework/widgets/WidgetManager.h"
#include "tavro/NProgressBar.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using dialogtest::Described;
using dialogtest::PixelAt;

// In the tests that check colours, red is the background part and blue the revealed foreground.
constexpr uint32_t kRedImage = 0xFFFF0000u;
constexpr uint32_t kBlueImage = 0xFF0000FFu;
// What they leave on a transparent canvas.
const uint32_t kRed = dialogtest::Drawn(kRedImage);
const uint32_t kBlue = dialogtest::Drawn(kBlueImage);

// A bar drawn alone on a transparent canvas at (0, 0).
struct BarOnCanvas
{
    dialogtest::TestApp app;
    std::shared_ptr<Kit::NProgressBar> bar;
    std::unique_ptr<Kit::MemoryImage> canvas = dialogtest::Canvas(300, 60);

    // Building is left to Make, because the images named in the description have to be added to
    // app first, and a test can do that only once this object exists.
    explicit BarOnCanvas(const std::string& xml) : description(xml) {}
    void Make() { bar = dialogtest::Build<Kit::NProgressBar>(description, nullptr); }
    void Draw(float progress)
    {
        // A new canvas for each draw, or the blue of an earlier, longer fill would be left under a
        // shorter one.
        canvas = dialogtest::Canvas(300, 60);
        bar->SetProgress(progress);
        dialogtest::DrawInto(*bar, canvas.get(), bar->mX, bar->mY);
    }
    // How many pixels of row y, from the left, are the colour.
    int Run(int y, uint32_t colour)
    {
        int n = 0;
        while (n < canvas->mWidth && PixelAt(*canvas, n, y) == colour)
            ++n;
        return n;
    }

    Described description;
};

TEST(NProgressBar, AMultiImageShowsItsTopCelAndTheRevealedPartOfTheBottomCel)
{
    BarOnCanvas f("<control id=\"bar\" type=\"pbar\"><images multi_image=\"IMG_BAR\"/>"
                  "<rect w=\"image\" h=\"image\"/></control>");
    f.app.AddImage("IMG_BAR", 200, 40, 2, 1, {kRedImage, kBlueImage});
    f.Make();
    ASSERT_TRUE(f.bar);
    // An image of 200 x 40 with two rows has cels of 200 x 20, and the bar takes the size of one
    // cel.
    EXPECT_EQ(f.bar->GetBounds(), Kit::Rect(0, 0, 200, 20));
    EXPECT_EQ(f.bar->mBackgroundCel, 0);
    EXPECT_EQ(f.bar->mForegroundCel, 1);
    f.Draw(0.5f);
    // Half of 200 columns is 100, so columns 0 to 99 are blue and column 100 is the first red one.
    EXPECT_EQ(f.Run(10, kBlue), 100);
    EXPECT_EQ(PixelAt(*f.canvas, 100, 10), kRed);
    EXPECT_EQ(PixelAt(*f.canvas, 199, 19), kRed);
    // One point just right of the bar and one just below it: neither the second cel nor the rest
    // of the image may spill out.
    EXPECT_EQ(PixelAt(*f.canvas, 200, 10), 0u);
    EXPECT_EQ(PixelAt(*f.canvas, 50, 25), 0u);
}

TEST(NProgressBar, TheFillTruncatesAndIsClampedOnlyForDrawing)
{
    struct Case
    {
        float progress;
        int blue;
    } const cases[] = {{0.999f, 198}, {1.5f, 199}, {-0.2f, 0}, {0.0f, 0}, {1.0f, 199}};
    // The odd width makes rounding visible: 0.999 of 199 is 198.8, which gives 198 columns and not
    // 199. A progress of 1.5 fills the 199 columns, and -0.2 fills none.
    for (const Case& c : cases) {
        BarOnCanvas f("<control id=\"bar\" type=\"progress\"><images multi_image=\"IMG_BAR\"/>"
                      "<rect w=\"image\" h=\"image\"/></control>");
        f.app.AddImage("IMG_BAR", 199, 40, 2, 1, {kRedImage, kBlueImage});
        f.Make();
        f.Draw(c.progress);
        // The value is stored as it was given; the limits 0 and 1 apply to the fill alone.
        EXPECT_EQ(f.bar->mProgress, c.progress);
        EXPECT_EQ(f.Run(5, kBlue), c.blue) << c.progress;
        // Column 198 is the last one, so it turns blue only when the bar is quite full.
        EXPECT_EQ(PixelAt(*f.canvas, 198, 5), c.blue == 199 ? kBlue : kRed) << c.progress;
    }
}

TEST(NProgressBar, ALargerForegroundIsCutAtTheBoundsUnlessNocrop)
{
    // Leaving the attribute out must act like "0": the foreground is cropped unless the value is
    // "1".
    for (const char* nocrop : {"", "nocrop_image=\"0\"", "nocrop_image=\"1\""}) {
        BarOnCanvas f(std::string("<control id=\"bar\" type=\"progressbar\" ") + nocrop +
                      "><images bg=\"IMG_BG\" fg=\"IMG_FG\"/><rect x=\"10\" w=\"50\" h=\"20\"/></control>");
        f.app.AddImage("IMG_BG", 50, 20, 1, 1, {kRedImage});
        f.app.AddImage("IMG_FG", 120, 30, 1, 1, {kBlueImage});
        f.Make();
        // With "bg" and "fg" both parts draw their cel 0.
        EXPECT_EQ(f.bar->mForegroundCel, 0);
        f.Draw(1.0f);
        const bool cropped = std::string(nocrop) != "nocrop_image=\"1\"";
        EXPECT_EQ(f.bar->mClip, cropped);
        // The bar covers x 10 to 59 and y 0 to 19, while the foreground reaches x 129 and y 29.
        // The point 30, 10 lies in both. The points 100, 10 and 30, 25 lie outside the bar but
        // within the foreground, one for each direction of the crop.
        EXPECT_EQ(PixelAt(*f.canvas, 30, 10), kBlue) << nocrop;
        EXPECT_EQ(PixelAt(*f.canvas, 100, 10), cropped ? 0u : kBlue) << nocrop;
        EXPECT_EQ(PixelAt(*f.canvas, 30, 25), cropped ? 0u : kBlue) << nocrop;
    }
}

TEST(NProgressBar, TheCaptionMovesWithTheBarAndJoinsTheManagerWithIt)
{
    dialogtest::TestApp app;
    dialogtest::RecordingFont* font = app.AddFont("FONT");
    // The string holds a backslash and an n as two characters. The caption is expected to turn
    // them into a real line break.
    app.AddString("LOADING", L"Loading\\nplease wait");
    app.AddImage("IMG_BAR", 200, 40, 2, 1);
    dialogtest::RecordingDialog dialog(100, 200);
    Described d("<control id=\"bar\" type=\"progressbar\" textid=\"LOADING\" hor_text_shift=\"3\" "
                "ver_text_shift=\"-4\"><images multi_image=\"IMG_BAR\"/><font name=\"FONT\" text_color=\"0x00ff00\"/>"
                "<rect x=\"10\" y=\"20\" w=\"image\" h=\"image\"/></control>");
    auto bar = dialogtest::Build<Kit::NProgressBar>(d, &dialog);
    ASSERT_TRUE(bar);
    Kit::NText& caption = bar->GetCaption();
    EXPECT_EQ(bar->mName, "bar");
    EXPECT_FALSE(bar->mMouseVisible);
    EXPECT_EQ(bar->GetBounds(), Kit::Rect(110, 220, 200, 20));
    // The caption has the bar's size and is moved by the text shifts: 110 + 3 and 220 - 4.
    EXPECT_EQ(caption.GetBounds(), Kit::Rect(113, 216, 200, 20));
    EXPECT_EQ(caption.mText, L"Loading\nplease wait");
    EXPECT_EQ(caption.mFont, font);
    EXPECT_EQ(caption.mTextColor.ToInt(), Kit::Color(0, 255, 0).ToInt());
    EXPECT_EQ(caption.mHAlign, 0);
    EXPECT_EQ(caption.mVAlign, 0);

    bar->SetBounds(150, 260, 100, 10);
    // The caption follows the bar's new position with the same shifts, 150 + 3 and 260 - 4, but
    // keeps its size of 200 x 20 although the bar is now 100 x 10.
    EXPECT_EQ(caption.GetBounds(), Kit::Rect(153, 256, 200, 20));

    Kit::WidgetManager manager(nullptr);
    manager.AddChild(bar.get());
    EXPECT_TRUE(manager.HasChild(&caption));
    // The caption has to lie above the bar, or the bar would be drawn over its text.
    EXPECT_TRUE(manager.IsLowerThan(bar.get(), &caption));
    // Taking out the bar must take out the caption as well, otherwise the manager would keep a
    // pointer to a part of a bar it no longer holds.
    manager.RemoveChild(bar.get());
    EXPECT_FALSE(manager.HasChild(&caption));
    EXPECT_EQ(caption.mManager, nullptr);
}

TEST(NProgressBar, APlainBarAndItsSetters)
{
    dialogtest::TestApp app;
    dialogtest::RecordingFont* font = app.AddFont("FONT");
    Kit::MemoryImage* strip = app.AddImage("IMG", 40, 20, 2, 1);
    Kit::NProgressBar bar;
    EXPECT_EQ(bar.mForeground, nullptr);
    EXPECT_EQ(bar.mBackground, nullptr);
    // One image serves both parts; the cel numbers tell them apart when they are drawn.
    bar.SetMultiImage(strip);
    EXPECT_EQ(bar.mForeground, strip);
    EXPECT_EQ(bar.mBackground, strip);
    bar.SetLabelFont(font);
    bar.SetLabelColor(Kit::Color(1, 2, 3));
    EXPECT_EQ(bar.GetCaption().mFont, font);
    EXPECT_EQ(bar.GetCaption().mTextColor.ToInt(), Kit::Color(1, 2, 3).ToInt());
    // A foreground row the image lacks draws nothing.
    bar.mForegroundCel = 5;
    bar.SetBounds(0, 0, 40, 10);
    auto canvas = dialogtest::Canvas(40, 10);
    bar.SetProgress(1.0f);
    // With the background switched off by -1, a coloured pixel could come only from the
    // foreground, whose row 5 does not exist in an image of two rows.
    bar.mBackgroundCel = -1;
    dialogtest::DrawInto(bar, canvas.get(), 0, 0);
    EXPECT_EQ(PixelAt(*canvas, 5, 5), 0u);
}

} // namespace
