// The main menu: what preparing it builds and starts, the greeting and its ribbon, its keys and
// buttons, and what releasing it drops.
#include "FrontEndTestSupport.h"

#include "dialogs/ComicsDlg.h"
#include "dialogs/MainMenuDlg.h"
#include "dialogs/NMainField.h"

#include "duzeze/appframework/graphics/Font.h"
#include "tavro/NImage.h"
#include "tavro/NText.h"

namespace {

using frontendtest::FrontEnd;

// A font whose every character is 10 pixels wide.
class TenPixelFont : public Kit::Font
{
public:
    int32_t MeasureString(const std::wstring& text) override { return int32_t(text.size()) * 10; }
    int32_t MeasureWidestLine(const std::wstring& text) override { return MeasureString(text); }
    void DrawText(Kit::Graphics*, int32_t, int32_t, const std::wstring&, const Kit::Color&, const Kit::Rect&) override
    {
    }
    Kit::Font* Clone() override { return new TenPixelFont(*this); }
};

class MainMenuDlgTest : public FrontEnd
{
protected:
    Kit::MainMenuDlg* Menu()
    {
        router->ShowMainMenu(false);
        FinishFades();
        return dynamic_cast<Kit::MainMenuDlg*>(router->GetCurrentScreen());
    }
};

TEST_F(MainMenuDlgTest, PrepareBuildsTheControlsOverTheSceneAndStartsTheSounds)
{
    auto* menu = new Kit::MainMenuDlg(&app, false);
    EXPECT_EQ(app.mResourceManager->GetImage("IMAGE_MAIN_CLOUDS").GetImage(), nullptr);
    menu->Prepare();
    EXPECT_NE(LookupImage("IMAGE_MAIN_CLOUDS", false), nullptr) << "MAIN_MENU_ONLY is loaded";
    ASSERT_NE(menu->mScene, nullptr);
    EXPECT_EQ(menu->FindControl("idMainField").Get(), static_cast<Kit::NControl*>(menu->mScene));
    EXPECT_EQ(menu->GetControls().front().Get(), static_cast<Kit::NControl*>(menu->mScene));
    EXPECT_EQ(Count("SND_FON"), 1);
    EXPECT_EQ(music->started, std::vector<Kit::SongId>{0});
    app.AddDialog(menu);
    const int scene = TreeIndex(menu->mScene);
    for (const auto& control : menu->GetControls())
        if (control.Get() != static_cast<Kit::NControl*>(menu->mScene)) {
            EXPECT_GT(TreeIndex(control->GetControlWidget()), scene);
        }

    // A second menu while the music was started starts no song.
    auto* again = new Kit::MainMenuDlg(&app, false);
    again->Prepare();
    EXPECT_EQ(music->started.size(), 1u);
    delete again;
}

TEST_F(MainMenuDlgTest, TheGreetingNamesThePlayerAndTheRibbonFollowsTheName)
{
    Kit::MainMenuDlg* menu = Menu();
    ASSERT_NE(menu, nullptr);
    auto& ribbon = Control<Kit::NImage>(*menu, "idRibbon");
    const int32_t y = ribbon.mY;
    EXPECT_EQ(menu->mHelloText->mText, LookupString("HELLO_TEMP"));
    EXPECT_EQ(ribbon.mX, -114);
    EXPECT_EQ(ribbon.mY, y);

    TenPixelFont font;
    menu->mHelloText->mFont = &font;
    profiles.SetUser(L"ABC");
    menu->UpdateGreeting();
    EXPECT_EQ(menu->mHelloText->mText, LookupString("HELLO") + L" ABC" + LookupString("HELLO_EXCLAMATION"));
    EXPECT_EQ(ribbon.mX, 30 - 248) << "the widest line of the name alone";
    EXPECT_EQ(ribbon.mY, y);

    menu->mHelloText->mFont = nullptr;
    menu->UpdateGreeting();
    EXPECT_EQ(ribbon.mX, 3 * 19 - 228);
    profiles.SetUser(std::wstring(15, L'W')); // the longest name a player can have
    menu->UpdateGreeting();
    EXPECT_EQ(ribbon.mX, 15 * 19 - 228);
}

TEST_F(MainMenuDlgTest, EscapeAsksToQuitEnterDoesNothingAndTheButtonsOpenTheirPopups)
{
    profiles.mUserName = L"ANNA";
    Kit::MainMenuDlg* menu = Menu();
    menu->OnKeyDown(13);
    EXPECT_EQ(router->GetStackSize(), 1u);
    menu->OnKeyDown(27);
    ASSERT_EQ(router->GetStackSize(), 2u);
    EXPECT_EQ(router->GetStackDialog(1)->mName, "ExitMenu");
    Click(*router->GetStackDialog(1), "idNoBtn");

    const struct {
        const char* button;
        const char* popup;
    } links[] = {{"idChangePlayer", "ProfilesMenu"}, {"idOptions", "OptionsDlg"}, {"idHighscores", "HighscoresMenu"}};
    for (const auto& link : links) {
        Click(*menu, link.button);
        ASSERT_EQ(router->GetStackSize(), 2u) << link.button;
        Kit::NDialog* popup = router->GetStackDialog(1);
        EXPECT_EQ(popup->mName, link.popup);
        popup->OnKeyDown(27);
        EXPECT_EQ(router->GetStackSize(), 1u) << link.button;
        EXPECT_EQ(router->GetCurrentScreen(), menu);
    }
    Click(*menu, "idStartGame");
    EXPECT_EQ(router->GetCurrentScreen(), menu) << "until the fade has gone black";
    EXPECT_EQ(router->GetStackSize(), 1u);
    EXPECT_EQ(router->mNextKind, Kit::DialogKind::Comics) << "a player who has not seen a comics";
    ASSERT_NE(router->mNextDialog, nullptr);
    EXPECT_EQ(router->mNextDialog->GetDialogName(), "ComicsMenu");
    EXPECT_EQ(dynamic_cast<Kit::ComicsDlg&>(*router->mNextDialog).mComicsName, "comics_01");
    Click(*menu, "idExit");
    EXPECT_EQ(router->GetStackDialog(1)->mName, "ExitMenu");
}

TEST_F(MainMenuDlgTest, WithoutAPlayerTheMenuAsksForTheFirstName)
{
    Kit::MainMenuDlg* menu = Menu();
    const std::vector<std::string> calls = game.Take();
    ASSERT_NE(std::find(calls.begin(), calls.end(), "LoadProfile"), calls.end());
    profiles.LoadProfile(); // what the game application's reload does
    ASSERT_EQ(router->GetStackSize(), 2u);
    EXPECT_EQ(router->GetStackDialog(1)->mName, "EnterNameMenu");
    EXPECT_EQ(menu->mHelloText->mText, LookupString("HELLO_TEMP"));
}

// The scene's landscape hides the menu's box from its opaque rows down, so the box is drawn above
// them only: the screen is the same as with everything drawn in full, with the clouds and (so that
// the box shows wherever it is drawn) without them.
TEST_F(MainMenuDlgTest, TheBoxUnderTheLandscapeIsLeftOutWithoutChangingAPixel)
{
    Kit::MainMenuDlg* menu = Menu();
    Kit::NMainField* scene = menu->mScene;
    ASSERT_GT(scene->OpaqueFromRow(), Kit::NMainField::kFrontTop);
    ASSERT_LT(scene->OpaqueFromRow(), 768);
    // A white box.
    Kit::MemoryImage box, noClouds;
    const std::vector<uint32_t> white(96 * 96, 0xFFFFFFFFu);
    box.SetPixels(white.data(), 96, 96, true);
    noClouds.CreateBlank(1, 1);
    Kit::Image* ownBox = menu->mComponentImage;
    menu->mComponentImage = &box;
    for (bool clouds : {true, false}) {
        if (!clouds) {
            scene->mClouds = &noClouds;
            scene->mCloudsWrapped.reset();
        }
        const std::vector<uint32_t> drawn = DrawTree();
        const int32_t found = scene->mFrontOpaqueFrom;
        scene->mFrontOpaqueFrom = -1; // as if the landscape hid nothing
        EXPECT_EQ(scene->OpaqueFromRow(), -1);
        const std::vector<uint32_t> full = DrawTree();
        scene->mFrontOpaqueFrom = found;
        ASSERT_EQ(drawn.size(), full.size());
        for (size_t i = 0; i < full.size(); ++i)
            ASSERT_EQ(full[i], drawn[i]) << "clouds " << clouds << " at " << i % 1024 << "," << i / 1024;
        if (!clouds) {
            EXPECT_EQ(full[100 * 1024 + 500], 0xFFFFFFFFu) << "the box shows above the landscape";
        }
    }
    menu->mComponentImage = ownBox;
}

TEST_F(MainMenuDlgTest, ReleaseDropsTheSceneAndEveryControl)
{
    Kit::MainMenuDlg* menu = Menu();
    Kit::NMainField* scene = menu->mScene;
    ASSERT_GE(TreeIndex(scene), 0);
    menu->Release();
    EXPECT_EQ(menu->mScene, nullptr);
    EXPECT_TRUE(menu->GetControls().empty());
    EXPECT_EQ(menu->FindControl("idHelloText").Get(), nullptr);
    for (Kit::Widget* child : Tree().mChildren)
        EXPECT_NE(child, static_cast<Kit::Widget*>(scene));
    menu->Release(); // nothing more
}

} // namespace
