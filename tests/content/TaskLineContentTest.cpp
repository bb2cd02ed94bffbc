// The content check of the heads-up task line: drawn whole across the top panel, it must end short
// of the "+" badge on the bonus bar's lid on every board level, with each string table the game
// ships, whatever state its tasks are in; the level generator measures it the same way.
#include "ShippedContent.h"

#include "game/LevelData.h"
#include "game/LevelTask.h"
#include "game/Resources.h"
#include "game/interface/MainWidget.h"
#include "game/interface/TasksList.h"

#include "tools/levelgen/TaskLine.h"

#include "duzeze/appframework/app/AppBase.h"
#include "duzeze/appframework/core/Common.h"
#include "duzeze/appframework/graphics/Font.h"
#include "duzeze/appframework/graphics/Graphics.h"
#include "duzeze/appframework/graphics/MemoryImage.h"
#include "duzeze/appframework/resources/ResourceManager.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

namespace {

const char* const kTables[] = {"res\\xml\\string.xml", "res\\xml\\string_rus.xml"};

class ContentTaskLine : public contenttest::ShippedContent
{
protected:
    ContentTaskLine()
    {
        EXPECT_TRUE(app.mResourceManager->LoadResources("INGAME_INTERFACE")) << app.mResourceManager->GetErrorText();
    }

    // Switches the program to the string table.
    void UseTable(const char* table)
    {
        app.mStringProperties.clear();
        app.mStringsFile = table;
        ASSERT_TRUE(app.LoadStringTable()) << table;
    }

    // The level as the program loads it (its tasks' texts from the table in use).
    static Kit::SharedPtr<LevelData> Level(int number)
    {
        auto data = Kit::MakeShared<LevelData>();
        char nn[8];
        std::snprintf(nn, sizeof nn, "%02d", number);
        EXPECT_TRUE(LoadLevelData(*data, number, nn)) << "level " << number;
        return data;
    }

    // The room of the line on the panel: from its first icon to the margin short of the "+".
    static int32_t Room(const Kit::MainWidget& panel)
    {
        return Kit::MainWidget::kBonusPlusX - Kit::MainWidget::kTaskLineMargin -
               (panel.taskList->mX + Kit::TasksList::kTextX);
    }

    // Puts the task in a state: done, or open with `left` still to go (a resource task through the
    // stock, as in play).
    static void SetState(LevelTask& task, bool done, int32_t left)
    {
        task.done = done;
        task.remainingCount = left;
        if (!task.resourceTask) return;
        Kit::Resources& stock = *Kit::GetResources();
        const int32_t amount = task.requiredCount - left;
        if (task.tag == "resource_food") stock.food = amount;
        if (task.tag == "resource_wood") stock.wood = amount;
        if (task.tag == "resource_gold") stock.gold = amount;
        if (task.tag == "resource_stones") stock.stones = amount;
    }

    // The widest the level's line gets as the list draws it: each task in its widest state (done,
    // open, or under way with any count from required - 1 down to 1), the line from its first icon
    // to the end of its last text.
    static int32_t WidestLine(std::vector<Kit::SharedPtr<LevelTask>>& tasks, Kit::TasksList& list)
    {
        Kit::Graphics measure(nullptr);
        measure.SetFont(list.font);
        auto drawn = [&measure](std::wstring text) {
            while (!text.empty() && text.back() == L' ')
                text.pop_back();
            return measure.DrawTaggedString(text, 0, 0, -1, -1, false, 0, -1);
        };
        std::set<std::string> resources;
        for (const Kit::SharedPtr<LevelTask>& task : tasks) {
            // One resource task of a kind: the stock holds one amount of it.
            if (task->resourceTask) {
                EXPECT_TRUE(resources.insert(task->tag).second) << task->tag;
            }
            struct State
            {
                bool done;
                int32_t left;
            };
            std::vector<State> states = {{true, 0}};
            for (int32_t left = 1; left <= task->requiredCount; ++left)
                states.push_back({false, left});
            State widest = states.front();
            int32_t widestWidth = -1;
            for (const State& state : states) {
                SetState(*task, state.done, state.left);
                task->BuildText(list.whiteTag, list.blackTag, list.doneIcon, list.notDoneIcon);
                const int32_t width = drawn(task->display);
                if (width > widestWidth) {
                    widest = state;
                    widestWidth = width;
                }
            }
            SetState(*task, widest.done, widest.left);
        }
        list.Refresh(tasks);
        return drawn(list.taskLine);
    }

    // "" when the level's line fits the room, else the level, the table and the overflow.
    static std::string Overflow(int number, const char* table, int32_t width, int32_t room)
    {
        if (width <= room) return "";
        return "level " + std::to_string(number) + " with " + table + ": the task line is " + std::to_string(width) +
               " pixels wide, " + std::to_string(width - room) + " over its " + std::to_string(room);
    }
};

// The room ends short of the "+" badge the lid's picture shows: its ring's left edge on the row
// through the badge's middle is the first gold pixel from the lid's left end, at kBonusPlusX.
TEST_F(ContentTaskLine, TheRoomEndsShortOfTheBadgeOnTheBonusLid)
{
    auto* lid = dynamic_cast<Kit::MemoryImage*>(LookupImage("IMAGE_II_MAINBAR_BONUS_COVER", false));
    ASSERT_NE(lid, nullptr);
    const int row = 24;
    int gold = -1;
    for (int x = 0; x < lid->mWidth && gold < 0; ++x) {
        const uint32_t argb = lid->GetPixels()[size_t(row) * size_t(lid->mWidth) + size_t(x)];
        const int r = int((argb >> 16) & 0xFF), g = int((argb >> 8) & 0xFF), b = int(argb & 0xFF);
        if (r >= 200 && g >= 150 && b < 120 && (argb >> 24) >= 200) gold = x;
    }
    EXPECT_EQ(Kit::MainWidget::kBonusCoverX + gold, Kit::MainWidget::kBonusPlusX);

    // The generator allows the line as many pixels as the panel has, with a margin to the badge.
    Kit::MainWidget panel;
    EXPECT_EQ(Room(panel), levelgen::kTaskLineRoom);
    EXPECT_GE(Kit::MainWidget::kTaskLineMargin, 8);
}

// Every board level's line, at its widest, ends within the room with both string tables; the
// generator's measure (which refuses a level whose line does not fit) gives the same width.
TEST_F(ContentTaskLine, EveryBoardLevelsLineEndsShortOfThePlus)
{
    levelgen::TaskLineContent content;
    std::string fault;
    ASSERT_TRUE(levelgen::ReadTaskLineContent(QUORVALE_SOURCE_DIR, content, fault)) << fault;
    ASSERT_EQ(content.tables.size(), std::size(kTables));
    Kit::MainWidget panel;
    const int32_t room = Room(panel);
    int checked = 0;
    for (size_t t = 0; t < std::size(kTables); ++t) {
        UseTable(kTables[t]);
        for (int number = 1; number <= 39; ++number) {
            if (number % 10 == 0) continue;
            Kit::SharedPtr<LevelData> data = Level(number);
            ASSERT_FALSE(data->tasks.empty()) << "level " << number;
            const int32_t width = WidestLine(data->tasks, *panel.taskList);
            EXPECT_EQ("", Overflow(number, kTables[t], width, room));
            // The generator measures the description's tasks alike.
            std::vector<levelgen::TaskEntry> entries;
            pugi::xml_document& document = *data->levelDocument;
            for (pugi::xml_node task : document.child("root").child("taskslist").children("task"))
                entries.push_back({task.attribute("complete_tag").value(), task.attribute("complete_count").as_int(),
                                   task.attribute("text").value(), 0});
            EXPECT_EQ(width, levelgen::TaskLineWidth(entries, content, content.tables[t])) << "level " << number << " with "
                                                                                               << kTables[t];
            ++checked;
        }
    }
    EXPECT_EQ(checked, 2 * 36);
}

// The check names a line that runs past the room: level 39's first round of tasks, nine of them,
// with its overflow; and a line that ends exactly at the room's end passes.
TEST_F(ContentTaskLine, ALineTooWideIsNamedWithItsOverflow)
{
    UseTable(kTables[0]);
    Kit::MainWidget panel;
    auto task = [](const std::string& tag, int32_t count, const std::string& text) {
        auto made = Kit::MakeShared<LevelTask>();
        made->Set(count, "", tag);
        made->text = ToWide(text);
        return made;
    };
    std::vector<Kit::SharedPtr<LevelTask>> tasks = {
        task("boat_1", 1, "Build the boat station of the western oasis"),
        task("mine_1", 1, "Build the gold mine on the western island"),
        task("boat_2", 1, "Build the boat station of the eastern oasis"),
        task("artefakt_1", 1, "Dig out the crown of the desert kings"),
        task("mine_2", 1, "Build the gold mine in the eastern dunes"),
        task("road_39", 1, "Build the great caravan road"),
        task("resource_gold", 120, "Store 120 gold"),
        task("resource_stones", 30, "Store 30 stones"),
        task("resource_food", 60, "Store 60 food"),
    };
    const int32_t width = WidestLine(tasks, *panel.taskList);
    EXPECT_EQ(Overflow(39, kTables[0], width, Room(panel)),
              "level 39 with res\\xml\\string.xml: the task line is " + std::to_string(width) + " pixels wide, " +
                  std::to_string(width - 782) + " over its 782");
    EXPECT_GT(width, 1600);
    // The counts still to go widen the line: "(119 left)" after the gold, "(29 left)", "(59 left)".
    tasks.resize(6);
    const int32_t withoutCounts = WidestLine(tasks, *panel.taskList);
    Kit::Graphics measure(nullptr);
    measure.SetFont(panel.taskList->font);
    EXPECT_EQ(width - withoutCounts,
              measure.DrawTaggedString(L"   |IMG_II_TASK_I|Store 120 gold (119 left)   |IMG_II_TASK_I|Store 30 stones (29 "
                                       L"left)   |IMG_II_TASK_I|Store 60 food (59 left)",
                                       0, 0, -1, -1, false, 0, -1));
    EXPECT_EQ("", Overflow(39, kTables[0], 782, 782));
    EXPECT_NE("", Overflow(39, kTables[0], 783, 782));
}

} // namespace
