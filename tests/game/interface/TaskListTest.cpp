// The level tasks and the task line: counting down, following the stock, the texts of the line,
// the anchors of the task comets and where the line is drawn.
#include "RecordingFont.h"
#include "game/BoardTestSupport.h"
#include "game/SoundFakes.h"

#include "game/LevelTask.h"
#include "game/interface/TasksList.h"
#include "game/managers/LevelManager.h"

#include "duzeze/appframework/graphics/Graphics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace boardtest;
using Kit::SharedPtr;

// TaskEnds looks for this id as the literal "Play 3#", so the two must change together.
constexpr int kTaskEnd = 3;

class TaskList : public BoardFixture
{
protected:
    // Kept here as well as in the app, so that the tests can read the log of what was played.
    gametest::FakeSounds* sounds = new gametest::FakeSounds();

    TaskList()
    {
        app->mSoundManager = sounds;
        gametest::RegisterSounds(*app, {{"SND_TASKEND", kTaskEnd}});
        app->SetString("BUILD", L"Build");
        app->SetString("GATHER", L"Gold");
        app->SetString("GAME_TASK_X_LEFT", L"(%d left)");
    }
    SharedPtr<LevelTask> Task(int32_t count, const std::string& textId, const std::string& tag)
    {
        auto task = Kit::MakeShared<LevelTask>();
        task->Set(count, textId, tag);
        return task;
    }
    int TaskEnds() const
    {
        // rfind with position 0 can match only at the start of an entry, which makes it a prefix
        // test.
        return int(std::count_if(sounds->log.begin(), sounds->log.end(),
                                 [](const std::string& l) { return l.rfind("Play 3#", 0) == 0; }));
    }
    // Rebuilds the display text before returning it, so each call reflects the task's state at
    // that moment.
    static std::wstring Built(LevelTask& task)
    {
        task.BuildText(L"^ffffff^", L"^000000^", L"|IMG_II_TASK_C|", L"|IMG_II_TASK_I|");
        return task.display;
    }
};

TEST_F(TaskList, ACountOfZeroNeedsOneEvent)
{
    auto task = Task(0, "BUILD", "road_1");
    EXPECT_EQ(1, task->requiredCount);
    EXPECT_EQ(1, task->remainingCount);
    EXPECT_EQ(L"Build", task->text);
    EXPECT_FALSE(task->resourceTask);
    task->CountDown();
    EXPECT_TRUE(task->done);
}

TEST_F(TaskList, ACountingTaskShowsWhatIsLeftAndEndsWithItsSound)
{
    auto task = Task(3, "BUILD", "house");
    EXPECT_EQ(L"^ffffff^|IMG_II_TASK_I|Build   ", Built(*task));
    task->CountDown();
    EXPECT_EQ(L"^ffffff^|IMG_II_TASK_I|Build (2 left)   ", Built(*task));
    task->CountDown();
    EXPECT_EQ(L"^ffffff^|IMG_II_TASK_I|Build (1 left)   ", Built(*task));
    EXPECT_EQ(0, TaskEnds());
    task->CountDown();
    EXPECT_TRUE(task->done);
    EXPECT_EQ(1, TaskEnds());
    EXPECT_EQ(L"^ffffff^|IMG_II_TASK_C|Build   ", Built(*task));
    // Again on a done task: the sound again, still done.
    task->CountDown();
    EXPECT_TRUE(task->done);
    // Counting down past the end leaves the remainder at 0 rather than going negative.
    EXPECT_EQ(0, task->remainingCount);
    EXPECT_EQ(2, TaskEnds());
}

TEST_F(TaskList, AResourceTaskFollowsTheStockUntilItsCometCounts)
{
    auto task = Task(100, "GATHER", "resource_gold");
    EXPECT_TRUE(task->resourceTask);
    Kit::GetResources()->gold = 120;
    task->UpdateFromStock();
    // 100 - 120 is held at 0. Reaching the amount does not complete a resource task: done stays
    // false and the text still reads "(0 left)".
    EXPECT_EQ(0, task->remainingCount);
    EXPECT_EQ(L"^ffffff^|IMG_II_TASK_I|Gold (0 left)   ", Built(*task));
    EXPECT_FALSE(task->done);
    Kit::GetResources()->gold = 30;
    // UpdateFromStock is not called after the gold changes, so the 70 (100 - 30) shows that
    // building the text reads the stock again.
    EXPECT_EQ(L"^ffffff^|IMG_II_TASK_I|Gold (70 left)   ", Built(*task));

    struct Case
    {
        const char* tag;
        // A pointer to member lets the same loop body fill a different resource for each tag.
        int32_t Kit::Resources::*amount;
    };
    const Case cases[] = {{"resource_food", &Kit::Resources::food},
                          {"resource_wood", &Kit::Resources::wood},
                          {"resource_stones", &Kit::Resources::stones},
                          {"resource_gold", &Kit::Resources::gold}};
    // The stock is reset for each case so that an amount from an earlier one cannot satisfy the
    // next. With 7 in stock out of 10, 3 remain.
    for (const Case& c : cases) {
        *Kit::GetResources() = Kit::Resources();
        (*Kit::GetResources()).*c.amount = 7;
        auto t = Task(10, "GATHER", c.tag);
        t->UpdateFromStock();
        EXPECT_EQ(3, t->remainingCount) << c.tag;
    }
    // A tag naming no resource counts as stock 0; a counting task ignores the stock.
    auto odd = Task(10, "GATHER", "resource_xyz");
    EXPECT_TRUE(odd->resourceTask);
    odd->UpdateFromStock();
    EXPECT_EQ(10, odd->remainingCount);
    // "food" is also the name of a stock field, but without the "resource_" prefix it does not tie
    // the task to the stock.
    auto counted = Task(4, "BUILD", "food");
    counted->UpdateFromStock();
    EXPECT_EQ(4, counted->remainingCount);
}

// The count text is data from the string table. Given to a printf-style formatter, %s and %n would
// use arguments that were never passed; here they come through unchanged, and no number appears.
TEST_F(TaskList, AHostileCountTextIsShownAsWritten)
{
    app->SetString("GAME_TASK_X_LEFT", L"%s%n");
    auto task = Task(3, "BUILD", "house");
    task->CountDown();
    EXPECT_EQ(L"^ffffff^|IMG_II_TASK_I|Build %s%n   ", Built(*task));
}

TEST_F(TaskList, TheLineAnchorsEachTaskAfterTheOnesBeforeIt)
{
    std::vector<interfacetest::DrawnText> drawn;
    interfacetest::RecordingFont font(&drawn);
    Kit::TasksList list;
    EXPECT_FALSE(list.mClip);
    list.font = &font;
    list.SetBounds(95, 0, 834, 18);
    auto first = Task(3, "BUILD", "house");
    auto second = Task(1, "GATHER", "mine");
    Kit::LevelManager level;
    level.SetTasks({first, second});
    list.Refresh(level);
    const std::wstring firstLine = L"^ffffff^|IMG_II_TASK_I|Build   ";
    EXPECT_EQ(firstLine + L"^ffffff^|IMG_II_TASK_I|Gold   ", list.taskLine);
    EXPECT_EQ(95 + 16, first->anchorX);
    // The font counts every character, markup included: 8 for the colour code, 15 for the icon and
    // 8 for "Build" with its spaces make 31, so the width is 186 and the second anchor 95 + 16 +
    // 186 = 297.
    EXPECT_EQ(int32_t(firstLine.size()) * 6, first->width);
    EXPECT_EQ(95 + 16 + first->width, second->anchorX);

    // Drawn at x 10 on the baseline ascent - ascent padding (8 - 2).
    Kit::Graphics g(nullptr);
    list.OnDraw(&g);
    ASSERT_FALSE(drawn.empty());
    EXPECT_EQ(10, drawn[0].x);
    EXPECT_EQ(6, drawn[0].y);
    // The colour code is consumed and starts a new run, so the first entry ends before the second
    // task. The icon tag stays because this font records its text as given.
    EXPECT_EQ(L"|IMG_II_TASK_I|Build   ", drawn[0].text);

    // An empty task in the list.
    level.tasks.push_back(SharedPtr<LevelTask>());
    // Refresh does not skip a null entry; the exception reaches the caller. This stands last
    // because the list keeps that entry from here on.
    EXPECT_THROW(list.Refresh(level), yasper::NullPointerException);
}

} // namespace
