// The level briefing: what it shows for a board level, a level that is not there and the
// mini-game levels (laid out across the screen), its bar and timer, the input that continues once
// it is ready, the mini-game introduction of level 10 (a popup as tall as what it holds), and the
// group it holds.
#include "MapTestSupport.h"
#include "PopupBands.h"

#include "dialogs/BlastDlg.h"
#include "dialogs/LoadLevelDlg.h"
#include "game/blast/BlastLevel.h"

#include "tavro/NImage.h"
#include "tavro/NProgressBar.h"
#include "tavro/NText.h"

#include "duzeze/appframework/graphics/Graphics.h"
#include "duzeze/appframework/graphics/Image.h"

#include <pugixml.hpp>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace {

class LoadLevelDlg : public maptest::MapFront
{
protected:
    // A prepared briefing that the test owns.
    std::unique_ptr<Kit::LoadLevelDlg> Briefing(int level)
    {
        auto briefing = std::make_unique<Kit::LoadLevelDlg>(&app, level);
        briefing->Prepare();
        return briefing;
    }
    static std::wstring Text(Kit::NDialog& dialog, const std::string& id) { return Control<Kit::NText>(dialog, id).mText; }
    // Updates until the timer has fired; the number of updates it took.
    static int UpdateUntilReady(Kit::LoadLevelDlg& briefing, int limit = 1000)
    {
        int updates = 0;
        while (!briefing.mReady && updates < limit) {
            briefing.OnUpdate();
            ++updates;
        }
        return updates;
    }
};

TEST_F(LoadLevelDlg, ABoardLevelShowsItsNumberIntroductionAndTasksAndLoadsItsGroups)
{
    EXPECT_EQ(LookupImage("IMAGE_LEVEL01_BG", false), nullptr);
    auto briefing = Briefing(1);
    EXPECT_FALSE(briefing->mMinigame);
    EXPECT_FALSE(briefing->mNotAvailable);
    EXPECT_EQ(Text(*briefing, "idLevel"), LookupString("LOADING_LEVEL_NUMBER") + L" 1");
    EXPECT_EQ(Text(*briefing, "idPretext"), LookupString("LEVEL01_PRETEXT"));
    EXPECT_EQ(briefing->GetPretext(), "LEVEL01_PRETEXT");
    EXPECT_EQ(Text(*briefing, "idTasks"), game.levelData->GetTasksText());
    EXPECT_FALSE(game.levelData->GetTasksText().empty());
    EXPECT_NE(LookupImage("IMAGE_LEVEL01_BG", false), nullptr) << "its res_section";
    EXPECT_NE(LookupImage("IMAGE_EP01_CASTLE", false), nullptr) << "its episode_section";
    EXPECT_NE(LookupImage("IMAGE_LLOAD_MINIGAME_TUTORIAL", false), nullptr);
}

TEST_F(LoadLevelDlg, TheGroupGoesWithTheLastBriefingThatHoldsIt)
{
    auto first = Briefing(1);
    auto second = Briefing(1);
    first.reset();
    EXPECT_NE(LookupImage("IMAGE_LLOAD_MINIGAME_TUTORIAL", false), nullptr) << "the other still shows it";
    second.reset();
    EXPECT_EQ(LookupImage("IMAGE_LLOAD_MINIGAME_TUTORIAL", false), nullptr);
    Kit::LoadLevelDlg never(&app, 1); // never prepared: holds nothing
}

// Every board level of the campaign has its file, so the level past the last one stands for a level
// whose file is missing.
TEST_F(LoadLevelDlg, ALevelThatIsNotThereLeadsBackToTheMap)
{
    auto briefing = Briefing(41);
    EXPECT_TRUE(briefing->mNotAvailable);
    EXPECT_EQ(Text(*briefing, "idLevel"), LookupString("LOADING_LEVEL_NUMBER") + L" 41");
    EXPECT_EQ(Text(*briefing, "idPretext"), LookupString("LEVEL_NOT_AVAILABLE"));
    EXPECT_EQ(Text(*briefing, "idTasks"), L"");
    UpdateUntilReady(*briefing);
    briefing->Continue();
    EXPECT_EQ(router->mNextKind, Kit::DialogKind::Map);
}

TEST_F(LoadLevelDlg, MiniGameLevelsShowTheTutorialPages)
{
    // The third picture is the stone of the colour the level asks for: the yellow coin (cel 2), the
    // red diamond (5), the blue square (6) or the green cross (7).
    struct Case
    {
        int level;
        const char* colour;
        int cels[3];
        const char* texts[3];
    };
    const Case cases[] = {
        {10, "yellow", {0, 1, 2}, {"BLAST_LOAD_1", "BLAST_LOAD_2", "BLAST_LOAD_3"}},
        {20, "red", {3, 1, 5}, {"BLAST_LOAD_4", "BLAST_LOAD_2", "BLAST_LOAD_3"}},
        {30, "blue", {4, 3, 6}, {"BLAST_LOAD_5", "BLAST_LOAD_4", "BLAST_LOAD_3"}},
        {40, "green", {4, 3, 7}, {"BLAST_LOAD_5", "BLAST_LOAD_4", "BLAST_LOAD_3"}},
    };
    pugi::xml_document blast;
    ASSERT_TRUE(blast.load_file(Kit::kBlastLevelsPath));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        EXPECT_STREQ(blast.child("levels").find_child_by_attribute("level", "index", std::to_string(c.level).c_str())
                         .attribute("collect_color").value(),
                     c.colour)
            << "the level's colour in " << Kit::kBlastLevelsPath;
        auto briefing = Briefing(c.level);
        EXPECT_TRUE(briefing->mMinigame);
        EXPECT_EQ(Text(*briefing, "idLevel"), LookupString("LOADING_MINIGAME"));
        for (const char* id : {"idPretext", "idTasks", "idTask"})
            EXPECT_EQ(Text(*briefing, id), L"") << id;
        for (int i = 0; i < 3; ++i) {
            const std::string n = std::to_string(i + 1);
            auto& image = Control<Kit::NImage>(*briefing, "idMinigameImage" + n);
            EXPECT_EQ(image.mImage, LookupImage("IMAGE_LLOAD_MINIGAME_TUTORIAL", false));
            EXPECT_EQ(image.mCel, c.cels[i]);
            EXPECT_EQ(Text(*briefing, "idMinigameText" + n), LookupString(c.texts[i]));
        }
        // The page uses the screen: no band of it taller than a quarter of the screen stays empty.
        EXPECT_LE(popuptest::TallestEmptyBand(*briefing).height, briefing->mHeight / 4);
        UpdateUntilReady(*briefing);
        // The first mini-game briefing opens the game's introduction, which holds the bar until
        // it is closed; later ones do not.
        EXPECT_EQ(router->mIntroductionOpen, c.level == 10);
        if (router->mIntroductionOpen) {
            EXPECT_FALSE(briefing->mReady);
            ASSERT_GT(router->GetStackSize(), 0u);
            auto* introduction = dynamic_cast<Kit::BlastBeforeDlg*>(router->GetStackDialog(router->GetStackSize() - 1));
            ASSERT_NE(introduction, nullptr);
            // The popup is as tall as what it holds: its text, then its button, with no empty band
            // taller than a quarter of it.
            EXPECT_LE(popuptest::TallestEmptyBand(*introduction).height, introduction->mHeight / 4);
            introduction->Continue();
            UpdateUntilReady(*briefing);
        }
        briefing->Continue();
        EXPECT_EQ(router->mNextKind, Kit::DialogKind::Blast);
        EXPECT_EQ(router->mLevelIndex, c.level);
    }
}

// A board level's briefing shows its map right of the task lines and above the bar; the mini-game's
// pages hide it, so that their three pictures show.
TEST_F(LoadLevelDlg, TheMapShowsBesideTheTasksOfABoardLevelOnly)
{
    for (const int level : {1, 20}) {
        SCOPED_TRACE(level);
        router->ShowLoadLevel(level);
        FinishFades();
        auto* briefing = dynamic_cast<Kit::LoadLevelDlg*>(router->GetCurrentScreen());
        ASSERT_NE(briefing, nullptr);
        const auto& image = Control<Kit::NImage>(*briefing, "idBoardImage");
        Kit::Image* map = LookupImage("IMAGE_LLOAD_MAP", false);
        ASSERT_NE(map, nullptr);
        EXPECT_EQ(image.mImage, level == 1 ? map : nullptr);
        const auto& tasks = Control<Kit::NText>(*briefing, "idTasks");
        const auto& bar = Control<Kit::NProgressBar>(*briefing, "idProgressBar");
        EXPECT_GE(image.mX, tasks.mX + tasks.mWidth);
        EXPECT_LE(image.mY + image.mHeight, bar.mY);
        const auto [shown, opaque] = PictureShown(DrawTree(), map, briefing->mX + image.mX, briefing->mY + image.mY);
        EXPECT_GT(opaque, map->GetWidth() * map->GetHeight() / 2);
        if (level == 1)
            EXPECT_EQ(shown, opaque);
        else
            EXPECT_LT(shown, opaque / 20);
    }
}

// Each land of the campaign has its own map: the meadows', the snowfields', the mountains' and the
// desert's, four different pictures, each shown whole beside the tasks of its levels.
TEST_F(LoadLevelDlg, EachLandShowsItsOwnMap)
{
    struct Land
    {
        int level;
        const char* map;
    };
    const Land lands[] = {{1, "IMAGE_LLOAD_MAP"},      {9, "IMAGE_LLOAD_MAP"},      {12, "IMAGE_LLOAD_MAP_EP02"},
                          {19, "IMAGE_LLOAD_MAP_EP02"}, {23, "IMAGE_LLOAD_MAP_EP03"}, {35, "IMAGE_LLOAD_MAP_EP04"}};
    std::vector<Kit::Image*> maps;
    for (const Land& land : lands) {
        SCOPED_TRACE(land.level);
        router->ShowLoadLevel(land.level);
        FinishFades();
        auto* briefing = dynamic_cast<Kit::LoadLevelDlg*>(router->GetCurrentScreen());
        ASSERT_NE(briefing, nullptr);
        const auto& image = Control<Kit::NImage>(*briefing, "idBoardImage");
        Kit::Image* map = LookupImage(land.map, false);
        ASSERT_NE(map, nullptr) << land.map;
        EXPECT_EQ(image.mImage, map);
        const auto [shown, opaque] = PictureShown(DrawTree(), map, briefing->mX + image.mX, briefing->mY + image.mY);
        EXPECT_GT(opaque, map->GetWidth() * map->GetHeight() / 2);
        EXPECT_EQ(shown, opaque);
        if (std::find(maps.begin(), maps.end(), map) == maps.end()) maps.push_back(map);
    }
    // Four pictures, each differing from the others in over a tenth of its pixels.
    ASSERT_EQ(maps.size(), 4u);
    for (size_t a = 0; a < maps.size(); ++a)
        for (size_t b = a + 1; b < maps.size(); ++b) {
            auto* first = dynamic_cast<Kit::MemoryImage*>(maps[a]);
            auto* second = dynamic_cast<Kit::MemoryImage*>(maps[b]);
            ASSERT_TRUE(first && second);
            ASSERT_EQ(first->GetWidth() * first->GetHeight(), second->GetWidth() * second->GetHeight());
            const int count = first->GetWidth() * first->GetHeight();
            int differ = 0;
            for (int i = 0; i < count; ++i)
                differ += first->GetPixels()[i] != second->GetPixels()[i] ? 1 : 0;
            EXPECT_GT(differ, count / 10) << a << " and " << b;
        }
}

TEST_F(LoadLevelDlg, TheBarFillsForThreeAndAHalfSecondsThenInputContinues)
{
    auto briefing = Briefing(1);
    auto& bar = Control<Kit::NProgressBar>(*briefing, "idProgressBar");
    const std::wstring label = bar.GetCaption().mText;
    for (int i = 0; i < 100; ++i)
        briefing->OnUpdate();
    EXPECT_FLOAT_EQ(bar.mProgress, float(briefing->mTimer.elapsed) / 3500.0f);
    EXPECT_NEAR(bar.mProgress, 1000.0f / 3500.0f, 0.01f);
    // Presses, Enter and Escape before the timer fired do nothing.
    briefing->OnMouseDown(10, 10, 1);
    briefing->OnControlSignal(nullptr, "keycode", "enter");
    briefing->OnControlSignal(nullptr, "keycode", "escape");
    EXPECT_EQ(router->mNextKind, Kit::DialogKind::None);
    EXPECT_EQ(bar.GetCaption().mText, label);
    const int more = UpdateUntilReady(*briefing);
    EXPECT_GE(100 + more, 350);
    EXPECT_LE(100 + more, 351);
    EXPECT_EQ(bar.GetCaption().mText, LookupString("CLICK_TO_CONTINUE_2"));
    const float filled = bar.mProgress;
    for (int i = 0; i < 50; ++i)
        briefing->OnUpdate();
    EXPECT_FLOAT_EQ(bar.mProgress, filled) << "the bar keeps its last value";
    briefing->OnMouseDown(500, 300, -1);
    EXPECT_EQ(router->mNextKind, Kit::DialogKind::Level);
    EXPECT_EQ(router->mLevelIndex, 1);

    for (const char* key : {"enter", "escape"}) {
        auto again = Briefing(1);
        UpdateUntilReady(*again);
        router->mNextKind = Kit::DialogKind::None;
        again->OnControlSignal(nullptr, "keycode", key);
        EXPECT_EQ(router->mNextKind, Kit::DialogKind::Level) << key;
    }
}

TEST_F(LoadLevelDlg, LevelTenIntroducesTheMiniGameOncePerProfile)
{
    ASSERT_EQ(profiles.mProfile.miniGameTutorialShown, 0);
    auto briefing = Briefing(10);
    for (int i = 0; i < 4; ++i)
        briefing->OnUpdate();
    EXPECT_EQ(profiles.mProfile.miniGameTutorialShown, 0);
    for (int i = 0; i < 3; ++i)
        briefing->OnUpdate();
    EXPECT_EQ(profiles.mProfile.miniGameTutorialShown, 1) << "after 50 ms";
    Kit::ProfileManager reread;
    reread.SetUser(L"MAPTEST");
    EXPECT_EQ(reread.mProfile.miniGameTutorialShown, 1) << "and saved";
    auto next = std::make_unique<Kit::LoadLevelDlg>(&app, 10);
    EXPECT_FALSE(next->GetSignals().HasQueuedSignals()) << "the next visit does not ask again";
    auto twenty = std::make_unique<Kit::LoadLevelDlg>(&app, 20);
    EXPECT_FALSE(twenty->GetSignals().HasQueuedSignals());

    // While the introduction is open the bar stands still.
    router->mIntroductionOpen = true;
    const int32_t elapsed = briefing->mTimer.elapsed;
    for (int i = 0; i < 100; ++i)
        briefing->OnUpdate();
    EXPECT_EQ(briefing->mTimer.elapsed, elapsed);
    router->mIntroductionOpen = false;
    briefing->OnUpdate();
    EXPECT_GT(briefing->mTimer.elapsed, elapsed);
}

} // namespace
