// The tutorial steps of a level: which event satisfies which condition, the first step in list
// order firing once, the click count, the arrow slots and the popup the game application shows.
#include "game/managers/TutorialsManager.h"

#include "game/FakeGameApp.h"
#include "game/LevelData.h"
#include "game/Resources.h"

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

class Tutorials : public testing::Test
{
protected:
    std::unique_ptr<gametest::FakeGameApp> app = std::make_unique<gametest::FakeGameApp>();
    SharedPtr<Kit::Resources> stock = Kit::MakeShared<Kit::Resources>();
    SharedPtr<LevelData> level = Kit::MakeShared<LevelData>();
    Kit::TutorialsManager manager;

    Tutorials()
    {
        new Kit::EventsManager();
        Kit::Resources::SetInstance(stock);
    }
    ~Tutorials() override
    {
        Kit::ReleaseEventsManager();
        Kit::Resources::ReleaseInstance();
    }

    void Start(std::vector<SharedPtr<TutorialTask>> steps)
    {
        level->tutorialSteps = std::move(steps);
        Kit::GetEventsManager()->Clear(); // one registration at a time
        manager.Start(nullptr, level);
    }
    // Delivers what was sent and returns the popups shown meanwhile.
    std::vector<std::string> Deliver()
    {
        Kit::GetEventsManager()->Update();
        std::vector<std::string> popups;
        for (const auto& call : app->Take())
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
    app.reset();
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

} // namespace
