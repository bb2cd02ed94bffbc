// The push button and the dialog button: clicks, held notices, press counts and the pressed look.
#include "appframework/TestFont.h"

#include "duzeze/appframework/graphics/Graphics.h"
#include "duzeze/appframework/graphics/MemoryImage.h"
#include "duzeze/appframework/widgets/ButtonListener.h"
#include "duzeze/appframework/widgets/ButtonWidget.h"
#include "duzeze/appframework/widgets/DialogButton.h"
#include "duzeze/appframework/widgets/WidgetHost.h"
#include "duzeze/appframework/widgets/WidgetManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Sends mouse events to push buttons and dialog buttons through a widget manager, then checks the
// listener's record, the drawn pixels and text, and the sounds asked of the host. A templated
// fixture joins a manager, this recording listener and one button, so the same steps can run on
// both button kinds. The usual order is a move onto the button, a press and a release, with frames
// updated or drawn between them where a test looks at the held state or the picture. The sound
// test builds its own manager instead, because it needs a host that records.
struct ButtonLog : Kit::ButtonListener
{
    int clicks = 0;
    int held = 0;
    std::vector<int> downCounts;
    void OnButtonDown(Kit::ButtonWidget*, int count) override { downCounts.push_back(count); }
    void OnButtonClicked(Kit::ButtonWidget*) override { ++clicks; }
    void OnButtonHeld(Kit::ButtonWidget*) override { ++held; }
};

// A listener that overrides only the one-argument press notice.
struct OneArgumentListener : Kit::ButtonListener
{
    int presses = 0;
    void OnButtonDown(Kit::ButtonWidget*) override { ++presses; }
};

// A 40 x 20 button at (10, 10) on a 200 x 100 screen.
template <class Button> struct ButtonFixture
{
    Kit::WidgetManager manager{nullptr};
    ButtonLog log;
    std::unique_ptr<Button> button;

    // Without a listener the button reports to the fixture's own log. With one it reports there
    // instead, and the log stays empty.
    explicit ButtonFixture(Kit::ButtonListener* listener = nullptr)
    {
        // The dialog button takes one more leading argument. The branch is chosen at compile time,
        // since an ordinary if would need both constructor calls to compile for either button
        // type.
        if constexpr (std::is_same_v<Button, Kit::DialogButton>)
            button = std::make_unique<Button>(nullptr, "ID_GO", listener ? listener : &log);
        else
            button = std::make_unique<Button>("ID_GO", listener ? listener : &log);
        manager.SetDrawAndWindowRects(Kit::Rect(0, 0, 200, 100), Kit::Rect(0, 0, 200, 100));
        button->SetBounds(10, 10, 40, 20);
        manager.AddChild(button.get());
    }
    // The manager holds only a raw pointer to the button. This body runs before the members are
    // destroyed, so the manager lets go of the button while it still exists.
    ~ButtonFixture() { manager.RemoveAllChildren(); }
};

TEST(Button, ClickCountsOnlyWhenReleasedOverTheButtonWithTheApplicationFocused)
{
    struct Case
    {
        const char* what;
        bool releaseOver;
        bool focused;
        int clicks;
    } const cases[] = {
        {"released over it, focused", true, true, 1},
        {"released off it", false, true, 0},
        {"released over it without the focus", true, false, 0},
    };
    for (const Case& test : cases) {
        ButtonFixture<Kit::ButtonWidget> f;
        f.manager.OnMouseMove(20, 20);
        f.manager.OnMouseDown(20, 20, 1);
        // The button covers x from 10 to 49, so 25 is a different point still inside it and 150 is
        // well outside. The y of 20 is within its rows in both cases.
        const int x = test.releaseOver ? 25 : 150;
        f.manager.OnMouseMove(x, 20);
        // The focus changes only after the press, so each case starts with the same press and
        // differs only in what the release finds.
        f.manager.mAppHasFocus = test.focused;
        f.manager.OnMouseUp(x, 20, 1);
        EXPECT_EQ(f.log.clicks, test.clicks) << test.what;
    }
}

TEST(Button, HeldComesEveryUpdateWhilePressedAndOverNeverFromADialogButton)
{
    ButtonFixture<Kit::ButtonWidget> plain;
    ButtonFixture<Kit::DialogButton> dialog;
    // The fixtures are different types, but their managers are the same type, so one loop can take
    // both buttons through identical steps.
    for (auto* manager : {&plain.manager, &dialog.manager}) {
        manager->OnMouseMove(20, 20);
        manager->OnMouseDown(20, 20, 1);
        manager->UpdateFrame();
        manager->UpdateFrame();
        manager->UpdateFrame();
        manager->OnMouseMove(150, 20); // dragged off: no held notices
        manager->UpdateFrame();
        manager->OnMouseMove(20, 20);
        manager->UpdateFrame();
        manager->OnMouseUp(20, 20, 1);
        manager->UpdateFrame();
    }
    // Three updates while pressed and one after the pointer returns make 4. The update while
    // dragged off and the one after the release add nothing.
    EXPECT_EQ(plain.log.held, 4);
    EXPECT_EQ(dialog.log.held, 0);
}

TEST(Button, EveryPressReachesTheListenerWithItsClickCount)
{
    OneArgumentListener oneArgument;
    // The second fixture is given the outside listener, so its presses are counted in oneArgument
    // and not in its log.
    ButtonFixture<Kit::ButtonWidget> counted, overridden(&oneArgument);
    for (auto* f : {&counted, &overridden}) {
        f->manager.OnMouseMove(20, 20);
        f->manager.OnMouseDown(20, 20, 1);
        f->manager.OnMouseUp(20, 20, 1);
        f->manager.OnMouseDown(20, 20, 2);
        // The release after a double press is sent with code 1, not 2. Only the press carries the
        // double count.
        f->manager.OnMouseUp(20, 20, 1);
        f->manager.OnMouseDown(20, 20, -1);
        f->manager.OnMouseUp(20, 20, -1);
    }
    // Press codes 1, 2 and -1 arrive as counts 1, 2 and 1: the right button's negative sign is not
    // passed on to the listener.
    EXPECT_EQ(counted.log.downCounts, (std::vector<int>{1, 2, 1}));
    EXPECT_EQ(oneArgument.presses, 3);
}

TEST(Button, PressedWithOnlyANormalImageDrawsItShiftedByOnePixel)
{
    ButtonFixture<Kit::ButtonWidget> f;
    Kit::MemoryImage normal, screen;
    normal.CreateBlank(40, 20);
    uint32_t* pixels = normal.GetPixels();
    for (int i = 0; i < 40 * 20; ++i)
        pixels[i] = 0xFFFF0000u;
    screen.CreateBlank(200, 100);
    f.manager.mScreenImage = &screen;
    f.button->mButtonImage = &normal;
    f.manager.OnMouseMove(20, 20);
    f.manager.OnMouseDown(20, 20, 1);
    f.manager.DrawFrame();
    const uint32_t* out = screen.GetPixels();
    // Alpha must be full and green and blue zero, while red may be anything from 0xF0 up, so a
    // slight loss in drawing does not fail the test.
    auto red = [](uint32_t p) { return (p & 0xFF00FFFFu) == 0xFF000000u && ((p >> 16) & 0xFF) >= 0xF0; };
    EXPECT_EQ(out[10 * 200 + 10], 0u);     // the corner stays clear
    EXPECT_TRUE(red(out[11 * 200 + 11])); // the image starts one pixel right and down
    // Once released, the image is drawn at (10, 10) again and covers the corner that was clear
    // during the press.
    f.manager.OnMouseUp(20, 20, 1);
    f.manager.DrawFrame();
    EXPECT_TRUE(red(out[10 * 200 + 10]));
}

TEST(Button, LabelIsDrawnAtItsJustifiedPlaceAndMovesWithThePress)
{
    // The label "ab" is 12 pixels wide in a 40 x 21 button; the font's ascent is 8, so the
    // baseline is (21 + 8 - 8 / 6 - 1) / 2 = 13 down.
    struct Case
    {
        const char* name;
        bool image;
        int32_t justify, offsetX, offsetY;
        bool pressed;
        int32_t x, y;
    };
    // Positions are relative to the button, not the screen. Centred text starts at (40 - 12) / 2 =
    // 14 and right-justified text at 40 - 12 = 28. A press adds 1 each way and the text offset is
    // added on top, so the last case gives 14 + 2 + 1 = 17 across and 13 + 3 + 1 = 17 down.
    const Case cases[] = {
        {"drawn frame, centred", false, 0, 0, 0, false, 14, 13},
        {"drawn frame, pressed", false, 0, 0, 0, true, 15, 14},
        {"drawn frame, right", false, 1, 0, 0, false, 28, 13},
        {"drawn frame, left", false, -1, 0, 0, false, 0, 13},
        {"drawn frame, text offset", false, 0, 2, 3, false, 16, 16},
        {"image, centred", true, 0, 0, 0, false, 14, 13},
        {"image, pressed", true, 0, 2, 3, true, 17, 17},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ButtonFixture<Kit::ButtonWidget> f;
        f.button->SetBounds(10, 10, 40, 21);
        widgettest::TestFont font;
        f.button->SetFont(&font);
        f.button->mLabel = L"ab";
        f.button->mLabelJustify = c.justify;
        f.button->mTextOffsetX = c.offsetX;
        f.button->mTextOffsetY = c.offsetY;
        Kit::MemoryImage normal, screen;
        normal.CreateBlank(40, 21);
        // The blank image adds nothing to see, but having one set takes the button off its drawn
        // frame, so both ways of drawing must place the label alike.
        if (c.image)
            f.button->mButtonImage = &normal;
        screen.CreateBlank(200, 100);
        f.manager.mScreenImage = &screen;
        if (c.pressed) {
            f.manager.OnMouseMove(20, 20);
            f.manager.OnMouseDown(20, 20, 1);
        }
        f.manager.DrawFrame();
        // The record is read from the font the button holds, not from the local one handed to
        // SetFont.
        auto* drawn = static_cast<widgettest::TestFont*>(f.button->mFont);
        EXPECT_EQ(drawn->drawn, (std::vector<widgettest::TestFont::Drawn>{{L"ab", c.x, c.y}}));
        if (c.pressed)
            f.manager.OnMouseUp(20, 20, 1);
    }
}

// A widget host that writes down the sounds it is asked to play.
struct SoundHost : Kit::WidgetHost
{
    std::vector<std::string> sounds;
    void SetCursor(int) override {}
    void PlaySound(int soundId, bool looping) override
    {
        // The looping flag becomes part of the text, so a sound wrongly started as looping would
        // read "7 looping" and fail the comparison.
        sounds.push_back(std::to_string(soundId) + (looping ? " looping" : ""));
    }
    void CopyToClipboard(const std::string&) override {}
    std::string GetClipboardText() override { return {}; }
    bool Is3DAccelerated() const override { return false; }
    bool UpdateStep(bool*) override { return true; }
    bool RemoveDialogById(const std::string&) override { return false; }
    Kit::AppServices* GetImageServices() override { return nullptr; }
    Kit::DialogListener* GetDefaultDialogListener() override { return nullptr; }
};

TEST(Button, HoverAndPressSoundsPlayOnceEach)
{
    using Sounds = std::vector<std::string>;
    // An id of -1 means no sound for that event. With 7 and 9, the two entries give "7" twice and
    // the three presses give "9" three times; leaving and releasing add nothing.
    struct Case
    {
        int hover, press;
        Sounds sounds;
    };
    // Enter, leave, enter again, a click, a double click's second press, a right press.
    const Case cases[] = {
        {7, 9, {"7", "7", "9", "9", "9"}},
        {7, -1, {"7", "7"}},
        {-1, 9, {"9", "9", "9"}},
        {-1, -1, {}},
    };
    for (const Case& c : cases) {
        SoundHost host;
        ButtonLog log;
        Kit::WidgetManager manager(&host);
        manager.SetDrawAndWindowRects(Kit::Rect(0, 0, 200, 100), Kit::Rect(0, 0, 200, 100));
        Kit::ButtonWidget button("ID_GO", &log, c.hover, c.press);
        button.SetBounds(10, 10, 40, 20);
        manager.AddChild(&button);
        manager.OnMouseMove(20, 20);
        manager.OnMouseMove(25, 22); // moving inside plays nothing
        manager.OnMouseMove(100, 80);
        manager.OnMouseMove(20, 20);
        manager.OnMouseDown(20, 20, 1);
        manager.OnMouseUp(20, 20, 1);
        manager.OnMouseDown(20, 20, 2);
        manager.OnMouseUp(20, 20, 1);
        manager.OnMouseDown(20, 20, -1);
        manager.OnMouseUp(20, 20, -1);
        EXPECT_EQ(host.sounds, c.sounds) << c.hover << " " << c.press;
        EXPECT_EQ(log.clicks, 3) << "the sounds do not stand in for the clicks";
        // The button is a local declared after the manager, so it is destroyed first and has to be
        // taken out before the loop body ends.
        manager.RemoveAllChildren();
    }
    // A button outside any manager has no host to play through: the press still reaches the
    // listener.
    ButtonLog log;
    Kit::ButtonWidget loose("ID_GO", &log, 7, 9);
    // With no manager to route the mouse, the handlers are called directly. Both sound ids are
    // set, so both calls reach the point where a host would be needed.
    loose.OnMouseEnter();
    loose.OnMouseDown(1, 1, 0, 1);
    EXPECT_EQ(log.downCounts, std::vector<int>{1});
}

} // namespace
