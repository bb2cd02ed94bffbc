// The tutorial steps of a level: which event satisfies which condition, the first step in list
// order firing once, the click count, the arrow slots with their arrows and the popup the game
// application shows. The manager runs on a small fixture board (a tree "t1", a road) with the
// fixture script "arrow" (its "fade_out" takes 300 ms).
#include "game/managers/TutorialsManager.h"

#include "game/BoardTestSupport.h"
#include "game/DrawTestSupport.h"
#include "game/FakeGameApp.h"
#include "game/LevelData.h"
#include "game/Resources.h"
#include "game/items/Animal.h"
#include "game/items/LevelItem.h"
#include "game/managers/AnimalsManager.h"
#include "game/road/RoadSection.h"

#include "duzeze/appframework/graphics/Graphics.h"
#include "tavro/FatalDataError.h"
#include "tavro/effects/xml/XmlEffect.h"

#include "tavro/EventCode.h"
#include "tavro/EventsManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

namespace Code = Kit::EventCode;
using Kit::SharedPtr;
using Kit::TutorialTask;

SharedPtr<TutorialCondition> Condition(const std::string& type, const std::string& tag = "",
                                       const std::string& value = "")
{
    auto condition = Kit::MakeShared<TutorialCondition>();
    condition->type = type;
    condition->tag = tag;
    condition->value = value;
    return condition;
}

struct StepTexts
{
    std::string arrowTag, arrowTag2, roadTag;
};

SharedPtr<TutorialTask> Step(const std::string& image, std::vector<SharedPtr<TutorialCondition>> conditions,
                             const StepTexts& arrows = {})
{
    auto step = Kit::MakeShared<TutorialTask>();
    step->Setup(conditions, image, "TXT_" + image, arrows.arrowTag, "left", arrows.arrowTag2, "right",
                arrows.roadTag);
    return step;
}

const char* const kBoardParts = R"(
  <road tag="road1" texture_empty="IMAGE_ROAD_EMPTY" texture_normal="IMAGE_ROAD" texture_delim="IMAGE_ROAD_DELIM">
    <point x="8" y="40" type="builded"/><point x="40" y="40" type="empty"/><point x="72" y="40" type="empty"/>
  </road>)";

class Tutorials : public boardtest::BoardFixture
{
protected:
    std::unique_ptr<gametest::FakeGameApp> game = std::make_unique<gametest::FakeGameApp>();
    SharedPtr<Kit::Resources> stock = Kit::MakeShared<Kit::Resources>();
    SharedPtr<LevelData> level = Kit::MakeShared<LevelData>();
    std::unique_ptr<Kit::LevelBoard> board = std::make_unique<Kit::LevelBoard>();
    std::unique_ptr<Kit::TutorialsManager> owned = std::make_unique<Kit::TutorialsManager>();
    Kit::TutorialsManager& manager = *owned;

    Tutorials()
    {
        Kit::Resources::SetInstance(stock);
        InitBoard(*board, 8, 6, 1,
                  Level(Body(Item("tree", 2, 2, "tag=\"t1\"") + Item("food", 5, 4, "tag=\"f1\""),
                             std::vector<std::string>(6, boardtest::FreeRow(8))) +
                        kBoardParts));
        for (const char* itemTag : {"t1", "f1"}) {
            SharedPtr<Kit::LevelItem> item = board->FindItemByTag(itemTag);
            item->centerX = item->cellColumn * 16 + 8;
            item->centerY = item->cellRow * 16 + 8;
            item->halfWidth = 8;
            item->halfHeight = 8;
        }
    }
    ~Tutorials() override
    {
        owned.reset();
        board.reset();
    }

    void Start(std::vector<SharedPtr<TutorialTask>> steps)
    {
        level->tutorialSteps = std::move(steps);
        Kit::GetEventsManager()->Clear(); // one registration at a time
        manager.Start(board.get(), level);
    }
    // The arrow a slot holds, or null.
    Kit::TutorialArrow* Arrow(int slot) { return manager.arrows[slot].get(); }
    // Steps the manager by the time in updates of 10 ms, as the board steps it.
    void Advance(int32_t ms)
    {
        for (; ms > 0; ms -= 10)
            manager.Update(10);
    }
    // Delivers what was sent and returns the popups shown meanwhile.
    std::vector<std::string> Deliver()
    {
        Kit::GetEventsManager()->Update();
        std::vector<std::string> popups;
        for (const auto& call : game->Take())
            if (call.rfind("ShowTutorial ", 0) == 0) popups.push_back(call);
        return popups;
    }
    void Send(int32_t code) { Kit::GetEventsManager()->Send(code, nullptr); }
    void SendTag(int32_t code, const std::string& tag) { Kit::GetEventsManager()->SendTag(code, nullptr, tag); }
    void SendComplete(int32_t code, const std::string& tag)
    {
        Kit::GetEventsManager()->SendComplete(code, nullptr, tag);
    }
};

const std::vector<std::string> kNone;
std::vector<std::string> Shown(const std::string& image)
{
    return {"ShowTutorial " + image + " TXT_" + image};
}

// Each event of the tutorial table raises its condition with the tag the event carries.
struct RaisedCase
{
    const char* type;
    int32_t code;
    char carrier; // 'T' tag event, 'C' completion event, 'E' plain event
    const char* tag;
};

TEST_F(Tutorials, EachEventRaisesItsCondition)
{
    const RaisedCase cases[] = {
        {"first_click", Code::FirstClick, 'C', "tree1"},
        {"is_accessible", Code::ItemAccessible, 'T', "stone2"},
        {"road_segment_busy", Code::RoadSegmentBusy, 'T', "road1"},
        {"building_complete", Code::BuildingComplete, 'C', "farm"},
        {"on_break", Code::BuildingBroken, 'T', "mill"},
        {"road_segment_complete", Code::RoadSegmentComplete, 'E', ""},
        {"on_animal", Code::AnimalSpawned, 'E', ""},
        {"on_start", Code::StartClock, 'E', ""},
    };
    for (const RaisedCase& c : cases) {
        SCOPED_TRACE(c.type);
        // A step on another tag (or on a tag where the event carries none) comes first and
        // never fires; the step on the event's own tag does.
        const std::string otherTag = std::string(c.tag) + "x";
        Start({Step("OTHER", {Condition(c.type, otherTag)}), Step("OWN", {Condition(c.type, c.tag)})});
        if (c.carrier == 'T')
            SendTag(c.code, c.tag);
        else if (c.carrier == 'C')
            SendComplete(c.code, c.tag);
        else
            Send(c.code);
        EXPECT_EQ(Shown("OWN"), Deliver());
        EXPECT_FALSE(level->tutorialSteps[0]->fired);
        EXPECT_TRUE(level->tutorialSteps[1]->fired);
    }
}

TEST_F(Tutorials, EventsOfOtherKindsRaiseNothing)
{
    // Wood and gold changes, an item's action starting and a counted click fire no step, even one
    // whose condition names them.
    Start({Step("A", {Condition("resource_wood", "", "0"), Condition("resource_gold", "", "0"),
                      Condition("action_started"), Condition("")})});
    stock->SetWood(5);
    stock->SetGold(3);
    SendTag(Code::ActionStarted, "");
    Send(Code::ClickCounted);
    Send(Code::WoodChanged);
    EXPECT_EQ(kNone, Deliver());
}

TEST_F(Tutorials, ResourceConditionsWantTheExactAmount)
{
    Start({Step("FOOD", {Condition("resource_food", "", "30")}), Step("STONES", {Condition("resource_stones", "", "7")})});
    stock->SetFood(25);
    EXPECT_EQ(kNone, Deliver());
    stock->SetFood(35); // passes 30 in one change
    EXPECT_EQ(kNone, Deliver());
    stock->SetFood(31);
    EXPECT_EQ(kNone, Deliver());
    stock->SetStones(7);
    EXPECT_EQ(Shown("STONES"), Deliver());
    stock->SetFood(30);
    EXPECT_EQ(Shown("FOOD"), Deliver());
    stock->SetFood(31);
    stock->SetFood(30);
    EXPECT_EQ(kNone, Deliver());
}

TEST_F(Tutorials, TheAmountIsTheStocksWhenTheEventIsHandled)
{
    Start({Step("FOOD", {Condition("resource_food", "", "30")})});
    stock->SetFood(30);
    stock->SetFood(35); // both events are delivered after the second change
    EXPECT_EQ(kNone, Deliver());
}

TEST_F(Tutorials, ClickConditionsCountFromTheStart)
{
    Start({Step("CLICKS", {Condition("clicks_action_complete", "", "3")}),
           Step("NONUMBER", {Condition("clicks_action_complete", "", "many")})});
    // A value that is no number reads as 0: the second step fires at the first completion.
    Send(Code::ClicksActionComplete);
    EXPECT_EQ(Shown("NONUMBER"), Deliver());
    Send(Code::ClickCounted);
    Send(Code::ClickCounted);
    Send(Code::ClicksActionComplete);
    EXPECT_EQ(kNone, Deliver());
    EXPECT_EQ(2, manager.clickCount);
    Send(Code::ClickCounted);
    EXPECT_EQ(kNone, Deliver());
    Send(Code::ClicksActionComplete);
    EXPECT_EQ(Shown("CLICKS"), Deliver());
}

TEST_F(Tutorials, OneEventFiresTheFirstMatchingStepOnlyAndEachStepOnce)
{
    Start({Step("FIRST", {Condition("is_accessible", "tree"), Condition("on_start")}),
           Step("SECOND", {Condition("is_accessible", "tree")}), Step("THIRD", {Condition("on_start")})});
    // The first step fires on whichever of its conditions comes first.
    Send(Code::StartClock);
    EXPECT_EQ(Shown("FIRST"), Deliver());
    SendTag(Code::ItemAccessible, "tree");
    EXPECT_EQ(Shown("SECOND"), Deliver());
    Send(Code::StartClock);
    EXPECT_EQ(Shown("THIRD"), Deliver());
    Send(Code::StartClock);
    SendTag(Code::ItemAccessible, "tree");
    EXPECT_EQ(kNone, Deliver());
}

TEST_F(Tutorials, StartTakesTheStepsAfresh)
{
    auto step = Step("A", {Condition("on_animal")});
    Start({step});
    Send(Code::ClickCounted);
    Send(Code::AnimalSpawned);
    EXPECT_EQ(Shown("A"), Deliver());
    EXPECT_EQ(1, manager.clickCount);
    Start({step});
    EXPECT_FALSE(step->fired);
    EXPECT_EQ(0, manager.clickCount);
    Send(Code::AnimalSpawned);
    EXPECT_EQ(Shown("A"), Deliver());
}

TEST_F(Tutorials, ConditionsThatNeverMatch)
{
    // "on_start" with a tag; a step without conditions; a level without steps.
    Start({Step("TAGGED", {Condition("on_start", "x")}), Step("EMPTY", {})});
    Send(Code::StartClock);
    EXPECT_EQ(kNone, Deliver());
    Start({});
    Send(Code::StartClock);
    Send(Code::ClickCounted);
    EXPECT_EQ(kNone, Deliver());
}

TEST_F(Tutorials, WithoutAGameApplicationTheStepFiresUnseen)
{
    auto step = Step("A", {Condition("on_start")});
    Start({step});
    game.reset();
    Send(Code::StartClock);
    Kit::GetEventsManager()->Update();
    EXPECT_TRUE(step->fired);
}

TEST_F(Tutorials, ArrowSlotsAreTakenByStepsAndFreedByTheirEvents)
{
    Start({Step("ITEMS", {Condition("on_start")}, {"well", "animal", ""}),
           Step("ROAD", {Condition("on_animal")}, {"tree", "", "road1"})});
    Send(Code::StartClock);
    Deliver();
    EXPECT_EQ("well", manager.arrowTags[0]);
    EXPECT_EQ("animal", manager.arrowTags[1]);
    // The road arrow replaces the first arrow of its own step; the second slot is kept.
    Send(Code::AnimalSpawned);
    Deliver();
    EXPECT_EQ("road", manager.arrowTags[0]);
    EXPECT_EQ("animal", manager.arrowTags[1]);

    SendTag(Code::ActionStarted, "well"); // no slot points at it any more
    Send(Code::AnimalKicked);
    Deliver();
    EXPECT_EQ("road", manager.arrowTags[0]);
    EXPECT_EQ("", manager.arrowTags[1]);
    Send(Code::RoadWorkStarted);
    Deliver();
    EXPECT_EQ("", manager.arrowTags[0]);

    // An item's arrow goes when that item's action starts.
    manager.arrowTags[1] = "well";
    SendTag(Code::ActionStarted, "tree");
    Deliver();
    EXPECT_EQ("well", manager.arrowTags[1]);
    SendTag(Code::ActionStarted, "well");
    Deliver();
    EXPECT_EQ("", manager.arrowTags[1]);
}

// Where the step's arrows go: an item's tag, the wild animal, the road; each shown arrow
// replaces its slot's arrow, which fades out and is deleted once its "fade_out" has ended.
TEST_F(Tutorials, StepsPointTheirArrowsAndRetiredArrowsFadeOut)
{
    Start({Step("TREE", {Condition("on_start")}, {"t1", "f1", ""}),
           Step("NOTHING", {Condition("on_break", "farm")}, {"missing", "", ""})});
    Send(Code::StartClock);
    EXPECT_EQ(Shown("TREE"), Deliver());
    ASSERT_TRUE(Arrow(0) && Arrow(1));
    // "left" at the tree's top middle (40, 32): 12 left, 7 up; "right" at the food's (88, 64).
    EXPECT_FLOAT_EQ(28.0f, Arrow(0)->x);
    EXPECT_FLOAT_EQ(25.0f, Arrow(0)->y);
    EXPECT_FLOAT_EQ(98.0f, Arrow(1)->x);
    EXPECT_FLOAT_EQ(49.0f, Arrow(1)->y);
    EXPECT_TRUE(Arrow(0)->animation->mVisible);
    Kit::TutorialArrow* treeArrow = Arrow(0);

    // A target tag that names no item: an arrow that is never drawn takes the slot; the tree's
    // arrow fades out.
    SendTag(Code::BuildingBroken, "farm");
    EXPECT_EQ(Shown("NOTHING"), Deliver());
    EXPECT_EQ("missing", manager.arrowTags[0]);
    ASSERT_TRUE(Arrow(0));
    EXPECT_NE(treeArrow, Arrow(0));
    EXPECT_FALSE(Arrow(0)->animation->mVisible);
    ASSERT_EQ(1u, manager.fadingArrows.size());
    EXPECT_EQ(treeArrow, manager.fadingArrows.front().get());
    Advance(250);
    EXPECT_EQ(1u, manager.fadingArrows.size());
    Advance(100);
    EXPECT_TRUE(manager.fadingArrows.empty());

    // The hidden arrow is retired by its tag's event like any other, and fades out unseen.
    SendTag(Code::ActionStarted, "missing");
    Deliver();
    EXPECT_FALSE(Arrow(0));
    EXPECT_EQ("", manager.arrowTags[0]);
    ASSERT_EQ(1u, manager.fadingArrows.size());
    Advance(400);
    EXPECT_TRUE(manager.fadingArrows.empty());
    EXPECT_TRUE(Arrow(1));
}

// An arrow slot is freed by its tag's event however long after its step: 41 for the road, 53 for
// an item's tag, 60 for the animal.
TEST_F(Tutorials, EachSlotIsFreedByItsTagsEventLongAfterItsStep)
{
    struct Case
    {
        const char* name;
        StepTexts arrows;
        int slot;
        int32_t code;
        const char* tag;
    };
    const Case cases[] = {
        {"road", {"", "", "road1"}, 0, Code::RoadWorkStarted, ""},
        {"item", {"", "t1", ""}, 1, Code::ActionStarted, "t1"},
        {"animal", {"animal", "", ""}, 0, Code::AnimalKicked, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Start({Step("A", {Condition("on_start")}, c.arrows), Step("B", {Condition("on_animal")})});
        Send(Code::StartClock);
        Deliver();
        ASSERT_TRUE(Arrow(c.slot));
        // Another step, other events and a long time later the slot still points.
        Send(Code::AnimalSpawned);
        SendTag(Code::ActionStarted, "f1");
        Deliver();
        Advance(10000);
        ASSERT_TRUE(Arrow(c.slot));
        if (c.code == Code::ActionStarted)
            SendTag(c.code, c.tag);
        else
            Send(c.code);
        Deliver();
        EXPECT_FALSE(Arrow(c.slot));
        EXPECT_EQ("", manager.arrowTags[c.slot]);
        Advance(400);
        EXPECT_TRUE(manager.fadingArrows.empty());
    }
}

// A step with an arrow tag and a road tag: the road arrow takes slot 0 and the item's arrow,
// made first, fades out at once.
TEST_F(Tutorials, TheRoadArrowTakesTheFirstSlot)
{
    Start({Step("BOTH", {Condition("on_start")}, {"t1", "", "road1"})});
    Send(Code::StartClock);
    Deliver();
    EXPECT_EQ("road", manager.arrowTags[0]);
    ASSERT_TRUE(Arrow(0));
    const SharedPtr<Kit::RoadSection> section = board->road.GetFirstEmptySection();
    ASSERT_TRUE(section);
    // "left" of the first unbuilt section's centre.
    EXPECT_FLOAT_EQ(section->center.x - 12.0f, Arrow(0)->x);
    EXPECT_FLOAT_EQ(section->center.y - 7.0f, Arrow(0)->y);
    EXPECT_EQ(1u, manager.fadingArrows.size());
    EXPECT_FALSE(Arrow(1));
}

// Sets the board's current wild animal: one standing where the item stands (none for null).
void SetCurrentAnimal(Kit::AnimalsManager& animals, const SharedPtr<Kit::LevelItem>& item)
{
    SharedPtr<Kit::Animal> animal;
    if (item) {
        animal = Kit::MakeShared<Kit::Animal>();
        animal->centerX = item->centerX;
        animal->centerY = item->centerY;
        animal->halfHeight = item->halfHeight;
    }
    animals.currentAnimal = animal;
}

TEST_F(Tutorials, TheAnimalsArrowPointsAtTheAnimalOnTheBoard)
{
    Start({Step("EARLY", {Condition("on_start")}, {"animal", "", ""}),
           Step("WOLF", {Condition("on_animal")}, {"", "animal", ""})});
    // No animal yet: the arrow is made but has no target.
    Send(Code::StartClock);
    Deliver();
    ASSERT_TRUE(Arrow(0));
    EXPECT_FALSE(Arrow(0)->animation->mVisible);

    SetCurrentAnimal(*board->GetAnimalsManager(), board->FindItemByTag("f1"));
    Send(Code::AnimalSpawned);
    EXPECT_EQ(Shown("WOLF"), Deliver());
    ASSERT_TRUE(Arrow(1));
    EXPECT_TRUE(Arrow(1)->animation->mVisible);
    // "right" at the animal's top middle (88, 64): 10 right, 15 up.
    EXPECT_FLOAT_EQ(98.0f, Arrow(1)->x);
    EXPECT_FLOAT_EQ(49.0f, Arrow(1)->y);
    SetCurrentAnimal(*board->GetAnimalsManager(), SharedPtr<Kit::LevelItem>());
}

TEST_F(Tutorials, AnArrowAtTheAnimalWithoutAnAnimalsManagerIsFatal)
{
    board->animalsManager = SharedPtr<Kit::AnimalsManager>();
    Start({Step("WOLF", {Condition("on_animal")}, {"animal", "", ""})});
    Send(Code::AnimalSpawned);
    try {
        Deliver();
        FAIL() << "no fatal error";
    } catch (const Kit::FatalDataException& error) {
        EXPECT_STREQ("TutorialsManager::CheckEvent AnimalsManager is not valid", error.what());
    }
}

// The popup gets the step's image and text ids once per step and level; a new start of the
// level shows them again.
TEST_F(Tutorials, ThePopupShowsEachStepOncePerLevel)
{
    auto step = Step("IMG", {Condition("road_segment_complete")});
    Start({step});
    for (int i = 0; i < 3; ++i)
        Send(Code::RoadSegmentComplete);
    EXPECT_EQ((std::vector<std::string>{"ShowTutorial IMG TXT_IMG"}), Deliver());
    Send(Code::RoadSegmentComplete);
    EXPECT_EQ(kNone, Deliver());
    Start({step});
    Send(Code::RoadSegmentComplete);
    EXPECT_EQ((std::vector<std::string>{"ShowTutorial IMG TXT_IMG"}), Deliver());
}

// The manager deletes the arrows of both slots and the fading ones (the sanitizer build finds a
// leak or a double deletion).
TEST_F(Tutorials, TheDestructorDeletesEveryArrow)
{
    Start({Step("A", {Condition("on_start")}, {"t1", "f1", ""}), Step("B", {Condition("on_animal")}, {"f1", "", ""})});
    Send(Code::StartClock);
    Send(Code::AnimalSpawned);
    Deliver();
    EXPECT_TRUE(Arrow(0) && Arrow(1));
    EXPECT_EQ(1u, manager.fadingArrows.size());
    auto canvas = drawtest::Solid(8, 8, drawtest::kBlack);
    Kit::Graphics g(canvas.get());
    manager.Update(20);
    manager.Draw(g);
    owned.reset();
}

} // namespace
