// The wild animals on a running fixture board: when and where the manager brings one out, how it
// faces the castle and calls, how presses drive it off, how it runs off the screen and leaves,
// what the board refuses meanwhile, its drawing passes and its data errors.
#include "game/BoardTestSupport.h"
#include "game/DrawTestSupport.h"
#include "game/FakeGameApp.h"
#include "game/SoundFakes.h"

#include "game/items/Animal.h"
#include "game/managers/AnimalsManager.h"
#include "game/managers/InteractionManager.h"
#include "game/managers/LevelManager.h"
#include "game/units/BaseUnit.h"

#include "duzeze/appframework/app/AppBase.h"
#include "duzeze/appframework/graphics/Graphics.h"
#include "duzeze/appframework/graphics/Image.h"
#include "duzeze/appframework/graphics/MemoryImage.h"
#include "platform/sys/Clock.h"
#include "tavro/EventCode.h"
#include "tavro/effects/xml/XmlEffect.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace boardtest;
using Kit::LevelItem;
using Kit::SharedPtr;
namespace EventCode = Kit::EventCode;

// Runs a small level in steps of 10 ms on a hand-driven clock and follows an animal from the spawn
// timer to its departure. Start loads the level and delivers the event that sets the manager's
// timer going; when it fires, the manager picks a reachable cell and creates the animal. Presses
// fill the animal's bar, and at 0.9 it turns inactive, a short timer completes the action, and the
// run-off effect ends in the event that makes the manager drop it and count again. Events are
// queued and arrive at a later delivery, so many checks run one more step first.
enum SoundId
{
    kWolf = 1,
    kBear,
    kLion,
    kKick,
    kOut,
};

// The scripts of the fixture: a short fade-in, and a linear run of 300 ms whose end stops the
// effect.
const char* const kAnimalIn = R"(<animation>
  <commands><action id="appear" type="move" params="alpha" from="0" to="255" time="100"/></commands>
  <program><block id="start"><command action="appear"/></block></program>
</animation>)";
// The 1,0 in this script is a placeholder: the animal writes its own target into the action named
// rotate_out, and the completion named "stop" is what tells it that the run is over. The linear
// course makes the place half way through predictable.
const char* const kAnimalOut = R"(<animation>
  <commands>
    <action id="rotate_out" type="move" params="x,y" from="0,0" to="1,0" time="300">
      <easing type="linear" subtype="in"/>
    </action>
  </commands>
  <program><block id="start"><command action="rotate_out" on_complete="stop"/></block></program>
</animation>)";

// The one strong channel of a drawn pixel ('r', 'g' or 'b'), '-' for none or a mixture.
char Channel(uint32_t argb)
{
    const int r = drawtest::Red(argb), g = drawtest::Green(argb), b = drawtest::Blue(argb);
    // Tested first so that a blank or half-faded pixel counts as no colour. Beyond that one
    // channel must exceed 200 and the others stay below 60: (204, 32, 32) gives 'r'.
    if (drawtest::Alpha(argb) < 200) return '-';
    if (r > 200 && g < 60 && b < 60) return 'r';
    if (g > 200 && r < 60 && b < 60) return 'g';
    if (b > 200 && r < 60 && g < 60) return 'b';
    return '-';
}

// The animals element of a level: "beast" with the given numbers and spawn cells (row, column).
std::string AnimalsElement(const std::vector<std::pair<int, int>>& cells, int shots = 5, int latency = 500,
                    int genMin = 1000, int genMax = 1000, const std::string& kind = "beast")
{
    // Equal minimum and maximum make the random interval a fixed 1000 ms, so tests can expect
    // exact times. The cells are not checked against the grid, which lets a test name one outside
    // it.
    std::string text = "<animals animal=\"" + kind + "\" tooltip=\"TIP\" gen_min_ms=\"" + std::to_string(genMin) +
                       "\" gen_max_ms=\"" + std::to_string(genMax) + "\" shots_count=\"" + std::to_string(shots) +
                       "\" latency_ms=\"" + std::to_string(latency) + "\">";
    for (const auto& [row, column] : cells)
        text += "<cell row=\"" + std::to_string(row) + "\" column=\"" + std::to_string(column) + "\"/>";
    return text + "</animals>";
}

class Animals : public BoardFixture
{
protected:
    plat::ManualClock clock{uint64_t(1000) * 1000};
    gametest::FakeGameApp game;
    // Handed to the app in the constructor; this fixture does not delete it.
    gametest::FakeSounds* sounds = new gametest::FakeSounds();
    std::unique_ptr<Kit::LevelBoard> board = std::make_unique<Kit::LevelBoard>();
    Kit::AnimalsManager* manager = nullptr;

    Animals()
    {
        // The clock set here is a member of the fixture, so the destructor has to take it out of
        // the platform layer again.
        plat::SetClock(&clock);
        app->mSoundManager = sounds;
        gametest::RegisterSounds(*app, {{"SND_WOLF", kWolf},
                                        {"SND_BEAR", kBear},
                                        {"SND_LION", kLion},
                                        {"SND_ANIMAL_KICK", kKick},
                                        {"SND_ANIMAL_OUT", kOut}});
        // The manifest must be parsed before its group can be loaded by name.
        EXPECT_TRUE(app->mResourceManager->ParseManifestFile("animals.xml")) << app->mResourceManager->GetErrorText();
        EXPECT_TRUE(app->mResourceManager->LoadResources("ANIMALS")) << app->mResourceManager->GetErrorText();
        app->SetString("HEAD_COLOR", L"<h>");
        app->SetString("BEAST", L"Beast");
        ContentRoot::Write("res/animations/animal_in.xml", kAnimalIn);
        ContentRoot::Write("res/animations/animal_out.xml", kAnimalOut);
        // Scripts are cached by the effect class across fixtures, so the cache is emptied after
        // the files are written and once more on the way out.
        Kit::XmlEffect::ClearScriptCache();
    }
    ~Animals() override
    {
        // The board goes first, while the clock and the scripts it was using are still in place.
        board.reset();
        Kit::XmlEffect::ClearScriptCache();
        plat::SetClock(nullptr);
    }

    // A running level of columns x rows free cells with the items and the animals element; play
    // has begun (event 64 delivered) and the events of the set-up are forgotten.
    void Start(const std::string& animals, const std::string& items = Item("castle", 0, 0), int columns = 8,
               int rows = 5)
    {
        // Tests call this repeatedly on the same board, which is set up afresh each time; the
        // manager pointer is therefore fetched again after it.
        InitBoard(*board, columns, rows, 1,
                  Level(Body(items, std::vector<std::string>(size_t(rows), FreeRow(columns))) + animals));
        // Far longer than any run here, so the level's own time limit cannot end play in the
        // middle of a test.
        board->levelManager->hourMs = 100000000;
        board->levelManager->totalMs = board->levelManager->remainingMs = 100000000;
        manager = board->animalsManager.Get();
        // This event starts the spawn timer. It comes before the logs are emptied, so a test sees
        // just what follows.
        Deliver(EventCode::StartClock);
        recorder.events.clear();
        sounds->log.clear();
    }
    void Deliver(int32_t code)
    {
        // Send queues the event and Update hands it out. The sender is the fixture, so SentBy for
        // the manager or an animal does not pick it up.
        Kit::GetEventsManager()->Send(code, this);
        Kit::GetEventsManager()->Update();
    }
    // Board updates of 10 ms for the time given.
    void Run(int ms)
    {
        // Time goes up in whole steps, so a length that is not a multiple of 10 is rounded up. The
        // clock moves before the board, which then sees the new time.
        for (int t = 0; t < ms; t += 10) {
            clock.AdvanceMs(10);
            board->OnUpdate();
        }
    }
    // Runs until an animal stands on the board; the time it took, -1 after the limit.
    int RunUntilAnimal(int limitMs)
    {
        // Steps before it looks, so the result includes the step that brought the animal out and
        // is at least 10.
        for (int t = 10; t <= limitMs; t += 10) {
            Run(10);
            if (manager->GetCurrentAnimal()) return t;
        }
        return -1;
    }
    // Returns a shared reference. A test that keeps it can still examine the animal after the
    // board and the manager have let it go.
    SharedPtr<Kit::Animal> Current() { return manager->GetCurrentAnimal(); }
    // Goes through the board's own mouse handling, so availability and hit tests apply; Kick on
    // the animal skips them.
    void Press(const LevelItem& item) { board->OnMouseDown(item.centerX, item.centerY, 1, 1); }
    int Plays(int id) const
    {
        // The # ends the number, so that id 1 does not also match 10.
        const std::string prefix = "Play " + std::to_string(id) + "#";
        return int(std::count_if(sounds->log.begin(), sounds->log.end(),
                                 [&](const std::string& l) { return l.rfind(prefix, 0) == 0; }));
    }
    // The codes delivered so far whose sender is the object.
    std::vector<int32_t> SentBy(const void* sender) const
    {
        std::vector<int32_t> codes;
        for (const auto& e : recorder.events)
            if (e.sender == sender) codes.push_back(e.type);
        return codes;
    }
    bool OnBoard(const SharedPtr<LevelItem>& item) const
    {
        return std::find(board->items.begin(), board->items.end(), item) != board->items.end();
    }
    // The fatal data error's message of the call, empty when there is none.
    template <class Call> static std::string FatalMessage(Call call)
    {
        // Other exceptions are not caught and fail the test.
        try {
            call();
        } catch (const Kit::FatalDataException& e) {
            return e.what();
        }
        return "";
    }
};

// ----- the spawn timer -----

TEST_F(Animals, TheFirstComesAtTheLatencyPlusOneIntervalAndASecondStartChangesNothing)
{
    Start(AnimalsElement({{3, 5}}));
    EXPECT_TRUE(manager->spawnTimer.IsRunning());
    Run(700);
    // Had this restarted the count, the animal would come 1500 ms from here. It comes after 800,
    // which with the 700 already run makes 500 + 1000.
    Deliver(EventCode::StartClock); // already counting
    EXPECT_EQ(800, RunUntilAnimal(2000)) << "latency 500 + interval 1000 after play began";
    EXPECT_EQ(3, Current()->cellRow);
    EXPECT_EQ(5, Current()->cellColumn);
    EXPECT_TRUE(OnBoard(Current()));
    EXPECT_TRUE(board->IsAnimalOnMap());
    // It stands still while the animal is about: no second one, ever.
    EXPECT_FALSE(manager->spawnTimer.IsRunning());
}

TEST_F(Animals, BeforePlayBeginsTheTimerIsIdle)
{
    InitBoard(*board, 8, 5, 1,
              Level(Body(Item("castle", 0, 0), std::vector<std::string>(5, FreeRow(8))) + AnimalsElement({{3, 5}})));
    manager = board->animalsManager.Get();
    EXPECT_FALSE(manager->spawnTimer.IsRunning());
    // Far more than latency plus interval, given straight to the manager: an idle timer does not
    // store up time.
    manager->Update(5000);
    EXPECT_FALSE(manager->GetCurrentAnimal());
    EXPECT_EQ("TIP", manager->tooltipId);
}

TEST_F(Animals, ACellTheFloodDoesNotReachIsNeverChosenUntilClearingOpensIt)
{
    // The corner (4, 7) is closed off by two stones; (0, 7) is open.
    Start(AnimalsElement({{4, 7}}), Item("castle", 0, 0) + Item("stone", 6, 4, "tag=\"s1\"") + Item("stone", 7, 3));
    EXPECT_FALSE(manager->HasFreeSpawnCell());
    Run(1500);
    EXPECT_FALSE(Current()) << "no free cell when the timer fired";
    EXPECT_TRUE(manager->spawnTimer.IsRunning()) << "counting the same interval again";
    EXPECT_EQ(1000, manager->spawnTimer.period);
    // The timer fires again at 2500 and 3500 ms, both times in vain. The stone is then removed
    // right after an attempt, so the next one is a full interval away.
    Run(2000);
    EXPECT_FALSE(Current());
    board->RemoveItem(board->FindItemByTag("s1"));
    EXPECT_TRUE(manager->HasFreeSpawnCell());
    EXPECT_EQ(1000, RunUntilAnimal(1000)) << "one interval after the last attempt";
    EXPECT_EQ(4, Current()->cellRow);
    EXPECT_EQ(7, Current()->cellColumn);
}

TEST_F(Animals, OnlyReachedCellsAreCollectedAndPicked)
{
    Start(AnimalsElement({{4, 7}, {0, 7}, {2, 4}, {9, 9}}), Item("castle", 0, 0) + Item("stone", 6, 4) + Item("stone", 7, 3));
    const std::vector<Kit::AnimalsManager::Cell> expected = {{0, 7}, {2, 4}};
    EXPECT_EQ(expected, manager->CollectFreeSpawnCells()) << "list order; closed and off-grid cells left out";
    // The pick is random, so it is repeated; the excluded cells must not turn up in any of the 20
    // draws.
    for (int i = 0; i < 20; ++i) {
        const Kit::AnimalsManager::Cell cell = manager->PickSpawnCell();
        EXPECT_NE(cell, (Kit::AnimalsManager::Cell{4, 7}));
        EXPECT_NE(cell, (Kit::AnimalsManager::Cell{9, 9}));
    }
}

TEST_F(Animals, ALevelWithoutAnimalsRepeatsHarmlessly)
{
    Start("");
    Run(3000);
    EXPECT_FALSE(Current());
    EXPECT_FALSE(board->IsAnimalOnMap());
}

// ----- coming out -----

TEST_F(Animals, ItFacesTheCastle)
{
    struct Case
    {
        int castleColumn;
        int animalColumn;
        char colour; // sequence 0 (left) red, sequence 1 (right) green
    };
    // The castle to the left gives sequence 0 and to the right sequence 1. In the same column
    // neither side is nearer, and sequence 0 is used.
    const Case cases[] = {{0, 5, 'r'}, {6, 1, 'g'}, {3, 3, 'r'}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "castle column " << c.castleColumn << ", animal " << c.animalColumn);
        Start(AnimalsElement({{4, c.animalColumn}}), Item("castle", c.castleColumn, 0));
        ASSERT_GT(RunUntilAnimal(2000), 0);
        // During the 100 ms fade-in the pixel could be too transparent for Channel to name its
        // colour.
        Run(200); // past the fade-in
        Kit::MemoryImage canvas;
        canvas.CreateBlank(128, 80);
        {
            Kit::Graphics g(&canvas);
            Current()->Draw(g);
        }
        // Cells are 16 x 16, so this is the middle of the animal's cell: for column 5 it is (88,
        // 72).
        EXPECT_EQ(c.colour, Channel(drawtest::Pixel(canvas, c.animalColumn * 16 + 8, 4 * 16 + 8)));
    }
}

TEST_F(Animals, ItCallsByItsKindAndThenAnnouncesItself)
{
    struct Case
    {
        const char* subtype;
        int sound; // 0: none
    };
    const Case cases[] = {{"wolf", kWolf}, {"bear", kBear}, {"bear_white", kBear}, {"lion", kLion}, {"hare", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.subtype);
        Start(AnimalsElement({{3, 5}}));
        // The template is changed before the timer fires, because the animal takes its subtype
        // from it when it is created.
        manager->templates.Find("beast")->attributes["subtype"] = c.subtype;
        ASSERT_GT(RunUntilAnimal(2000), 0);
        for (int id : {int(kWolf), int(kBear), int(kLion)})
            EXPECT_EQ(id == c.sound ? 1 : 0, Plays(id)) << id;
        EXPECT_TRUE(SentBy(manager).empty()) << "the event follows at the next delivery";
        Run(10);
        EXPECT_EQ(std::vector<int32_t>{EventCode::AnimalSpawned}, SentBy(manager));
        EXPECT_TRUE(Current()->bornEffect.loaded) << "the born effect plays";
        EXPECT_EQ("animal_in", Current()->effect.name);
    }
}

// ----- driving it off -----

TEST_F(Animals, FivePressesDriveItOffFourDoNot)
{
    // With a shots count of 5 a press adds a fifth. Four make 0.8, short of the 0.9 needed, and
    // five fill the bar.
    for (int presses : {4, 5}) {
        SCOPED_TRACE(presses);
        Start(AnimalsElement({{3, 5}}, 5));
        ASSERT_GT(RunUntilAnimal(2000), 0);
        Run(10);
        recorder.events.clear();
        sounds->log.clear();
        const SharedPtr<Kit::Animal> animal = Current();
        // No update runs between the presses, so the bar does not drain and the sums are exact.
        for (int i = 0; i < presses; ++i)
            Press(*animal);
        EXPECT_EQ(presses, Plays(kKick));
        Run(10);
        EXPECT_TRUE(SentBy(animal.Get()).empty()) << "a press sends nothing of its own";
        // Counted without regard to the sender, since the check before shows that these events do
        // not come from the animal.
        EXPECT_EQ(presses, int(std::count_if(recorder.events.begin(), recorder.events.end(),
                                             [](const RecordedEvent& e) { return e.type == EventCode::ClickCounted; })));
        EXPECT_EQ(presses == 5, !animal->IsActive());
        EXPECT_EQ(presses == 5, !board->IsAnimalOnMap());
    }
}

TEST_F(Animals, ABarNoLongerPressedIsEmptyAfter2500Ms)
{
    Start(AnimalsElement({{3, 5}}, 10));
    ASSERT_GT(RunUntilAnimal(2000), 0);
    const SharedPtr<Kit::Animal> animal = Current();
    // Three kicks of one tenth each: 0.3, too little to drive it off.
    for (int i = 0; i < 3; ++i)
        animal->Kick();
    EXPECT_FLOAT_EQ(0.3f, animal->bar.progress);
    Run(2400);
    EXPECT_GT(animal->bar.progress, 0.0f);
    Run(100);
    EXPECT_EQ(0.0f, animal->bar.progress);
    Run(1000);
    EXPECT_EQ(0.0f, animal->bar.progress) << "never below empty";
    EXPECT_TRUE(animal->IsActive());
}

TEST_F(Animals, TheSinglePrecisionNinetyPercentDrivesItOff)
{
    struct Case
    {
        float fill;
        bool drivenOff;
    };
    // 0.9f is slightly less than the double 0.9, so comparing in double precision would fail the
    // first row. That row also shows the order within an update: the threshold is tested before
    // the bar drains, or 0.9f would already have dropped below it.
    const Case cases[] = {{0.9f, true}, {std::nextafter(0.9f, 0.0f), false}, {1.5f, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fill);
        Start(AnimalsElement({{3, 5}}));
        ASSERT_GT(RunUntilAnimal(2000), 0);
        const SharedPtr<Kit::Animal> animal = Current();
        animal->bar.progress = c.fill;
        Run(10);
        EXPECT_EQ(c.drivenOff, !animal->IsActive());
        if (c.drivenOff) {
            EXPECT_EQ(1.0f, animal->bar.progress) << "the bar shows full";
            EXPECT_FALSE(animal->actionDone) << "the action completes a little later";
        } else {
            EXPECT_LT(animal->bar.progress, c.fill);
        }
    }
}

TEST_F(Animals, DrivenOffItCompletesRunsToTheNearerSideAndLeaves)
{
    struct Case
    {
        int column;
        float target; // 528 - 4 and 512 - 4 against the middle
    };
    // Columns 33 and 32 lie on either side of the screen's middle at 512: 33 * 16 - 4 = 524 runs
    // right, 32 * 16 - 4 = 508 runs left. The 4 is the shift of the wider running picture.
    const Case cases[] = {{33, 1224.0f}, {32, -1224.0f}, {5, -1224.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column);
        // 40 columns, because the default 8 would not contain columns 32 and 33.
        Start(AnimalsElement({{3, c.column}}, 5), Item("castle", 0, 0), 40);
        ASSERT_GT(RunUntilAnimal(2000), 0);
        const SharedPtr<Kit::Animal> animal = Current();
        Run(200);
        // Kept from the standing picture. The running one is 8 wider and 4 higher, so centring it
        // moves the offsets by half of that, 4 and 2.
        const int32_t offsetX = animal->imageOffsetX;
        const int32_t offsetY = animal->imageOffsetY;
        recorder.events.clear();
        sounds->log.clear();
        // Filled directly rather than by presses, so no kick sound or click event gets into the
        // logs.
        animal->bar.progress = 1.0f;
        Run(10); // driven off: inactive, the leave timer starts
        EXPECT_FALSE(animal->IsActive());
        EXPECT_EQ(LookupImage("IMAGE_TEST_ANIMAL", true), animal->image) << "still standing";
        Run(50);
        EXPECT_FALSE(animal->actionDone) << "not yet: about 50 ms";
        Run(10);
        ASSERT_TRUE(animal->actionDone);
        EXPECT_EQ(0.0f, animal->bar.progress);
        EXPECT_EQ(LookupImage("IMAGE_TEST_ANIMAL_RUN", true), animal->image);
        // 24 x 20 in place of 16 x 16, centred where the standing picture was.
        EXPECT_EQ(offsetX - 4, animal->imageOffsetX);
        EXPECT_EQ(offsetY - 2, animal->imageOffsetY);
        EXPECT_EQ(1, Plays(kOut));
        const SharedPtr<Kit::XmlEffectAction> out = animal->effect.GetAction("rotate_out");
        EXPECT_EQ((std::vector<float>{c.target, 0.0f}), out->toValues);
        Run(150);
        // Half of 300 ms at linear speed. One step moves the animal 1224 / 30 = 40.8, so the
        // tolerance of 61.2 allows for being one step off.
        EXPECT_NEAR(c.target / 2.0f, animal->effect.x, std::abs(c.target) * 0.05f) << "half way";
        EXPECT_EQ(0.0f, animal->effect.y);
        EXPECT_TRUE(OnBoard(animal));
        Run(200);
        EXPECT_FALSE(OnBoard(animal)) << "removed after it left";
        EXPECT_FALSE(animal->enabled);
        EXPECT_FALSE(Current());
        EXPECT_EQ((std::vector<int32_t>{EventCode::ClicksActionComplete, EventCode::AnimalKicked,
                                        EventCode::AnimalLeft}),
                  SentBy(animal.Get()));
        // Counting again: the next one an interval later.
        EXPECT_TRUE(manager->spawnTimer.IsRunning());
        // The count restarted when the animal left, up to about 50 ms before this point, so a
        // little less than 1000 remains. The latency is not added again.
        EXPECT_GT(RunUntilAnimal(1100), 900);
        EXPECT_NE(animal, Current());
    }
}

TEST_F(Animals, AnEndOtherThanTheRunOffsStopIsIgnored)
{
    Start(AnimalsElement({{3, 5}}));
    ASSERT_GT(RunUntilAnimal(2000), 0);
    Run(10);
    recorder.events.clear();
    const SharedPtr<Kit::Animal> animal = Current();
    // The first call has the wrong effect and the second the wrong command, so neither may be
    // taken for the end of the run.
    animal->OnEffectComplete("animal_in", "stop", "appear");
    animal->OnEffectComplete("animal_out", "next", "rotate_out");
    Run(10);
    EXPECT_TRUE(SentBy(animal.Get()).empty());
    EXPECT_TRUE(OnBoard(animal));
    // A 61 without an animal about is ignored.
    Deliver(EventCode::AnimalLeft);
    // Sent twice so that one of them finds no current animal.
    Deliver(EventCode::AnimalLeft);
    EXPECT_FALSE(Current());
}

TEST_F(Animals, ShotsCountZeroDrivesItOffAtTheFirstPress)
{
    Start(AnimalsElement({{3, 5}}, 0));
    ASSERT_GT(RunUntilAnimal(2000), 0);
    const SharedPtr<Kit::Animal> animal = Current();
    // With a shots count of 0 there is no share per press to add up; a single press has to be
    // enough.
    Press(*animal);
    Kit::MemoryImage canvas;
    canvas.CreateBlank(128, 80);
    {
        Kit::Graphics g(&canvas); // drawn before the next update: the bar shows full
        animal->DrawOverlay(g);
    }
    Run(10);
    EXPECT_FALSE(animal->IsActive());
}

TEST_F(Animals, WhileItStandsOrdersAreRefusedAndOnceDrivenOffAcceptedBeforeItHasLeft)
{
    Start(AnimalsElement({{3, 5}}), Item("castle", 0, 0) + Item("stone", 2, 3, "tag=\"s1\""));
    // Food and an idle worker are provided, so that a refused order is not simply due to lacking
    // either.
    Kit::GetResources()->food = 10;
    auto worker = Kit::MakeShared<Kit::BaseUnit>();
    board->unitsManager->units.push_back(worker);
    const SharedPtr<LevelItem> stone = board->FindItemByTag("s1");
    EXPECT_TRUE(board->IsItemAvailable(stone));
    ASSERT_GT(RunUntilAnimal(2000), 0);
    const SharedPtr<Kit::Animal> animal = Current();
    EXPECT_FALSE(board->IsItemAvailable(stone));
    // The animal itself stays available, otherwise no press could drive it off.
    EXPECT_TRUE(board->IsItemAvailable(animal));
    recorder.events.clear();
    Press(*stone);
    Run(10);
    EXPECT_FALSE(worker->busy) << "no order while the animal stands";
    EXPECT_EQ(0, recorder.Count(EventCode::ClickCounted));
    animal->bar.progress = 1.0f;
    Run(10);
    EXPECT_TRUE(board->IsItemAvailable(stone)) << "driven off, not yet gone";
    EXPECT_TRUE(OnBoard(animal));
    // The run starts about 60 ms after the bar fills and lasts 300 ms, so at 110 ms the animal is
    // on its way but still on the board.
    Run(100); // running off
    ASSERT_TRUE(OnBoard(animal));
    EXPECT_FALSE(animal->HitTest(animal->centerX, animal->centerY));
    sounds->log.clear();
    Press(*animal);
    EXPECT_EQ(0, Plays(kKick)) << "a press on a running animal does nothing";
    EXPECT_EQ(0.0f, animal->bar.progress);
}

TEST_F(Animals, TheLevelsEndStopsTheTimerAndLeavesAStandingAnimal)
{
    for (int32_t code : {int32_t(EventCode::AllTasksDone), int32_t(EventCode::LevelWon), int32_t(EventCode::LevelTimeOver), 68}) {
        SCOPED_TRACE(code);
        Start(AnimalsElement({{3, 5}}));
        ASSERT_GT(RunUntilAnimal(2000), 0);
        const SharedPtr<Kit::Animal> animal = Current();
        Deliver(code);
        EXPECT_FALSE(manager->spawnTimer.IsRunning());
        EXPECT_EQ(animal, Current());
        EXPECT_TRUE(OnBoard(animal));
        EXPECT_TRUE(animal->IsActive());
        // And while counting, the end keeps the next one away.
        Start(AnimalsElement({{3, 5}}));
        // Stops halfway through the first 1500 ms. The 5000 ms given to the manager below would
        // bring an animal out if the timer were still counting.
        Run(700);
        Deliver(code);
        manager->Update(5000);
        EXPECT_FALSE(Current());
    }
}

// ----- drawing and tooltip -----

TEST_F(Animals, TheBarAndTheRunningAnimalAreDrawnInTheOverlayPass)
{
    Start(AnimalsElement({{3, 5}}, 2));
    ASSERT_GT(RunUntilAnimal(2000), 0);
    Run(200);
    const SharedPtr<Kit::Animal> animal = Current();
    // Each call draws one pass on a fresh blank canvas, so what a pixel shows comes from that pass
    // alone.
    auto draw = [&](bool overlay) {
        auto canvas = std::make_unique<Kit::MemoryImage>();
        canvas->CreateBlank(128, 80);
        {
            Kit::Graphics g(canvas.get());
            if (overlay)
                animal->DrawOverlay(g);
            else
                animal->Draw(g);
        }
        return canvas;
    };
    // The animal stands at (80, 48); its bar (4 x 10) is centred 8 right of and 6 above that.
    const int barX = 88, barY = 42;
    EXPECT_EQ(0u, drawtest::Pixel(*draw(true), barX, barY)) << "empty: no bar";
    // With a shots count of 2 this fills half the bar, which shows it while the animal stays. The
    // second kick fills it.
    animal->Kick();
    {
        auto overlay = draw(true);
        EXPECT_NE(0u, drawtest::Pixel(*overlay, barX, barY + 3)) << "the bar";
        EXPECT_EQ(0u, drawtest::Pixel(*overlay, 88, 56)) << "the standing animal is not in the overlay";
        auto body = draw(false);
        EXPECT_EQ('r', Channel(drawtest::Pixel(*body, 88, 56)));
    }
    animal->Kick();
    Run(80); // driven off and running
    ASSERT_TRUE(animal->actionDone);
    // The run covers about 4 pixels per ms, so the animal has already left its cell. Stopping the
    // effect and setting x back to 0 puts the running picture over the probed point (88, 56).
    animal->effect.Stop();
    animal->effect.x = 0.0f;
    EXPECT_NE('b', Channel(drawtest::Pixel(*draw(false), 88, 56))) << "the running animal is not in the body pass";
    EXPECT_EQ('b', Channel(drawtest::Pixel(*draw(true), 88, 56))) << "but over everything";
}

TEST_F(Animals, ItsTooltipIsAlwaysOrdinaryAndItDrawsInItsOwnRow)
{
    Start(AnimalsElement({{3, 5}}));
    ASSERT_GT(RunUntilAnimal(2000), 0);
    const SharedPtr<Kit::Animal> animal = Current();
    // Asked for as after a click, it still gives the ordinary kind 0. The text is the HEAD_COLOR
    // string followed by the one for the animal's name.
    const Kit::TooltipText clicked = animal->GetTooltip(true);
    EXPECT_EQ(L"<h>Beast", clicked.text);
    EXPECT_EQ(0, clicked.kind);
    // Tiles in other rows are given on purpose: the draw cell must come from the animal's own row
    // and column.
    animal->tiles = {{0, 0}, {0, 1}, {0, 2}};
    std::pair<int32_t, int32_t> cell;
    animal->GetDrawCell(cell);
    EXPECT_EQ((std::pair<int32_t, int32_t>{3, 5}), cell);
    EXPECT_TRUE(animal->IsAccessible());
    EXPECT_FLOAT_EQ(0.33f, animal->highlightFactor);
    EXPECT_EQ("ANIMAL", animal->kind);
}

// ----- data errors -----

TEST_F(Animals, WithoutAnAnimalsManagerTheAnimalCannotBeSetUp)
{
    Start(AnimalsElement({{3, 5}}));
    // Keeps the manager alive after the board has dropped its reference, since CreateAnimal is
    // called on it.
    const SharedPtr<Kit::AnimalsManager> held = board->animalsManager;
    board->animalsManager.Reset();
    EXPECT_EQ("Animal::Init - AnimalsManager is not valid", FatalMessage([&] { held->CreateAnimal(); }));
    // Put back so that the board is whole again when the fixture takes it down.
    board->animalsManager = held;
}

TEST_F(Animals, AKindWithoutATemplateIsAFatalDataError)
{
    // The error comes out of Start, before any board update has run, so an unknown kind is found
    // when the level is set up and not at the first spawn.
    EXPECT_EQ("Template 'x' was not found", FatalMessage([&] { Start(AnimalsElement({{3, 5}}, 5, 500, 1000, 1000, "x")); }));
}

} // namespace
