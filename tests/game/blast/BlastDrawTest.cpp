// The drawing of the field into a memory image.
#include "BlastTestSupport.h"

#include "../DrawTestSupport.h"

#include "duzeze/appframework/graphics/Graphics.h"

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

TEST_F(BlastDraw, TheDimmingReachesAlphaEightyAndStays)
{
    RunUntilRunning(*field);
    game.developer = true;
    field->OnChar(L'E');
    for (int i = 0; i < 300; ++i)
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
    ResetBlastElementImages();
    LoadBlastElementImages();
    const int y = 149 + 12 * 32 + 10; // row 12: drawn on whole pixels
    struct Case
    {
        bool running;
        int mouseX;
        int red, blue; // at the first red cell and at the blue cell
    };
    // 0x60 + 80 x 0x60 / 255 = 0x7E (within one for the rounding).
    const Case cases[] = {{true, 373 + 10, 0x7E, 0xFF}, {true, 373 + 3 * 32 + 10, 0x60, 0xFF}, {false, 373 + 10, 0x60, 0xFF}};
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
}

} // namespace
