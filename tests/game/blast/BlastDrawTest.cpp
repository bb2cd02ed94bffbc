// The drawing of the field into a memory image.
#include "BlastTestSupport.h"

#include "../DrawTestSupport.h"

#include "duzeze/appframework/graphics/Graphics.h"
#include "game/interface/GParticle.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

using blasttest::BlastFixture;
using drawtest::Pixel;
using namespace Kit;

class BlastDraw : public BlastFixture
{
protected:
    std::unique_ptr<Kit::BlastField> field;
    std::unique_ptr<MemoryImage> canvas;

    BlastDraw()
    {
        drawtest::EnableTriangles();
        field = std::make_unique<Kit::BlastField>(nullptr, "idBlastField");
        field->StartLevel(Level(0));
    }
    // Draws the field over black (or the given colour).
    void Draw(uint32_t background = drawtest::kBlack)
    {
        canvas = drawtest::Solid(1024, 768, background);
        Graphics g(canvas.get());
        field->OnDraw(&g);
    }
    uint32_t At(int x, int y) { return Pixel(*canvas, x, y); }

    // The light of a bomb's sparks over the screen rectangle [x0, x1) x [y0, y1): each pixel's
    // distance from the plain picture (the grey stone at (left, top) on black), the light's
    // weighted centre and how much of it lies more than 48 pixels from the stone's middle.
    struct SparkLight
    {
        double x = 0.0, y = 0.0, weight = 0.0, away = 0.0;
    };
    SparkLight LightOfSparks(int left, int top, int x0, int y0, int x1, int y1)
    {
        SparkLight light;
        double sumX = 0.0, sumY = 0.0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const bool stone = x >= left && x < left + 32 && y >= top && y < top + 32;
                const uint32_t plain = stone ? 0xFF808080u : drawtest::kBlack;
                const uint32_t p = At(x, y);
                const double w = std::abs(drawtest::Red(p) - drawtest::Red(plain)) +
                                 std::abs(drawtest::Green(p) - drawtest::Green(plain)) +
                                 std::abs(drawtest::Blue(p) - drawtest::Blue(plain));
                sumX += w * x;
                sumY += w * y;
                light.weight += w;
                if (std::abs(x - (left + 16)) > 48 || std::abs(y - (top + 16)) > 48) light.away += w;
            }
        if (light.weight > 0.0) {
            light.x = sumX / light.weight;
            light.y = sumY / light.weight;
        }
        return light;
    }
};

TEST_F(BlastDraw, AnElementAtRestLandsOnItsCellsSquare)
{
    RunUntilRunning(*field);
    for (int32_t r : {0, 5, 12})
        for (int32_t c : {0, 7, 11})
            Put(*field, r, c, BLAST_RED);
    Draw();
    for (int32_t r : {0, 5, 12})
        for (int32_t c : {0, 7, 11}) {
            const int x = 373 + 32 * c, y = 149 + 32 * r;
            EXPECT_EQ(At(x, y), 0xFFFF0000u) << r << "," << c;
            EXPECT_EQ(At(x + 31, y + 31), 0xFFFF0000u) << r << "," << c;
            EXPECT_NE(At(x - 1, y + 10), 0xFFFF0000u) << r << "," << c;
            EXPECT_NE(At(x + 10, y - 1), 0xFFFF0000u) << r << "," << c;
        }
}

TEST_F(BlastDraw, DuringTheStartRiseRowsBelowTheViewAreNotDrawn)
{
    field->StartLevel(Level(4)); // rows 10 to 13
    field->riseOffset = 64.0f;  // rows 10 to 12 at y 384, 416 and 448; row 13 at 480, below the view
    canvas = drawtest::Solid(1024, 768, drawtest::kBlack);
    Graphics g(canvas.get());
    field->DrawElements(&g);
    EXPECT_EQ(At(10, 384 + 10), 0xFFFF0000u);
    EXPECT_TRUE(drawtest::SameColour(0xFFFF0000u, At(10, 448 + 10), 6)) << "row 12, drawn at a half pixel";
    EXPECT_EQ(At(10, 480 + 10), drawtest::kBlack);
    // On the screen the grid layer ends at y 597.
    Draw();
    EXPECT_EQ(At(373 + 5, 600), drawtest::kBlack);
}

TEST_F(BlastDraw, ARemovedElementFadesInSevenSteps)
{
    sRemovedElement& fade = field->removalFades.At(3, 3);
    fade = {resources->images["IMG_B_E_RED"].get(), 96.0f, 96.0f, 7.0f, true};
    const int expected[] = {178, 153, 127, 102, 76, 51, 25, 0, 0};
    for (int step = 0; step < 9; ++step) {
        Draw();
        // Blending rounds by a step or two; the steps are 25 apart.
        EXPECT_NEAR(drawtest::Red(At(373 + 96 + 10, 149 + 96 + 10)), expected[step], 3) << step;
        field->removalFades.Step();
    }
}

// A clicked group fades where it stood: a step of the fade every 45 ms of play (updates of 10 ms),
// seven steps from the click to an empty cell. The fade's clock runs on from the field's start;
// here it stands at 0 at the click.
TEST_F(BlastDraw, AClickedGroupFadesAStepEveryFortyFiveMilliseconds)
{
    field->StartLevel(Level(0, 25, BLAST_BLUE)); // no red comet flies over the cells
    RunUntilRunning(*field);
    for (int32_t c = 0; c < 3; ++c) {
        Put(*field, 12, c, BLAST_RED); // row 12: drawn on whole pixels
        Put(*field, 13, c, c == 1 ? BLAST_GREEN : BLAST_BLUE);
    }
    field->fadeClock = 0;
    field->OnMouseDown(373 + 2 * 32 + 5, 149 + 12 * 32 + 5, 1);
    ASSERT_EQ(field->grid.At(12, 0), nullptr);
    const int x = 373 + 16, y = 149 + 12 * 32 + 16; // column 0, away from the click
    Draw();
    int red = drawtest::Red(At(x, y));
    EXPECT_NEAR(red, 178, 3) << "life 7 of 10 at the click";
    std::vector<int> changes; // the updates after which the fade shows a new step
    for (int u = 1; u <= 60; ++u) {
        field->OnUpdate();
        Draw();
        const int now = drawtest::Red(At(x, y));
        if (now != red) changes.push_back(u);
        red = now;
    }
    // 45 ms a step: after 50, 90, 140, 180, 230, 270 and 320 ms.
    EXPECT_EQ(changes, (std::vector<int>{5, 9, 14, 18, 23, 27, 32}));
    EXPECT_EQ(At(x, y), drawtest::kBlack);
}

TEST_F(BlastDraw, TheBarFillsFromTheBottomInProportion)
{
    field->resultRow->Setup(nullptr, BLAST_BLUE, 25);
    Draw();
    for (int y = 151; y < 151 + 448; y += 16)
        EXPECT_EQ(At(280, y), drawtest::kBlack) << y;
    field->resultRow->collected = 25;
    Draw();
    EXPECT_NE(At(280, 151), drawtest::kBlack);
    EXPECT_NE(At(280, 151 + 447), drawtest::kBlack);
    EXPECT_NEAR(drawtest::Blue(At(280, 300)), 40 * 2 + 10, 2) << "the blue cel";
    field->resultRow->collected = 10; // 0.4 of 448: 179 pixels from the bottom
    Draw();
    EXPECT_EQ(At(280, 151 + 448 - 180), drawtest::kBlack);
    EXPECT_NE(At(280, 151 + 448 - 179), drawtest::kBlack);
}

// The dimming eases out over 3 s: half its alpha after the first second (the sine of 30 degrees).
TEST_F(BlastDraw, TheDimmingEasesOutToAlphaEightyInThreeSecondsAndStays)
{
    RunUntilRunning(*field);
    game.developer = true;
    field->OnChar(L'E');
    for (int i = 0; i < 100; ++i)
        field->OnUpdate();
    Draw(0xFFFFFFFF);
    EXPECT_NEAR(drawtest::Red(At(10, 10)), 255 - 40, 1);
    for (int i = 100; i < 300; ++i)
        field->OnUpdate();
    Draw(0xFFFFFFFF);
    EXPECT_NEAR(drawtest::Red(At(10, 10)), 255 - 80, 1);
    for (int i = 0; i < 100; ++i)
        field->OnUpdate();
    Draw(0xFFFFFFFF);
    EXPECT_NEAR(drawtest::Red(At(10, 10)), 255 - 80, 1);
}

// The group under the mouse is lit: its cells drawn once more, additively at alpha 80; other
// cells and a field that is not yet running stay plain.
TEST_F(BlastDraw, TheGroupUnderTheMouseIsLit)
{
    resources->Make("IMG_B_E_RED", 32, 32, 1, 1, 0xFF600000); // dark, so that the light shows
    resources->Make("IMG_B_E_BLUE", 32, 32, 1, 1, 0xFF000060); // dark too: a light on it would show
    ResetBlastElementImages();
    LoadBlastElementImages();
    const int y = 149 + 12 * 32 + 10; // row 12: drawn on whole pixels
    struct Case
    {
        bool running;
        int mouseX;
        int red, blue; // at the first red cell and at the blue cell, which is never lit
    };
    // 0x60 + 80 x 0x60 / 255 = 0x7E (within one for the rounding).
    const Case cases[] = {{true, 373 + 10, 0x7E, 0x60}, {true, 373 + 3 * 32 + 10, 0x60, 0x60}, {false, 373 + 10, 0x60, 0x60}};
    for (const Case& c : cases) {
        field = std::make_unique<Kit::BlastField>(nullptr, "idBlastField");
        field->StartLevel(Level(0));
        if (c.running) RunUntilRunning(*field);
        for (int32_t col = 0; col < 3; ++col)
            Put(*field, 12, col, BLAST_RED);
        Put(*field, 12, 3, BLAST_BLUE);
        field->OnMouseMove(c.mouseX, y);
        Draw();
        SCOPED_TRACE(std::to_string(c.running) + " " + std::to_string(c.mouseX));
        EXPECT_NEAR(drawtest::Red(At(373 + 10, y)), c.red, 1);
        EXPECT_NEAR(drawtest::Red(At(373 + 2 * 32 + 10, y)), c.red, 1);
        EXPECT_EQ(drawtest::Blue(At(373 + 3 * 32 + 10, y)), c.blue);
        EXPECT_EQ(drawtest::Red(At(373 + 3 * 32 + 10, y)), 0);
    }
}

TEST_F(BlastDraw, AKindWithoutAnImageDrawsNothing)
{
    RunUntilRunning(*field);
    Put(*field, 5, 5, BLAST_ORANGE);
    Put(*field, 6, 5, BLAST_NO_COLOR);
    Draw();
    EXPECT_EQ(At(373 + 5 * 32 + 10, 149 + 5 * 32 + 10), drawtest::kBlack);
    EXPECT_EQ(At(373 + 5 * 32 + 10, 149 + 6 * 32 + 10), drawtest::kBlack);
}

TEST_F(BlastDraw, TheBottomRowStandsInItsStrip)
{
    Draw();
    for (int c = 0; c < 12; ++c)
        EXPECT_EQ(At(372 + 32 * c + 5, 691 + 5), 0xFFFF0000u) << c; // the plain picks fall to red
    // Exactly on the strip's 384 x 32 pixels from (372, 691), without the grid's shift.
    for (int x : {372, 372 + 383}) {
        EXPECT_EQ(At(x, 691), 0xFFFF0000u) << x;
        EXPECT_EQ(At(x, 691 + 31), 0xFFFF0000u) << x;
        EXPECT_EQ(At(x, 690), drawtest::kBlack) << x;
        EXPECT_EQ(At(x, 691 + 32), drawtest::kBlack) << x;
    }
    EXPECT_EQ(At(371, 700), drawtest::kBlack);
    EXPECT_EQ(At(372 + 384, 700), drawtest::kBlack);
}

// Row 13, the lowest playable row, is drawn half a pixel further right and down than the rows
// above it: the filtered picture leaves a dark line along its left and top edge, where row 12's
// picture fills its square.
TEST_F(BlastDraw, TheLowestRowStandsHalfAPixelOff)
{
    RunUntilRunning(*field);
    Put(*field, 12, 4, BLAST_RED);
    Put(*field, 13, 4, BLAST_RED);
    Draw();
    const int left = 373 + 4 * 32, right = left + 31;
    const int y12 = 149 + 12 * 32, y13 = 149 + 13 * 32;
    EXPECT_EQ(At(left, y12 + 16), 0xFFFF0000u);
    EXPECT_EQ(At(right, y12 + 16), 0xFFFF0000u);
    EXPECT_EQ(At(left + 16, y12 + 31), 0xFFFF0000u);
    EXPECT_EQ(At(left, y13 + 16), drawtest::kBlack);
    EXPECT_EQ(At(left + 16, y13), drawtest::kBlack);
    EXPECT_TRUE(drawtest::SameColour(0xFFFF0000u, At(left + 1, y13 + 16), 6));
    EXPECT_TRUE(drawtest::SameColour(0xFFFF0000u, At(right, y13 + 31), 6));
    EXPECT_EQ(At(right + 1, y13 + 16), drawtest::kBlack);
}

// Three seconds after the field appears the filled bar is swept by its light from the bottom to
// the top in 100 updates (added to the bar's own colour, inside the bar only); three seconds
// later the next sweep begins.
TEST_F(BlastDraw, TheBarLightSweepsUpTheFullBarEveryThreeSeconds)
{
    field->resultRow->collected = 25;
    std::unique_ptr<MemoryImage> bar;
    auto drawBar = [&] {
        bar = drawtest::Solid(320, 620, drawtest::kBlack);
        Graphics g(bar.get());
        field->DrawResultBar(&g);
    };
    drawBar();
    const uint32_t plain = Pixel(*bar, 285, 300); // the red kind's cel of the bar, unlit
    ASSERT_NE(plain, drawtest::kBlack);
    // The light's 0x202020 added to the bar.
    const uint32_t lit = plain + 0x00202020u;
    // The first and last lit row of the bar, or (-1, -1).
    auto band = [&]() -> std::pair<int, int> {
        drawBar();
        int top = -1, bottom = -1;
        for (int y = 140; y < 620; ++y) {
            const uint32_t p = Pixel(*bar, 285, y);
            if (p == drawtest::kBlack || drawtest::SameColour(plain, p, 4)) continue;
            if (top < 0) top = y;
            bottom = y;
        }
        return {top, bottom};
    };
    std::vector<int> starts; // the updates at which a sweep first shows
    std::map<int, std::pair<int, int>> bands;
    bool shown = false;
    for (int u = 1; u <= 800; ++u) {
        field->OnUpdate();
        const auto b = band();
        if (b.first >= 0 && !shown) starts.push_back(u);
        shown = b.first >= 0;
        if (!starts.empty() && u - starts.back() <= 100) bands[u - starts.back()] = b;
        if (!starts.empty() && u - starts.back() == 49) {
            EXPECT_TRUE(drawtest::SameColour(lit, Pixel(*bar, 285, 151 + 192 + 32), 2)) << "half way";
        }
    }
    ASSERT_EQ(starts.size(), 2u);
    // The light first shows in the update after the three seconds' signal, and the next sweep
    // 100 updates of sweeping plus three seconds and one update of the signal later.
    EXPECT_EQ(starts[0], 302);
    EXPECT_EQ(starts[1], 703);
    // A quarter of the way (phase 0.25): the 64-pixel light's top at (1 - 0.25) x 512 - 64 = 320
    // below the bar's top at 151.
    ASSERT_TRUE(bands.count(24));
    EXPECT_NEAR(bands[24].first, 151 + 320, 1);
    EXPECT_NEAR(bands[24].second, 151 + 320 + 63, 1);
    // Half way: 192 below the top.
    EXPECT_NEAR(bands[49].first, 151 + 192, 1);
    // Inside the bar only: never below its last row but one.
    for (const auto& [step, b] : bands) {
        if (b.second >= 0) {
            EXPECT_LE(b.second, 151 + 446) << step;
        }
    }
}

// At the win every stone on the field bursts into a falling particle of its own picture: the
// cells are empty, but the stones' colours still show round where they stood.
TEST_F(BlastDraw, AtTheWinTheStonesBurstInTheirOwnColours)
{
    RunUntilRunning(*field);
    Put(*field, 5, 3, BLAST_BLUE);
    Put(*field, 5, 8, BLAST_GREEN);
    game.developer = true;
    field->OnChar(L'E');
    field->OnUpdate();
    Draw();
    EXPECT_EQ(field->grid.At(5, 3), nullptr);
    // The grid's area (the bottom row below it keeps its red stones).
    int blue = 0, green = 0;
    for (int y = 0; y < 680; ++y)
        for (int x = 0; x < 1024; ++x) {
            const uint32_t p = At(x, y);
            if (drawtest::Blue(p) > 200 && drawtest::Red(p) < 40 && drawtest::Green(p) < 40) ++blue;
            if (drawtest::Green(p) > 200 && drawtest::Red(p) < 40 && drawtest::Blue(p) < 40) ++green;
        }
    EXPECT_GT(blue, 500);
    EXPECT_GT(green, 500);
    // Each near its own cell (the centre of row 5, column 3 is at (485, 325)).
    EXPECT_GT(drawtest::Blue(At(373 + 3 * 32 + 16, 149 + 5 * 32 + 16)), 200);
    EXPECT_GT(drawtest::Green(At(373 + 8 * 32 + 16, 149 + 5 * 32 + 16)), 200);
}

// The stones burst upward in a fan that opens from the middle: a stone at the left edge flies up
// and to the left, one at the right edge up and to the right (the fireworks start 100 ms after
// the win at the earliest; the look is taken before).
TEST_F(BlastDraw, AtTheWinTheStonesBurstUpAndOutward)
{
    RunUntilRunning(*field);
    Put(*field, 5, 0, BLAST_BLUE);
    Put(*field, 5, 11, BLAST_GREEN);
    random.floats = {15.0f, 0.0f, 15.0f, 0.0f}; // each stone: 300 pixels a second, no spread
    game.developer = true;
    field->OnChar(L'E');
    Run(*field, 9);
    Draw();
    // The middle of each colour's pixels, against the middle of its cell.
    auto centre = [&](bool blue) {
        double sx = 0.0, sy = 0.0, n = 0.0;
        for (int y = 0; y < 680; ++y)
            for (int x = 0; x < 1024; ++x) {
                const uint32_t p = At(x, y);
                const int own = blue ? drawtest::Blue(p) : drawtest::Green(p);
                const int other = blue ? drawtest::Green(p) : drawtest::Blue(p);
                if (own > 200 && drawtest::Red(p) < 40 && other < 40) {
                    sx += x;
                    sy += y;
                    n += 1.0;
                }
            }
        return std::pair<double, double>{n > 0.0 ? sx / n : -1.0, n > 0.0 ? sy / n : -1.0};
    };
    const auto [blueX, blueY] = centre(true);
    const auto [greenX, greenY] = centre(false);
    const double cellY = 149 + 5 * 32 + 16;
    // Column 0 leaves at 108 degrees above the right-hand horizontal, column 11 at 68; gravity
    // (1000 pixels a second squared) has pulled both back a little after 90 ms.
    EXPECT_NEAR(blueX - (373 + 16), -8.5, 2.0);
    EXPECT_NEAR(blueY - cellY, -21.5, 2.0);
    EXPECT_NEAR(greenX - (373 + 11 * 32 + 16), 9.5, 2.0);
    EXPECT_NEAR(greenY - cellY, -21.5, 2.0);
}

// A stone thrown at the win falls out through the bottom of the screen: it is drawn near the
// screen's bottom edge, lives on below it and ends when its y reaches the floor line at 800.
TEST_F(BlastDraw, AThrownStoneFallsBelowTheScreenToTheFloorAt800)
{
    RunUntilRunning(*field);
    Put(*field, 5, 0, BLAST_BLUE);
    random.floats = {15.0f, 0.0f}; // 300 pixels a second, up and to the left
    game.developer = true;
    field->OnChar(L'E');
    field->OnUpdate();
    Kit::GParticle* stone = nullptr;
    for (Kit::IMoveItem* item : field->movingItems.items)
        if (auto* particle = dynamic_cast<Kit::GParticle*>(item);
            particle && particle->image == resources->images["IMG_B_E_BLUE"].get())
            stone = particle;
    ASSERT_NE(stone, nullptr);
    float lastAlive = stone->y;
    int blueNearTheBottom = -1;
    // The stone is read after each update; it is deleted only in the update after it ended.
    for (int update = 0; update < 1000 && stone->IsActive(); ++update) {
        lastAlive = stone->y;
        if (blueNearTheBottom < 0 && stone->y >= 720.0f && stone->y < 752.0f) {
            Draw();
            blueNearTheBottom = 0;
            const int cx = int(stone->x), cy = int(stone->y);
            for (int y = cy - 16; y < std::min(768, cy + 16); ++y)
                for (int x = cx - 20; x < cx + 20; ++x) {
                    const uint32_t p = At(x, y);
                    if (drawtest::Blue(p) > 200 && drawtest::Red(p) < 40 && drawtest::Green(p) < 40)
                        ++blueNearTheBottom;
                }
        }
        field->OnUpdate();
    }
    ASSERT_FALSE(stone->IsActive()) << "the stone never ended";
    EXPECT_GT(blueNearTheBottom, 300) << "drawn at the screen's bottom edge";
    EXPECT_GT(lastAlive, 768.0f) << "still falling below the 768 rows of the screen";
    EXPECT_LT(lastAlive, 800.0f);
    EXPECT_GE(stone->y, 800.0f) << "it ends on reaching the floor line";
    EXPECT_LT(stone->y, 820.0f);
}

// The mouse over a super bomb lights the bomb's whole area, a diamond of rows 1, 3, 5, 7, 5, 3
// and 1 cells wide round it, whatever their colours.
TEST_F(BlastDraw, TheMouseOverABombLightsItsArea)
{
    resources->Make("IMG_B_E_RED", 32, 32, 1, 1, 0xFF600000); // dark, so that the light shows
    ResetBlastElementImages();
    LoadBlastElementImages();
    field = std::make_unique<Kit::BlastField>(nullptr, "idBlastField");
    field->StartLevel(Level(0));
    RunUntilRunning(*field);
    for (int32_t r = 6; r <= 13; ++r)
        for (int32_t c = 0; c < 12; ++c)
            if (!field->grid.At(r, c)) Put(*field, r, c, r == 10 && c == 5 ? BLAST_SUPER_BOMB : BLAST_RED);
    field->OnMouseMove(373 + 5 * 32 + 16, 149 + 10 * 32 + 16);
    Draw();
    struct Case
    {
        int32_t row, column;
        bool lit;
    };
    const Case cases[] = {{7, 5, true},   {7, 4, false},  {6, 5, false}, {8, 4, true},  {8, 3, false},
                          {9, 3, true},   {9, 2, false},  {10, 2, true}, {10, 8, true}, {10, 1, false},
                          {10, 9, false}, {11, 7, true},  {11, 8, false}, {12, 6, true}, {12, 7, false},
                          {13, 5, true},  {13, 6, false}};
    for (const Case& c : cases) {
        const int red = drawtest::Red(At(373 + c.column * 32 + 16, 149 + c.row * 32 + 16));
        if (c.lit) {
            EXPECT_GT(red, 0x70) << c.row << "," << c.column;
        } else {
            EXPECT_LT(red, 0x68) << c.row << "," << c.column;
        }
    }
}

// A super bomb carries its spark effect centred on its stone: the sparks that show over the
// stone and round it lie round its middle.
TEST_F(BlastDraw, TheBombsSparksAreCentredOnItsStone)
{
    RunUntilRunning(*field);
    Kit::Element* bomb = Put(*field, 6, 5, BLAST_SUPER_BOMB);
    ASSERT_NE(bomb->effect, nullptr);
    ASSERT_TRUE(bomb->effect->loaded);
    for (int i = 0; i < 50; ++i) { // drawn every update, as on the screen
        field->OnUpdate();
        Draw();
    }
    const int left = 373 + 5 * 32, top = 149 + 6 * 32;
    const SparkLight light = LightOfSparks(left, top, left - 40, top - 40, left + 72, top + 72);
    ASSERT_GT(light.weight, 1000.0) << "the sparks show";
    // The stone's middle: (left + 16, top + 16), the effect one pixel right and down of it.
    EXPECT_NEAR(light.x, left + 17, 4);
    EXPECT_NEAR(light.y, top + 16, 6);
}

// A bomb that falls: the sparks born while it moves start where its stone is drawn (as those of a
// still bomb do), so in every frame of the fall their light is centred on the stone and none of it
// lies away from the stone.
TEST_F(BlastDraw, AFallingBombsSparksAreCentredOnItsStone)
{
    RunUntilRunning(*field);
    Kit::Element* bomb = Put(*field, 0, 5, BLAST_SUPER_BOMB);
    ASSERT_NE(bomb->effect, nullptr);
    ASSERT_TRUE(bomb->effect->loaded);
    for (int i = 0; i < 70; ++i) { // at rest until its first sparks have died
        field->OnUpdate();
        Draw();
    }
    field->fall.Start();
    int frames = 0;
    for (int i = 0; i < 100 && bomb->y < 400.0f; ++i) {
        field->OnUpdate();
        Draw();
        if (bomb->y == 0.0f || bomb->y >= 400.0f) continue; // still waiting, or about to land
        ++frames;
        const int left = 373 + int(bomb->x), top = 149 + int(bomb->y);
        ASSERT_EQ(float(top - 149), bomb->y) << "the fall moves by whole pixels";
        // The light of the sparks over the whole grid layer.
        const SparkLight light = LightOfSparks(left, top, 364, 142, 772, 598);
        SCOPED_TRACE("the stone at y " + std::to_string(int(bomb->y)));
        ASSERT_GT(light.weight, 1000.0) << "the sparks show";
        EXPECT_NEAR(light.x, left + 17, 6);
        EXPECT_NEAR(light.y, top + 16, 6);
        EXPECT_LT(light.away, light.weight * 0.02) << "light away from the stone";
    }
    EXPECT_GE(frames, 10) << "frames of the fall measured";
}

} // namespace
