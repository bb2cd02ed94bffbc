// The check box: toggling by any button and by each press of a double click, silent setting.
#include "duzeze/appframework/graphics/Graphics.h"
#include "duzeze/appframework/graphics/MemoryImage.h"
#include "duzeze/appframework/widgets/Checkbox.h"
#include "duzeze/appframework/widgets/CheckboxListener.h"
#include "duzeze/appframework/widgets/WidgetManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Clicks a check box through a widget manager, and separately draws one into a small image, to
// check its state, its notices and its look. The toggle tests share a fixture that joins one box
// to this recording listener and sends a move, a press and a release for each click. The drawing
// test turns the pixels into rows of letters, then compares the ticked box with the unticked
// pattern wherever the cross does not cover it.
struct CheckLog : Kit::CheckboxListener
{
    std::vector<bool> states;
    void OnCheckboxChecked(Kit::Checkbox*, bool checked) override { states.push_back(checked); }
};

struct CheckboxFixture : ::testing::Test
{
    Kit::WidgetManager manager{nullptr};
    CheckLog listener;
    // Declared after the listener whose address it takes, so it is also destroyed before that
    // listener.
    Kit::Checkbox box{nullptr, nullptr, "box", &listener};

    CheckboxFixture()
    {
        box.SetBounds(10, 10, 20, 20);
        manager.AddChild(&box);
    }
    // Takes the box out of the manager while both still exist, since the manager was given only
    // its address.
    ~CheckboxFixture() override { manager.RemoveAllChildren(); }

    void Click(int code)
    {
        manager.OnMouseMove(15, 15);
        manager.OnMouseDown(15, 15, code);
        // Double presses are released with the single code: 2 becomes 1 and -2 becomes -1, while a
        // code such as 3 is released unchanged.
        manager.OnMouseUp(15, 15, code == 2 ? 1 : code == -2 ? -1 : code);
    }
};

TEST_F(CheckboxFixture, AnyMouseButtonToggles)
{
    for (int code : {1, -1, 3}) {
        listener.states.clear();
        // The box is not reset between codes, so the expected state is worked out from the current
        // one: it goes to ticked, unticked, then ticked again.
        const bool before = box.IsTicked();
        Click(code);
        EXPECT_EQ(box.IsTicked(), !before) << code;
        EXPECT_EQ(listener.states, std::vector<bool>{!before}) << code;
    }
}

TEST_F(CheckboxFixture, DoubleClickTogglesTwice)
{
    Click(1);
    // The second press of a double click toggles as well. If code 2 were ignored, the box would
    // stay ticked and only one notice would be recorded.
    Click(2);
    EXPECT_FALSE(box.IsTicked());
    EXPECT_EQ(listener.states, (std::vector<bool>{true, false}));
}

TEST_F(CheckboxFixture, SetTickedWithoutNotifyIsSilentAndWithNotifyReportsEvenUnchanged)
{
    box.SetTicked(true, false);
    EXPECT_TRUE(box.IsTicked());
    EXPECT_TRUE(listener.states.empty());
    // The box is already ticked, yet this call still reports. The single recorded entry also shows
    // that the silent call before it left nothing behind.
    box.SetTicked(true, true);
    EXPECT_EQ(listener.states, std::vector<bool>{true});
}

TEST(Checkbox, NoListenerIsFine)
{
    Kit::WidgetManager manager(nullptr);
    Kit::Checkbox box(nullptr, nullptr, "box", nullptr);
    box.SetBounds(0, 0, 10, 10);
    manager.AddChild(&box);
    manager.OnMouseDown(5, 5, 1);
    manager.OnMouseUp(5, 5, 1);
    // The click has ticked the box, so this call really changes the state and asks for a notice
    // that has no receiver.
    box.SetTicked(false, true);
    EXPECT_FALSE(box.IsTicked());
    manager.RemoveAllChildren();
}

// A 10 x 10 box without images drawn into a black image: one letter per pixel, 'o' the outline
// colour, 'f' the fill, 'x' the cross (a line may round a channel down by one), '.' anything else.
std::vector<std::string> DrawPlainBox(bool ticked, const Kit::Color& outline, const Kit::Color& fill,
                                      const Kit::Color& cross)
{
    Kit::Checkbox box(nullptr, nullptr, "box", nullptr);
    box.SetBounds(0, 0, 10, 10);
    box.mOutlineColour = outline;
    box.mFillColour = fill;
    box.mCrossColour = cross;
    // Set without a notice, and drawn below by calling OnDraw directly, so neither a listener nor
    // a manager is needed.
    box.SetTicked(ticked, false);
    Kit::MemoryImage image;
    std::vector<uint32_t> black(100, 0xFF000000u);
    image.SetPixels(black.data(), 10, 10, true);
    Kit::Graphics g(&image);
    box.OnDraw(&g);
    // Compares red, green and blue at shifts 16, 8 and 0 and ignores alpha. Each channel may equal
    // the wanted value or be one below it, so 250 also accepts 249.
    const auto near = [](uint32_t p, const Kit::Color& c) {
        const int channels[3] = {c.mRed, c.mGreen, c.mBlue};
        for (int i = 0; i < 3; ++i) {
            const int v = int(p >> (16 - 8 * i) & 0xFF);
            if (v != channels[i] && v != channels[i] - 1) return false;
        }
        return true;
    };
    std::vector<std::string> rows(10, std::string(10, '.'));
    const uint32_t* pixels = image.GetPixels();
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) {
            const uint32_t p = pixels[y * 10 + x];
            // The cross is tested first, so where it runs over the outline the pixel reads 'x'. It
            // is considered only for a ticked box, so an unticked one cannot produce an 'x'.
            rows[size_t(y)][size_t(x)] = near(p, cross) && ticked ? 'x' : near(p, outline) ? 'o' : near(p, fill) ? 'f' : '.';
        }
    return rows;
}

TEST(Checkbox, WithoutImagesAnOutlinedBoxAndACross)
{
    // The second pass uses colours unlike the defaults, so a box that ignored its colour fields
    // would fail it.
    for (const bool defaults : {true, false}) {
        const Kit::Checkbox colours(nullptr, nullptr, "c", nullptr);
        const Kit::Color outline = defaults ? colours.mOutlineColour : Kit::Color(10, 200, 30);
        const Kit::Color fill = defaults ? colours.mFillColour : Kit::Color(120, 20, 160);
        const Kit::Color cross = defaults ? colours.mCrossColour : Kit::Color(40, 90, 250);
        if (defaults) {
            EXPECT_EQ(outline, Kit::Color(255, 255, 255));
            EXPECT_EQ(fill, Kit::Color(80, 80, 80));
            EXPECT_EQ(cross, Kit::Color(255, 255, 0));
        }
        std::vector<std::string> expected(10, "offffffffo");
        expected[0] = expected[9] = "oooooooooo";
        EXPECT_EQ(DrawPlainBox(false, outline, fill, cross), expected) << "unticked, defaults " << defaults;

        // Ticked: a line from (1, 1) to (8, 8) and one from (9, 1), on the outline, to (1, 8).
        const std::vector<std::string> ticked = DrawPlainBox(true, outline, fill, cross);
        for (int i = 1; i <= 8; ++i)
            EXPECT_EQ(ticked[size_t(i)][size_t(i)], 'x') << i << " defaults " << defaults;
        EXPECT_EQ(ticked[1][9], 'x');
        EXPECT_EQ(ticked[8][1], 'x');
        int crossPixels = 0;
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x) {
                const char c = ticked[size_t(y)][size_t(x)];
                crossPixels += c == 'x';
                // Outside the cross, a ticked box must match the unticked one pixel for pixel.
                if (c != 'x') {
                    EXPECT_EQ(c, expected[size_t(y)][size_t(x)]) << x << "," << y;
                }
            }
        // Each column from 1 to 9 holds a pixel of the second line off the first one's diagonal
        // (where the lines cross, near column 5, they may share it).
        for (int x = 1; x <= 9; ++x) {
            // At column 5 the second line is at 1 + 7 * 4 / 8 = 4.5 down. Rounded to 5 it falls on
            // the diagonal, which is why that column may have no pixel of its own.
            bool found = false;
            for (int y = 1; y <= 8; ++y)
                found = found || (ticked[size_t(y)][size_t(x)] == 'x' && y != x);
            EXPECT_TRUE(found || x == 5) << "column " << x;
        }
        // The first line has 8 pixels and the second covers 9 columns, 17 in all, or 16 if they
        // share one. The upper limit leaves room for one more.
        EXPECT_GE(crossPixels, 16);
        EXPECT_LE(crossPixels, 18);
        EXPECT_EQ(ticked[0], "oooooooooo");
        EXPECT_EQ(ticked[9], "oooooooooo");
    }
}

} // namespace
