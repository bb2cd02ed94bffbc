// Transport stations and their destination points: where the docked and the waiting vehicle are
// drawn, a balloon station's upper part, a site that becomes a station, and the station's boat
// held by one rider while a second order waits for it. Small boards with fixture templates; the
// vehicles' cels are 9 x 7 (red, green, blue), the station picture's 16 x 16 (yellow, magenta,
// cyan).
#include "game/BoardTestSupport.h"

#include "game/DrawTestSupport.h"
#include "game/FakeGameApp.h"

#include "game/LevelBoard.h"
#include "game/items/DestPoint.h"
#include "game/items/buildings/TransportBuilding.h"
#include "game/managers/UnitsManager.h"
#include "game/units/BaseUnit.h"

#include "duzeze/appframework/app/AppBase.h"
#include "duzeze/appframework/graphics/Graphics.h"
#include "tavro/EventCode.h"
#include "tavro/EventsManager.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace boardtest;
using drawtest::CelColour;
using drawtest::kBlack;
using Kit::SharedPtr;

constexpr uint32_t kRed = 0xFFFF0000;   // vehicle cel 0
constexpr uint32_t kBlue = 0xFF0000FF;  // vehicle cel 2
constexpr uint32_t kYellow = 0xFFFFFF00; // station cel 0

// Boat stations on either shore (their picture shifted 6 pixels right, so that the boat's left
// edge shows beside it), a balloon station, a site that becomes a station over a water cell, and
// a destination point with a picture of its own.
const char* const kTemplates = R"(
<template name="boat_low" type="building" subtype="boatstation" image="IMAGE_TEST_STATION" image_sx="6" image_sy="-16">
  <tiles><tile sx="0" sy="0" pattern="1"/></tiles>
  <gamevalues status="normal" start_x="0" start_y="-1"/>
</template>
<template name="boat_high" type="building" subtype="boatstation" image="IMAGE_TEST_STATION" image_sx="6" image_sy="16">
  <tiles><tile sx="0" sy="0" pattern="1"/></tiles>
  <gamevalues status="normal" start_x="0" start_y="1"/>
</template>
<template name="balloon" type="building" subtype="balloonstation" image="IMAGE_TEST_STATION">
  <tiles><tile sx="0" sy="0" pattern="1"/></tiles>
  <gamevalues status="normal" start_x="0" start_y="1"/>
</template>
<template name="boat_site" type="building" subtype="boatstation" image="IMAGE_TEST_STATION" animation="EP01_BALLOON_ALONE">
  <tiles><tile sx="0" sy="0" pattern="11"/></tiles>
  <gamevalues status="place" next_level="boat_ready" start_x="0" start_y="-1"/>
</template>
<template name="boat_ready" type="building" subtype="boatstation" image="IMAGE_TEST_STATION" animation="EP01_BALLOON_ALONE">
  <tiles><tile sx="0" sy="0" pattern="11"/></tiles>
  <gamevalues status="normal" start_x="0" start_y="-1"/>
</template>
<template name="shown_dest" type="destpoint" image="IMAGE_TEST_STATION">
  <tiles><tile sx="0" sy="0" pattern="1"/></tiles>
</template>
)";

class Transport : public BoardFixture
{
protected:
    std::unique_ptr<Kit::LevelBoard> board = std::make_unique<Kit::LevelBoard>();
    std::unique_ptr<gametest::FakeGameApp> game = std::make_unique<gametest::FakeGameApp>();

    Transport()
    {
        Kit::UnitsManager::staffed = true;
        std::ifstream in("res/xml/levels/templates.xml");
        std::string text(std::istreambuf_iterator<char>(in), {});
        text.insert(text.find("</different>"), kTemplates);
        ContentRoot::Write("res/xml/levels/templates.xml", text);
    }
    ~Transport() override { board.reset(); }

    // A 12 x 10 board with the castle at (0, 0) and the items; the rows default to free ground.
    void Init(const std::string& items, std::vector<std::string> rows = {})
    {
        if (rows.empty()) rows.assign(10, FreeRow(12));
        InitBoard(*board, 12, int(rows.size()), 1,
                  Level(Body(Item("castle", 0, 0) + items, rows,
                             "worker_speed=\"32\" min_time_worker_in_building=\"10\"")));
        board->running = true;
        board->RecomputeAccessibility();
    }
    // A river across rows 4-6 with one lane in column 3, reached from the castle's side only
    // through the station on (3, 3) whose boat lies on (4, 3); the point on (6, 3)-(6, 4) is the
    // only way onto the island (row 7), where food lies at (7, 9) and (7, 11).
    void InitRiver(const std::string& station = "boatdock", const std::string& point = "dest")
    {
        Init(Item(station, 3, 3, "tag=\"dock\"") + Item(point, 3, 6, "tag=\"p\" dest_tag=\"dock\"") +
                 Item("food", 9, 7, "tag=\"f1\"") + Item("food", 11, 7, "tag=\"f2\""),
             {FreeRow(12), FreeRow(12), FreeRow(12), "110101111111", "000100000000", "000100000000", "000110000000",
              FreeRow(12)});
    }
    SharedPtr<Kit::LevelItem> Tagged(const std::string& tag) { return board->FindItemByTag(tag); }
    Kit::TransportBuilding& Station(const std::string& tag = "dock")
    {
        return dynamic_cast<Kit::TransportBuilding&>(*Tagged(tag));
    }
    Kit::DestPoint& Point(const std::string& tag = "p") { return dynamic_cast<Kit::DestPoint&>(*Tagged(tag)); }
    void Step(int ms)
    {
        Kit::GetEventsManager()->Update();
        board->unitsManager->Update(ms);
    }
    template <class Condition> bool StepUntil(Condition done)
    {
        for (int t = 0; t < 30000; t += 10) {
            if (done()) return true;
            Step(10);
        }
        return done();
    }
    // The element drawn alone on a black canvas.
    template <class DrawCall> std::unique_ptr<Kit::MemoryImage> Drawn(DrawCall draw, int w = 200, int h = 200)
    {
        auto canvas = drawtest::Solid(w, h, kBlack);
        Kit::Graphics g(canvas.get());
        draw(g);
        return canvas;
    }
    struct Expect
    {
        int x, y;
        uint32_t colour;
    };
    static void Check(Kit::MemoryImage& canvas, const std::vector<Expect>& points, const std::string& what)
    {
        for (const Expect& p : points)
            EXPECT_EQ(p.colour, drawtest::Pixel(canvas, p.x, p.y)) << what << " at " << p.x << "," << p.y;
    }
};

// The station on (4, 3): its picture 16 x 16 from (54, 48) or (54, 80); the boat's cel of 9 x 7
// centred on the start cell: (52, 53) or (52, 85).
TEST_F(Transport, TheBoatLiesBehindAStationOnTheLowerShoreAndInFrontOnTheUpperOne)
{
    const struct
    {
        const char* name;
        int boatY;
        bool behind;
    } rows[] = {{"boat_low", 53, true}, {"boat_high", 85, false}};
    for (const auto& row : rows) {
        board = std::make_unique<Kit::LevelBoard>();
        Init(Item(row.name, 3, 4, "tag=\"s\""));
        Kit::TransportBuilding& station = Station("s");
        ASSERT_TRUE(station.boat);
        auto canvas = Drawn([&](Kit::Graphics& g) { station.Draw(g); });
        const int y = row.boatY;
        Check(*canvas,
              {{52, y, kRed}, {53, y + 6, kRed}, {51, y, kBlack}, {52, y - 1, kBlack}, {53, y + 7, kBlack},
               {54, y, row.behind ? kYellow : kRed}, {60, y + 6, row.behind ? kYellow : kRed}, {61, y + 6, kYellow}},
              row.name);
        // While its boat is away the station stands alone; the boat shows again once it is back.
        station.Depart();
        auto away = Drawn([&](Kit::Graphics& g) { station.Draw(g); });
        Check(*away, {{52, y, kBlack}, {53, y + 6, kBlack}, {54, y, kYellow}, {61, y + 6, kYellow}},
              std::string(row.name) + " away");
        station.VehicleBack();
        auto back = Drawn([&](Kit::Graphics& g) { station.Draw(g); });
        Check(*back, {{52, y, kRed}}, std::string(row.name) + " back");
    }
}

// Start cell (3, 6), centre (104, 56): the balloon's cel from (104 - 20 - 4, 56 + 52 - 6).
TEST_F(Transport, ABalloonHangsBesideItsStationUnderItsUpperPart)
{
    Init(Item("balloon", 6, 2, "tag=\"s\"") + Item("boat_high", 9, 2, "tag=\"b\""));
    Kit::TransportBuilding& station = Station("s");
    ASSERT_TRUE(station.balloon);
    auto canvas = Drawn([&](Kit::Graphics& g) { station.Draw(g); });
    Check(*canvas,
          {{80, 102, kRed}, {88, 108, kRed}, {79, 102, kBlack}, {80, 101, kBlack}, {89, 108, kBlack},
           {88, 109, kBlack}, {96, 32, kYellow}},
          "balloon");

    // The upper part: cel "frame" + 1 at the picture's place, nothing else.
    auto top = Drawn([&](Kit::Graphics& g) { station.DrawTopLayer(g); });
    Check(*top, {{96, 32, CelColour(4)}, {111, 47, CelColour(4)}, {95, 32, kBlack}, {80, 102, kBlack}}, "top");
    station.frame = 1;
    top = Drawn([&](Kit::Graphics& g) { station.DrawTopLayer(g); });
    Check(*top, {{96, 32, CelColour(5)}}, "top of frame 1");

    // No upper part for a boat station (its picture at (150, 48) to (165, 63)), a disabled one or
    // one that is not working.
    const auto nothing = [&](Kit::TransportBuilding& s, const std::string& what) {
        auto c = Drawn([&](Kit::Graphics& g) { s.DrawTopLayer(g); });
        Check(*c, {{96, 32, kBlack}, {144, 32, kBlack}, {150, 40, kBlack}, {150, 48, kBlack}, {165, 63, kBlack}},
              what);
    };
    nothing(Station("b"), "boat station");
    station.frame = 0;
    station.enabled = false;
    nothing(station, "disabled");
    station.enabled = true;
    station.status = Kit::BuildingPlace;
    nothing(station, "site");
}

// The site on (6, 2)-(6, 3), its second cell on water; the boat's start cell (5, 2).
TEST_F(Transport, ASiteBecomesAStationWhenBuilt)
{
    std::vector<std::string> rows(10, FreeRow(12));
    rows[6] = "111011111111";
    Init(Item("boat_site", 2, 6, "tag=\"s\""), rows);
    Kit::TransportBuilding& station = Station("s");
    ASSERT_EQ(Kit::BuildingPlace, station.status);
    EXPECT_EQ(CellItem, board->GetCell(2, 6)->kind);
    EXPECT_EQ(CellItemOnBlocked, board->GetCell(3, 6)->kind);

    // The boat would lie from (36, 85), the animation's cel from (32 - 4, 96 - 3).
    const std::vector<Expect> siteView = {{36, 85, kBlack}, {44, 91, kBlack}, {28, 93, kBlack}, {32, 96, kYellow}};
    auto canvas = Drawn([&](Kit::Graphics& g) { station.Draw(g); });
    Check(*canvas, siteView, "site");

    Kit::GetEventsManager()->Update();
    recorder.events.clear();
    station.Upgrade();
    Kit::GetEventsManager()->Update();
    ASSERT_EQ(Kit::BuildingNormal, station.status);
    const SharedPtr<Kit::LevelItem> self = Tagged("s");
    EXPECT_EQ(CellStation, board->GetCell(2, 6)->kind);
    EXPECT_EQ(CellStationOnBlocked, board->GetCell(3, 6)->kind);
    EXPECT_EQ(self, board->GetCell(2, 6)->item);
    EXPECT_EQ(self, board->GetCell(3, 6)->item);
    // The building's own marking of its new stage, then the station's.
    EXPECT_EQ(2, recorder.Count(Kit::EventCode::CellsChanged));

    station.Update(10);
    EXPECT_TRUE(station.animRunning);
    canvas = Drawn([&](Kit::Graphics& g) { station.Draw(g); });
    Check(*canvas, {{36, 85, kRed}, {44, 91, kRed}, {35, 85, kBlack}, {40, 100, kYellow}}, "station");
    EXPECT_NE(kBlack, drawtest::Pixel(*canvas, 28, 93)) << "the animation";
}

// A second order behind the same water finds no way through the station while the first rider
// has its boat: booked, away, waiting at the point, and not before the boat is back.
TEST_F(Transport, ASecondRiderWaitsForTheBoat)
{
    InitRiver();
    board->unitsManager->CreateUnit();
    ASSERT_EQ(2u, board->unitsManager->units.size());
    Kit::BaseUnit& first = *board->unitsManager->units[0];
    Kit::BaseUnit& second = *board->unitsManager->units[1];
    Kit::UnitsManager& units = *board->unitsManager;

    ASSERT_TRUE(units.OrderItem(Tagged("f1")));
    EXPECT_TRUE(first.busy);
    EXPECT_EQ(CellItem, board->GetCell(3, 4)->kind);
    EXPECT_FALSE(units.OrderItem(Tagged("f2"))) << "booked";
    EXPECT_FALSE(second.busy);

    ASSERT_TRUE(StepUntil([&] { return first.onTransportLeg; }));
    EXPECT_FALSE(Station().docked);
    EXPECT_FALSE(units.OrderItem(Tagged("f2"))) << "away";

    ASSERT_TRUE(StepUntil([&] { return Point().IsReached(); }));
    EXPECT_FALSE(units.OrderItem(Tagged("f2"))) << "waiting at the point";
    EXPECT_FALSE(second.busy);

    // Home again: the boat docks, its cell is free ground and the second order goes through.
    ASSERT_TRUE(StepUntil([&] { return first.onTransportLeg; }));
    ASSERT_TRUE(StepUntil([&] { return !first.onTransportLeg; }));
    EXPECT_TRUE(Station().docked);
    EXPECT_EQ(CellFree, board->GetCell(3, 4)->kind);
    ASSERT_TRUE(units.OrderItem(Tagged("f2")));
    EXPECT_TRUE(second.busy);
    EXPECT_EQ(CellItem, board->GetCell(3, 4)->kind);
    EXPECT_TRUE(StepUntil([&] { return second.onTransportLeg; }));
}

// The point on (6, 3), centre (56, 104). Its own picture never shows; a waiting boat is cel 2
// centred on its cell, a waiting balloon cel 0 placed as at a station.
TEST_F(Transport, APointShowsOnlyTheWaitingVehicle)
{
    const struct
    {
        const char* station;
        int x, y;
        uint32_t colour;
    } rows[] = {{"boatdock", 52, 101, kBlue}, {"balloondock", 32, 150, kRed}};
    for (const auto& row : rows) {
        board = std::make_unique<Kit::LevelBoard>();
        InitRiver(row.station, "shown_dest");
        Kit::DestPoint& point = Point();
        EXPECT_FALSE(point.enabled);
        EXPECT_FALSE(board->IsItemAvailable(Tagged("p"))) << row.station;
        EXPECT_FALSE(point.IsReached());
        auto canvas = Drawn([&](Kit::Graphics& g) { point.Draw(g); });
        Check(*canvas, {{48, 96, kBlack}, {56, 104, kBlack}, {row.x, row.y, kBlack}}, row.station);

        point.vehiclePresent = true;
        EXPECT_TRUE(point.IsReached());
        canvas = Drawn([&](Kit::Graphics& g) { point.Draw(g); });
        Check(*canvas,
              {{row.x, row.y, row.colour}, {row.x + 8, row.y + 6, row.colour}, {row.x - 1, row.y, kBlack},
               {row.x, row.y - 1, kBlack}, {row.x + 9, row.y + 6, kBlack}, {row.x + 8, row.y + 7, kBlack}},
              row.station);
    }
}

// The point's vehicle comes from its station; without one there is none to draw.
TEST_F(Transport, APointWithoutAStationHasNoVehicle)
{
    Init(Item("boatdock", 3, 3, "tag=\"dock\"") + Item("food", 8, 8, "tag=\"food\"") +
         Item("dest", 2, 6, "tag=\"empty\"") + Item("dest", 4, 6, "tag=\"none\" dest_tag=\"nothing\"") +
         Item("dest", 6, 6, "tag=\"food_tag\" dest_tag=\"food\"") + Item("dest", 8, 6, "tag=\"ok\" dest_tag=\"dock\""));
    Kit::Image* boat = LookupImage("EP01_BOAT_ALONE", true);
    ASSERT_EQ(boat, Station().vehicleImage);
    EXPECT_EQ(boat, Point("ok").GetVehicleImage());
    for (const char* tag : {"empty", "none", "food_tag"}) {
        Kit::DestPoint& point = Point(tag);
        EXPECT_EQ(nullptr, point.GetVehicleImage()) << tag;
        EXPECT_EQ(nullptr, point.GetStation()) << tag;
        // A rider that got here anyway: nothing is drawn.
        point.vehiclePresent = true;
        auto canvas = Drawn([&](Kit::Graphics& g) { point.Draw(g); });
        const int cx = point.cellColumn * 16 + 8, cy = point.cellRow * 16 + 8;
        Check(*canvas, {{cx, cy, kBlack}, {cx - 4, cy - 3, kBlack}, {cx - 24, cy + 49, kBlack}}, tag);
    }
}


// Work right beside the point: the outward way ends on the point's cell, so the way home starts
// there and never steps onto it from another cell. The worker still boards the waiting boat where
// it stands and rides it back, whatever the job (a taking, or a chopping that sends it home with
// its bag), so that the boat docks, its cell is free again and a second worker can cross.
TEST_F(Transport, WorkBesideThePointEndsWithTheBoatBackAtItsStation)
{
    const struct
    {
        std::string item;
    } rows[] = {{"food"}, {"tree"}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.item);
        board = std::make_unique<Kit::LevelBoard>();
        Init(Item("boatdock", 3, 3, "tag=\"dock\"") + Item("dest", 3, 6, "tag=\"p\" dest_tag=\"dock\"") +
                 Item(row.item, 3, 7, "tag=\"near\"") + Item("food", 11, 7, "tag=\"far\""),
             {FreeRow(12), FreeRow(12), FreeRow(12), "110101111111", "000100000000", "000100000000",
              "000110000000", FreeRow(12)});
        Kit::GetResources()->food = 10;
        board->unitsManager->CreateUnit();
        ASSERT_EQ(2u, board->unitsManager->units.size());
        Kit::BaseUnit& first = *board->unitsManager->units[0];
        Kit::BaseUnit& second = *board->unitsManager->units[1];
        Kit::UnitsManager& units = *board->unitsManager;

        ASSERT_TRUE(units.OrderItem(Tagged("near")));
        ASSERT_TRUE(StepUntil([&] { return Point().IsReached(); }));
        ASSERT_TRUE(StepUntil([&] { return first.state != Kit::UnitWalking; }));
        EXPECT_EQ(Tagged("p"), board->GetCell(first.cellColumn, first.cellRow)->item) << "the work is done from the point";

        // The way home starts on the point: the boat leaves it with the worker.
        ASSERT_TRUE(StepUntil([&] { return first.onTransportLeg; }));
        EXPECT_FALSE(Point().IsReached());
        EXPECT_NE(-1, first.vehicleState);
        ASSERT_TRUE(StepUntil([&] { return !first.onTransportLeg; }));
        EXPECT_EQ(-1, first.vehicleState);
        EXPECT_TRUE(Station().docked);
        EXPECT_EQ(CellFree, board->GetCell(3, 4)->kind);
        ASSERT_TRUE(StepUntil([&] { return !first.busy; }));

        // The boat is free for the next crossing.
        ASSERT_FALSE(board->winPending);
        ASSERT_TRUE(units.OrderItem(Tagged("far")));
        EXPECT_TRUE(first.busy || second.busy);
        Kit::BaseUnit& rider = first.busy ? first : second;
        EXPECT_TRUE(StepUntil([&] { return rider.onTransportLeg; }));
        EXPECT_TRUE(StepUntil([&] { return Point().IsReached(); }));
    }
}

} // namespace
