// The grid, removal-fade and pool templates, and the comet list's reuse.
#include "BlastTestSupport.h"

#include "game/ActiveItemsArray.h"

namespace {

using blasttest::BlastFixture;

// Inside these tests the bare name Field2D means this fixture, so the template under test has to
// be written Kit::Field2D.
class Field2D : public testing::Test
{
};

TEST_F(Field2D, ResizeIndexesRowMajor)
{
    Kit::Field2D<int32_t> grid;
    EXPECT_EQ(grid.count, 0);
    grid.Resize(12, 15);
    EXPECT_EQ(grid.count, 180);
    EXPECT_EQ(grid.cells.size(), 180u);
    // Resize takes columns before rows, while Index and At take the row first: row 2 of a grid 12
    // wide, column 3, is 2 x 12 + 3 = 27.
    EXPECT_EQ(grid.Index(2, 3), 27);
    grid.At(2, 3) = 5;
    EXPECT_EQ(grid.cells[27], 5);
    grid.Fill(9);
    EXPECT_EQ(std::count(grid.cells.begin(), grid.cells.end(), 9), 180);
    // Resizing to the same size still clears the cells; the nines from Fill must not survive it.
    grid.Resize(12, 15);
    EXPECT_EQ(std::count(grid.cells.begin(), grid.cells.end(), 0), 180);
}

TEST_F(Field2D, ShiftUpMovesEveryRowUpAndEmptiesTheLast)
{
    std::vector<int> owners(12);
    Kit::Field2D<int*> grid;
    grid.Resize(12, 15);
    for (int c = 0; c < 12; ++c)
        grid.At(14, c) = &owners[size_t(c)];
    std::vector<std::array<int32_t, 4>> calls;
    // The callback gets the item, its new row and column, then its old ones. Just row 14 holds
    // items, so twelve calls in all also prove that empty cells are passed over.
    grid.ShiftUp([&](int* item, int32_t nr, int32_t nc, int32_t orow, int32_t oc) {
        EXPECT_EQ(item, &owners[size_t(nc)]);
        calls.push_back({nr, nc, orow, oc});
    });
    ASSERT_EQ(calls.size(), 12u);
    for (int c = 0; c < 12; ++c) {
        EXPECT_EQ(calls[size_t(c)], (std::array<int32_t, 4>{13, c, 14, c}));
        EXPECT_EQ(grid.At(13, c), &owners[size_t(c)]);
        EXPECT_EQ(grid.At(14, c), nullptr);
    }
}

TEST_F(Field2D, ReleaseAllCallsBackForElementsAndEmptiesEveryCell)
{
    int a = 0, b = 0;
    Kit::Field2D<int*> grid;
    grid.Resize(12, 15);
    grid.At(0, 5) = &a;
    grid.At(14, 11) = &b;
    std::vector<int*> seen;
    grid.ReleaseAll([&](int* p) { seen.push_back(p); });
    // The order matters here: cells are released row by row, so (0, 5), index 5, comes before (14,
    // 11), index 14 x 12 + 11 = 179.
    EXPECT_EQ(seen, (std::vector<int*>{&a, &b}));
    EXPECT_EQ(std::count(grid.cells.begin(), grid.cells.end(), nullptr), 180);
}

TEST_F(Field2D, RemovalFadesStepSevenTimesThenStayBelowZero)
{
    Kit::FieldRemoving2D<Kit::sRemovedElement> fades;
    fades.Resize(12, 15);
    fades.At(0, 0) = {nullptr, 0, 0, 0.5f, true};
    fades.At(0, 1) = {nullptr, 0, 0, 7.0f, true};
    fades.At(0, 2) = {nullptr, 0, 0, 7.0f, false};
    fades.Step();
    // A life that would pass below zero is set to exactly -1: 0.5 less one step does not stay at
    // -0.5.
    EXPECT_EQ(fades.At(0, 0).life, -1.0f);
    int visible = 1; // the step at which it was written shows life 7
    // The Step above already took the life from 7 to 6, so the loop sees 6, 5, 4, 3, 2 and 1 as
    // visible. Those six and the first make seven; the remaining steps check that the life settles
    // at -1.
    for (int i = 0; i < 10; ++i) {
        if (fades.At(0, 1).life > 0.0f) ++visible;
        fades.Step();
    }
    EXPECT_EQ(visible, 7);
    EXPECT_EQ(fades.At(0, 1).life, -1.0f);
    EXPECT_TRUE(fades.At(0, 1).active);
    // An inactive fade is not stepped, whereas a finished one keeps its active flag and rests at
    // -1.
    EXPECT_EQ(fades.At(0, 2).life, 7.0f);
}

class ObjectsPool : public BlastFixture
{
};

TEST_F(ObjectsPool, MakesAHundredEightyFreeElementsAndReusesFromTheFirst)
{
    Kit::ResetBlastElementImages();
    Kit::ElementsPool pool;
    ASSERT_EQ(pool.objects.size(), 180u);
    EXPECT_EQ(pool.InUseCount(), 0);
    for (Kit::Element* e : pool.objects) {
        EXPECT_EQ(e->row, -1);
        EXPECT_EQ(e->column, -1);
    }
    Kit::Element* first = pool.Acquire();
    // Acquire marks the element as used but leaves it in the list, so the next call moves on to
    // objects[1] and ReleaseAll makes objects[0] the first choice again.
    EXPECT_EQ(first, pool.objects[0]);
    EXPECT_EQ(pool.Acquire(), pool.objects[1]);
    pool.ReleaseAll();
    EXPECT_EQ(pool.InUseCount(), 0);
    EXPECT_EQ(pool.Acquire(), first);
    // One element is already out, so 179 more empty the pool of 180. The next request throws
    // instead of growing the pool.
    for (int i = 1; i < 180; ++i)
        pool.Acquire();
    EXPECT_THROW(pool.Acquire(), std::runtime_error);
}

TEST_F(ObjectsPool, CometListGrowsOnlyWhileAllFlyAndReusesTheFirstFinished)
{
    Kit::ActiveItemsArray<Kit::TargetParticle> comets;
    Kit::TargetParticle* first = comets.Acquire();
    first->Reset();
    Kit::TargetParticle* second = comets.Acquire();
    second->Reset();
    Kit::TargetParticle* third = comets.Acquire();
    third->Reset();
    EXPECT_EQ(comets.items.size(), 3u);
    first->Kill();
    // Kill frees the comet's place without removing it: the same pointer comes back and the list
    // stays at three.
    EXPECT_EQ(comets.Acquire(), first);
    EXPECT_EQ(comets.items.size(), 3u);
}

class BlastElement : public BlastFixture
{
};

TEST_F(BlastElement, ColourGroupsFollowTheKindAndAreNeverKept)
{
    Kit::ResetBlastElementImages();
    Kit::Element element;
    // Indexed by kind: 0 to 6 give their own number, 14 gives 7 and the others give 0.
    const int32_t expected[17] = {0, 1, 2, 3, 4, 5, 6, 0, 0, 0, 0, 0, 0, 0, 7, 0, 0};
    for (int32_t kind = 0; kind <= 16; ++kind) {
        // Kinds 7 to 13 all expect 0, so without a fresh group before each one a stale 0 left by
        // kind 7 would hide a failure at kind 8.
        element.SetKind(Kit::BLAST_RED); // a coloured group before
        element.SetKind(kind);
        EXPECT_EQ(element.colourGroup, expected[kind]) << kind;
    }
}

TEST_F(BlastElement, ASuperBombCarriesARunningEffectOnlyWhileItIsOne)
{
    Kit::ResetBlastElementImages();
    Kit::Element element;
    // The position is set before the kind because the effect made by SetKind is expected to start
    // at the element's place.
    element.x = 64.0f;
    element.y = 96.0f;
    element.SetKind(Kit::BLAST_SUPER_BOMB);
    ASSERT_NE(element.effect, nullptr);
    EXPECT_EQ(element.effect->fileName, "./res/fx/MG_Bomb_Static.pyro");
    EXPECT_TRUE(element.effect->active);
    EXPECT_TRUE(element.effect->emitting);
    EXPECT_EQ(element.effect->x, 64.0f);
    EXPECT_EQ(element.effect->y, 96.0f);
    EXPECT_EQ(element.image, resources->images["IMG_B_E_BOMB"].get());
    element.SetKind(Kit::BLAST_BLUE);
    EXPECT_EQ(element.effect, nullptr);
    element.SetKind(Kit::BLAST_SUPER_BOMB);
    element.OnRelease();
    EXPECT_EQ(element.effect, nullptr);
    EXPECT_FALSE(element.inUse);
}

TEST_F(BlastElement, CellsFromPositionsInBothRoundings)
{
    Kit::ResetBlastElementImages();
    Kit::Element e;
    e.y = 0.0f;
    // Sliding right from x 40 toward column 2: column 1 in down mode until x reaches 64.
    for (float x = 40.0f; x < 64.0f; x += 1.0f) {
        e.x = x;
        EXPECT_EQ(e.GetCellFromPosition(Kit::Element::Rounding::Down).second, 1) << x;
    }
    e.x = 64.0f;
    EXPECT_EQ(e.GetCellFromPosition(Kit::Element::Rounding::Down).second, 2);
    // Sliding left from x 90: column 3 in up mode until x reaches 64.
    for (float x = 90.0f; x > 64.0f; x -= 1.0f) {
        e.x = x;
        EXPECT_EQ(e.GetCellFromPosition(Kit::Element::Rounding::Up).second, 3) << x;
    }
    e.x = 64.0f;
    EXPECT_EQ(e.GetCellFromPosition(Kit::Element::Rounding::Up).second, 2);
    // Down is a true floor: -1 / 32 gives row -1, where cutting toward zero would give 0, and 63.9
    // / 32 = 1.997 stays in row 1.
    e.y = -1.0f;
    EXPECT_EQ(e.GetCellFromPosition(Kit::Element::Rounding::Down).first, -1);
    e.y = 63.9f;
    EXPECT_EQ(e.GetCellFromPosition(Kit::Element::Rounding::Down).first, 1);
}

TEST_F(BlastElement, TheImageTableIsFilledOncePerField)
{
    // The fill counter runs on across fields, so the test compares against its value at the start
    // and not against fixed numbers.
    const int32_t before = Kit::GetBlastImageTableFills();
    {
        // The inner scope destroys the first field before the second is built, so the second count
        // shows that a new field fills the table again.
        Kit::BlastField field(nullptr, "idBlastField");
        EXPECT_EQ(Kit::GetBlastImageTableFills(), before + 1);
    }
    Kit::BlastField second(nullptr, "idBlastField");
    EXPECT_EQ(Kit::GetBlastImageTableFills(), before + 2);
    EXPECT_EQ(Kit::GetBlastTableImage(Kit::BLAST_GREEN), resources->images["IMG_B_E_GREEN"].get());
    EXPECT_EQ(Kit::GetBlastTableImage(Kit::BLAST_ORANGE), nullptr);
}

} // namespace
