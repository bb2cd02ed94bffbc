// Every level of the campaign can be reached: the router's briefing of each of the 40 levels shows
// the level (or the mini-game's page) and loads what it needs, without a trace line.
#include "MapTestSupport.h"
#include "OpenTraceFile.h"

#include "dialogs/LoadLevelDlg.h"

#include "duzeze/appframework/core/Common.h"
#include "duzeze/appframework/graphics/Font.h"
#include "duzeze/appframework/graphics/Graphics.h"
#include "tavro/NText.h"

#include <algorithm>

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

class Briefings : public maptest::MapFront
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

TEST_F(Briefings, EveryBriefingLoads)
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

// Below its "Tasks:" heading each task line shows whole: the task area lies under the heading and
// the lines, wrapped in its width, fit its height, for each level and for six of the campaign's
// longest task line.
TEST_F(Briefings, EveryTaskLineShowsWholeBelowItsHeading)
{
    std::wstring longest;
    size_t most = 0;
    for (int level = 1; level <= 39; ++level) {
        if (level % 10 == 0) continue;
        SCOPED_TRACE("level " + std::to_string(level));
        router->ShowLoadLevel(level);
        FinishFades();
        auto* briefing = dynamic_cast<Kit::LoadLevelDlg*>(router->GetCurrentScreen());
        ASSERT_NE(briefing, nullptr);
        const Kit::NText& heading = Control<Kit::NText>(*briefing, "idTask");
        const Kit::NText& tasks = Control<Kit::NText>(*briefing, "idTasks");
        EXPECT_EQ(heading.mText, LookupString("LEVEL_TASKS"));
        EXPECT_FALSE(heading.mText.empty());
        EXPECT_TRUE(heading.mVisible);
        EXPECT_TRUE(tasks.mVisible);
        EXPECT_GE(tasks.mY, heading.mY + heading.mHeight) << "the lines start below the heading";
        ASSERT_NE(tasks.mFont, nullptr);
        Kit::Graphics measure(nullptr);
        measure.SetFont(tasks.mFont);
        const std::wstring text = tasks.mText;
        const int32_t height = measure.MeasureWrappedHeight(tasks.mWidth, text, -1);
        EXPECT_LE(height, tasks.mHeight) << ToNarrow(text);
        // The first line follows the heading: the text's top, as the label aligns it, lies less than
        // a line below the heading's bottom.
        const int32_t top = tasks.mY + (tasks.mVAlign == 0   ? (tasks.mHeight - height) / 2
                                        : tasks.mVAlign == 1 ? tasks.mHeight - height
                                                             : 0);
        EXPECT_LT(top - (heading.mY + heading.mHeight), tasks.mFont->GetLineSpacing());
        most = std::max(most, game.levelData->tasks.size());
        for (size_t start = 0; start <= text.size();) {
            const size_t end = std::min(text.find(L'\n', start), text.size());
            if (measure.MeasureWrappedHeight(tasks.mWidth, text.substr(start, end - start), -1) >
                measure.MeasureWrappedHeight(tasks.mWidth, longest, -1))
                longest = text.substr(start, end - start);
            start = end + 1;
        }
        if (level == 39) {
            std::wstring six = longest;
            for (int k = 1; k < 6; ++k)
                six += L"\n" + longest;
            EXPECT_LE(measure.MeasureWrappedHeight(tasks.mWidth, six, -1), tasks.mHeight) << "six tasks";
        }
    }
    EXPECT_GE(most, 4u);
}

} // namespace
