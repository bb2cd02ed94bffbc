// Every level of the campaign can be reached: the router's briefing of each of the 40 levels shows
// the level (or the mini-game's page) and loads what it needs, without a trace line.
#include "MapTestSupport.h"
#include "OpenTraceFile.h"

#include "dialogs/LoadLevelDlg.h"

#include "tavro/NText.h"

#include <set>

namespace {

// The levels whose briefing is checked: all 40 of the map, the board levels and the mini-game's
// 10, 20, 30 and 40.
std::set<int> CampaignLevels()
{
    std::set<int> levels;
    for (int level = 1; level <= 40; ++level)
        levels.insert(level);
    return levels;
}

class Campaign : public maptest::MapFront
{
protected:
    std::wstring Text(Kit::NDialog& dialog, const std::string& id)
    {
        return Control<Kit::NText>(dialog, id).mText;
    }
    // Every image of the manifest's group is loaded (and the group has some).
    void ExpectGroupLoaded(const std::string& group)
    {
        const auto& groups = app.mResourceManager->GetGroups();
        const auto found = groups.find(group);
        ASSERT_NE(found, groups.end()) << "group " << group << " is not in the manifest";
        int images = 0;
        for (const Kit::ResourceManager::BaseRes* res : found->second) {
            if (res->mKind != Kit::ResourceKind_Image || res->mProgramSupplied) continue;
            ++images;
            EXPECT_NE(LookupImage(res->mId, false), nullptr) << group << ": " << res->mId;
        }
        EXPECT_GT(images, 0) << group;
    }
};

TEST_F(Campaign, EveryBriefingLoads)
{
    const std::set<int> levels = CampaignLevels();
    const std::wstring notAvailable = LookupString("LEVEL_NOT_AVAILABLE");
    for (int level : levels) {
        SCOPED_TRACE("level " + std::to_string(level));
        const size_t traced = tracetest::OpenTraceText().size();
        router->ShowLoadLevel(level);
        FinishFades();
        auto* briefing = dynamic_cast<Kit::LoadLevelDlg*>(router->GetCurrentScreen());
        ASSERT_NE(briefing, nullptr);
        EXPECT_EQ(briefing->mLevelNumber, level);
        EXPECT_FALSE(briefing->mNotAvailable);
        if (level % 10 == 0) {
            EXPECT_TRUE(briefing->mMinigame);
            EXPECT_EQ(Text(*briefing, "idLevel"), LookupString("LOADING_MINIGAME"));
            EXPECT_EQ(Text(*briefing, "idMinigameText1"), LookupString(level == 10 ? "BLAST_LOAD_1" : level == 20 ? "BLAST_LOAD_4" : "BLAST_LOAD_5"));
        } else {
            EXPECT_FALSE(briefing->mMinigame);
            EXPECT_EQ(Text(*briefing, "idLevel"), LookupString("LOADING_LEVEL_NUMBER") + L" " + std::to_wstring(level));
            const std::string pretext = briefing->GetPretext();
            EXPECT_FALSE(pretext.empty());
            EXPECT_FALSE(LookupString(pretext).empty()) << pretext;
            EXPECT_EQ(Text(*briefing, "idPretext"), LookupString(pretext));
            EXPECT_NE(Text(*briefing, "idPretext"), notAvailable);
            EXPECT_FALSE(game.levelData->GetTasksText().empty());
            EXPECT_EQ(Text(*briefing, "idTasks"), game.levelData->GetTasksText());
            ExpectGroupLoaded(game.levelData->resSection);
            ExpectGroupLoaded(game.levelData->episodeSection);
        }
        const std::string trace = tracetest::OpenTraceText();
        EXPECT_EQ(trace.size(), traced) << trace.substr(std::min(traced, trace.size()));
    }
}

} // namespace
