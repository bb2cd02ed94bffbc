// The options popup: sliders act at once in single precision, the boxes only on confirm, the
// mute box as a state, and the way back to the pause menu.
#include "PlayerDialogsSupport.h"

#include "dialogs/GameMenuDlg.h"
#include "dialogs/OptionsDlg.h"

#include "duzeze/appframework/widgets/Checkbox.h"
#include "duzeze/appframework/widgets/Slider.h"

namespace {

using playertest::PlayerDialogs;

// Records the screen-mode requests instead of changing the window.
class OptionsDlgTest : public PlayerDialogs
{
protected:
    Kit::OptionsDlg& Show()
    {
        router->ShowOptions();
        return dynamic_cast<Kit::OptionsDlg&>(*Top());
    }
    static Kit::Slider& SliderOf(Kit::NDialog& dialog, const std::string& id) { return Control<Kit::Slider>(dialog, id); }
    // The game application's calls other than the pause and resume the popups bring.
    std::vector<std::string> Calls()
    {
        std::vector<std::string> calls;
        for (const std::string& call : game.Take())
            if (call.rfind("SetGamePaused", 0) != 0)
                calls.push_back(call);
        return calls;
    }
    static Kit::Checkbox& Box(Kit::NDialog& dialog, const std::string& id) { return Control<Kit::Checkbox>(dialog, id); }
};

TEST_F(OptionsDlgTest, SlidersRunTheOppositeWayInSinglePrecision)
{
    Kit::OptionsDlg& dialog = Show();
    const struct {
        double slider;
        double volume;
    } cases[] = {{0.0, 1.0}, {1.0, 0.0}, {0.3, double(float(1.0 - double(0.3f)))}};
    for (const auto& c : cases) {
        dialog.OnSliderValueChanged(&SliderOf(dialog, "idSound"), c.slider);
        dialog.OnSliderValueChanged(&SliderOf(dialog, "idMusic"), c.slider);
        EXPECT_EQ(app.GetSfxVolume(), c.volume) << c.slider;
        EXPECT_EQ(app.GetMusicVolume(), c.volume) << c.slider;
    }
    EXPECT_EQ(float(app.GetSfxVolume()), 0.699999988f);
}

TEST_F(OptionsDlgTest, TheControlsShowTheApplicationsSettings)
{
    app.SetSfxVolume(0.25);
    app.SetMusicVolume(1.0);
    app.mCustomCursors = true;
    app.Mute(false);
    Kit::OptionsDlg& dialog = Show();
    EXPECT_DOUBLE_EQ(SliderOf(dialog, "idSound").mValue, 0.75);
    EXPECT_DOUBLE_EQ(SliderOf(dialog, "idMusic").mValue, 0.0);
    EXPECT_EQ(Box(dialog, "idFullscreenBox").IsTicked(), !app.mWindowedRequested);
    EXPECT_TRUE(Box(dialog, "idMuteSoundBox").IsTicked());
    EXPECT_TRUE(Box(dialog, "idCursorBox").IsTicked());
}

TEST_F(OptionsDlgTest, CancelKeepsTheVolumesAndIgnoresTheBoxes)
{
    Kit::OptionsDlg& dialog = Show();
    dialog.OnSliderValueChanged(&SliderOf(dialog, "idSound"), 1.0);
    Box(dialog, "idMuteSoundBox").SetTicked(true);
    Box(dialog, "idCursorBox").SetTicked(true);
    Click(dialog, "idCancel");
    EXPECT_FALSE(IsOpen(&dialog));
    EXPECT_EQ(app.GetSfxVolume(), 0.0);
    EXPECT_FALSE(app.IsMuted());
    EXPECT_FALSE(app.mCustomCursors);
    EXPECT_TRUE(Calls().empty());
    EXPECT_EQ(router->GetStackSize(), 1u);
}

TEST_F(OptionsDlgTest, ConfirmAppliesTheBoxes)
{
    for (int way = 0; way < 3; ++way) {
        app.mCustomCursors = false;
        Kit::OptionsDlg& dialog = Show();
        Box(dialog, "idCursorBox").SetTicked(true);
        if (way == 0)
            Click(dialog, "idOk");
        else
            dialog.OnKeyDown(way == 1 ? 27 : 13);
        EXPECT_FALSE(IsOpen(&dialog)) << way;
        EXPECT_TRUE(app.mCustomCursors);
        EXPECT_EQ(Calls(), std::vector<std::string>{"SetCursorImage"});
        EXPECT_EQ(router->GetStackSize(), 1u);
    }
    // Unticking only clears the flag.
    Kit::OptionsDlg& dialog = Show();
    Box(dialog, "idCursorBox").SetTicked(false);
    Click(dialog, "idOk");
    EXPECT_FALSE(app.mCustomCursors);
    EXPECT_TRUE(Calls().empty());
}

TEST_F(OptionsDlgTest, TheScreenModeIsSetEvenWhenUnchanged)
{
    const bool windowed = app.mWindowedRequested;
    Kit::OptionsDlg& dialog = Show();
    app.mWindowedRequested = !windowed; // a request the box does not show
    Click(dialog, "idOk");
    EXPECT_EQ(app.mWindowedRequested, windowed);
}

TEST_F(OptionsDlgTest, TheMuteBoxIsAState)
{
    for (int i = 0; i < 2; ++i) {
        Kit::OptionsDlg& dialog = Show();
        Box(dialog, "idMuteSoundBox").SetTicked(true);
        Click(dialog, "idOk");
        EXPECT_TRUE(app.IsMuted());
    }
    Kit::OptionsDlg& dialog = Show();
    EXPECT_TRUE(Box(dialog, "idMuteSoundBox").IsTicked());
    Box(dialog, "idMuteSoundBox").SetTicked(false);
    Click(dialog, "idOk");
    EXPECT_FALSE(app.IsMuted());
    app.SaveSettings();
    int32_t muted = -1;
    ASSERT_TRUE(app.ConfigReadInt("Muted", muted));
    EXPECT_EQ(muted, 0);

    // An automatic mute (focus loss) is not the player's: the box leaves it alone.
    app.Mute(true);
    Kit::OptionsDlg& again = Show();
    EXPECT_TRUE(Box(again, "idMuteSoundBox").IsTicked());
    Box(again, "idMuteSoundBox").SetTicked(false);
    Click(again, "idOk");
    EXPECT_EQ(app.mMuteCount, 1);
    EXPECT_EQ(app.mAutomaticMuteCount, 1);
}

TEST_F(OptionsDlgTest, CancelOverThePauseMenuShowsTheMenuAgainStillPaused)
{
    router->ShowGameMenu();
    Kit::NDialog* menu = Top();
    EXPECT_EQ(game.Take(), std::vector<std::string>{"SetGamePaused true"});
    Click(*menu, "idSettingsBtn");
    Kit::NDialog* options = Top();
    ASSERT_EQ(options->mName, "OptionsDlg");
    EXPECT_FALSE(menu->mVisible);
    Click(*options, "idCancel");
    EXPECT_EQ(Top(), menu);
    EXPECT_TRUE(menu->mVisible);
    EXPECT_TRUE(game.Take().empty()) << "still paused";
}

} // namespace
