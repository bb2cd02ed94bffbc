// Buildings: their data and tests (BuildingData), construction, upgrade, repair, break and
// production (BuildingWork), the kinds (BuildingKinds), the button and drawing (BuildingDraw), the
// tooltip (BuildingTooltip) and the manager (BuildingsManager).
#include "ItemTestSupport.h"
#include "game/DrawTestSupport.h"
#include "game/SoundFakes.h"

#include "game/LevelBoard.h"
#include "game/Resources.h"
#include "game/items/Animal.h"
#include "game/items/buildings/Building.h"
#include "game/items/buildings/Castle.h"
#include "game/items/buildings/Farm.h"
#include "game/items/buildings/Fisher.h"
#include "game/items/buildings/Goldmine.h"
#include "game/items/buildings/Sawmill.h"
#include "game/items/buildings/Stonepit.h"
#include "game/items/buildings/Store.h"
#include "game/managers/AnimalsManager.h"
#include "game/managers/BrokeManager.h"
#include "game/managers/BuildingsManager.h"
#include "game/managers/LevelManager.h"
#include "game/managers/UnitsManager.h"
#include "game/units/BaseUnit.h"
#include "tavro/EventListener.h"

#include "duzeze/appframework/core/Transform2D.h"
#include "duzeze/appframework/graphics/Graphics.h"
#include "duzeze/appframework/resources/ResourceManager.h"
#include "tavro/CompleteEvent.h"
#include "tavro/Event.h"
#include "tavro/EventCode.h"
#include "tavro/EventsManager.h"
#include "tavro/FatalDataError.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace boardtest;
using Kit::Building;
using Kit::SharedPtr;
namespace EventCode = Kit::EventCode;

// Runs buildings on a loaded board and checks their data, work, pictures, tooltips, manager and
// scheduled breakdowns. BuildingFixture writes extra templates into the level's template file and
// registers sounds under the ids below; Yard then loads a board of 8 x 6 cells, and a test changes
// a building by direct calls or by stepping its Update. Results are read from fields, from the
// sound log, from pixels and from recorded events, which arrive when the events manager is
// updated. Breakdowns adds a schedule file, which has to be written before the board is loaded.
constexpr int kUpgradeBegin = 21, kUpgradeComplete = 22, kResGenerated = 23, kBreak = 24, kGenFarm = 25,
              kNewUnit = 26, kGenMine = 27, kCheck = 28, kGenFisher = 29, kGenSawmill = 30;

// The stages are linked by "next_level": "bsite" becomes "bfarm1", which becomes "bfarm2";
// "bfarm1b" is the broken farm of level 1 and is repaired into "bfarm1"; "bcastle" leads to
// "bcastle2" and "bstoresite" to "bstore". Costs, times, offsets and yields are repeated as plain
// numbers in the tests, so a change here must be followed there.
const char* const kTemplates = R"(
      <template name="bsite" type="building" subtype="farm" text="FARM_SITE">
        <tiles><tile sx="0" sy="0" pattern="1"/></tiles>
        <gamevalues status="place" level="0" next_level="bfarm1" build_time_ms="5000" need_wood="2"/>
      </template>
      <template name="bfarm1" type="building" subtype="farm" text="FARM" tag="other" bar_x="4" bar_y="-20" gbar_x="8" gbar_y="12" effect_x="3" effect_y="5">
        <tiles><tile sx="0" sy="0" pattern="1"/></tiles>
        <gamevalues status="normal" level="1" next_level="bfarm2" max_level="2" resources="bfood" gen_time="1000" gives_food="15" start_x="1" start_y="1" build_time_ms="2000" need_gold="1" units="0"/>
      </template>
      <template name="bfarm2" type="building" subtype="farm" text="FARM2">
        <tiles><tile sx="0" sy="0" pattern="1"/></tiles>
        <gamevalues status="normal" level="2" max_level="2" resources="bfood" gen_time="1000" gives_food="20" start_x="1" start_y="1" start_latency="9000" units="0"/>
      </template>
      <template name="bfarm1b" type="building" subtype="farm" text="FARM_BROKEN">
        <tiles><tile sx="0" sy="0" pattern="1"/></tiles>
        <gamevalues status="broken" level="1" next_level="bfarm1" build_time_ms="1000" need_food="3" start_x="1" start_y="1"/>
      </template>
      <template name="bfood" type="resource" subtype="food">
        <tiles><tile sx="0" sy="0" pattern="1"/></tiles>
        <gamevalues gives_food="1"/>
      </template>
      <template name="bcastle" type="building" subtype="castle" text="CASTLE">
        <tiles><tile sx="0" sy="0" pattern="11"/><tile sx="0" sy="1" pattern="11"/></tiles>
        <gamevalues status="normal" level="1" units="3" next_level="bcastle2" max_level="2" start_x="0" start_y="2" build_time_ms="1000"/>
      </template>
      <template name="bcastle2" type="building" subtype="castle" text="CASTLE2">
        <tiles><tile sx="0" sy="0" pattern="11"/><tile sx="0" sy="1" pattern="11"/></tiles>
        <gamevalues status="normal" level="2" units="2" start_x="0" start_y="2"/>
      </template>
      <template name="bstore" type="building" subtype="storehouse">
        <tiles><tile sx="0" sy="0" pattern="1"/></tiles>
        <gamevalues status="normal" add_value="1"/>
      </template>
      <template name="bstoresite" type="building" subtype="storehouse">
        <tiles><tile sx="0" sy="0" pattern="1"/></tiles>
        <gamevalues status="place" add_value="5" next_level="bstore"/>
      </template>
      <template name="bmine" type="building" subtype="goldmine">
        <tiles><tile sx="0" sy="0" pattern="1"/></tiles>
        <gamevalues status="normal" level="2" resources="bfood" gen_time="1000" start_x="1"/>
      </template>
      <template name="bfisher" type="building" subtype="fisher">
        <tiles><tile sx="0" sy="0" pattern="1"/></tiles>
        <gamevalues status="normal" level="1" resources="bfood" gen_time="1000" start_x="1"/>
      </template>
      <template name="bsawmill" type="building" subtype="sawmill">
        <tiles><tile sx="0" sy="0" pattern="1"/></tiles>
        <gamevalues status="normal" level="1" resources="bfood" gen_time="1000" start_x="1"/>
      </template>
      <template name="bfarmworks" type="building" subtype="farm">
        <tiles><tile sx="0" sy="0" pattern="1"/></tiles>
        <gamevalues status="normal" level="1" resources="bfood" gen_time="1000" start_x="1"/>
      </template>
      <template name="bpit" type="building" subtype="stonepit">
        <tiles><tile sx="0" sy="0" pattern="1"/></tiles>
        <gamevalues status="normal" level="1" resources="bfood" gen_time="1000" start_x="1"/>
      </template>
      <template name="banim1" type="building" subtype="mill" text="FARM" image_sx="-4" image_sy="-16" anim_x="20" anim_y="-10" uanim_x="-12" uanim_y="6">
        <tiles><tile sx="0" sy="0" pattern="1"/></tiles>
        <gamevalues status="normal" level="1" next_level="banim2" max_level="2" units="0"/>
      </template>
      <template name="banim2" type="building" subtype="mill" text="FARM2" anim_x="8" anim_y="4">
        <tiles><tile sx="0" sy="0" pattern="1"/></tiles>
        <gamevalues status="normal" level="2" max_level="2" units="0"/>
      </template>
      <template name="bmill" type="building" subtype="mill" text="FARM">
        <tiles><tile sx="0" sy="0" pattern="1"/></tiles>
        <gamevalues status="normal" level="1" resources="bfood" gen_time="1000" start_x="1" start_y="1"/>
      </template>
      <template name="bodd" type="building" subtype="farm">
        <tiles><tile sx="0" sy="0" pattern="1"/></tiles>
        <gamevalues status="ruined"/>
      </template>
)";

// The tags of the CompleteEvents 46 delivered.
class CompleteRecorder : public Kit::EventListener
{
public:
    // Borrowed from the fixture. It must be set before the first event comes, since OnEvent writes
    // through it without asking.
    std::vector<std::string>* out = nullptr;
    void OnEvent(Kit::Event* event) override
    {
        // Both conditions are needed: the cast passes over events of other classes, and the code
        // leaves out complete events sent for something else.
        if (auto* complete = dynamic_cast<Kit::CompleteEvent*>(event))
            if (event->type == EventCode::BuildingComplete) out->push_back(complete->text);
    }
};

// Members are built before the constructor's body runs, so the board object exists before the
// templates are written. That works because the level is loaded later, by Yard or by a test's own
// InitBoard call.
class BuildingFixture : public BoardFixture
{
protected:
    std::vector<std::string> completed;
    CompleteRecorder completeRecorder;

    gametest::FakeSounds* sounds = new gametest::FakeSounds();
    std::unique_ptr<Kit::LevelBoard> board = std::make_unique<Kit::LevelBoard>();

    BuildingFixture()
    {
        app->mSoundManager = sounds;
        // Each sound name gets its own id, so a test can tell from the log which one was played.
        gametest::RegisterSounds(*app, {{"SND_UPGRADE_BEGIN", kUpgradeBegin},
                                        {"SND_UPGRADE_COMPLETE", kUpgradeComplete},
                                        {"SND_B_RES_GENERATED", kResGenerated},
                                        {"SND_B_BREAK", kBreak},
                                        {"SND_B_GEN_FARM", kGenFarm},
                                        {"SND_B_NEW_UNIT", kNewUnit},
                                        {"SND_B_GEN_MINE", kGenMine},
                                        {"SND_B_GEN_FISHER", kGenFisher},
                                        {"SND_B_GEN_SAWMILL", kGenSawmill},
                                        {"SND_CHECK", kCheck}});
        std::ifstream in("res/xml/levels/templates.xml");
        std::string text((std::istreambuf_iterator<char>(in)), {});
        // The new templates go in just before the closing tag, which makes them children of the
        // buildings element. The tag must be present in the file: with no match, find gives npos
        // and insert throws.
        text.insert(text.find("</buildings>"), kTemplates);
        ContentRoot::Write("res/xml/levels/templates.xml", text);
        // Most texts are short words that a test can search for in a tooltip. Two are chosen for
        // their characters: "EXTRA" holds a backslash and an n, not a line break, and
        // "GAME_CASTLE_EXTRA" holds "%s%n" after its number.
        for (const auto& [id, value] : std::vector<std::pair<std::string, std::wstring>>{
                 {"HEAD_COLOR", L"<h>"},
                 {"LINES_COLOR", L"<l>"},
                 {"FARM_SITE", L"Site"},
                 {"FARM", L"Farm"},
                 {"FARM2", L"Big farm"},
                 {"FARM_BROKEN", L"Broken farm"},
                 {"CASTLE", L"Castle"},
                 {"GAME_IS_BUILDING", L"building"},
                 {"GAME_PATH_BLOCKED", L"blocked"},
                 {"GAME_NOT_ENOUGH_RESOURCES", L"short"},
                 {"GAME_NOT_ENOUGH_UNITS", L"busy"},
                 {"GAME_ANIMAL_ON_MAP", L"animal"},
                 {"GAME_TIP_BUILD_NEED", L"need"},
                 {"GAME_TIP_BUILD_NEED_FOR_REPAIR", L"repair needs"},
                 {"GAME_TIP_BUILD_NEED_FOR_UPGRADE", L"upgrade needs"},
                 {"GAME_TIP_BUILD_GIVES", L"will give"},
                 {"GAME_TIP_GIVES", L"gives"},
                 {"GAME_CASTLE_EXTRA", L"room for %d, %s%n"},
                 {"GAME_CASTLE_WORKER", L"worker"},
                 {"GAME_CASTLE_WORKERS", L"workers"},
                 {"GAME_CASTLE_WORKERS_MANY", L"many"},
                 {"GAME_STOREHOUSE_ADD_1", L"+1"},
                 {"GAME_STOREHOUSE_ADD_2", L"+2"},
                 {"GAME_STOREHOUSE_ADD_3", L"+3"},
                 {"EXTRA", L"a\\nb"}})
            app->SetString(id, value);
    }
    // Ends the board while the recorders and the base fixture still exist, whatever order the
    // members are declared in.
    ~BuildingFixture() override { board.reset(); }

    // The colour the body pass draws when the image is a strip of 12 cels coloured by cel.
    uint32_t CelDrawn(Building& b)
    {
        // Twelve cels cover frames 0 to 11; the gold mine's test needs the last of them.
        auto strip = drawtest::Strip(12, 4, 4);
        b.image = strip.get();
        // An offset of minus the building's position cancels it, so the cel's top left falls on
        // (0, 0) and the pixel read at (1, 1) lies inside the 4 x 4 cel.
        b.imageOffsetX = -b.x;
        b.imageOffsetY = -b.y;
        auto canvas = drawtest::Solid(8, 8, drawtest::kBlack);
        std::unique_ptr<Kit::Graphics> g(canvas->CreateGraphics());
        b.DrawBody(*g, false);
        return drawtest::Pixel(*canvas, 1, 1);
    }

    // A black 160 x 120 canvas with what the call draws.
    template <class DrawCall> static std::unique_ptr<Kit::MemoryImage> Drawn(DrawCall draw)
    {
        // Black stands for "nothing drawn" in the tests, so test pictures use other colours.
        auto canvas = drawtest::Solid(160, 120, drawtest::kBlack);
        std::unique_ptr<Kit::Graphics> g(canvas->CreateGraphics());
        draw(*g);
        return canvas;
    }
    // The first pixel where the canvases differ, or "" when they are the same.
    static std::string Difference(Kit::MemoryImage& actual, Kit::MemoryImage& expected)
    {
        // Goes row by row, so the pixel named is the topmost one and the leftmost in its row. The
        // loops follow the size of the first canvas, so both must be equally large; those made by
        // Drawn are.
        for (int py = 0; py < actual.mHeight; ++py)
            for (int px = 0; px < actual.mWidth; ++px)
                if (drawtest::Pixel(actual, px, py) != drawtest::Pixel(expected, px, py)) {
                    char text[96];
                    std::snprintf(text, sizeof text, "at %d,%d drawn %08X, expected %08X", px, py,
                                  drawtest::Pixel(actual, px, py), drawtest::Pixel(expected, px, py));
                    return text;
                }
        return "";
    }

    // The fixture's castle at (0, 0) and the items on an 8 x 6 yard of free ground.
    void Yard(const std::string& items, bool castle = true)
    {
        // The list is emptied here and again after the load, because set-up may queue complete
        // events that a test must not see as its own. The general recorder is left as it is, which
        // lets a test look at the events of the set-up.
        completed.clear();
        completeRecorder.out = &completed;
        // Six rows of eight free cells match the 8 x 6 size given; the items are laid over them.
        // The board is loaded as level 1, the index that the breakdown schedules use.
        InitBoard(*board, 8, 6, 1,
                  Level(Body((castle ? Item("castle", 0, 0) : std::string()) + items,
                             std::vector<std::string>(6, FreeRow(8)))));
        Kit::GetEventsManager()->AddListener(&completeRecorder);
        // Delivers what the load has queued, so that the clearing below catches it.
        Kit::GetEventsManager()->Update();
        completed.clear();
    }
    Building& Tagged(const std::string& tag)
    {
        // The tag must name a building on the board: a failed expectation is only noted, and the
        // pointer is followed right after it.
        auto item = board->FindItemByTag(tag).DynamicCast<Building>();
        EXPECT_TRUE(item) << tag;
        return *item;
    }
    // The order is food, wood, stones, gold, so Stock(0, 2, 0, 0) is the two wood that "bsite"
    // needs. The amounts are written straight into the stock; a test that wants a button to follow
    // refreshes it or sends the event itself.
    void Stock(int food, int wood, int stones, int gold)
    {
        Kit::Resources& s = *Kit::GetResources();
        s.food = food;
        s.wood = wood;
        s.stones = stones;
        s.gold = gold;
    }
    int Played(int id) const
    {
        // The "#" closes the number, so id 2 would not also count the lines of id 23. The search
        // from position 0 accepts only lines that begin with the prefix.
        const std::string prefix = "Play " + std::to_string(id) + "#";
        return int(std::count_if(sounds->log.begin(), sounds->log.end(),
                                 [&](const std::string& line) { return line.rfind(prefix, 0) == 0; }));
    }
    // The events of the sender delivered by the call, as (code, tag text, parameter 1).
    template <class Call> std::vector<RecordedEvent> Sent(const void* sender, Call call)
    {
        // Events still waiting from earlier steps are delivered and thrown away first; after the
        // call a second delivery brings in what it queued. What remains is filtered by sender and
        // keeps its order, which the tests compare.
        Kit::GetEventsManager()->Update();
        recorder.events.clear();
        call();
        Kit::GetEventsManager()->Update();
        std::vector<RecordedEvent> out;
        for (const auto& e : recorder.events)
            if (e.sender == sender) out.push_back(e);
        return out;
    }
    static std::vector<int32_t> Codes(const std::vector<RecordedEvent>& events)
    {
        std::vector<int32_t> codes;
        for (const auto& e : events)
            codes.push_back(e.type);
        return codes;
    }
    // The item lying on the cell once the board has placed its queued items.
    SharedPtr<Kit::LevelItem> OnCell(int row, int column)
    {
        // Goods that were just produced wait in the board's queue, so without this step they would
        // not be in the list yet. Only items of kind "RESOURCE" count, and an empty pointer means
        // the cell has none.
        board->FlushNewItems();
        for (const auto& item : board->items)
            if (item->cellRow == row && item->cellColumn == column && item->kind == "RESOURCE") return item;
        return SharedPtr<Kit::LevelItem>();
    }
    void Take(const SharedPtr<Kit::LevelItem>& item)
    {
        // After the board has removed the item it is also erased from the list by hand, so that a
        // later look through the items, as OnCell does, no longer meets it.
        board->RemoveItem(item);
        board->items.erase(std::remove(board->items.begin(), board->items.end(), item), board->items.end());
    }
    void Run(Building& b, int ms, int step = 10)
    {
        // The number of updates is rounded up: 1010 ms at 10 ms make 101 updates, and 1005 ms
        // would make 101 as well.
        for (int t = 0; t < ms; t += step)
            b.Update(step);
    }
};

using BuildingData = BuildingFixture;
using BuildingWork = BuildingFixture;
using BuildingKinds = BuildingFixture;
using BuildingDraw = BuildingFixture;
using BuildingTooltip = BuildingFixture;
using BuildingsManager = BuildingFixture;

TEST_F(BuildingData, CanOrderWorkFollowsTheChain)
{
    Yard(Item("bsite", 3, 3, "tag=\"site\"") + Item("bfarm2", 5, 3, "tag=\"top\""));
    Building& site = Tagged("site");
    Building& top = Tagged("top");
    // A maximum level of 0 or -1 sets no limit, so level 7 with maximum 0 may still be ordered. At
    // the maximum (2 of 2) a normal building refuses, while a broken one can still be repaired.
    // Without a next stage there is nothing to order in any status.
    const struct
    {
        int maxLevel, currentLevel, status;
        std::string next;
        bool expected;
    } rows[] = {
        {0, 7, Kit::BuildingNormal, "bfarm1", true},   {-1, 0, Kit::BuildingPlace, "bfarm1", true},
        {2, 2, Kit::BuildingNormal, "bfarm1", false},  {2, 2, Kit::BuildingBroken, "bfarm1", true},
        {2, 1, Kit::BuildingNormal, "bfarm1", true},   {0, 0, Kit::BuildingNormal, "", false},
        {2, 2, Kit::BuildingBroken, "", false},
    };
    for (const auto& row : rows) {
        site.maxLevel = row.maxLevel;
        site.currentLevel = row.currentLevel;
        site.status = row.status;
        site.nextLevel = row.next;
        EXPECT_EQ(row.expected, site.CanOrderWork()) << row.maxLevel << " " << row.currentLevel << " " << row.status;
    }
    // "bfarm2" names no next level, so it is the end of the chain.
    EXPECT_FALSE(top.CanOrderWork());
    EXPECT_FALSE(top.GetNextTemplate());
    // IsActive and ShowsCheck need work to order.
    top.active = true;
    // The flag alone is not enough: "top" has just been made active but has no work to offer.
    EXPECT_FALSE(top.IsActive());
    site.maxLevel = 0;
    site.nextLevel = "bfarm1";
    site.active = true;
    EXPECT_TRUE(site.IsActive());
    site.active = false;
    EXPECT_FALSE(site.IsActive());
    site.active = true;
    // Construction makes an active building unavailable, whereas production does not: a producing
    // farm can still be upgraded.
    site.stateMachine.SetState(Kit::BuildingStateConstruction, 1000);
    EXPECT_FALSE(site.IsActive());
    site.stateMachine.SetState(Kit::BuildingStateProduction, 1000);
    EXPECT_TRUE(site.IsActive());
    // Both get the same picture and are then both made inactive, so the different answers come
    // only from whether there is work to order.
    top.checkImage = site.checkImage = ::LookupImage("IMAGE_II_RES_CHECK");
    top.active = site.active = false;
    EXPECT_FALSE(top.ShowsCheck());
    EXPECT_TRUE(site.ShowsCheck());
}

// The farm's values are those of its template, with "build_time_ms" as the time of its action.
// "bodd" has a status word that names no known status.
TEST_F(BuildingData, SetUpReadsTheStage)
{
    Yard(Item("bfarm1", 3, 2, "tag=\"farm\"") + Item("bodd", 6, 4, "tag=\"odd\""));
    Building& farm = Tagged("farm");
    EXPECT_EQ(Kit::BuildingNormal, farm.status);
    EXPECT_EQ(1, farm.level);
    EXPECT_EQ(2, farm.maxLevel);
    EXPECT_EQ("bfarm2", farm.nextLevel);
    EXPECT_EQ("bfood", farm.resources);
    EXPECT_EQ(2000, farm.timeForActionMs);
    EXPECT_TRUE(farm.progressBarHidden);
    // The start cell follows the building.
    EXPECT_EQ(3, farm.startRow);
    EXPECT_EQ(4, farm.startColumn);
    // SetCell takes the column first. Column 5, row 1 plus the same offset gives row 2, column 6,
    // so the start cell has to be worked out anew on each move.
    farm.SetCell(5, 1);
    EXPECT_EQ(2, farm.startRow);
    EXPECT_EQ(6, farm.startColumn);
    // An unknown first status gives a normal building.
    EXPECT_EQ(Kit::BuildingNormal, Tagged("odd").status);
}

// The fixture's own castle is left out here, so that one castle and one farm are on the board. The
// events come from the load itself, as Yard does not clear the general recorder. The 3 is the
// "units" value of "bcastle".
TEST_F(BuildingData, OnlyACastleAnnouncesItsWorkersAtSetUp)
{
    Yard(Item("bcastle", 0, 0, "tag=\"home\"") + Item("bfarm1", 4, 2, "tag=\"farm\""), false);
    std::vector<RecordedEvent> levelSet;
    for (const auto& e : recorder.events)
        if (e.type == EventCode::BuildingLevelSet) levelSet.push_back(e);
    ASSERT_EQ(1u, levelSet.size());
    EXPECT_EQ(&Tagged("home"), levelSet[0].sender);
    EXPECT_EQ(3, levelSet[0].param1);
}

TEST_F(BuildingData, NearTheEntranceOnlyWithGoodsWaiting)
{
    Yard(Item("bfarm1", 3, 2, "tag=\"farm\""));
    Building& farm = Tagged("farm");
    const int px = farm.x + 8, py = farm.y + 12; // the production indicator
    EXPECT_FALSE(farm.IsNearEntrance(px, py));
    // The first update starts the cycle and the 1020 ms after it outlast the 1000 ms of
    // "gen_time", so goods lie on the start cell.
    farm.Update(10);
    Run(farm, 1020);
    auto goods = OnCell(3, 4);
    ASSERT_TRUE(goods);
    board->RecomputeAccessibility();
    ASSERT_TRUE(farm.HasWaitingGoods());
    EXPECT_TRUE(farm.IsNearEntrance(px + 9, py));
    // The range is a circle of 10 pixels whose edge is outside: 9 across is near, 10 is not; (6,
    // 8) gives 36 + 64 = 100, exactly on the edge, and is not; (-6, -7) gives 36 + 49 = 85 and is
    // near.
    EXPECT_FALSE(farm.IsNearEntrance(px + 10, py));
    EXPECT_FALSE(farm.IsNearEntrance(px + 6, py + 8));
    EXPECT_TRUE(farm.IsNearEntrance(px - 6, py - 7));
}

TEST_F(BuildingData, CelebrationOnlyForWorkingBuildingsWithAWorker)
{
    Yard(Item("bfarm1", 3, 2, "tag=\"farm\"") + Item("bfarm1b", 6, 2, "tag=\"broken\""));
    Building& farm = Tagged("farm");
    Building& broken = Tagged("broken");
    farm.Celebrate();
    // Without a workers' picture there is nobody to cheer, so the call leaves the farm as it was.
    EXPECT_FALSE(farm.celebrating);
    Kit::Image* worker = ::LookupImage("IMAGE_CASTLE");
    farm.unitAnimationImage = broken.unitAnimationImage = worker;
    // The broken farm has the picture by now, so its status is what holds it back, and its picture
    // must not be exchanged either.
    broken.Celebrate();
    EXPECT_FALSE(broken.celebrating);
    EXPECT_EQ(worker, broken.unitAnimationImage);
    // A stopped animation in its middle is set up on purpose, so that the cheer's restart from
    // frame 0 shows.
    farm.animRunning = false;
    farm.animFrame = 5;
    farm.Celebrate();
    EXPECT_TRUE(farm.celebrating);
    EXPECT_EQ(::LookupImage("EP01_WORKER_HAPPY"), farm.unitAnimationImage);
    EXPECT_TRUE(farm.animRunning);
    EXPECT_EQ(0, farm.animFrame);
}

TEST_F(BuildingData, FloatingGainsReuseFinishedTexts)
{
    Yard("");
    auto castle = board->FindItemByName("castle").DynamicCast<Building>();
    ASSERT_TRUE(castle);
    for (int i = 0; i < 4; ++i)
        castle->ShowGain(i + 1, Kit::ResFood);
    // While the earlier texts still run, each gain needs an effect of its own, so four gains make
    // four effects.
    ASSERT_EQ(4u, castle->gains.effects.size());
    castle->gains.effects[3]->Stop();
    Kit::FloatingUpResEffect* fourth = castle->gains.effects[3];
    // The stopped fourth text is taken again, so the list stays at four. With all four running
    // once more, the next gain has to add a fifth.
    castle->ShowGain(9, Kit::ResWood);
    EXPECT_EQ(4u, castle->gains.effects.size());
    EXPECT_TRUE(fourth->mRunning);
    castle->ShowGain(9, Kit::ResWood);
    EXPECT_EQ(5u, castle->gains.effects.size());
}

TEST_F(BuildingData, ThePulsePlacesAndStepsTheEffects)
{
    Yard(Item("bfarm1", 3, 2, "tag=\"farm\""));
    Building& farm = Tagged("farm");
    // The first pulse sets the place of the build effect from the template's "effect_x" 3 and
    // "effect_y" 5, counted from the building's pixel position.
    farm.UpdatePulse(10);
    EXPECT_FLOAT_EQ(float(farm.x + 3), farm.buildProgressEffect.x);
    EXPECT_FLOAT_EQ(float(farm.y + 5), farm.buildProgressEffect.y);
    farm.brokenFlashEffect.Start();
    farm.endEffect.Start();
    // The two effects were started after the first pulse, so they have seen just these 30 ms. The
    // pulse takes milliseconds and the effects count seconds, hence 0.03.
    farm.UpdatePulse(30);
    ASSERT_TRUE(farm.brokenFlashEffect.IsActive());
    ASSERT_TRUE(farm.endEffect.IsActive());
    EXPECT_FLOAT_EQ(0.03f, farm.brokenFlashEffect.time);
    EXPECT_FLOAT_EQ(0.03f, farm.endEffect.time);
}

// Follows a site from the order to the finished farm, then upgrades that farm, and sets a castle
// beside it for the differences. The order of the events is compared as a whole, so an added or
// moved event shows up here.
TEST_F(BuildingWork, ConstructionShowsItsCelAndCompletes)
{
    Yard(Item("bsite", 3, 2, "tag=\"site\"") + Item("bcastle", 5, 2, "tag=\"home\""), true);
    Building& site = Tagged("site");
    ASSERT_EQ(0, site.frame);
    auto events = Sent(&site, [&] { EXPECT_TRUE(site.StartConstruction()); });
    // The action starts (53, the site being tagged), then 47.
    EXPECT_EQ((std::vector<int32_t>{EventCode::ActionStarted, EventCode::BuildingWorkBegun}), Codes(events));
    // A site moves one cel on, from 0 to 1, when its construction begins.
    EXPECT_EQ(1, site.frame);
    EXPECT_TRUE(site.actionRunning);
    EXPECT_FALSE(site.active);
    EXPECT_EQ(Kit::BuildingStateConstruction, site.GetState());
    EXPECT_TRUE(site.buildProgressEffect.active);
    EXPECT_EQ(Kit::BarModeBar, site.buttonBar.mode);
    EXPECT_EQ(1, Played(kUpgradeBegin));
    EXPECT_TRUE(site.IsBeingBuiltOrRepaired());

    // The extra 20 ms let the 5000 ms of "build_time_ms" run out whatever part the first update
    // takes.
    events = Sent(&site, [&] { Run(site, 5020); });
    // 30, then the upgrade's 51 (tagged), 45 and 46.
    const std::vector<int32_t> expected{EventCode::BuildingConstructed, EventCode::TaskItemDone,
                                        EventCode::BuildingLevelSet, EventCode::BuildingComplete};
    EXPECT_EQ(expected, Codes(events));
    EXPECT_EQ((std::vector<std::string>{"site"}), completed);
    EXPECT_EQ(Kit::BuildingNormal, site.status);
    EXPECT_EQ("bfarm1", site.name);
    EXPECT_EQ("site", site.tag); // kept although the stage carries another tag
    EXPECT_TRUE(site.active);
    // The dust stops giving off new particles but may still have some in flight, so only
    // "emitting" is asked, not "active".
    EXPECT_FALSE(site.buildProgressEffect.emitting);
    EXPECT_TRUE(site.endEffect.active);
    EXPECT_EQ(1, Played(kUpgradeComplete));
    // Only construction is ruled out: "bfarm1" has no start latency, so the new farm may already
    // be producing.
    EXPECT_NE(Kit::BuildingStateConstruction, site.GetState());
    EXPECT_EQ("bfarm2", site.nextLevel);

    // A level-1 building being upgraded shows its frame + 2.
    const int frame = site.frame;
    site.StartConstruction();
    EXPECT_EQ(frame + 2, site.frame);

    // The castle: no cel step, no begin sound.
    Building& home = Tagged("home");
    const int castleFrame = home.frame;
    const int begun = Played(kUpgradeBegin);
    // The castle's stage takes 1000 ms, so the 1100 ms run below completes it. Its completion has
    // its own sound, the one for a new worker.
    home.StartConstruction();
    EXPECT_EQ(castleFrame, home.frame);
    EXPECT_EQ(begun, Played(kUpgradeBegin));
    Run(home, 1100);
    EXPECT_EQ(1, Played(kNewUnit));
}

// The whole order with a real worker: a press on the site sends a worker from the castle, who
// walks there, builds for the build time and goes home; the site becomes the farm.
TEST_F(BuildingWork, APressSendsAWorkerWhoBuildsTheSite)
{
    // Must be set before the board is loaded, since the workers are asked for right after it.
    Kit::UnitsManager::staffed = true;
    completed.clear();
    completeRecorder.out = &completed;
    // The level is set up without Yard because it needs its own worker speed. The castle stands in
    // the far corner, so the worker has a real way to go.
    InitBoard(*board, 8, 6, 1,
              Level(Body(Item("castle", 0, 0) + Item("bsite", 5, 3, "tag=\"site\""),
                         std::vector<std::string>(6, FreeRow(8)), "worker_speed=\"32\"")));
    Kit::GetEventsManager()->AddListener(&completeRecorder);
    board->running = true;
    board->RecomputeAccessibility();
    Kit::GetEventsManager()->Update();
    recorder.events.clear();
    ASSERT_FALSE(board->unitsManager->units.empty());
    Kit::BaseUnit& worker = *board->unitsManager->units.at(0);
    Building& site = Tagged("site");
    ASSERT_TRUE(site.IsAccessible());

    // Short of wood the press is refused: nobody goes, nothing is paid.
    Stock(0, 1, 0, 0);
    EXPECT_FALSE(board->IsItemAvailable(board->FindItemByTag("site")));
    board->OnMouseDown(site.centerX, site.centerY, 1, 1);
    board->OnMouseUp(site.centerX, site.centerY, 1, 1);
    Kit::GetEventsManager()->Update();
    EXPECT_EQ(0, recorder.Count(EventCode::FirstClick));
    EXPECT_FALSE(worker.busy);

    Stock(0, 2, 0, 0);
    ASSERT_TRUE(board->IsItemAvailable(board->FindItemByTag("site")));
    board->OnMouseDown(site.centerX, site.centerY, 1, 1);
    board->OnMouseUp(site.centerX, site.centerY, 1, 1);
    Kit::GetEventsManager()->Update();
    EXPECT_EQ(1, recorder.Count(EventCode::ClickCounted));
    EXPECT_EQ(1, recorder.Count(EventCode::FirstClick));
    EXPECT_TRUE(worker.busy);
    // The two wood are gone at the press, before the worker has arrived or any time has been
    // stepped.
    EXPECT_EQ(0, Kit::GetResources()->wood) << "the order is paid when the worker sets out";
    EXPECT_FALSE(site.IsActive()) << "an ordered site takes no second order";

    // The board's updates: events, workers, items.
    int elapsed = 0;
    const auto step = [&] {
        Kit::GetEventsManager()->Update();
        board->unitsManager->Update(10);
        // The loop runs over a copy of the list: an item's update may add or remove items on the
        // board, and the copy also keeps each item alive until the round is over.
        for (const auto& item : std::vector<SharedPtr<Kit::LevelItem>>(board->items))
            item->Update(10);
        elapsed += 10;
    };
    // Looks at the events counted since the recorder was cleared, so a code that has already come
    // returns true without a step. Each code waited for must therefore be new at that point of the
    // story.
    const auto stepUntil = [&](int32_t code, int limitMs) {
        for (int t = 0; t < limitMs && recorder.Count(code) == 0; t += 10)
            step();
        return recorder.Count(code) > 0;
    };
    // The worker arrives and starts: 28 from the worker, 47 from the building.
    ASSERT_TRUE(stepUntil(EventCode::BuildingWorkStarted, 20000));
    // Keeps the time of arrival apart, so that the walk is not counted as building time below.
    const int arrivedAt = elapsed;
    EXPECT_GT(arrivedAt, 0) << "the worker walks there first";
    EXPECT_EQ(Kit::BuildingStateConstruction, site.GetState());
    EXPECT_TRUE(site.actionRunning);
    // The building's event is sent while the worker starts and is delivered by a later update of
    // the events manager, so it may come a step after the worker's.
    ASSERT_TRUE(stepUntil(EventCode::BuildingWorkBegun, 100));
    EXPECT_TRUE(completed.empty());

    // Done after the build time: the farm complete (46 with the site's tag), 29 from the worker.
    ASSERT_TRUE(stepUntil(EventCode::BuildingComplete, 6000));
    EXPECT_GE(elapsed - arrivedAt, 5000);
    // The upper bound leaves room for the 10 ms steps and for the step in which the event is
    // delivered.
    EXPECT_LE(elapsed - arrivedAt, 5100);
    // The worker's own work ends with the building's: 29 follows within a few updates.
    EXPECT_TRUE(stepUntil(EventCode::BuildingWorkDone, 100));
    EXPECT_EQ(1, recorder.Count(EventCode::BuildingWorkDone));
    EXPECT_EQ((std::vector<std::string>{"site"}), completed);
    EXPECT_EQ(Kit::BuildingNormal, site.status);
    EXPECT_EQ("bfarm1", site.name);
    // The worker goes home and is free again.
    for (int t = 0; t < 20000 && worker.busy; t += 10)
        step();
    EXPECT_FALSE(worker.busy);
    // It is not enough that the worker has stopped being busy; the manager must offer it for the
    // next order as well.
    EXPECT_TRUE(board->unitsManager->HasFreeUnit());
}

TEST_F(BuildingWork, WorkDurationUnderTheActionBoost)
{
    Yard(Item("bsite", 3, 2, "tag=\"site\""));
    Building& site = Tagged("site");
    EXPECT_EQ(5000, site.GetWorkDuration());
    board->levelManager->activeBonus = Kit::BonusActionBoost;
    EXPECT_EQ(2500, site.GetWorkDuration());
    site.buildTimeMs = 5001;
    // The halving is done in whole milliseconds, so 5001 gives 2500 and the odd one is lost.
    EXPECT_EQ(2500, site.GetWorkDuration());
}

// In contrast to a construction, a repair is not finished by its own state running out: the change
// to the next stage comes with SetIdle.
TEST_F(BuildingWork, RepairEndsWithTheWorker)
{
    Yard(Item("bfarm1b", 3, 2, "tag=\"farm\""));
    Stock(3, 0, 0, 0);
    Building& farm = Tagged("farm");
    // Without this picture there would be no check mark and so no sound to count.
    farm.checkImage = ::LookupImage("IMAGE_II_RES_CHECK");
    ASSERT_EQ(Kit::BuildingBroken, farm.status);
    auto events = Sent(&farm, [&] { farm.StartRepair(); });
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(EventCode::BuildingWorkBegun, events[0].type);
    // The check mark's sound: active was cleared before the action started.
    EXPECT_EQ(1, Played(kCheck));
    EXPECT_EQ(Kit::BuildingStateRepair, farm.GetState());
    EXPECT_TRUE(farm.IsBeingBuiltOrRepaired());
    // The state running out leaves it broken and idle, with its button back.
    Run(farm, 1100);
    EXPECT_EQ(Kit::BuildingBroken, farm.status);
    EXPECT_EQ(Kit::BuildingStateIdle, farm.GetState());
    EXPECT_NE(Kit::BarModeBar, farm.buttonBar.mode);
    // The worker's work ends: the repaired stage.
    events = Sent(&farm, [&] { farm.SetIdle(); });
    EXPECT_EQ(Kit::BuildingNormal, farm.status);
    EXPECT_EQ("bfarm1", farm.name);
    EXPECT_TRUE(farm.active);
    EXPECT_TRUE(farm.actionDone);
    // The event is searched for by its code, because the place it has among the others is not what
    // matters here.
    const auto levelSet = std::find_if(events.begin(), events.end(),
                                       [](const RecordedEvent& e) { return e.type == EventCode::BuildingLevelSet; });
    ASSERT_NE(events.end(), levelSet);
    EXPECT_EQ(0, levelSet->param1); // the repaired stage's "units"
    EXPECT_EQ((std::vector<std::string>{"farm"}), completed);
}

TEST_F(BuildingWork, AMissingNextStageIsFatal)
{
    Yard(Item("bsite", 3, 2, "tag=\"site\""));
    Building& site = Tagged("site");
    // No template has this name. The exception's text must name the missing stage, which is why it
    // is caught and read, not just expected.
    site.nextLevel = "x";
    try {
        site.Upgrade();
        FAIL() << "no fatal error";
    } catch (const Kit::FatalDataException& e) {
        EXPECT_STREQ("Template 'x' does not exist!", e.what());
    }
}

TEST_F(BuildingWork, ProductionCycles)
{
    Yard(Item("bfarm1", 3, 2, "tag=\"farm\""));
    Building& farm = Tagged("farm");
    // Latency 0: the first update starts a cycle.
    farm.Update(10);
    EXPECT_EQ(Kit::BuildingStateProduction, farm.GetState());
    EXPECT_EQ(3, farm.progressBar.kind);
    EXPECT_FALSE(farm.doorsOpen);
    // One cycle takes 1000 ms; the extra update is for entering the state, which happens on the
    // update after it is set.
    Run(farm, 1010);
    auto goods = OnCell(3, 4);
    ASSERT_TRUE(goods);
    // The 15 comes from the farm's own "gives_food". The template of the goods, "bfood", says 1,
    // so the building's yield has to replace it.
    EXPECT_EQ((Kit::ResourceAmounts{15, 0, 0, 0}), goods->gives);
    EXPECT_EQ(0, farm.progressBar.kind);
    EXPECT_TRUE(farm.doorsOpen);
    EXPECT_EQ(1, Played(kResGenerated));
    EXPECT_EQ(1, Played(kGenFarm));
    // No second cycle while the goods wait; one on the update after they are taken.
    Run(farm, 500);
    EXPECT_EQ(Kit::BuildingStateIdle, farm.GetState());
    Take(goods);
    farm.Update(10);
    EXPECT_EQ(Kit::BuildingStateProduction, farm.GetState());
    // The update before set the state; this one enters it, and entering plays the farm's sound a
    // second time.
    farm.Update(10);
    EXPECT_EQ(2, Played(kGenFarm));
    // Something on the start cell at the cycle's end: nothing produced.
    auto blocker = board->CreateLevelItem("food");
    // Column 4, row 3 is the farm's start cell, where the goods would be put.
    blocker->SetCell(4, 3);
    board->QueueNewItem(blocker);
    Run(farm, 1010);
    // The count is still the one of the first cycle: a cycle that ends on an occupied cell makes
    // neither goods nor the sound.
    EXPECT_EQ(1, Played(kResGenerated));
    // What lies there is the blocking item; it must go, or the next part would find the cell taken
    // for the wrong reason.
    Take(OnCell(3, 4));
    // A pending win: nothing put out.
    farm.Update(10);
    // Set in the middle of a running cycle, so it is the end of the cycle that has to respect it.
    board->winPending = true;
    Run(farm, 1010);
    EXPECT_FALSE(OnCell(3, 4));
    board->winPending = false;
    // Inactive (its work ordered): once the running cycle is over, none starts.
    farm.active = false;
    Run(farm, 1010);
    // The cycle that was running may still have put out its goods. They are taken away, so that
    // the idle state below comes from the farm being inactive and not from waiting goods.
    if (auto left = OnCell(3, 4)) Take(left);
    Run(farm, 100);
    EXPECT_EQ(Kit::BuildingStateIdle, farm.GetState());
    // No resources: never.
    farm.active = true;
    // The farm is active again and its cell is free, so the empty resource name is the only thing
    // left that can hold it back.
    farm.resources.clear();
    Run(farm, 100);
    EXPECT_EQ(Kit::BuildingStateIdle, farm.GetState());
}

TEST_F(BuildingWork, StartLatencySurvivesTheUpgrade)
{
    // The latency is given by the item, as its template has none.
    Yard("<item name=\"bfarm1\" x=\"3\" y=\"2\" tag=\"farm\"><gamevalues start_latency=\"3000\"/></item>");
    Building& farm = Tagged("farm");
    Run(farm, 1000);
    EXPECT_EQ(Kit::BuildingStateIdle, farm.GetState());
    farm.Upgrade(); // the next stage says 9000
    // Of the 3000 ms, 1000 have passed, so 2000 remain. The upgrade keeps this remainder and does
    // not take the 9000 of "bfarm2".
    EXPECT_EQ(2000, farm.startLatencyMs);
    // 1990 of the 2000 ms leave 10, so the farm is still idle; the single update after it uses
    // them up and starts the production.
    Run(farm, 1990);
    EXPECT_EQ(Kit::BuildingStateIdle, farm.GetState());
    farm.Update(10);
    EXPECT_EQ(Kit::BuildingStateProduction, farm.GetState());
}

TEST_F(BuildingWork, ConstructionReplacesProductionWithoutOutput)
{
    Yard(Item("bfarm1", 3, 2, "tag=\"farm\""));
    Building& farm = Tagged("farm");
    farm.Update(10);
    Run(farm, 500);
    farm.StartConstruction();
    EXPECT_EQ(Kit::BuildingStateConstruction, farm.GetState());
    // The 2000 ms of construction are over and the new stage has had about 100 ms, too little for
    // a cycle of 1000 ms. Goods on the cell could therefore only come from the replaced
    // production.
    Run(farm, 2100);
    EXPECT_FALSE(OnCell(3, 4));
    EXPECT_EQ("bfarm2", farm.name);
}

// The first farm is broken while it produces, the second shows the case without a tag, and a
// second yard holds the buildings that must not break.
TEST_F(BuildingWork, Breaking)
{
    Yard(Item("bfarm1", 3, 2, "tag=\"farm\"") + Item("bfarm1", 6, 2));
    Building& farm = Tagged("farm");
    farm.Update(10);
    ASSERT_EQ(Kit::BuildingStateProduction, farm.GetState());
    auto events = Sent(&farm, [&] { farm.Break(); });
    ASSERT_EQ(1u, events.size());
    EXPECT_EQ(EventCode::BuildingBroken, events[0].type);
    EXPECT_EQ("farm", events[0].text);
    EXPECT_EQ(Kit::BuildingBroken, farm.status);
    // The broken stage is the farm template with status "broken" and the same level.
    EXPECT_EQ("bfarm1b", farm.name);
    EXPECT_EQ(Kit::BuildingStateIdle, farm.GetState());
    EXPECT_TRUE(farm.brokenFlashEffect.active);
    EXPECT_TRUE(farm.brokenSmokeEffect.active);
    EXPECT_EQ(1, Played(kBreak));
    // Longer than the rest of the cycle that was running, so a production that was not really
    // dropped would show its goods here.
    Run(farm, 1100);
    EXPECT_FALSE(OnCell(3, 4));

    // An untagged one whose broken template has no tag: sound and effects, no event.
    Kit::SharedPtr<Building> plain;
    for (const auto& item : board->items)
        if (item->cellColumn == 6 && item->cellRow == 2) plain = item.DynamicCast<Building>();
    ASSERT_TRUE(plain);
    // The item gives no tag of its own, but the template "bfarm1" carries "other", so the tag is
    // emptied to get a building nobody can name.
    plain->tag.clear();
    events = Sent(plain.Get(), [&] { plain->Break(); });
    EXPECT_TRUE(events.empty());
    // One from the first farm and one from this one: the sound does not depend on the tag.
    EXPECT_EQ(2, Played(kBreak));
    EXPECT_TRUE(plain->brokenSmokeEffect.active);

    // Not during construction, nor while the check mark shows; none for a level without a broken
    // template.
    Yard(Item("bfarm1", 3, 2, "tag=\"farm\"") + Item("bfarm2", 6, 2, "tag=\"top\""));
    Building& again = Tagged("farm");
    again.StartConstruction();
    again.Break();
    EXPECT_EQ(Kit::BuildingNormal, again.status);
    Building& top = Tagged("top");
    top.Break();
    // There is no broken farm template of level 2, so the call has no stage to change to and the
    // farm stays normal.
    EXPECT_EQ(Kit::BuildingNormal, top.status);
}

// The word changes with the number of workers: one is singular, two to four take the second form,
// five and more the third, and so does none.
TEST_F(BuildingKinds, CastleCopiesAndTooltipWords)
{
    Yard(Item("bcastle", 0, 0, "tag=\"home\""), false);
    auto& home = static_cast<Kit::Castle&>(Tagged("home"));
    const struct
    {
        int workers;
        std::wstring line;
    } rows[] = {{1, L"1 worker"}, {2, L"2 workers"}, {4, L"4 workers"}, {5, L"5 many"}, {0, L"0 many"}};
    for (const auto& row : rows) {
        // The list of workers is built anew for each row, so the number in the text is exactly the
        // row's.
        board->unitsManager->units.clear();
        for (int i = 0; i < row.workers; ++i)
            board->unitsManager->units.push_back(Kit::MakeShared<Kit::BaseUnit>());
        std::wstring text;
        home.AppendExtraTooltip(text, L"<l>");
        EXPECT_EQ(L"\n<l>" + row.line, text);
    }
    // Off the level, as in the valley, no line is added at all, not even an empty one.
    home.inLevel = false;
    std::wstring text;
    home.AppendExtraTooltip(text, L"<l>");
    EXPECT_EQ(L"", text);
}

// Values 1 to 3 have a text each. Any other value except 0 still opens a line but finds no words
// for it, and 0 adds nothing. The value is changed between the calls, so it has to be read anew
// each time.
TEST_F(BuildingKinds, StorehouseLines)
{
    Yard(Item("bstore", 3, 2, "tag=\"s\""));
    Building& store = Tagged("s");
    const struct
    {
        const char* value;
        std::wstring text;
    } rows[] = {{"1", L"\n<l>+1"}, {"2", L"\n<l>+2"}, {"3", L"\n<l>+3"}, {"4", L"\n<l>"}, {"-1", L"\n<l>"}, {"0", L""}};
    for (const auto& row : rows) {
        store.gameValues["add_value"] = row.value;
        std::wstring text;
        store.AppendExtraTooltip(text, L"<l>");
        EXPECT_EQ(row.text, text) << row.value;
    }
}

// Each kind's production plays its own sound when it starts: the farm, the fisher, the sawmill, and
// the gold mine and the stone pit alike.
TEST_F(BuildingKinds, EachProductionPlaysItsOwnSound)
{
    Yard(Item("bfarmworks", 3, 2, "tag=\"farm\"") + Item("bfisher", 5, 2, "tag=\"fisher\"") +
         Item("bsawmill", 3, 4, "tag=\"sawmill\"") + Item("bmine", 5, 4, "tag=\"mine\"") +
         Item("bpit", 4, 0, "tag=\"pit\""));
    const struct
    {
        const char* tag;
        int sound;
    } rows[] = {{"farm", kGenFarm}, {"fisher", kGenFisher}, {"sawmill", kGenSawmill}, {"mine", kGenMine}, {"pit", kGenMine}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.tag);
        // The counts are taken before the building is stepped, so each row checks its own building
        // only: the expected sound rises by one and the others stay.
        const int farm = Played(kGenFarm), fisher = Played(kGenFisher), sawmill = Played(kGenSawmill),
                  mine = Played(kGenMine);
        Building& building = Tagged(row.tag);
        // The production state is entered, and its sound played, on the update after it is set.
        building.Update(10);
        building.Update(10);
        EXPECT_EQ(farm + (row.sound == kGenFarm ? 1 : 0), Played(kGenFarm));
        EXPECT_EQ(fisher + (row.sound == kGenFisher ? 1 : 0), Played(kGenFisher));
        EXPECT_EQ(sawmill + (row.sound == kGenSawmill ? 1 : 0), Played(kGenSawmill));
        EXPECT_EQ(mine + (row.sound == kGenMine ? 1 : 0), Played(kGenMine));
    }
}

TEST_F(BuildingKinds, ProductionSoundsAndTheStonePitsDust)
{
    Yard(Item("bmine", 3, 2, "tag=\"mine\"") + Item("bpit", 3, 4, "tag=\"pit\""));
    Building& mine = Tagged("mine");
    auto& pit = static_cast<Kit::Stonepit&>(Tagged("pit"));
    // The production state is entered, and its sound played, on the update after it is set.
    mine.Update(10);
    pit.Update(10);
    // The dust is already there after the first update, one update before the production sound.
    EXPECT_TRUE(pit.dust.active);
    EXPECT_TRUE(pit.dust.emitting);
    mine.Update(10);
    pit.Update(10);
    // One from the mine and one from the stone pit, which share the sound.
    EXPECT_EQ(2, Played(kGenMine));
    // A producing gold mine of level 2 shows cel 11, an idle one its frame.
    EXPECT_EQ(drawtest::CelColour(11), CelDrawn(mine));
    mine.stateMachine.SetState(Kit::BuildingStateIdle, -1);
    mine.frame = 1;
    EXPECT_EQ(drawtest::CelColour(1), CelDrawn(mine));
    // Out of production the dust stops emitting while particles are in flight; production
    // starting again while that dust is still active does not restart it.
    ASSERT_TRUE(pit.dust.IsActive()); // its burst's particles are in flight
    // An active pit would start its next cycle by itself in the update below and hide the case
    // that is meant.
    pit.active = false;
    pit.stateMachine.SetState(Kit::BuildingStateIdle, -1);
    pit.Update(10);
    EXPECT_TRUE(pit.dust.active);
    EXPECT_FALSE(pit.dust.emitting);
    pit.stateMachine.SetState(Kit::BuildingStateProduction, 1000);
    pit.Update(10);
    EXPECT_TRUE(pit.dust.active);
    EXPECT_FALSE(pit.dust.emitting);
}

// What each kind animates, compared with its pictures drawn alone where they belong: the castle one
// tower a level, each 10 pixels up into the one above and 10 frames on; the farm its yard worker
// and animation only while producing, its cheer in place of the worker; the fisher its worker and
// a boat a level (the next one 55 pixels in from the right edge, 5 down) only while producing; the
// sawmill its still saw while standing idle, the turning saw only while producing.
TEST_F(BuildingKinds, EachKindAnimatesInItsOwnStates)
{
    // The strip for the castle's towers comes from this resource group, so it has to be loaded
    // first.
    ASSERT_TRUE(app->mResourceManager->LoadResources("DECOR")) << app->mResourceManager->GetErrorText();
    Yard(Item("bcastle2", 0, 0, "tag=\"home\"") + Item("bfarmworks", 3, 2, "tag=\"farm\"") +
             Item("bfisher", 5, 2, "tag=\"fisher\"") + Item("bsawmill", 3, 4, "tag=\"saw\""),
         false);
    Kit::Image* towers = LookupImage("DECOR_ANIM_A", false); // 8 x 8 cels, one colour each, 10 frames a cel
    ASSERT_TRUE(towers);
    auto anim = drawtest::Solid(6, 6, 0xFF3060A0);
    auto yardWorker = drawtest::Solid(4, 4, 0xFFA06030);
    auto cheer = drawtest::Solid(4, 4, 0xFF60A030);
    auto boats = drawtest::Solid(60, 4, 0xFF2080F0);
    auto stillSaw = drawtest::Solid(6, 6, 0xFFF0F080);

    auto& castle = static_cast<Kit::Castle&>(Tagged("home"));
    auto& farm = static_cast<Kit::Farm&>(Tagged("farm"));
    auto& fisher = static_cast<Kit::Fisher&>(Tagged("fisher"));
    auto& saw = static_cast<Kit::Sawmill&>(Tagged("saw"));
    // Every kind's animations centred at (60, 40), the workers' at (100, 80).
    for (Building* b : {static_cast<Building*>(&castle), static_cast<Building*>(&farm),
                        static_cast<Building*>(&fisher), static_cast<Building*>(&saw)}) {
        // Taking off the building's position puts the pictures at the same canvas points for all
        // four, so the expected pictures can use fixed numbers.
        b->animOffsetX = 60 - b->x;
        b->animOffsetY = 40 - b->y;
        b->unitAnimOffsetX = 100 - b->x;
        b->unitAnimOffsetY = 80 - b->y;
        b->animFrame = 0;
    }
    castle.animationImage = towers;
    farm.animationImage = anim.get();
    farm.unitAnimationImage = yardWorker.get();
    // The farm and the fisher draw their producing worker from this animation and the cheering one
    // from "unitAnimationImage". Both are set, and a cheering case exchanges only the latter.
    farm.workerAnimation.SetImage(yardWorker.get(), 0);
    fisher.animationImage = boats.get();
    fisher.unitAnimationImage = yardWorker.get();
    fisher.workerAnimation.SetImage(yardWorker.get(), 0);
    // Two levels should give two boats.
    fisher.level = 2;
    saw.animationImage = anim.get();
    saw.unitAnimationImage = yardWorker.get();
    saw.stillSaw = stillSaw.get();

    // A picture's cel with its top left at (x, y); one centred at (x, y) as the yard worker is.
    auto at = [](Kit::Graphics& g, Kit::Image* img, int x, int y, int cel = 0) { g.DrawImageCel(img, x, y, cel); };
    auto centred = [&](Kit::Graphics& g, Kit::Image* img, int x, int y) {
        // Halves in whole pixels: the 60 x 4 boat centred at (60, 40) has its top left at (30,
        // 38).
        at(g, img, x - img->GetCelWidth() / 2, y - img->GetCelHeight() / 2);
    };
    auto worker = [](Kit::Graphics& g, Kit::Image* img) {
        Kit::Transform2D identity;
        // The comparison is exact to the pixel, so the producing worker is drawn here through the
        // transformed call with a transform that changes nothing, placed at the workers' point
        // (100, 80).
        g.DrawImageCelTransformed(img, identity, 0, 0, 100.0f, 80.0f);
    };
    auto nothing = [](Kit::Graphics&) {};
    enum Mode
    {
        Idle,
        Producing,
        Cheering,
        Broken
    };
    struct Case
    {
        const char* what;
        Building* building;
        Mode mode;
        std::function<void(Kit::Graphics&)> expected;
    };
    const Case cases[] = {
        {"castle of level 2", &castle, Idle, [&](Kit::Graphics& g) {
             at(g, towers, 56, 36, 0);
             // The first tower, 8 x 8 and centred at (60, 40), starts at (56, 36). The second
             // starts at 36 + (8 - 10) = 34, and its 10 frames on are one whole cel, hence cel 1.
             at(g, towers, 56, 36 + (8 - 10), 1);
         }},
        {"farm, idle", &farm, Idle, nothing},
        {"farm, producing", &farm, Producing, [&](Kit::Graphics& g) {
             worker(g, yardWorker.get());
             centred(g, anim.get(), 60, 40);
         }},
        {"farm, cheering", &farm, Cheering, [&](Kit::Graphics& g) {
             centred(g, cheer.get(), 100, 80);
             centred(g, anim.get(), 60, 40);
         }},
        {"fisher, idle", &fisher, Idle, nothing},
        {"fisher, producing", &fisher, Producing, [&](Kit::Graphics& g) {
             worker(g, yardWorker.get());
             at(g, boats.get(), 30, 38);
             // 55 in from the right edge of a 60 wide picture is 5, so the second boat is at (35,
             // 43).
             at(g, boats.get(), 30 + (60 - 55), 38 + 5);
         }},
        {"fisher, cheering", &fisher, Cheering, [&](Kit::Graphics& g) { centred(g, cheer.get(), 100, 80); }},
        {"sawmill, idle", &saw, Idle, [&](Kit::Graphics& g) { centred(g, stillSaw.get(), 60, 40); }},
        {"sawmill, producing", &saw, Producing, [&](Kit::Graphics& g) {
             centred(g, yardWorker.get(), 100, 80);
             centred(g, anim.get(), 60, 40);
         }},
        {"sawmill, cheering", &saw, Cheering, [&](Kit::Graphics& g) {
             centred(g, cheer.get(), 100, 80);
             // A cheering sawmill is not producing, so it shows its still saw next to the cheer.
             centred(g, stillSaw.get(), 60, 40);
         }},
        {"sawmill, broken", &saw, Broken, nothing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Building& b = *c.building;
        // Status, state and cheer are set afresh for each case, as the same building is used in
        // several of them.
        b.status = c.mode == Broken ? Kit::BuildingBroken : Kit::BuildingNormal;
        b.stateMachine.SetState(c.mode == Producing ? Kit::BuildingStateProduction : Kit::BuildingStateIdle,
                                c.mode == Producing ? 1000 : -1);
        b.celebrating = c.mode == Cheering;
        // Kept to be put back after the drawing, otherwise the next case of this building would
        // still show the cheer.
        Kit::Image* yard = b.unitAnimationImage;
        if (c.mode == Cheering) b.unitAnimationImage = cheer.get();
        auto drawn = Drawn([&](Kit::Graphics& g) { b.DrawAnimations(g); });
        EXPECT_EQ("", Difference(*drawn, *Drawn(c.expected)));
        b.unitAnimationImage = yard;
        b.celebrating = false;
    }
}

// The first argument is what is there, the second what is needed. Equal amounts cover the need;
// after that each of the four is one short in turn, so a comparison that forgets one of them fails
// its own line.
TEST(BuildingAmounts, CoversNeedsEveryAmount)
{
    const Kit::ResourceAmounts need{3, 4, 5, 6};
    EXPECT_TRUE(Kit::ResourceAmounts::Covers({3, 4, 5, 6}, need));
    EXPECT_FALSE(Kit::ResourceAmounts::Covers({2, 4, 5, 6}, need));
    EXPECT_FALSE(Kit::ResourceAmounts::Covers({3, 3, 5, 6}, need));
    EXPECT_FALSE(Kit::ResourceAmounts::Covers({3, 4, 4, 6}, need));
    EXPECT_FALSE(Kit::ResourceAmounts::Covers({3, 4, 5, 5}, need));
}

// The button's kind is the order it offers, 0 to build a site and 2 to repair; its state is 0 when
// it can be pressed and 2 when it is disabled.
TEST_F(BuildingDraw, TheButtonFollowsStatusStockAndAnimals)
{
    Yard(Item("bsite", 3, 2, "tag=\"site\"") + Item("bfarm1b", 6, 2, "tag=\"broken\"") +
         Item("bfarm2", 5, 4, "tag=\"top\""));
    Building& site = Tagged("site");
    Building& broken = Tagged("broken");
    Building& top = Tagged("top");
    // A building that cannot be reached would be disabled for that reason, and the checks on stock
    // and animals would say nothing.
    ASSERT_TRUE(site.accessible);
    ASSERT_TRUE(broken.accessible);
    Stock(0, 2, 0, 0);
    site.RefreshButtonBar();
    EXPECT_EQ(Kit::BarModeButton, site.buttonBar.mode);
    EXPECT_EQ(0, site.buttonBar.buttonKind);
    EXPECT_EQ(0, site.buttonState);
    top.RefreshButtonBar();
    // The last stage has no work to offer, so it gets neither a button nor a bar.
    EXPECT_EQ(Kit::BarModeNone, top.buttonBar.mode);
    // Broken, short of stock, ordered: an empty bar instead of the button.
    broken.active = false;
    broken.RefreshButtonBar();
    EXPECT_EQ(Kit::BarModeBar, broken.buttonBar.mode);
    EXPECT_FLOAT_EQ(0.0f, broken.buttonBar.progress);
    // With the 3 food of the repair in stock the button comes back, but disabled, because the
    // building is still not active.
    Stock(3, 2, 0, 0);
    broken.RefreshButtonBar();
    EXPECT_EQ(Kit::BarModeButton, broken.buttonBar.mode);
    EXPECT_EQ(2, broken.buttonBar.buttonKind);
    EXPECT_EQ(2, broken.buttonState);
    // One wood of the two needed: the button stays in place and only its state changes.
    Stock(0, 1, 0, 0);
    site.RefreshButtonBar();
    EXPECT_EQ(2, site.buttonState);

    // A wild animal on the board disables the repair button only; the valley's field knows none.
    Stock(3, 2, 0, 0);
    broken.active = true;
    auto animal = Kit::MakeShared<Kit::Animal>();
    animal->SetActive(true);
    const struct
    {
        bool animal;
        bool valley;
        Building* building;
        int32_t state;
    } rows[] = {
        {false, false, &site, 0},  {false, false, &broken, 0}, {true, false, &site, 0},
        {true, false, &broken, 2}, {true, true, &broken, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << row.building->tag << " animal " << row.animal << " valley " << row.valley);
        // The animal is set directly on the manager, and an empty pointer means there is none; the
        // refresh then works out the state from the board as it is.
        board->animalsManager->currentAnimal = row.animal ? animal : SharedPtr<Kit::Animal>();
        board->valleyMode = row.valley;
        row.building->RefreshButtonBar();
        EXPECT_EQ(Kit::BarModeButton, row.building->buttonBar.mode);
        EXPECT_EQ(row.state, row.building->buttonBar.buttonState);
    }
    board->valleyMode = false;
}

TEST_F(BuildingDraw, ThePulse)
{
    Yard(Item("bsite", 3, 2, "tag=\"site\""));
    Building& site = Tagged("site");
    std::vector<float> scales;
    for (int t = 0; t <= 1200; t += 10) {
        // Entry i holds the scale after (i + 1) x 10 ms, because the step comes before the
        // reading. Entry 103 is thus 1040 ms, the end of the first round of 500 + 500 + 40 ms, and
        // entry 115 is 1160 ms, well into the next way down.
        site.tweener.Step(10);
        scales.push_back(site.buttonScale);
    }
    const float lowest = *std::min_element(scales.begin(), scales.end());
    EXPECT_NEAR(0.8f, lowest, 0.001f);
    // Down for 500 ms, up for 500 ms, then a 40 ms rest: back at 1.0 and down again.
    EXPECT_NEAR(0.8f, scales[51], 0.001f);
    EXPECT_NEAR(1.0f, scales[103], 0.001f);
    EXPECT_LT(scales[115], 1.0f);
}

TEST_F(BuildingDraw, HitTestAddsTheButtonCircle)
{
    Yard(Item("bfarm1", 3, 2, "tag=\"farm\""));
    Building& farm = Tagged("farm");
    EXPECT_TRUE(farm.HitTest(farm.centerX, farm.centerY));
    // The circle's radius is half of the longer side of the button's cel.
    const int r = std::max(farm.buttonBar.buttonImage->GetCelWidth(), farm.buttonBar.buttonImage->GetCelHeight()) / 2;
    // The template's "bar_x" 4 and "bar_y" -20 place the button's centre above the building.
    const int bx = farm.x + 4, by = farm.y - 20;
    EXPECT_TRUE(farm.HitTest(bx, by + r - 1));
    // 40 pixels past the circle's upper edge, so neither the button nor the building's own area
    // answers.
    EXPECT_FALSE(farm.HitTest(bx, by - r - 40));
}

// The centre of the pixels of one colour on the canvas; (-1, -1) when there are none.
std::pair<int, int> CentreOf(Kit::MemoryImage& canvas, uint32_t colour)
{
    int x0 = canvas.mWidth, y0 = canvas.mHeight, x1 = -1, y1 = -1;
    for (int py = 0; py < canvas.mHeight; ++py)
        for (int px = 0; px < canvas.mWidth; ++px)
            if (drawtest::SameColour(colour, drawtest::Pixel(canvas, px, py))) {
                x0 = std::min(x0, px);
                y0 = std::min(y0, py);
                x1 = std::max(x1, px);
                y1 = std::max(y1, py);
            }
    if (x1 < 0) return {-1, -1};
    // The far corner is the last pixel inside, hence the + 1: pixels 66 to 69 give (66 + 69 + 1) /
    // 2 = 68, the middle of a picture 4 wide.
    return {(x0 + x1 + 1) / 2, (y0 + y1 + 1) / 2};
}

TEST_F(BuildingDraw, AnimationsSitAtTheTemplateOffsets)
{
    // "banim1" gives every offset; "banim2", the next level, gives only its animation's and takes
    // the workers' animation and the image offsets from "banim1".
    Yard(Item("banim1", 3, 2, "tag=\"one\"") + Item("banim2", 6, 3, "tag=\"two\""));
    // The two pictures have different colours, so CentreOf can find each of them on the same
    // canvas. Their sides are even, so their centres fall on whole pixels.
    auto animation = drawtest::Solid(4, 4, 0xFFFF0000);
    auto workers = drawtest::Solid(6, 2, 0xFF00FF00);
    struct Case
    {
        const char* tag;
        std::pair<int, int> anim, unitAnim, image;
    };
    for (const Case& c : {Case{"one", {20, -10}, {-12, 6}, {-4, -16}}, Case{"two", {8, 4}, {-12, 6}, {-4, -16}}}) {
        SCOPED_TRACE(c.tag);
        Building& b = Tagged(c.tag);
        EXPECT_EQ(c.anim, std::make_pair(b.animOffsetX, b.animOffsetY));
        EXPECT_EQ(c.unitAnim, std::make_pair(b.unitAnimOffsetX, b.unitAnimOffsetY));
        EXPECT_EQ(c.image, std::make_pair(b.imageOffsetX, b.imageOffsetY));
        b.animationImage = animation.get();
        b.unitAnimationImage = workers.get();
        // The building's animation must sit at its place in both rounds; the workers' one is
        // looked for only while the building cheers.
        for (bool celebrating : {false, true}) {
            SCOPED_TRACE(celebrating ? "celebrating" : "working");
            b.celebrating = celebrating;
            auto canvas = drawtest::Solid(160, 96, drawtest::kBlack);
            {
                std::unique_ptr<Kit::Graphics> g(canvas->CreateGraphics());
                b.DrawAnimations(*g);
            }
            // The animation is centred at its offset from the pixel position, not on it.
            EXPECT_EQ(std::make_pair(b.x + c.anim.first, b.y + c.anim.second), CentreOf(*canvas, 0xFFFF0000));
            if (celebrating) {
                EXPECT_EQ(std::make_pair(b.x + c.unitAnim.first, b.y + c.unitAnim.second),
                          CentreOf(*canvas, 0xFF00FF00));
            }
        }
        b.celebrating = false;
    }
}

// What a plain building draws in each status and work state: its body cel, the doors sign (cel 0
// shut, 1 open, 2 and 3 the same when broken; none on a site), the spot on its start cell (only a
// standing producer), the still animation (standing), the workers' animation (producing or
// cheering).
TEST_F(BuildingDraw, EachStateShowsItsDoorsSpotAndAnimations)
{
    Yard(Item("bmill", 3, 2, "tag=\"mill\""));
    Building& mill = Tagged("mill");
    auto body = drawtest::Strip(8, 32, 32);
    auto doors = drawtest::Strip(4, 8, 8);
    auto spot = drawtest::Solid(6, 6, 0xFFFFFFFF);
    auto still = drawtest::Solid(6, 6, 0xFF3060A0);
    auto workers = drawtest::Solid(6, 6, 0xFFA06030);
    mill.image = body.get();
    // Cel 6 has a colour that none of the four door cels 0 to 3 has, so body and doors cannot be
    // mistaken for one another.
    mill.frame = 6;
    mill.doorsImage = doors.get();
    mill.spotImage = spot.get();
    mill.animationImage = still.get();
    mill.unitAnimationImage = workers.get();
    // The body's top left at (8, 8); the animations centred at (110, 20) and (130, 20); the spot
    // on the start cell (column 4, row 3) is centred at (80, 64).
    mill.imageOffsetX = 8 - mill.x;
    mill.imageOffsetY = 8 - mill.y;
    mill.animOffsetX = 110 - mill.x;
    mill.animOffsetY = 20 - mill.y;
    mill.unitAnimOffsetX = 130 - mill.x;
    mill.unitAnimOffsetY = 20 - mill.y;
    mill.blinkCyclesDone = mill.blinkCyclesPerStart;
    ASSERT_EQ(std::make_pair(4, 3), std::make_pair(mill.startColumn, mill.startRow));

    const uint32_t bodyColour = drawtest::CelColour(6);
    const struct
    {
        const char* what;
        int32_t status;
        int32_t state;
        bool open, cheering;
        int doorsCel; // -1: the body shows there
        bool spotShown, stillShown, workersShown;
    } rows[] = {
        {"standing, shut", Kit::BuildingNormal, Kit::BuildingStateIdle, false, false, 0, true, true, false},
        {"standing, open", Kit::BuildingNormal, Kit::BuildingStateIdle, true, false, 1, true, true, false},
        {"producing", Kit::BuildingNormal, Kit::BuildingStateProduction, false, false, 0, true, true, true},
        {"cheering", Kit::BuildingNormal, Kit::BuildingStateIdle, false, true, 0, true, true, true},
        {"broken, shut", Kit::BuildingBroken, Kit::BuildingStateIdle, false, false, 2, false, false, false},
        {"broken, open", Kit::BuildingBroken, Kit::BuildingStateIdle, true, false, 3, false, false, false},
        {"broken, in repair", Kit::BuildingBroken, Kit::BuildingStateRepair, false, false, 2, false, false, false},
        {"site", Kit::BuildingPlace, Kit::BuildingStateIdle, false, false, -1, false, false, false},
        {"site, open", Kit::BuildingPlace, Kit::BuildingStateIdle, true, false, -1, false, false, false},
        {"site in construction", Kit::BuildingPlace, Kit::BuildingStateConstruction, false, false, -1, false, false,
         false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        mill.status = row.status;
        mill.stateMachine.SetState(row.state, row.state == Kit::BuildingStateIdle ? -1 : 1000);
        mill.doorsOpen = row.open;
        mill.celebrating = row.cheering;
        auto canvas = Drawn([&](Kit::Graphics& g) { mill.Draw(g); });
        EXPECT_EQ(bodyColour, drawtest::Pixel(*canvas, 30, 30)) << "the body cel";
        // The sign lies over the body's top left corner, so (10, 10) shows a door cel or, without
        // a sign, the body, while (30, 30) is body in both cases.
        EXPECT_EQ(row.doorsCel < 0 ? bodyColour : drawtest::CelColour(row.doorsCel), drawtest::Pixel(*canvas, 10, 10))
            << "the doors";
        EXPECT_EQ(row.spotShown ? 0xFFFFFFFFu : drawtest::kBlack, drawtest::Pixel(*canvas, 80, 64)) << "the spot";
        EXPECT_EQ(row.stillShown ? 0xFF3060A0u : drawtest::kBlack, drawtest::Pixel(*canvas, 110, 20)) << "the animation";
        EXPECT_EQ(row.workersShown ? 0xFFA06030u : drawtest::kBlack, drawtest::Pixel(*canvas, 130, 20))
            << "the workers' animation";
    }
}

// The button over a building and the bars of its work, each compared with the row (order x 3 +
// state) or the bar drawn alone: the pulse's scale only at rest, the lit row while hovered unless
// disabled, the empty bar of a repair paid for but short of stock, the build bar following the
// work, and the round production bar only while producing.
TEST_F(BuildingDraw, TheButtonAndTheBarsShowTheOrderAndTheWork)
{
    Yard(Item("bfarm1", 3, 2, "tag=\"farm\"") + Item("bfarm1b", 6, 2, "tag=\"broken\"") +
         Item("bsite", 3, 4, "tag=\"site\""));
    Building& farm = Tagged("farm");
    Building& broken = Tagged("broken");
    Building& site = Tagged("site");
    ASSERT_TRUE(farm.accessible && broken.accessible && site.accessible);
    // The button or bar alone, centred where the building's is.
    auto alone = [](Building& b, int32_t mode, int32_t kind, int32_t state, float scale, float progress) {
        return Drawn([&](Kit::Graphics& g) {
            // The bar is copied, so the expected picture can be given other values without
            // touching the building that is drawn next.
            Kit::ProgressButtonBar bar = b.buttonBar;
            bar.mode = mode;
            bar.buttonKind = kind;
            bar.buttonState = state;
            bar.progress = progress;
            bar.Draw(g, b.x + b.barX, b.y + b.barY, scale);
        });
    };
    // Without a building an empty pointer is passed on, which clears the hover.
    auto hover = [&](Building* b) { board->SetHoveredItem(b ? board->GetItemPtr(b) : SharedPtr<Kit::LevelItem>()); };
    const float low = 0.8f; // the pulse at its lowest

    struct Case
    {
        const char* what;
        Building* building;
        std::function<void()> change;
        int32_t mode, kind, state;
        float scale;
    };
    // The cases build on one another: the stock and the hovered item stay as the last change left
    // them. The third is still hovered from the second, and the fourth still has the empty stock
    // of the third. They cannot be put in another order or run alone.
    const Case cases[] = {
        {"an upgrade paid for", &farm, [&] { Stock(0, 0, 0, 1); }, Kit::BarModeButton, 1, 0, low},
        {"an upgrade hovered", &farm, [&] { hover(&farm); }, Kit::BarModeButton, 1, 1, 1.0f},
        {"an upgrade short of stock, hovered", &farm, [&] { Stock(0, 0, 0, 0); }, Kit::BarModeButton, 1, 2, 1.0f},
        {"a repair short of stock", &broken, [&] { hover(nullptr); }, Kit::BarModeButton, 2, 2, 1.0f},
        {"a repair paid for", &broken, [&] { Stock(3, 0, 0, 0); }, Kit::BarModeButton, 2, 0, low},
        {"a repair ordered, then short of stock", &broken, [&] {
             broken.active = false;
             Stock(0, 0, 0, 0);
         }, Kit::BarModeBar, 0, 0, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.change();
        c.building->RefreshButtonBar();
        // Set after the refresh and for every case, so a button that ignores the pulse must be
        // drawn at full size although the scale is low.
        c.building->buttonScale = low;
        auto drawn = Drawn([&](Kit::Graphics& g) { c.building->DrawProgressBar(g, -1.0f); });
        auto expected = alone(*c.building, c.mode, c.kind, c.state, c.scale, 0.0f);
        EXPECT_EQ("", Difference(*drawn, *expected));
    }
    hover(nullptr);

    // Half-way through the construction the bar is half full; the round bar stays away.
    Stock(0, 10, 0, 0);
    ASSERT_TRUE(site.StartConstruction());
    // 2500 of the site's 5000 ms.
    Run(site, 2500);
    const float progress = site.stateMachine.GetProgress();
    EXPECT_NEAR(0.5f, progress, 0.02f);
    auto building = Drawn([&](Kit::Graphics& g) { site.DrawProgressBar(g, -1.0f); });
    // The bar is compared at the progress read from the state, not at 0.5, because the state may
    // be a step away from the exact half.
    EXPECT_EQ("", Difference(*building, *alone(site, Kit::BarModeBar, 0, 0, 1.0f, progress)));

    // The round bar at the production offset only while producing; a construction that replaces
    // the production hides it.
    const int px = farm.x + farm.productionBarX, py = farm.y + farm.productionBarY;
    // The farm's upgrade is paid for, but its round bar must still be missing as long as nothing
    // is produced; the place where its centre would be stays black.
    Stock(0, 0, 0, 1);
    EXPECT_EQ(drawtest::kBlack, drawtest::Pixel(*Drawn([&](Kit::Graphics& g) { farm.DrawProgressBar(g, -1.0f); }), px, py));
    farm.StartProduction();
    ASSERT_EQ(Kit::BuildingStateProduction, farm.GetState());
    EXPECT_NE(drawtest::kBlack, drawtest::Pixel(*Drawn([&](Kit::Graphics& g) { farm.DrawProgressBar(g, -1.0f); }), px, py));
    ASSERT_TRUE(farm.StartConstruction());
    EXPECT_EQ(drawtest::kBlack, drawtest::Pixel(*Drawn([&](Kit::Graphics& g) { farm.DrawProgressBar(g, -1.0f); }), px, py));
}

// The row is placed as if there were always three faces: with w = 20 and x = 100 the rightmost
// starts at 100 + 15 - 20 = 95 and ends at 114. Each further face starts w - 10 = 10 pixels to the
// left and is partly covered, so three faces begin at 75.
TEST_F(BuildingDraw, WorkerFacesRunRightToLeft)
{
    Yard(Item("bcastle", 0, 0, "tag=\"home\""), false);
    Building& home = Tagged("home");
    auto face = drawtest::Solid(20, 8, 0xFFFF0000);
    home.workerFaceImage = face.get();
    const int w = 20;
    const int h = 8;
    for (int faces : {0, 1, 3}) {
        auto canvas = drawtest::Solid(200, 60, drawtest::kBlack);
        std::unique_ptr<Kit::Graphics> g(canvas->CreateGraphics());
        home.workerFaces = faces;
        home.DrawWorkerFaces(*g, 100, 20);
        int first = -1, last = -1;
        for (int px = 0; px < 200; ++px)
            for (int py = 20; py < 20 + h; ++py)
                if (drawtest::Pixel(*canvas, px, py) != drawtest::kBlack) {
                    if (first < 0) first = px;
                    last = px;
                }
        if (faces == 0) {
            EXPECT_EQ(-1, first);
            continue;
        }
        const int rightmost = 100 + ((3 * w - 30) >> 1) - w;
        EXPECT_EQ(rightmost + w - 1, last) << faces;
        EXPECT_EQ(rightmost - (faces - 1) * (w - 10), first) << faces;
        // Three faces are centred 5 pixels left of x.
        if (faces == 3) {
            EXPECT_EQ(95, (first + last + 1) / 2);
        }
    }
}

TEST_F(BuildingTooltip, WhatTheTipsSay)
{
    Yard(Item("bsite", 3, 2, "tag=\"site\"") + Item("bfarm1b", 6, 2, "tag=\"broken\"") +
         "<item name=\"bfarm1\" x=\"5\" y=\"4\" tag=\"farm\" extra_text=\"EXTRA\"/>");
    board->unitsManager->units.push_back(Kit::MakeShared<Kit::BaseUnit>());
    // Exactly the site's need of two wood, but no gold for the farm's upgrade and no food for the
    // repair.
    Stock(0, 2, 0, 0);
    Building& site = Tagged("site");
    // A site: its need and the next stage's gives, two blanks before the number.
    std::wstring tip = site.GetTooltip(false).text;
    EXPECT_EQ(0u, tip.find(L"<h>Site"));
    EXPECT_NE(std::wstring::npos, tip.find(L"need"));
    // The 15 is what "bfarm1", the stage the site turns into, gives; the site itself gives
    // nothing.
    EXPECT_NE(std::wstring::npos, tip.find(L"will give  15|IMG_II_FOOD|"));
    EXPECT_EQ(0, site.GetTooltip(false).kind);
    // A broken one: the repair line, no gives of the next stage.
    tip = Tagged("broken").GetTooltip(false).text;
    EXPECT_NE(std::wstring::npos, tip.find(L"repair needs"));
    EXPECT_EQ(std::wstring::npos, tip.find(L"will give"));
    // A normal one: its own gives and the next stage's; the extra text keeps its backslash-n.
    tip = Tagged("farm").GetTooltip(false).text;
    EXPECT_NE(std::wstring::npos, tip.find(L"upgrade needs"));
    EXPECT_NE(std::wstring::npos, tip.find(L"gives"));
    // The 20 belongs to "bfarm2". The two blanks are part of the text looked for, so the spacing
    // is checked too.
    EXPECT_NE(std::wstring::npos, tip.find(L"will give  20|IMG_II_FOOD|"));
    EXPECT_NE(std::wstring::npos, tip.find(L"a\\nb"));
    EXPECT_EQ(1, Tagged("farm").GetTooltip(false).kind); // short of gold
    // During construction: the next stage's name and the building text, also clicked.
    site.StartConstruction();
    for (bool clicked : {false, true}) {
        auto during = site.GetTooltip(clicked);
        // The name is that of the coming stage, "Farm", not the site's own "Site", and a click
        // does not change the answer.
        EXPECT_EQ(L"<h>Farm\n<l>building", during.text);
        EXPECT_EQ(0, during.kind);
    }
}

// The refusals are asked for one at a time: a blocked way, then a short stock, then no free
// worker. Before each step the earlier obstacle is taken away, so that its message cannot cover
// the next one.
TEST_F(BuildingTooltip, ClickedRefusalsInOrder)
{
    Yard(Item("bsite", 3, 2, "tag=\"site\""));
    Building& site = Tagged("site");
    Stock(0, 2, 0, 0);
    site.accessible = false;
    EXPECT_EQ(L"<l>blocked", site.GetTooltip(true).text);
    EXPECT_EQ(1, site.GetTooltip(true).kind);
    site.accessible = true;
    Stock(0, 1, 0, 0);
    // This answer only has to begin with the refusal, as more text may follow it; the other two
    // are compared whole.
    EXPECT_EQ(0u, site.GetTooltip(true).text.find(L"<l>short"));
    Stock(0, 2, 0, 0);
    board->unitsManager->units.clear();
    EXPECT_EQ(L"<l>busy", site.GetTooltip(true).text);
}

TEST_F(BuildingTooltip, TheCastleExtraTakesOneNumber)
{
    Yard(Item("bcastle", 0, 0, "tag=\"home\""), false);
    const std::wstring tip = Tagged("home").GetTooltip(false).text;
    // Only the number is filled in. The "%s%n" behind it must come out as plain characters, so the
    // text may not be handed on as a format with values still to come.
    EXPECT_NE(std::wstring::npos, tip.find(L"room for 2, %s%n")) << std::string(tip.begin(), tip.end());
}

TEST_F(BuildingsManager, StorehouseBonusAndEvents)
{
    Yard(Item("bstore", 2, 2, "tag=\"a\"") + "<item name=\"bstore\" x=\"3\" y=\"2\" tag=\"b\"><gamevalues add_value=\"2\"/></item>" +
         "<item name=\"bstore\" x=\"4\" y=\"2\" tag=\"c\"><gamevalues add_value=\"3\" status=\"broken\"/></item>" +
         Item("bstoresite", 5, 2, "tag=\"d\"") + Item("bsite", 6, 4, "tag=\"site\""));
    Kit::BuildingsManager& manager = *board->buildingsManager;
    // 1 from "a" and 2 from "b". The broken "c" with 3 and the site "d" with 5 do not count.
    EXPECT_EQ(3, manager.GetStorehouseBonus());
    Tagged("d").Upgrade();
    // "d" has become a "bstore" and adds that stage's 1, not the 5 it had as a site.
    EXPECT_EQ(4, manager.GetStorehouseBonus());
    // Every stock, cells and animal event refreshes every button at once.
    Building& site = Tagged("site");
    for (int32_t code : {EventCode::FoodChanged, EventCode::GoldChanged, EventCode::WoodChanged,
                         EventCode::StonesChanged, EventCode::CellsChanged, EventCode::AnimalSpawned,
                         EventCode::AnimalKicked, EventCode::AnimalLeft}) {
        // Each round starts from an enabled button. The stock is then emptied without a refresh,
        // so the disabled state can only come from the event given to the manager.
        Stock(0, 2, 0, 0);
        site.RefreshButtonBar();
        ASSERT_EQ(0, site.buttonState);
        Stock(0, 0, 0, 0);
        Kit::Event event(code, board.get(), 0, 0);
        manager.OnEvent(&event);
        EXPECT_EQ(2, site.buttonState) << code;
    }
}

// The manager has to cope with an empty list: the bonus is 0 and the won level finds nobody to
// cheer. For the event, passing means that the call returns.
TEST_F(BuildingsManager, ALevelWithoutBuildings)
{
    InitBoard(*board, 4, 4, 1, Level(Body(Item("food", 1, 1), std::vector<std::string>(4, FreeRow(4)))));
    Kit::BuildingsManager& manager = *board->buildingsManager;
    EXPECT_TRUE(manager.buildings.empty());
    EXPECT_EQ(0, manager.GetStorehouseBonus());
    Kit::Event event(EventCode::LevelWon, board.get(), 0, 0);
    manager.OnEvent(&event);
}

TEST_F(BuildingsManager, TheWonLevelCheers)
{
    Yard(Item("bfarm1", 3, 2, "tag=\"farm\"") + Item("bfarm1b", 6, 2, "tag=\"broken\""));
    Kit::Image* worker = ::LookupImage("IMAGE_CASTLE");
    Tagged("farm").unitAnimationImage = worker;
    Tagged("broken").unitAnimationImage = worker;
    Kit::Event event(EventCode::LevelWon, board.get(), 0, 0);
    board->buildingsManager->OnEvent(&event);
    // Both have a workers' picture, so the status alone makes the difference.
    EXPECT_TRUE(Tagged("farm").celebrating);
    EXPECT_FALSE(Tagged("broken").celebrating);
}

class Breakdowns : public BuildingFixture
{
protected:
    // Writes the schedule file and loads the yard (level 1) with a farm tagged "farm" and the items.
    Kit::BrokeManager& Schedule(const std::string& levels, const std::string& items = "")
    {
        // The file comes first, because the breakdown manager has its tasks as soon as the board
        // is loaded.
        ContentRoot::Write("res/xml/broken.xml", "<broken>" + levels + "</broken>");
        Yard(Item("bfarm1", 3, 2, "tag=\"farm\"") + items);
        return *board->brokeManager;
    }
    void Finished(Kit::BrokeManager& manager, const std::string& tag)
    {
        // The event goes straight to the manager and not through the queue, so it takes effect at
        // once and no other listener hears it.
        Kit::CompleteEvent event(EventCode::BuildingComplete, board.get(), tag, 0);
        manager.OnEvent(&event);
    }
    void QuakeEnds(Kit::BrokeManager& manager)
    {
        // The announced building breaks on this event, not when its time runs out, so a test that
        // wants a broken building has to call this after the announcement.
        Kit::Event event(EventCode::EarthquakeEnded, board.get(), 0, 0);
        manager.OnEvent(&event);
    }
    // Steps the schedule until the earthquake is announced; the time it took, or -1.
    int UntilAnnounced(Kit::BrokeManager& manager, int limitMs, int step = 10)
    {
        // Counts the step just made, so an entry of 300 ms gives 300, found in the round where t
        // is 290. Only the building tagged "farm" is watched.
        for (int t = 0; t <= limitMs; t += step) {
            manager.Update(step);
            if (!manager.active && Tagged("farm").breakPending) return t + step;
        }
        return -1;
    }
};

TEST_F(Breakdowns, CountsAndDefaults)
{
    auto& manager = Schedule("<level index=\"1\"><b building_tag=\"farm\" time_ms=\"300\"/>"
                             "<b building_tag=\"farm\" count=\"0\"/></level>");
    ASSERT_EQ(2u, manager.tasks.size());
    // A missing "count" becomes 10000 and a missing "time_ms" 0, while a written 0 is kept as 0.
    EXPECT_EQ(10000, manager.tasks[0]->count);
    EXPECT_EQ(300, manager.tasks[0]->timeMs);
    EXPECT_EQ(0, manager.tasks[1]->count);
    EXPECT_EQ(0, manager.tasks[1]->timeMs);
    // Nothing counts before the building is finished.
    manager.Update(1000);
    EXPECT_FALSE(manager.active);
    Finished(manager, "farm");
    EXPECT_TRUE(manager.active);
    EXPECT_TRUE(manager.tasks[0]->enabled);
    EXPECT_FALSE(manager.tasks[1]->enabled); // the same tag enables only the first
    EXPECT_EQ(300, UntilAnnounced(manager, 1000));
    EXPECT_TRUE(board->earthQuake->active);
    EXPECT_FLOAT_EQ(3.0f, board->earthQuake->strength);
    QuakeEnds(manager);
    Building& farm = Tagged("farm");
    EXPECT_EQ(Kit::BuildingBroken, farm.status);
    EXPECT_FALSE(farm.breakPending);
    // Each breakdown uses up one of the count: 10000 - 1.
    EXPECT_EQ(9999, manager.tasks[0]->count);
    // The single breakable task keeps the index; after the repair only 29 or 46 arms it again.
    EXPECT_EQ(0, manager.currentIndex);
    farm.SetIdle();
    EXPECT_FALSE(manager.active);
    // Time alone does not start the next round, even though it is longer than the entry's 300 ms.
    manager.Update(1000);
    EXPECT_FALSE(farm.breakPending);
    Finished(manager, "farm");
    // The full time is counted again, not what was left of the last round.
    EXPECT_EQ(300, UntilAnnounced(manager, 1000));
}

// A count of 0 leaves nothing to arm, so even the finished building does not make the schedule
// active.
TEST_F(Breakdowns, AnEntryWithCountZeroNeverBreaks)
{
    auto& manager = Schedule("<level index=\"1\"><b building_tag=\"farm\" count=\"0\"/></level>");
    Finished(manager, "farm");
    EXPECT_FALSE(manager.active);
    EXPECT_EQ(-1, UntilAnnounced(manager, 500));
}

TEST_F(Breakdowns, ABuildingThatCannotBreakWaits)
{
    auto& manager = Schedule("<level index=\"1\"><b building_tag=\"farm\"/></level>");
    Building& farm = Tagged("farm");
    farm.StartConstruction();
    Finished(manager, "farm");
    // Under construction: tried again every 50 ms, never announced.
    manager.Update(10);
    EXPECT_TRUE(manager.delayed);
    // The 10 ms just stepped and the 50 ms until the next try make 60.
    EXPECT_EQ(60, manager.tasks[0]->timeMs);
    EXPECT_EQ(-1, UntilAnnounced(manager, 400));
    EXPECT_FALSE(farm.breakPending);
    // Once it can, 5000 ms of grace from the first moment it could.
    farm.stateMachine.SetState(Kit::BuildingStateIdle, -1);
    farm.actionRunning = false;
    const int waited = UntilAnnounced(manager, 6000);
    EXPECT_GE(waited, 5000);
    // The schedule looks every 50 ms, so it may notice up to that much late that the farm can
    // break, and the grace starts from there.
    EXPECT_LE(waited, 5050);
    EXPECT_TRUE(farm.breakPending);
    QuakeEnds(manager);
    EXPECT_EQ(Kit::BuildingBroken, farm.status);
}

TEST_F(Breakdowns, NoAnnouncementWhileTheCheckMarkShows)
{
    auto& manager = Schedule("<level index=\"1\"><b building_tag=\"farm\" time_ms=\"100\"/></level>");
    Building& farm = Tagged("farm");
    farm.checkImage = ::LookupImage("IMAGE_II_RES_CHECK");
    // The picture and the inactive farm together make the check mark show.
    farm.active = false;
    ASSERT_TRUE(farm.ShowsCheck());
    Finished(manager, "farm");
    // Ten times the entry's 100 ms go by without an announcement; the schedule is put off, not
    // dropped.
    EXPECT_EQ(-1, UntilAnnounced(manager, 1000));
    EXPECT_TRUE(manager.delayed);
}

// A building whose break is announced (its earthquake has begun) takes no order, though a worker
// is free and the stock holds its upgrade's gold: nothing is paid and nobody goes, whether the
// order comes from a press on it or straight to the workers. Once broken, its repair is ordered
// and paid as usual.
TEST_F(Breakdowns, AnAnnouncedBreakTakesNoOrderAndIsNotPaid)
{
    // Has to come before the schedule is loaded, since the board is set up in that call and the
    // test needs its worker.
    Kit::UnitsManager::staffed = true;
    auto& manager = Schedule("<level index=\"1\"><b building_tag=\"farm\" time_ms=\"100\"/></level>");
    Building& farm = Tagged("farm");
    const Kit::SharedPtr<Kit::LevelItem> item = board->FindItemByTag("farm");
    Kit::UnitsManager& units = *board->unitsManager;
    ASSERT_EQ(1u, units.units.size());
    Kit::BaseUnit& worker = *units.units[0];
    const Kit::Resources& stock = *Kit::GetResources();
    // Enough for either order: 5 gold against the upgrade's 1, and 10 food against the repair's 3.
    Stock(10, 0, 0, 5);
    board->running = true;
    board->RecomputeAccessibility();
    Finished(manager, "farm");
    ASSERT_EQ(100, UntilAnnounced(manager, 1000));
    ASSERT_TRUE(farm.IsActive()) << "its upgrade (1 gold) could be ordered but for the announcement";

    board->interactionManager->OnMouseDown(farm.centerX, farm.centerY);
    Kit::GetEventsManager()->Update();
    EXPECT_EQ(0, recorder.Count(EventCode::ClickCounted)) << "the press counts no click";
    ASSERT_FALSE(board->crossEffects.effects.empty());
    EXPECT_TRUE(board->crossEffects.effects[0]->mRunning) << "a cross refuses the press";
    // The second way to order goes past the press and asks the workers' manager directly, so the
    // refusal cannot rest on the mouse handling alone.
    EXPECT_FALSE(units.OrderItem(item));
    EXPECT_EQ(5, stock.gold);
    EXPECT_EQ(10, stock.food);
    EXPECT_FALSE(worker.busy);
    EXPECT_TRUE(farm.IsActive());

    QuakeEnds(manager);
    ASSERT_EQ(Kit::BuildingBroken, farm.status);
    EXPECT_TRUE(units.OrderItem(item));
    // 10 - 3 = 7.
    EXPECT_EQ(7, stock.food) << "the repair's 3 food";
    EXPECT_TRUE(worker.busy);
}

TEST_F(Breakdowns, AnyFinishedBuildingArmsAnIdleSchedule)
{
    auto& manager = Schedule("<level index=\"1\"><b building_tag=\"farm\" time_ms=\"100\"/></level>",
                             Item("bstore", 5, 2, "tag=\"store\""));
    Finished(manager, "farm");
    ASSERT_EQ(100, UntilAnnounced(manager, 1000));
    QuakeEnds(manager);
    // The repair must be finished first; it leaves the schedule inactive, which is the state this
    // test starts from.
    Tagged("farm").SetIdle();
    EXPECT_FALSE(manager.active);
    // The store is not in the schedule. Its finished work still arms the farm's entry, because the
    // schedule is idle and the farm can break again.
    Kit::TagEvent done(EventCode::BuildingWorkDone, board.get(), "store", 0);
    manager.OnEvent(&done);
    EXPECT_TRUE(manager.active);
}

// Two scheduled buildings take turns: once the first has broken, the next earthquake is the
// second's, and that one breaks.
TEST_F(Breakdowns, TheScheduleMovesOnToTheNextBuilding)
{
    auto& manager = Schedule("<level index=\"1\"><b building_tag=\"farm\" time_ms=\"300\"/>"
                             "<b building_tag=\"farm2\" time_ms=\"300\"/></level>",
                             Item("bfarm1", 6, 2, "tag=\"farm2\""));
    Finished(manager, "farm");
    // Both are reported before any time passes, so both entries are enabled and the first one goes
    // first.
    Finished(manager, "farm2");
    ASSERT_EQ(300, UntilAnnounced(manager, 1000));
    EXPECT_FALSE(Tagged("farm2").breakPending);
    QuakeEnds(manager);
    EXPECT_EQ(Kit::BuildingBroken, Tagged("farm").status);
    EXPECT_EQ(Kit::BuildingNormal, Tagged("farm2").status);
    // Counted here and not with UntilAnnounced, which watches the farm only.
    int waited = 0;
    while (waited < 1000 && !Tagged("farm2").breakPending) {
        manager.Update(10);
        waited += 10;
    }
    EXPECT_TRUE(Tagged("farm2").breakPending) << "the second building's earthquake";
    // The first farm is already broken, so its entry must not come up a second time.
    EXPECT_FALSE(Tagged("farm").breakPending);
    QuakeEnds(manager);
    EXPECT_EQ(Kit::BuildingBroken, Tagged("farm2").status);
}

TEST_F(Breakdowns, LevelsMatchByTheirWrittenIndex)
{
    // Each entry has its own time from 1 to 7, which serves as its name in the result. "nobody" is
    // on no item, the empty tag names none, and "food" is on an item that is not a building.
    const std::string file = "<level index=\"01\"><b building_tag=\"farm\" time_ms=\"1\"/></level>"
                             "<level index=\"1\"><b building_tag=\"farm\" time_ms=\"2\"/>"
                             "<b building_tag=\"nobody\" time_ms=\"3\"/><b building_tag=\"\" time_ms=\"4\"/>"
                             "<b building_tag=\"food\" time_ms=\"5\"/></level>"
                             "<level index=\"2\"><b building_tag=\"farm\" time_ms=\"6\"/></level>"
                             "<level index=\"1\"><b building_tag=\"store\" time_ms=\"7\"/></level>";
    auto& manager = Schedule(file, Item("bstore", 5, 2, "tag=\"store\"") + Item("food", 6, 4, "tag=\"food\""));
    std::vector<int> times;
    for (const auto& task : manager.tasks)
        times.push_back(task->timeMs);
    // "01" matches nothing; entries naming no building are dropped; both levels "1" count.
    EXPECT_EQ((std::vector<int>{2, 7}), times);
}

// The text of the trace files this process has open: the trace writer keeps its file open in the
// folder where it first wrote, which need not be this test's folder.
std::string OpenTraceText()
{
    std::string text;
    std::error_code error;
    // On Linux this folder holds a link for each open descriptor. With the error code passed in, a
    // folder that cannot be read gives no entries and so an empty text, not an exception.
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", error)) {
        std::error_code linkError;
        const std::filesystem::path target = std::filesystem::read_symlink(entry.path(), linkError);
        const std::string name = target.filename().string();
        // A link may be gone by the time it is read, since the listing itself holds a descriptor;
        // such entries are passed over.
        if (linkError || (name != "trace1.txt" && name != "trace2.txt")) continue;
        // The file is opened anew, so it is read from its beginning and the writer's own position
        // is not moved.
        std::ifstream in(target);
        text.append(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return text;
}

size_t CountOf(const std::string& text, const std::string& part)
{
    size_t count = 0;
    // Goes on one character after each find, so overlapping finds count as well: "aa" is in "aaa"
    // twice.
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++count;
    return count;
}

TEST_F(Breakdowns, AMissingOrBrokenFileGivesNoBreakdowns)
{
    const std::string traced = "res/xml/broken.xml: ";
    // The trace may already hold such lines from earlier tests, so only the difference is checked.
    const size_t before = CountOf(OpenTraceText(), traced);
    Yard(Item("bfarm1", 3, 2, "tag=\"farm\""));
    EXPECT_TRUE(board->brokeManager->tasks.empty());
    // A missing file is no fault: nothing traced.
    EXPECT_EQ(before, CountOf(OpenTraceText(), traced));
    // The entry's tag is never closed, so the closing tag added by Schedule runs into it and the
    // file cannot be parsed.
    auto& manager = Schedule("<level index=\"1\"><b building_tag=\"farm\"");
    EXPECT_TRUE(manager.tasks.empty());
    // With no tasks there is nothing to arm, and the finished building must pass without effect.
    Finished(manager, "farm");
    EXPECT_FALSE(manager.active);
    // A malformed one gives one trace line naming the file, the parser's reason and its place.
    const std::string trace = OpenTraceText();
    ASSERT_EQ(before + 1, CountOf(trace, traced)) << trace;
    // The last find is the line just written; older ones stand before it.
    const size_t at = trace.rfind(traced);
    const std::string line = trace.substr(at, trace.find('\n', at) - at);
    EXPECT_NE(std::string::npos, line.find(" at byte ")) << line;
    // Compares the end of the line, so the parser's reason and the place before it can have any
    // wording.
    EXPECT_EQ("; the file is left out",
              line.substr(line.size() - std::string("; the file is left out").size()))
        << line;
}

} // namespace
