// The board's drawing into memory images: what the item switch hides, the shake, the evening,
// the selection cels, the road-section markers, the build sign, the tile view and the win text.
#include "BoardTestSupport.h"
#include "DrawTestSupport.h"

#include "game/items/Animal.h"
#include "game/items/ResGenerator.h"
#include "game/units/BaseUnit.h"

#include "duzeze/appframework/graphics/Graphics.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace boardtest;
using namespace drawtest;
using Kit::LevelBoard;
using Kit::LevelItem;
using Kit::RoadSection;
using Kit::SharedPtr;

// A pixel that still has this opaque green after a draw was painted by nothing, so the tests use
// it to prove that something stays hidden.
constexpr uint32_t kGround = 0xFF306020;

// Tests set the board's fields by hand, draw into a 16-pixel-per-cell memory image and compare
// single pixels. The fixture owns the images, because the board is handed plain pointers to them.
class BoardDraw : public BoardFixture
{
protected:
    std::unique_ptr<LevelBoard> board = std::make_unique<LevelBoard>();
    std::vector<std::unique_ptr<Kit::MemoryImage>> images;
    // The comma operator runs EnableTriangles while the fixture is built, before any test body;
    // the stored true carries no information.
    const bool triangles = (EnableTriangles(), true);

    // The vector may move its unique_ptrs when it grows, but the images stay where they are, so
    // pointers returned earlier remain valid for the whole test.
    Kit::MemoryImage* Keep(std::unique_ptr<Kit::MemoryImage> image)
    {
        images.push_back(std::move(image));
        return images.back().get();
    }

    // An 8 x 5 board of 128 x 80 pixels: the castle on rows 0-1 of columns 0-1 (its workers
    // start at row 2, column 0), row 4 is water; the water shows one ground colour; the marker,
    // selection and sign images are strips of distinct colours.
    void InitYard(const std::string& items = "", const std::string& settings = "")
    {
        // 128 / 8 and 80 / 5 both give 16 pixels a cell. The board sits at y = 54, yet OnDraw
        // paints in the board's own coordinates, so the tests read rows from 0.
        board->SetBounds(0, 54, 128, 80);
        InitBoard(*board, 8, 5, 1,
                  Level(Body(Item("castle", 0, 0) + items,
                             {FreeRow(8), FreeRow(8), FreeRow(8), FreeRow(8), "00000000"}, settings)));
        // Without its base copy the water paints nothing and the canvas colour shows through on
        // cells that hold no picture.
        board->water->baseCopy.Reset();
        // Cel n of a strip has the colour CelColour(n), so one pixel tells which cel was drawn.
        // The middle selection strip has a fifth cel because a hovered road section can show cel
        // 4.
        board->road.roadPointsImage = Keep(Strip(4, 8, 8));
        board->selectionSmall = Keep(Strip(4, 8, 8));
        board->selectionMiddle = Keep(Strip(5, 8, 8));
        board->selectionBig = Keep(Strip(4, 8, 8));
        board->arrowSign->SetImage(Keep(Solid(4, 4, 0xFFFF0000)));
        board->attentionSign->SetImage(Keep(Solid(4, 4, 0xFF0000FF)));
    }
    // Paints one whole frame on a new canvas, so nothing from an earlier draw can satisfy a later
    // check. Changes that OnDraw makes to the board itself do carry over.
    std::unique_ptr<Kit::MemoryImage> Draw(uint32_t ground = kGround)
    {
        auto canvas = Solid(128, 80, ground);
        Kit::Graphics g(canvas.get());
        board->OnDraw(&g);
        return canvas;
    }
    // A road section centred on the middle of the cell; its work point there too.
    static SharedPtr<RoadSection> SectionAt(int row, int column, int kind = RoadPointEmpty)
    {
        // Row 2, column 3 gives x = 3 * 16 + 8 = 56 and y = 2 * 16 + 8 = 40, the same pixel that
        // At reads for that cell.
        auto section = Kit::MakeShared<RoadSection>();
        const float x = float(column * 16 + 8), y = float(row * 16 + 8);
        section->Init(0, 1, FPoint(x, y), FPoint(x + 8, y), FPoint(x, y));
        section->kind = kind;
        return section;
    }
    // Pushing into the units list makes the worker count as free without adding it to the drawn
    // items, so it cannot cover a pixel under test.
    void AddFreeWorker() { board->unitsManager->units.push_back(Kit::MakeShared<Kit::BaseUnit>()); }
    void AnimalAbout() { board->animalsManager->currentAnimal = Kit::MakeShared<Kit::Animal>(); }
    // The colour at the middle of the section's cell.
    uint32_t At(const Kit::MemoryImage& canvas, int row, int column)
    {
        // Pixel takes a non-const image; the cast only lets a const canvas be read.
        return Pixel(const_cast<Kit::MemoryImage&>(canvas), column * 16 + 8, row * 16 + 8);
    }
    // Gives the item a solid 16 x 16 image of the colour.
    void Paint(const SharedPtr<LevelItem>& item, uint32_t argb)
    {
        // With frame and offsets at zero the picture fills the item's own cell: an item on row 1,
        // column 3 covers x 48 to 63 and y 16 to 31.
        item->image = Keep(Solid(16, 16, argb));
        item->frame = 0;
        item->imageOffsetX = item->imageOffsetY = 0;
    }
};

// The same scene is drawn twice, first with drawItems on and then off, so the switch alone
// accounts for the difference.
TEST_F(BoardDraw, WithoutItemsTheGroundAndRoadStillDraw)
{
    InitYard(Item("rock", 4, 1) + Item("bridge", 5, 1));
    // The third item is the castle that InitYard puts in front of the given ones.
    ASSERT_EQ(3u, board->items.size());
    SharedPtr<LevelItem> rock = board->FindItemByName("rock");
    SharedPtr<LevelItem> bridge = board->FindItemByName("bridge");
    ASSERT_TRUE(rock && bridge);
    Paint(rock, 0xFFFF00FF);
    Paint(bridge, 0xFF00FFFF);
    // The swamp and the worker are built by hand and go straight into the drawing container. They
    // never enter board->items, yet the switch must hide them too.
    auto swamp = Kit::MakeShared<LevelItem>();
    swamp->templateType = "obstacle";
    swamp->templateSubtype = "swamp";
    swamp->SetCell(6, 1);
    Paint(swamp, 0xFF804000);
    board->itemsContainer.Add(swamp);
    auto worker = Kit::MakeShared<LevelItem>();
    worker->kind = "WORKER";
    worker->SetCell(7, 1);
    Paint(worker, 0xFF408080);
    board->itemsContainer.Add(worker);
    // The water picture covers the whole board, so hidden items must uncover 0xFF102030 and not
    // kGround. The SharedPtr takes over the image that release() gives up.
    board->water->baseCopy = Kit::SharedPtr<Kit::MemoryImage>(Solid(128, 80, 0xFF102030).release());
    board->water->top = 0;
    board->road.sections = {SectionAt(3, 3)};
    AddFreeWorker();
    board->road.SelectNextSection();
    // No position is set on the effect, so its 4 x 4 image lies over the board's corner and pixel
    // (0, 0) shows it.
    Kit::CrossEffect* cross = board->crossEffects.Acquire();
    cross->SetImage(Keep(Solid(4, 4, 0xFFFFFF00)));
    cross->Start();

    auto drawn = Draw();
    EXPECT_TRUE(SameColour(0xFFFF00FFu, At(*drawn, 1, 4)));
    EXPECT_TRUE(SameColour(0xFF00FFFFu, At(*drawn, 1, 5)));
    EXPECT_TRUE(SameColour(0xFF804000u, At(*drawn, 1, 6)));
    EXPECT_TRUE(SameColour(0xFF408080u, At(*drawn, 1, 7)));

    board->drawItems = false;
    auto hidden = Draw();
    for (int column = 4; column <= 7; ++column)
        EXPECT_TRUE(SameColour(0xFF102030u, At(*hidden, 1, column))) << column;
    EXPECT_TRUE(SameColour(CelColour(2), At(*hidden, 3, 3))) << "the marker of the next section";
    EXPECT_TRUE(SameColour(0xFFFFFF00u, Pixel(*hidden, 0, 0))) << "the cross effect";
}

// The rock normally covers x 48 to 63 and y 16 to 31. Moved by (3, -1) it covers x 51 to 66 and y
// 15 to 30, and the four pixels test both sides of those edges.
TEST_F(BoardDraw, AShakeShiftsTheItemsByHalfItsTruncatedOffsets)
{
    InitYard(Item("rock", 3, 1));
    SharedPtr<LevelItem> rock = board->FindItemByName("rock");
    Paint(rock, 0xFFFF00FF);
    // The values tell truncation from rounding: 7.9 rounded first would be 8 and shift the rock by
    // 4. For the negative offset, integer division goes towards zero, so -3 / 2 is -1 and not -2.
    board->earthQuake->offsetX = 7.9f;
    board->earthQuake->offsetY = -3.2f;
    // Elapsed time below the duration is what makes the shake count. Setting the fields directly
    // keeps the offsets fixed, where a running shake could change them.
    board->earthQuake->elapsedMs = 10;
    board->earthQuake->durationMs = 1500;
    auto shaken = Draw();
    // 7 / 2 = 3 and -3 / 2 = -1.
    EXPECT_TRUE(SameColour(0xFFFF00FFu, Pixel(*shaken, 48 + 3, 16 - 1)));
    EXPECT_TRUE(SameColour(0xFFFF00FFu, Pixel(*shaken, 48 + 18, 16 + 14)));
    EXPECT_TRUE(SameColour(kGround, Pixel(*shaken, 48 + 2, 20)));
    EXPECT_TRUE(SameColour(kGround, Pixel(*shaken, 50, 16 + 15)));
    // Once the shake has run its time the items stand still again.
    board->earthQuake->elapsedMs = 1500;
    auto still = Draw();
    // The offsets still hold 7.9 and -3.2 here, so it is the elapsed time that ends the shift.
    // Pixel (48, 16) is the rock's own corner again and column 64 is the first one past it.
    EXPECT_TRUE(SameColour(0xFFFF00FFu, Pixel(*still, 48, 16)));
    EXPECT_TRUE(SameColour(kGround, Pixel(*still, 48 + 16, 20)));
}

TEST_F(BoardDraw, TheEveningDarkensWithUpToEightyAlpha)
{
    InitYard();
    // The cover is black with alpha darkness x 80 rounded to the nearest integer: the board's
    // pixel must equal white under exactly that cover.
    const auto covered = [](int alpha) {
        // The expected colour is made by the same Graphics blending on white, so the test does not
        // depend on how that blending rounds its channels.
        auto reference = Solid(4, 4, 0xFFFFFFFF);
        Kit::Graphics g(reference.get());
        g.SetColor(Kit::Color(0, 0, 0, alpha));
        g.FillRect(0, 0, 4, 4);
        return Pixel(*reference, 1, 1);
    };
    // If alpha 40 and 41 gave the same pixel, the rounding cases below could not fail.
    ASSERT_NE(covered(40), covered(41)) << "one step of alpha must show";
    struct Case
    {
        float darkness;
        int alpha;
    };
    // The products lie on both sides of a half. Truncation would give 40 for 0.5075 and 0 for
    // 0.007, and always rounding up would give 41 for 0.506.
    const Case cases[] = {
        {0.5f, 40},     {1.0f, 80}, {0.0f, 0},
        {0.5075f, 41},  // 40.6 rounds up
        {0.506f, 40},   // 40.48 rounds down
        {0.49f, 39},    // 39.2 rounds down
        {0.007f, 1},    // 0.56 rounds up
        {0.0062f, 0},   // 0.496 rounds down
        {0.99f, 79},    // 79.2
    };
    for (const Case& c : cases) {
        board->eveningStarted = true;
        board->darkness = c.darkness;
        auto canvas = Draw(0xFFFFFFFF);
        // Two opposite corners and a point between them show that the cover reaches the whole
        // board; (127, 79) is its last pixel.
        for (const auto& [x, y] : {std::pair{100, 70}, std::pair{0, 0}, std::pair{127, 79}})
            EXPECT_EQ(covered(c.alpha), Pixel(*canvas, x, y)) << c.darkness << " at " << x << "," << y;
    }
    // Darkness stays at its full value while the flag is cleared, which shows that the flag alone
    // can keep the cover away.
    board->eveningStarted = false;
    board->darkness = 1.0f;
    EXPECT_EQ(0xFFFFFFFFu, Pixel(*Draw(0xFFFFFFFF), 100, 70)) << "no evening, no overlay";
}

// Cel 0 means out of reach or an animal about, 1 that the stock cannot pay, 2 that the item can be
// ordered, 3 that no worker is free. The steps build on each other, so their order matters.
TEST_F(BoardDraw, TheHoveredItemsSelectionCel)
{
    InitYard(Item("food", 3, 2) + Item("castle", 5, 2), "");
    SharedPtr<LevelItem> food = board->FindItemByName("food");
    ASSERT_TRUE(food);
    auto stock = Kit::GetResources();
    // Calls DrawSelection alone, without the rest of the frame, and turns the pixel at the
    // selection's corner back into a cel number. It returns -1 when no cel colour is found there.
    auto selectionCel = [&](const SharedPtr<LevelItem>& item) {
        auto canvas = Solid(128, 80, kGround);
        Kit::Graphics g(canvas.get());
        board->hoveredItem = item;
        board->DrawSelection(&g);
        const uint32_t c = Pixel(*canvas, item->x + item->selOffsetX, item->y + item->selOffsetY);
        for (int cel = 0; cel < 4; ++cel)
            if (c == CelColour(cel)) return cel;
        return -1;
    };
    food->accessible = true;
    // With no needs at all the stock cannot be the reason for the cel, which leaves the missing
    // worker.
    food->needs = {0, 0, 0, 0};
    EXPECT_EQ(3, selectionCel(food)) << "no free worker";
    AddFreeWorker();
    EXPECT_EQ(2, selectionCel(food));
    food->needs.food = 5;
    EXPECT_EQ(1, selectionCel(food)) << "the stock lacks food";
    food->needs.food = 0;
    food->needs.gold = 1;
    EXPECT_EQ(1, selectionCel(food)) << "the stock lacks gold";
    // One gold covers a need of one: a stock equal to the need is enough.
    stock->gold = 1;
    EXPECT_EQ(2, selectionCel(food));
    // A worker is free and the stock can pay, so being out of reach decides by itself.
    food->accessible = false;
    EXPECT_EQ(0, selectionCel(food)) << "out of reach";
    food->accessible = true;
    AnimalAbout();
    EXPECT_EQ(0, selectionCel(food)) << "an animal about";

    // The current animal set above is still there and the stock has no gold or the 50 food asked
    // for. Food would show cel 0 in this state, but an item of type animal skips those checks.
    auto animal = Kit::MakeShared<LevelItem>();
    animal->templateType = "animal";
    animal->SetCell(6, 3);
    stock->gold = 0;
    animal->needs.food = 50;
    EXPECT_EQ(2, selectionCel(animal)) << "an animal is always cel 2";

    // GetCellItem takes the row first, unlike GetCell, which takes the column first. This is the
    // second castle, at column 5, row 2.
    SharedPtr<LevelItem> building = board->GetCellItem(2, 5);
    ASSERT_TRUE(building);
    building->active = false;
    EXPECT_EQ(-1, selectionCel(building)) << "an inactive building shows none";
    // The animal is still about, so the food would otherwise show cel 0; a selection size of -1
    // suppresses the drawing altogether.
    food->selectionSize = -1;
    EXPECT_EQ(-1, selectionCel(food));
}

TEST_F(BoardDraw, ABushWithoutACropShowsNoSelection)
{
    InitYard();
    // The bush is never added to the board's items or cells: DrawSelection needs no more than the
    // hovered pointer.
    auto bush = Kit::MakeShared<Kit::ResGenerator>();
    bush->templateType = "res_generator";
    bush->isBush = true;
    bush->SetCell(3, 2);
    // A free worker and an accessible bush leave the missing crop as the one reason for drawing
    // nothing.
    AddFreeWorker();
    bush->accessible = true;
    auto canvas = Solid(128, 80, kGround);
    Kit::Graphics g(canvas.get());
    board->hoveredItem = bush;
    board->DrawSelection(&g);
    EXPECT_TRUE(SameColour(kGround, Pixel(*canvas, 48, 32)));
    bush->cropReady = true;
    // The same canvas can be used again because the first call left it untouched.
    board->DrawSelection(&g);
    EXPECT_TRUE(SameColour(CelColour(2), Pixel(*canvas, 48, 32)));
}

// The selection is drawn straight after the hovered item, in the middle of the row order, so later
// items can cover it. Each of the three pixels lies where a different picture must win.
TEST_F(BoardDraw, TheSelectionFollowsTheHoveredItemInTheFrame)
{
    InitYard(Item("food", 3, 2) + Item("stone", 4, 2) + Item("rock", 3, 3));
    SharedPtr<LevelItem> food = board->FindItemByName("food");
    SharedPtr<LevelItem> stone = board->FindItemByName("stone");
    SharedPtr<LevelItem> rock = board->FindItemByName("rock");
    Paint(food, 0xFFFF00FF);
    Paint(stone, 0xFF808080);
    Paint(rock, 0xFF00FFFF);
    // Row 3 starts at y = 48, so an offset of -14 lets the rock begin at y = 34. Pixel (54, 32)
    // stays clear of it, so that the stone alone can cover the selection there.
    rock->imageOffsetY = -14; // reaches up to row 34
    stone->imageOffsetX = -11; // reaches left to column 53, over the selection's right part
    food->accessible = true;
    AddFreeWorker();
    board->hoveredItem = food;
    auto canvas = Draw();
    EXPECT_TRUE(SameColour(CelColour(2), Pixel(*canvas, 48, 32))) << "over the hovered item";
    EXPECT_TRUE(SameColour(0xFF00FFFFu, Pixel(*canvas, 48, 34))) << "under the items of later rows";
    EXPECT_TRUE(SameColour(0xFF808080u, Pixel(*canvas, 54, 32))) << "under the later items of its row";
}

TEST_F(BoardDraw, MarkersShowOnTheFirstEmptySectionAfterBuiltRoad)
{
    InitYard();
    AddFreeWorker();
    // Sections 0, 2 and 4 are empty road. Section 2 follows a bridge that itself comes after empty
    // road, while section 4 follows a built piece and earns a marker without being the next one.
    board->road.sections = {SectionAt(2, 1), SectionAt(2, 2, RoadPointBridge), SectionAt(2, 3),
                            SectionAt(2, 4, RoadPointBuilded), SectionAt(2, 5)};
    board->road.SelectNextSection();
    ASSERT_EQ(board->road.sections[0], board->road.GetNextSection());
    auto canvas = Draw();
    EXPECT_TRUE(SameColour(CelColour(2), At(*canvas, 2, 1))) << "the next section: state 0";
    EXPECT_TRUE(SameColour(kGround, At(*canvas, 2, 3))) << "after a bridge after empty road, not selected";
    EXPECT_TRUE(SameColour(CelColour(2), At(*canvas, 2, 5))) << "after built road: state 4";
    // Being selected is enough to show a marker in the middle of unbuilt road, even though section
    // 0 is still the next one.
    board->road.sections[2]->selected = true;
    ASSERT_EQ(0, board->GetRoadSectionState(board->road.sections[2]));
    EXPECT_TRUE(SameColour(CelColour(2), At(*Draw(), 2, 3))) << "selected and not busy";
    board->road.sections[2]->busy = true;
    EXPECT_TRUE(SameColour(kGround, At(*Draw(), 2, 3))) << "busy";
    // A section on blocked ground (state 5) shows nothing.
    board->cells[size_t(2 * 8 + 5)]->kind = CellBlocked;
    // Cells are stored row by row, so index 2 * 8 + 5 = 21 is the cell under section 4, which
    // showed a marker before its ground was blocked.
    EXPECT_TRUE(SameColour(kGround, At(*Draw(), 2, 5)));
}

// The first section has one table of marker cels; a later empty section, selected and not busy,
// has a table of its own: while a road worker is out (state 4) it shows cel 1, where the first
// section, not yet chosen, shows cel 2.
TEST_F(BoardDraw, TheMarkerCelFollowsTheSectionsState)
{
    // With later set, the tested section comes second, behind an empty one; otherwise it is the
    // sole section. The state is the one GetRoadSectionState must report before the cel is
    // checked.
    struct Case
    {
        const char* what;
        bool later;
        int state;
        int cel;
    };
    const Case cases[] = {{"orderable", false, 0, 2},     {"too dear", false, 1, 0},
                          {"no worker", false, 2, 3},     {"an animal", false, 3, 1},
                          {"not chosen", false, 4, 2},    {"later, orderable", true, 0, 2},
                          {"later, too dear", true, 1, 0}, {"later, no worker", true, 2, 3},
                          {"later, an animal", true, 3, 1}, {"later, a road worker out", true, 4, 1}};
    for (const Case& c : cases) {
        // InitYard starts the level afresh for each case, which drops the workers and the animal
        // of the case before. A road price of 5 food is more than the stock holds and gives state
        // 1.
        InitYard("", c.state == 1 ? "road_food=\"5\"" : "");
        if (c.state != 2) AddFreeWorker();
        if (c.later) {
            // The later section is selected by hand and SelectNextSection is not called, so its
            // marker comes from the selection and not from being next.
            board->road.sections = {SectionAt(2, 1), SectionAt(2, 3)};
            board->road.sections[1]->selected = true;
        } else {
            board->road.sections = {SectionAt(2, 3)};
            // Leaving out this call means the section was never chosen as the next one, which
            // gives state 4.
            if (c.state != 4) board->road.SelectNextSection();
        }
        if (c.state == 3) AnimalAbout();
        if (c.later && c.state == 4) board->unitsManager->roadWorker = Kit::MakeShared<Kit::BaseUnit>();
        // Checking the state first separates a wrong set-up from a wrong choice of cel.
        ASSERT_EQ(c.state, board->GetRoadSectionState(board->road.sections.back())) << c.what;
        EXPECT_TRUE(SameColour(CelColour(c.cel), At(*Draw(), 2, 3))) << c.what;
    }
}

// A hovered section has its own table of cels: state 3 shows cel 4 here, where the marker shows
// cel 1, and even blocked ground shows cel 2, where the marker shows nothing.
TEST_F(BoardDraw, TheHoveredRoadSectionsCel)
{
    struct Case
    {
        int state;
        int cel;
    };
    // State 3 here: a cell the flood from the castle has not reached, with no animal about.
    for (const Case c : {Case{0, 2}, Case{1, 0}, Case{2, 3}, Case{3, 4}, Case{4, 4}, Case{5, 2}}) {
        InitYard("", c.state == 1 ? "road_food=\"5\"" : "");
        if (c.state != 2) AddFreeWorker();
        auto section = SectionAt(2, 3);
        board->road.sections = {section};
        if (c.state != 4) board->road.SelectNextSection();
        if (c.state == 5) board->cells[size_t(2 * 8 + 3)]->kind = CellBlocked;
        // Clearing the wave checker forgets which cells the flood reached, so the section counts
        // as out of reach.
        if (c.state == 3) board->waveChecker.Clear();
        ASSERT_EQ(c.state, board->GetRoadSectionState(section));
        board->hoveredRoadSection = section;
        board->showHoveredRoadSection = true;
        // Marker and hover picture share the middle of the cell, so the marker strip has to go.
        // InitYard puts it back for the next case.
        board->road.roadPointsImage = nullptr; // no markers in the way
        EXPECT_TRUE(SameColour(CelColour(c.cel), At(*Draw(), 2, 3))) << c.state;
        // Only the flag changes between the two draws; the hovered section stays set and must
        // still vanish.
        board->showHoveredRoadSection = false;
        EXPECT_TRUE(SameColour(kGround, At(*Draw(), 2, 3))) << c.state;
    }
    // An animal about: cel 4 whatever the state.
    InitYard();
    AddFreeWorker();
    auto section = SectionAt(2, 3);
    board->road.sections = {section};
    board->road.SelectNextSection();
    // Without the animal this scene is state 0 and would show cel 2.
    AnimalAbout();
    board->hoveredRoadSection = section;
    board->showHoveredRoadSection = true;
    board->road.roadPointsImage = nullptr;
    EXPECT_TRUE(SameColour(CelColour(4), At(*Draw(), 2, 3)));
}

// Drawing a frame also starts or stops the signs' running state, so the flags are read after Draw.
TEST_F(BoardDraw, TheBuildSignFollowsTheNextSectionsState)
{
    const uint32_t arrow = 0xFFFF0000, attention = 0xFF0000FF;
    struct Case
    {
        int state;
        bool arrowRuns, attentionRuns;
        uint32_t shown;
    };
    const Case cases[] = {{0, true, false, arrow},   {1, false, true, attention}, {2, false, false, kGround},
                          {3, false, false, kGround}, {5, false, false, kGround}};
    for (const Case& c : cases) {
        InitYard("", c.state == 1 ? "road_food=\"5\"" : "");
        if (c.state != 2) AddFreeWorker();
        board->road.sections = {SectionAt(2, 3)};
        board->road.SelectNextSection();
        if (c.state == 3) AnimalAbout();
        if (c.state == 5) board->cells[size_t(2 * 8 + 3)]->kind = CellBlocked;
        board->road.roadPointsImage = nullptr;
        // Both signs are started beforehand, so a sign found stopped afterwards was stopped by the
        // draw.
        board->arrowSign->Start();
        board->attentionSign->Start();
        ASSERT_EQ(c.state, board->GetRoadSectionState(board->road.sections[0]));
        auto canvas = Draw();
        EXPECT_EQ(c.arrowRuns, board->arrowSign->mRunning) << c.state;
        EXPECT_EQ(c.attentionRuns, board->attentionSign->mRunning) << c.state;
        // The sign stands on the work point (56, 40).
        EXPECT_TRUE(SameColour(c.shown, Pixel(*canvas, 56, 38))) << c.state;
    }
    // A section under construction stops both.
    InitYard();
    AddFreeWorker();
    board->road.sections = {SectionAt(2, 2), SectionAt(2, 3)};
    // The busy section comes before the free one, and the arrow must stop although a section is
    // still waiting to be built.
    board->road.sections[0]->busy = true;
    board->road.SelectNextSection();
    board->arrowSign->Start();
    Draw();
    EXPECT_FALSE(board->arrowSign->mRunning);
    // State 4 leaves both as they are and draws nothing.
    InitYard();
    AddFreeWorker();
    board->road.sections = {SectionAt(2, 3)};
    board->road.SelectNextSection();
    // The one worker is now the road worker. The section was chosen as the next one, so state 4
    // comes from the worker being out.
    board->unitsManager->roadWorker = board->unitsManager->units[0];
    ASSERT_EQ(4, board->GetRoadSectionState(board->road.sections[0]));
    board->road.roadPointsImage = nullptr;
    // One sign runs and the other is stopped, so a draw that touched either of them would be
    // noticed.
    board->arrowSign->Start();
    board->attentionSign->Stop();
    auto canvas = Draw();
    EXPECT_TRUE(board->arrowSign->mRunning);
    EXPECT_FALSE(board->attentionSign->mRunning);
    EXPECT_TRUE(SameColour(kGround, Pixel(*canvas, 56, 38)));
    // No next section: both stop.
    board->road.sections.clear();
    // With the list empty, choosing again leaves the road without a next section.
    board->road.SelectNextSection();
    Draw();
    EXPECT_FALSE(board->arrowSign->mRunning);
}

// Of the two kinds on blocked ground, the station is marked and the plain item is not, so the
// marking does not simply follow the ground.
TEST_F(BoardDraw, TheTileViewMarksGroundItemsAndStationsButNotBlockedGround)
{
    InitYard();
    const int32_t kinds[] = {CellFree, CellBlocked, CellItem, CellItemOnBlocked, CellStation, CellStationOnBlocked};
    // The six kinds go to columns 0 to 5 of row 3, indices 24 to 29.
    for (int i = 0; i < 6; ++i)
        board->cells[size_t(3 * 8 + i)]->kind = kinds[i];
    // InitYard has already built a view from the old grid; it has to be built again to pick up the
    // new kinds.
    board->BuildTileView();
    ASSERT_TRUE(board->tileView);
    EXPECT_EQ(128, board->tileView->GetWidth());
    EXPECT_EQ(80, board->tileView->GetHeight());
    for (int i = 0; i < 6; ++i) {
        const bool marked = kinds[i] != CellBlocked && kinds[i] != CellItemOnBlocked;
        EXPECT_EQ(marked ? 0xFF : 0, Alpha(Pixel(*board->tileView, 16 * i, 48))) << kinds[i];
    }
    // Drawn only when switched on; later changes of the grid leave it as it is.
    board->showTiles = false;
    EXPECT_TRUE(SameColour(kGround, Pixel(*Draw(), 0, 48)));
    board->showTiles = true;
    EXPECT_TRUE(SameColour(0xFFC86432u, Pixel(*Draw(), 0, 48)));
    // The grid now says blocked, but without another BuildTileView the picture keeps the tile.
    board->cells[size_t(3 * 8)]->kind = CellBlocked;
    EXPECT_TRUE(SameColour(0xFFC86432u, Pixel(*Draw(), 0, 48)));
    EXPECT_EQ(0, Alpha(Pixel(*board->tileView, 0, 64))) << "row 4 is water";
}

TEST_F(BoardDraw, TheTileViewIsBuiltAtEveryLevelButNeverOnTheValleyBoard)
{
    InitYard();
    Kit::MemoryImage* first = board->tileView.Get();
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(0, Alpha(Pixel(*first, 0, 64))) << "the water row is blocked ground";
    EXPECT_EQ(0xFF, Alpha(Pixel(*first, 16, 32)));
    // The second level is blocked everywhere. Pixel (16, 32), marked a moment ago, must turn
    // transparent, so the reused image has to lose its old marks.
    InitBoard(*board, 8, 5, 1, Level(Body(Item("castle", 0, 0), std::vector<std::string>(5, std::string(8, '0')))));
    EXPECT_EQ(first, board->tileView.Get()) << "made once, drawn again";
    EXPECT_EQ(0, Alpha(Pixel(*first, 16, 32)));

    // valleyMode is set before InitBoard, since the set-up depends on it: no tile view may be
    // made.
    LevelBoard valley;
    valley.valleyMode = true;
    valley.SetBounds(0, 0, 128, 80);
    InitBoard(valley, 8, 5, -1, Level(Body("", std::vector<std::string>(5, FreeRow(8)))));
    EXPECT_FALSE(valley.tileView);
    // With the switch on and no view to draw, OnDraw must manage without one. Cell (0, 0) is free
    // ground and would show a tile if a view existed.
    valley.showTiles = true;
    auto canvas = Solid(128, 80, kGround);
    Kit::Graphics g(canvas.get());
    valley.water->baseCopy.Reset();
    valley.OnDraw(&g);
    EXPECT_TRUE(SameColour(kGround, Pixel(*canvas, 0, 0)));
}

// The centre comes from the board's bounds: 714 / 2 = 357. The 44 rows are only 704 pixels high,
// and their middle would be 352.
TEST_F(BoardDraw, TheWinTextIsCentredOnTheBoard)
{
    board->SetBounds(0, 54, 1024, 714);
    InitBoard(*board, 64, 44, 1, Level(Body("", std::vector<std::string>(44, FreeRow(64)))));
    board->water->baseCopy.Reset();
    board->winEffect->SetImage(Keep(Solid(3, 3, 0xFFFF0000)));
    board->winEffect->Start();
    // As when it has zoomed in: opaque at full size.
    board->winEffect->mAlpha = 255.0f;
    // At scale 1 the image keeps its 3 x 3 pixels, so points three pixels from the centre must
    // stay black; a larger scale could colour them.
    board->winEffect->mScaleX = board->winEffect->mScaleY = 1.0f;
    auto canvas = Solid(1024, 714, kBlack);
    Kit::Graphics g(canvas.get());
    board->OnDraw(&g);
    EXPECT_TRUE(SameColour(0xFFFF0000u, Pixel(*canvas, 512, 357)));
    EXPECT_TRUE(SameColour(kBlack, Pixel(*canvas, 509, 357)));
    EXPECT_TRUE(SameColour(kBlack, Pixel(*canvas, 515, 357)));
    EXPECT_TRUE(SameColour(kBlack, Pixel(*canvas, 512, 354)));
}

} // namespace
