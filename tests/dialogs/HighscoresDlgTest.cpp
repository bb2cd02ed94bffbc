// The high-score popup: the seven best rows as they stand in the table, and how it closes.
#include "PlayerDialogsSupport.h"

#include "dialogs/HighscoresDlg.h"
#include "dialogs/MainMenuDlg.h"

#include "tavro/NText.h"

namespace {

using playertest::PlayerDialogs;

// Opens the high-score popup over the current screen and reads its rows back from the text
// controls, to compare them with the scores held by the profile manager. Tests that need other
// scores change them before Show(). The last test does not open the popup itself: it counts
// updates of the main menu until the menu brings it up.
class HighscoresDlgTest : public PlayerDialogs
{
protected:
    Kit::HighscoresDlg& Show()
    {
        router->ShowHighscores();
        return dynamic_cast<Kit::HighscoresDlg&>(*Top());
    }
    std::vector<std::wstring> Column(Kit::NDialog& dialog, const char* prefix)
    {
        std::vector<std::wstring> texts;
        // Control ids count from 1 and the table from 0: "idV1" shows mScores[0] and "idV7" shows
        // mScores[6].
        for (int row = 1; row <= 7; ++row)
            texts.push_back(Control<Kit::NText>(dialog, prefix + std::to_string(row)).mText);
        return texts;
    }
};

TEST_F(HighscoresDlgTest, AFreshTableShowsTheSevenBestDefaults)
{
    Kit::HighscoresDlg& dialog = Show();
    EXPECT_EQ(Column(dialog, "idV"), (std::vector<std::wstring>{L"189840", L"188160", L"186550", L"184730",
                                                               L"182980", L"181090", L"179620"}));
    EXPECT_EQ(Column(dialog, "idN")[0], profiles.mScores[0].GetName());
    EXPECT_EQ(Column(dialog, "idN")[6], profiles.mScores[6].GetName());
}

TEST_F(HighscoresDlgTest, ABlankTableShowsEmptyNamesAndZero)
{
    for (Kit::ScoreEntry& entry : profiles.mScores)
        entry.Clear();
    Kit::HighscoresDlg& dialog = Show();
    EXPECT_EQ(Column(dialog, "idN"), std::vector<std::wstring>(7, L""));
    EXPECT_EQ(Column(dialog, "idV"), std::vector<std::wstring>(7, L"0"));
}

TEST_F(HighscoresDlgTest, ATotalEqualToTheSeventhRanksEighthAndIsNotShown)
{
    // 179620 is the seventh default. An equal total goes behind the older one, to index 7, which
    // is one past the last row shown.
    profiles.SubmitScore(L"ANNA", 179620);
    Kit::HighscoresDlg& dialog = Show();
    for (const std::wstring& name : Column(dialog, "idN"))
        EXPECT_NE(name, L"ANNA");
    EXPECT_EQ(profiles.mScores[7].GetName(), L"ANNA");
}

TEST_F(HighscoresDlgTest, OkEscapeAndEnterClose)
{
    // Way 0 is the button, 1 is Escape and 2 is Enter; each pass opens a new popup.
    for (int way = 0; way < 3; ++way) {
        Kit::HighscoresDlg& dialog = Show();
        if (way == 0)
            Click(dialog, "idOkBtn");
        else
            dialog.OnKeyDown(way == 1 ? 27 : 13);
        EXPECT_FALSE(IsOpen(&dialog)) << way;
        EXPECT_EQ(router->GetStackSize(), 1u);
    }
}

TEST_F(HighscoresDlgTest, AMenuAfterTheLastComicsOpensTheTableOnItsEleventhShownUpdate)
{
    profiles.mUserName = L"ANNA"; // no first-name popup
    // The pass with false is the counter-check: the same updates must leave the table closed.
    for (bool flag : {true, false}) {
        SCOPED_TRACE(flag);
        router->ShowMainMenu(flag);
        FinishFades();
        auto* menu = dynamic_cast<Kit::MainMenuDlg*>(router->GetCurrentScreen());
        ASSERT_NE(menu, nullptr);
        ASSERT_EQ(router->GetStackSize(), 1u);
        // Hidden, the menu does not count.
        menu->SetShown(false);
        // Fifty is far more than eleven, so a menu that counted while hidden would open the table
        // too early.
        for (int i = 0; i < 50; ++i)
            menu->OnUpdate();
        menu->SetShown(true);
        for (int update = 1; update <= 10; ++update)
            menu->OnUpdate();
        EXPECT_EQ(router->GetStackSize(), 1u);
        menu->OnUpdate();
        if (!flag) {
            for (int i = 0; i < 300; ++i)
                menu->OnUpdate();
            EXPECT_EQ(router->GetStackSize(), 1u);
            continue;
        }
        ASSERT_EQ(router->GetStackSize(), 2u);
        EXPECT_EQ(Top()->mName, "HighscoresMenu");
        Top()->OnKeyDown(27);
        // The count must not start over once the table was closed, so 300 more updates open
        // nothing.
        for (int i = 0; i < 300; ++i)
            menu->OnUpdate();
        EXPECT_EQ(router->GetStackSize(), 1u) << "once";
    }
}

} // namespace
