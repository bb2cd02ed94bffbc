// The image control: its cel centred in its rectangle, and its size from the image.
#include "DialogTestSupport.h"

#include "tavro/NImage.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using dialogtest::Described;
using dialogtest::PixelAt;

TEST(NImage, DrawsItsCelCentredTruncatingTowardZero)
{
    dialogtest::TestApp app;
    app.AddImage("IMG_PIC", 41, 10, 1, 1, {0xFF00FF00u});
    // A sheet of 40 x 20 in a 2 x 2 grid has cels of 20 x 10, filled with the four colours in
    // turn. The control is expected to show the first one.
    app.AddImage("IMG_CELS", 40, 20, 2, 2, {0xFF0000FFu, 0xFFFF0000u, 0xFF00FF00u, 0xFFFFFFFFu});
    struct Case
    {
        const char* image;
        const char* rect;
        int left;   // first column drawn
        int top;    // first row drawn
        int width;  // cel width
        int height; // cel height
        uint32_t colour;
    } const cases[] = {
        {"IMG_PIC", "w=\"100\" h=\"30\"", 29, 10, 41, 10, 0xFF00FF00u},
        // A cel one pixel wider than the control: -1 / 2 truncates toward zero to 0.
        {"IMG_PIC", "w=\"40\" h=\"10\"", 0, 0, 41, 10, 0xFF00FF00u},
        {"IMG_CELS", "w=\"image\" h=\"image\"", 0, 0, 20, 10, 0xFF0000FFu},
    };
    // In the first case the free space is 100 - 41 = 59 across and 30 - 10 = 20 down, and half of
    // each, truncated, puts the cel at 29, 10. In the last case the size "image" means one cel, 20
    // x 10, and not the whole sheet, so the cel fills the control.
    for (const Case& c : cases) {
        Described d(std::string("<control id=\"idImage\" type=\"image\"><images image=\"") + c.image +
                    "\"/><rect " + c.rect + "/></control>");
        auto image = dialogtest::Build<Kit::NImage>(d, nullptr);
        ASSERT_TRUE(image);
        EXPECT_FALSE(image->mMouseVisible);
        EXPECT_EQ(image->mName, "idImage");
        // The canvas is as large as the control, so the loops below check each of its pixels. In
        // the case 40 wide, the cel's last column falls outside the canvas and is not tested.
        auto canvas = dialogtest::Canvas(image->mWidth, image->mHeight);
        dialogtest::DrawInto(*image, canvas.get(), 0, 0);
        for (int y = 0; y < image->mHeight; ++y) {
            for (int x = 0; x < image->mWidth; ++x) {
                const bool inside = x >= c.left && x < c.left + c.width && y >= c.top && y < c.top + c.height;
                // A pixel outside the cel must still be 0, the value of the untouched canvas, so a
                // stray background would fail here too.
                ASSERT_EQ(PixelAt(*canvas, x, y), inside ? dialogtest::Drawn(c.colour) : 0u) << c.rect << " " << x << "," << y;
            }
        }
    }
}

TEST(NImage, WithoutAnImageItDrawsNothingAndHasNoImageSize)
{
    dialogtest::TestApp app;
    Described d("<control id=\"idImage\" type=\"image\"><rect w=\"image\" h=\"20\"/></control>");
    auto image = dialogtest::Build<Kit::NImage>(d, nullptr);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->mImage, nullptr);
    // With no image to measure, the width "image" becomes 0, while the height given as a number is
    // kept.
    EXPECT_EQ(image->GetBounds(), Kit::Rect(0, 0, 0, 20));
}

} // namespace
