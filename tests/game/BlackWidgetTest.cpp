// The dialog backdrop: half black over the whole screen, whatever its parent's bounds.
#include "game/BlackWidget.h"

#include "duzeze/appframework/app/AppBase.h"
#include "duzeze/appframework/graphics/MemoryImage.h"
#include "duzeze/appframework/widgets/WidgetManager.h"

#include <gtest/gtest.h>

namespace {

TEST(BlackWidget, DarkensTheWholeScreenToHalfBlackAlsoOutsideItsParent)
{
    Kit::AppBase app;
    app.mWidth = 1024;
    app.mHeight = 768;
    Kit::WidgetManager manager{nullptr};
    manager.SetDrawAndWindowRects(Kit::Rect(0, 0, 1024, 768), Kit::Rect(0, 0, 1024, 768));
    Kit::MemoryImage screen;
    screen.CreateBlank(1024, 768);
    screen.FillRect(Kit::Rect(0, 0, 1024, 768), Kit::Color(255, 255, 255, 255), Kit::DrawMode(0));
    manager.mScreenImage = &screen;

    // A small parent that does not clip; the backdrop lies in it and reaches past it.
    Kit::Widget parent;
    parent.SetBounds(0, 0, 10, 10);
    parent.mClip = false;
    parent.mHasTransparentParts = true;
    Kit::BlackWidget backdrop;
    EXPECT_EQ(backdrop.GetBounds(), Kit::Rect(0, 0, 1024, 768));
    EXPECT_TRUE(backdrop.mMouseVisible);
    EXPECT_FALSE(backdrop.mClip);
    manager.AddChild(&parent);
    parent.AddChild(&backdrop);
    manager.DrawFrame();

    // Black at alpha 128 over white: 255 * (256 - 128) / 256, truncated.
    const uint32_t channel = 255u * (256u - 128u) / 256u;
    const uint32_t expected = 0xFF000000u | channel << 16 | channel << 8 | channel;
    const uint32_t* pixels = screen.GetPixels();
    int wrong = 0;
    for (int i = 0; i < 1024 * 768; ++i)
        wrong += pixels[i] != expected ? 1 : 0;
    EXPECT_EQ(wrong, 0) << std::hex << pixels[0] << " " << pixels[1024 * 768 - 1];

    parent.RemoveChild(&backdrop);
    manager.RemoveChild(&parent);
}

} // namespace
