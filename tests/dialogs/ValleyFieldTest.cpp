// The valley field: construction and destruction, the unlocks of the finished levels, the frame
// step and the worker tasks, on the tiny valley of tests/data/valley.
#include "ValleyTestSupport.h"
#include "tests/game/DrawTestSupport.h"

#include "game/ItemFactory.h"
#include "game/LevelData.h"
#include "game/TemplateMap.h"
#include "game/items/buildings/Building.h"

#include "duzeze/appframework/graphics/Graphics.h"
#include "duzeze/appframework/graphics/MemoryImage.h"
#include "tavro/EventCode.h"

namespace {

using Kit::SharedPtr;
using valleytest::ValleyFixture;
using testing_content::ContentRoot;

// Checks a valley field from its construction to its release. A test first sets up the player's
// data with Finish, Stored and Unlock and then calls Open, which builds the field from that data.
// Open(0) is a plain visit, where the unlock lists are applied at once; Open(1) is the return from
// a level, where the newest list can be held back for the reveal. The outcome is read from the
// field's item lists and unlock maps. After that, Frames moves the field on in steps of 10 ms, and
// game events reach it through the shared events manager.
class ValleyField : public ValleyFixture
{
protected:
    // Marks the first visit as done before any field is opened. With the flag at 0 the tutorial
    // would open on the second frame and the field would stand still under it, which would upset
    // every count of frames or elapsed time.
    ValleyField() { profiles->mProfile.valleyFlag = 1; }

    static bool OnBoard(Kit::NValleyField& field, const std::string& name) { return bool(field.FindItemByName(name)); }
    // The bridge has been completed (its "frame" + 1) and taken out of the drawn items; the valley
    // board keeps completed bridges in its item list.
    static bool Completed(Kit::NValleyField& field, const std::string& name)
    {
        // The name still finds a completed bridge, so the lookup alone proves nothing. The frame
        // has to be 3, that is 2 plus the 1 of the completion, and itemsContainer must have let
        // the bridge go; a bridge that was merely removed does not pass.
        auto bridge = field.FindItemByName(name);
        return bridge && bridge->actionDone && bridge->frame == 3 && !field.itemsContainer.Contains(bridge.Get());
    }
    // A missing item gives (-1, -1), so it cannot be mistaken for an item that stands on column 0,
    // row 0, where a replacement without a base ends up.
    static std::pair<int, int> CellOf(Kit::NValleyField& field, const std::string& name)
    {
        auto item = field.FindItemByName(name);
        return item ? std::make_pair(item->cellColumn, item->cellRow) : std::make_pair(-1, -1);
    }
    static std::vector<std::string> Names(const std::vector<SharedPtr<Kit::LevelItem>>& list)
    {
        std::vector<std::string> names;
        for (const auto& item : list)
            names.push_back(item ? item->name : "<none>");
        return names;
    }
};

using NameList = std::vector<std::string>;

TEST_F(ValleyField, ConstructionBuildsAShowcaseBoardAndDestructionUndoesIt)
{
    Finish(1);
    // Registered before the field exists, to show that opening the valley clears the shared queue
    // before the field adds itself. The object lives on the test's stack, so a registration that
    // outlived the test would point to a dead listener.
    struct Listener : Kit::EventListener
    {
        void OnEvent(Kit::Event*) override {}
    } before;
    Kit::GetEventsManager()->AddListener(&before);
    Kit::NValleyField& field = Open(0);

    // Kept in a local because the search needs the begin and the end of one and the same list of
    // calls.
    const auto calls = game->Take();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "CloseRunningGame true"), calls.end());
    EXPECT_TRUE(field.valleyMode);
    EXPECT_EQ(gCurrentBoard, &field);
    const auto& listeners = Kit::GetEventsManager()->GetListeners();
    EXPECT_EQ(std::find(listeners.begin(), listeners.end(), &before), listeners.end()) << "the queue's listeners were cleared";
    // The list holds EventListener pointers, so the field is looked up by its EventListener part,
    // whose address may differ from that of the whole object.
    EXPECT_NE(std::find(listeners.begin(), listeners.end(), static_cast<Kit::EventListener*>(&field)), listeners.end());
    EXPECT_EQ(field.columns, 64);
    EXPECT_EQ(field.rows, 44);
    EXPECT_EQ(field.levelIndex, -1);
    EXPECT_FALSE(field.animalsManager) << "no animals on a showcase board";
    EXPECT_EQ(field.unitsManager->units.size(), 10u) << "ten workers at the castle";
    for (const auto& item : field.items)
        EXPECT_FALSE(item->inLevel) << item->name;
    // The field leaves the top 54 rows free and ends at 54 + 714 = 768. The tooltip's area below
    // has the field's own size, 1024 by 714, without that offset.
    EXPECT_EQ(std::make_tuple(field.mX, field.mY, field.mWidth, field.mHeight), std::make_tuple(0, 54, 1024, 714));
    EXPECT_FALSE(field.mClip);
    EXPECT_EQ(field.mName, "idValleyField");
    EXPECT_EQ(field.valleyTooltip.areaWidth, 1024);
    EXPECT_EQ(field.valleyTooltip.areaHeight, 714);
    EXPECT_EQ(field.valleyTooltip.font, resources->GetFontThrow("FONT_INGAME_TASK_10"));
    EXPECT_EQ(field.valleyTooltip.backgroundImage, resources->GetImageThrow("IMG_II_TIPS_BG").GetImage());
    EXPECT_EQ(field.valleyTooltip.redBackgroundImage, resources->GetImageThrow("IMG_II_TIPS_RED_BG").GetImage());
    EXPECT_NE(resources->GetImageThrow("IMAGE_VALLEY_SCULPTURE").GetImage(), nullptr) << "the level's group is loaded";

    // The screen's release drops the field: the board pointer, its group and its listeners go.
    screen->Release();
    // From here on the reference named field refers to a dropped object. The remaining checks
    // therefore go through the screen, the global board pointer, the resources and the events
    // manager.
    EXPECT_EQ(screen->mField, nullptr);
    EXPECT_EQ(gCurrentBoard, nullptr);
    EXPECT_EQ(resources->unloaded, std::vector<std::string>{"LEVEL_VALLEY"});
    EXPECT_EQ(Kit::GetEventsManager()->GetListenerCount(), 0u);
    // A registration left behind would make this delivery call into the dropped field, so the
    // event is sent and the queue is run once more after the release.
    Kit::GetEventsManager()->Send(Kit::EventCode::ResourceGenerated, this);
    Kit::GetEventsManager()->Update(); // nobody is left to hear it
}

// A file that is missing, one that does not parse and one whose background picture is not among
// the valley's resources.
TEST_F(ValleyField, AValleyFileThatCannotBeReadIsAFatalDataErrorNamingIt)
{
    const std::string file = "res/xml/levels/level_valley.xml";
    // Well formed and with the valley's own resource section, so that loading gets past the parser
    // and fails only when the picture is looked up.
    const std::string noPicture =
        "<root><settings bgimage_id=\"NO_SUCH_IMAGE\" res_section=\"LEVEL_VALLEY\"/></root>";
    // The three texts fail at different points: no file at all, a file cut off inside a tag, and a
    // complete file with an unknown picture. The empty text makes the loop remove the file; the
    // next round writes it again.
    for (const std::string& text : {std::string(), std::string("<root><settings"), noPicture}) {
        if (text.empty())
            std::filesystem::remove(file);
        else
            ContentRoot::Write(file, text);
        // Prepare is expected to throw here, so the dialog is created directly and not through
        // Open. The test keeps the ownership and deletes the dialog at the end of each round.
        auto* dialog = new Kit::ValleysDlg(app.get(), 0, false);
        try {
            dialog->Prepare();
            ADD_FAILURE() << "no error";
        } catch (const Kit::FatalDataException& e) {
            // With a start position of 0, rfind can match only at the very beginning, so a result
            // of 0 means that the message starts with the path of the file. The full wording is
            // compared only for the unknown picture.
            EXPECT_EQ(std::string(e.what()).rfind(file + ": ", 0), 0u) << e.what();
            if (text == noPicture) {
                EXPECT_EQ(std::string(e.what()),
                          file + ": the <settings> element's bgimage_id \"NO_SUCH_IMAGE\" names no "
                                 "picture of the level's resources");
            }
        }
        // A failed Prepare must leave no half-built field behind, neither in the dialog nor as the
        // current board.
        EXPECT_EQ(dialog->mField, nullptr);
        EXPECT_EQ(gCurrentBoard, nullptr);
        delete dialog;
    }
}

// The achievement lists of the finished levels as the field applies them.
TEST_F(ValleyField, BrowsingAppliesTheListsUpToTheFinishedCountAndCollectsNothing)
{
    // With three finished levels the lists at 1 and 3 apply and the one at 4 does not, so the
    // finished count itself is included. The stored count of 2 makes list 3 look fresh, yet a
    // plain visit still collects nothing.
    Unlock(1, "house_a", "house_a_new");
    Unlock(3, "house_b", "house_b_new");
    Unlock(4, "house_c", "house_c_site");
    Finish(3);
    Stored(2);
    Kit::NValleyField& field = Open(0);
    EXPECT_FALSE(OnBoard(field, "house_a"));
    EXPECT_TRUE(OnBoard(field, "house_a_new"));
    EXPECT_FALSE(OnBoard(field, "house_b"));
    EXPECT_TRUE(OnBoard(field, "house_b_new"));
    EXPECT_TRUE(OnBoard(field, "house_c")) << "level index 4 is not finished";
    EXPECT_FALSE(OnBoard(field, "house_c_site"));
    EXPECT_TRUE(field.newItems.empty());
    EXPECT_TRUE(field.updatedItems.empty());
    EXPECT_TRUE(field.newUnlocks.empty());
    EXPECT_TRUE(field.updateUnlocks.empty());
}

// Five levels are finished. With a stored count of 4, list 4 is applied during construction and
// list 5 is only collected: house_a_new is created but kept off the board, and the bridge is
// collected as itself because it is completed in place. That is why replacedByNew holds the house
// alone. With a stored count of 5 nothing is fresh, and both lists are applied at once.
TEST_F(ValleyField, AfterALevelTheLastListIsCollectedUnlessTheCountIsUnchanged)
{
    Unlock(4, "house_b", "house_b_new");
    Unlock(5, "house_a", "house_a_new");
    Unlock(5, "bridge_a", "bridge_a_new");
    Finish(5);
    {
        Stored(4);
        Kit::NValleyField& field = Open(1);
        EXPECT_TRUE(OnBoard(field, "house_b_new")) << "index 4 at once";
        EXPECT_TRUE(OnBoard(field, "house_a")) << "index 5 waits for its reveal";
        EXPECT_FALSE(OnBoard(field, "house_a_new"));
        // Both bases of list 5 count as new, since no earlier list names them. A base that an
        // earlier list has already replaced would go to updateUnlocks instead.
        EXPECT_EQ(field.newUnlocks.size(), 2u);
        EXPECT_EQ(Names(field.newItems), (NameList{"bridge_a", "house_a_new"})) << "name order";
        EXPECT_EQ(Names(field.replacedByNew), NameList{"house_a"});
        EXPECT_TRUE(field.updatedItems.empty());
        // The first screen is hidden and released before the second Open, so the two fields do not
        // compete for the current board. The braces end the life of the first reference along with
        // it.
        screen->SetShown(false);
        screen->Release();
    }
    // A level played again: the stored count is the finished count; everything is applied now.
    Stored(5);
    Kit::NValleyField& again = Open(1);
    EXPECT_TRUE(OnBoard(again, "house_a_new"));
    EXPECT_FALSE(OnBoard(again, "house_a"));
    EXPECT_TRUE(Completed(again, "bridge_a")) << "a completed bridge leaves the board";
    EXPECT_TRUE(again.newItems.empty());
    EXPECT_TRUE(again.newUnlocks.empty());
}

// List 2 has already put house_a_new in the place of house_a. When list 3 names house_a again, the
// item to be replaced is therefore house_a_new, not the original base, and the unlock counts as an
// update. FindCurrentItem follows the same path from a base to what stands there now, and gives
// the base itself if nothing has replaced it.
TEST_F(ValleyField, ABaseUnlockedAgainIsAnUpdateOfItsOlderReplacement)
{
    Unlock(2, "house_a", "house_a_new");
    Unlock(3, "house_a", "house_a_newer");
    Finish(3);
    Stored(2);
    Kit::NValleyField& field = Open(1);
    EXPECT_TRUE(field.newUnlocks.empty());
    ASSERT_EQ(field.updateUnlocks.count("house_a"), 1u);
    EXPECT_EQ(field.updateUnlocks.at("house_a"), "house_a_newer");
    EXPECT_EQ(Names(field.updatedItems), NameList{"house_a_newer"});
    ASSERT_EQ(field.replacedByUpdates.size(), 1u);
    EXPECT_EQ(field.replacedByUpdates[0], field.FindItemByName("house_a_new")) << "found by its template name";
    EXPECT_EQ(field.FindCurrentItem("house_a"), field.FindItemByName("house_a_new"));
    EXPECT_EQ(field.FindCurrentItem("house_b"), field.FindItemByName("house_b"));
}

TEST_F(ValleyField, EachKindOfBaseIsUnlockedInItsOwnWay)
{
    Unlock(1, "house_a", "house_a_new");
    Unlock(1, "relic_a", "relic_a_new");
    Unlock(2, "bridge_a", "bridge_a_new");
    Unlock(2, "house_b", "");
    Unlock(2, "nowhere", "house_b_new");
    Finish(2);
    Kit::NValleyField& field = Open(0);
    // A building: replaced on its own cell by the new one, which keeps the old countdown.
    EXPECT_FALSE(OnBoard(field, "house_a"));
    EXPECT_EQ(CellOf(field, "house_a_new"), std::make_pair(10, 10));
    auto* mill = dynamic_cast<Kit::Building*>(field.FindItemByName("house_a_new").Get());
    ASSERT_NE(mill, nullptr);
    EXPECT_EQ(mill->startLatencyMs, 4000) << "the old building's countdown, not the template's 100";
    EXPECT_FALSE(mill->inLevel);
    // An artefakt stays and is enabled; nothing of the new template is placed.
    ASSERT_TRUE(OnBoard(field, "relic_a"));
    EXPECT_TRUE(field.FindItemByName("relic_a")->enabled);
    EXPECT_FALSE(OnBoard(field, "relic_a_new"));
    // A bridge completes and leaves.
    EXPECT_TRUE(Completed(field, "bridge_a"));
    EXPECT_FALSE(OnBoard(field, "bridge_a_new"));
    // An empty "new" unlocks nothing.
    EXPECT_TRUE(OnBoard(field, "house_b"));
    // A base that names no item: the replacement stands on column 0, row 0, nothing removed.
    EXPECT_EQ(CellOf(field, "house_b_new"), std::make_pair(0, 0));
    // Even the unknown base has an entry among the starting cells. The entries of real bases keep
    // the cell on which the old item stood, which is still needed after that item has gone.
    ASSERT_EQ(field.startingCells.count("nowhere"), 1u);
    EXPECT_EQ(field.startingCells.at("house_a").column, 10);
    EXPECT_EQ(field.startingCells.at("relic_a").row, 10);
    EXPECT_EQ(field.startingCells.count("tree"), 0u) << "only buildings, bridges and artefakts";
}

// The unlock itself is recorded, but no item is created for it and nothing waits for the reveal.
// This differs from a list that is applied at once, where the same unknown base puts its
// replacement on column 0, row 0.
TEST_F(ValleyField, AJustUnlockedBaseThatNamesNoItemIsLeftOutOfTheReveal)
{
    Unlock(1, "nowhere", "house_b_new");
    Unlock(1, "house_a", "");
    Finish(1);
    Kit::NValleyField& field = Open(1);
    EXPECT_EQ(field.newUnlocks.count("nowhere"), 1u);
    EXPECT_TRUE(field.newItems.empty());
    EXPECT_TRUE(field.replacedByNew.empty());
    EXPECT_FALSE(OnBoard(field, "house_b_new"));
}

TEST_F(ValleyField, UnlocksThatMakeNoItemAreFatalDataErrors)
{
    // Pairs the replacement's name with the exact message. The first name has no template at all;
    // the second has one, but the item maker below returns nothing for it.
    struct Case
    {
        const char* newer;
        const char* message;
    };
    for (const Case& c : {Case{"nosuch", "res/xml/levels/achievements.xml: Template 'nosuch' was not found (it replaces the valley's 'house_a')"},
                          Case{"house_a_new", "NValleyField::CreateValleyItem Invalid LevelItem in XML"}}) {
        // Empties all 41 lists, index 0 to 40, so that the unlock of the previous case does not
        // fail first and hide the message of this one.
        profiles->mAchievements.assign(41, {});
        Unlock(1, "house_a", c.newer);
        Finish(1);
        // Replaces the item maker for the whole program and keeps the previous one. Everything
        // except house_a_new still goes to ItemFactory, so the rest of the valley is built as
        // usual and only the replacement fails.
        const auto previous = detail::SetItemMaker(
            [](Kit::LevelBoard* owner, LevelData& data, bool flag, const SharedPtr<ItemTemplate>& t) {
                return t->name == "house_a_new" ? SharedPtr<Kit::LevelItem>() : ItemFactory(owner, data, flag, t);
            });
        auto* dialog = new Kit::ValleysDlg(app.get(), 0, false);
        try {
            dialog->Prepare();
            ADD_FAILURE() << c.newer;
        } catch (const Kit::FatalDataException& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
        // Put back after the expected error as well as after an unexpected success, since the
        // replaced maker would otherwise also serve the tests that follow.
        detail::SetItemMaker(previous);
        delete dialog;
    }
}

// ----- the frame step -----

TEST_F(ValleyField, AFrameStepsByTheFractionAndStandsStillWhileHiddenOrUnderTheTutorial)
{
    Kit::NValleyField& field = Open(0);
    Frames(field, 1); // the task generator's first delay ends
    ASSERT_EQ(field.taskSignals->elapsed, 0);
    field.OnUpdateFraction(0.75f);
    EXPECT_EQ(field.taskSignals->elapsed, 7) << "0.75 of a 10 ms step, truncated";
    EXPECT_EQ(field.valleyUpdates, 2);
    // None of these values may add time. NaN is among them because every ordered comparison with
    // it is false, so it can slip past a test that catches only values below or equal to zero.
    for (float odd : {0.0f, -1.0f, std::nanf("")})
        field.OnUpdateFraction(odd);
    EXPECT_EQ(field.taskSignals->elapsed, 7);

    // The level's own step never runs: the plain update moves nothing.
    for (int i = 0; i < 5; ++i)
        field.OnUpdate();
    EXPECT_EQ(field.taskSignals->elapsed, 7);
    // Traced from the 2 above: the three odd fractions still count as updates and give 5, while
    // the five plain OnUpdate calls add nothing.
    EXPECT_EQ(field.valleyUpdates, 5);

    router->mValleyTutorialOpen = true;
    Frames(field, 30);
    EXPECT_EQ(field.taskSignals->elapsed, 7) << "frozen under the tutorial page";
    EXPECT_EQ(field.valleyUpdates, 5);
    router->mValleyTutorialOpen = false;
    screen->SetShown(false);
    Frames(field, 30);
    EXPECT_EQ(field.taskSignals->elapsed, 7) << "frozen while hidden";
    screen->SetShown(true);
    Frames(field, 3);
    // The 7 ms from before the pauses plus three frames of 10 ms. The 60 frames spent under the
    // tutorial and while hidden are not made up for.
    EXPECT_EQ(field.taskSignals->elapsed, 37) << "resumes where it stood";
    EXPECT_EQ(field.valleyUpdates, 8);
}

TEST_F(ValleyField, BushesThatFillAndResourcesTakenAreServedOneWorkerEvery700Ms)
{
    Kit::NValleyField& field = Open(0);
    auto house = field.FindItemByName("house_b");
    auto tree = field.FindItemByName("tree");
    auto stranger = field.CreateValleyItem("house_b_new", "house_b"); // never put on the board
    // Of the five events three become tasks. The stranger is not on the board, and a finished
    // building calls for no worker. The house is queued twice because each event stands for a task
    // of its own, and the tasks keep the order of sending.
    Kit::EventsManager* events = Kit::GetEventsManager();
    events->Send(Kit::EventCode::ResourceGenerated, house.Get());
    events->Send(Kit::EventCode::ResourceTaken, tree.Get());
    events->Send(Kit::EventCode::ResourceGenerated, stranger.Get());
    events->Send(Kit::EventCode::BuildingConstructed, tree.Get());
    events->Send(Kit::EventCode::ResourceTaken, house.Get());
    Frames(field, 1);
    ASSERT_EQ(Names(field.workerTasks), (NameList{"house_b", "tree", "house_b"})) << "board items of events 69 and 70 only";

    // The front task leaves the queue once per "bush" signal, 700 ms apart.
    std::vector<int> served;
    // Counts only the tasks of the house and the tree, because the valley's own bush may fill
    // during the wait and join the same queue.
    size_t ours = 3;
    for (int frame = 1; frame <= 300 && ours > 0; ++frame) {
        Frames(field, 1);
        size_t left = 0;
        for (const auto& task : field.workerTasks)
            left += task == house || task == tree ? 1 : 0;
        // A drop marks the frame in which a worker was sent. Only the distances between these
        // frames are checked, as the first one depends on how far the signal had already run: 70
        // frames of 10 ms are 700 ms.
        if (left < ours) {
            served.push_back(frame);
            ours = left;
        }
    }
    ASSERT_EQ(served.size(), 3u);
    EXPECT_EQ(served[1] - served[0], 70);
    EXPECT_EQ(served[2] - served[1], 70);
    EXPECT_EQ(field.taskSignals->signalNames, std::vector<std::string>{"bush"});
}

TEST_F(ValleyField, TheBushOfTheValleyBringsAWorkerWhenItFills)
{
    Kit::NValleyField& field = Open(0);
    auto bush = field.FindItemByName("bush");
    ASSERT_TRUE(bush);
    bool queued = false;
    // No event is sent by hand here. The bush has up to 200 frames, or 2000 ms, to fill by itself
    // and get into the queue.
    for (int frame = 0; frame < 200 && !queued; ++frame) {
        Frames(field, 1);
        queued = std::find(field.workerTasks.begin(), field.workerTasks.end(), bush) != field.workerTasks.end();
    }
    ASSERT_TRUE(queued) << "the bush's event 69 reached the field";
    // Read after the task was queued and before it is served. The 80 frames that follow make 800
    // ms, enough for one signal at its interval of 700 ms.
    const int idle = field.unitsManager->CountIdleUnits();
    Frames(field, 80);
    EXPECT_EQ(field.unitsManager->CountIdleUnits(), idle - 1) << "a worker went to the bush";
}

TEST_F(ValleyField, ADrawnFrameShowsTheValleyOnlyWhileShown)
{
    Finish(2, {1, 2});
    Stored(2, {2, 0, 0, 0});
    Kit::NValleyField& field = Open(0);
    Frames(field, 20);
    // Starts fully transparent, so a pixel with any alpha at all must have been drawn by the
    // field.
    auto image = drawtest::Solid(1024, 714, 0);
    Kit::Graphics g(image.get());
    field.OnDraw(&g);
    ASSERT_NE(field.worker->image, nullptr);
    // The worker's position is used as it is, without the field's offset of 54 rows, because the
    // picture has the size of the field and the field draws in its own coordinates.
    const int wx = int(field.worker->x), wy = int(field.worker->y);
    EXPECT_NE(drawtest::Pixel(*image, wx, wy) >> 24, 0u) << "the sculpture's worker is drawn";

    // A fresh picture, so that pixels from the first drawing cannot be taken for a drawing of the
    // hidden field.
    auto hidden = drawtest::Solid(1024, 714, 0);
    Kit::Graphics h(hidden.get());
    screen->SetShown(false);
    field.OnDraw(&h);
    EXPECT_EQ(drawtest::Pixel(*hidden, wx, wy) >> 24, 0u);
}

} // namespace
