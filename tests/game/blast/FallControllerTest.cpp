// The fall controller: drops, column slides, the animation steps and the end sound.
#include "BlastTestSupport.h"

namespace {

using blasttest::BlastFixture;
using namespace Kit;

class FallController : public BlastFixture
{
protected:
    std::unique_ptr<BlastField> field;
    FallController()
    {
        field = std::make_unique<BlastField>(nullptr, "idBlastField");
        field->StartLevel(Level(0));
        sounds.clear();
    }
    void Column(int32_t column, int32_t fromRow, int32_t kind = BLAST_BLUE)
    {
        for (int32_t r = fromRow; r <= 13; ++r)
            Put(*field, r, column, kind);
    }
    void Take(int32_t row, int32_t column)
    {
        Element* e = field->grid.At(row, column);
        ASSERT_NE(e, nullptr);
        e->onField = false;
        e->OnRelease();
        field->grid.At(row, column) = nullptr;
    }
    // Runs the controller from its start to its end; the number of updates.
    int RunToRest(int limit = 2000)
    {
        field->fall.Start();
        int updates = 0;
        while ((field->fall.busy || field->fall.moving || field->fall.machine.GetStateId() != 0) && updates < limit) {
            field->fall.machine.Update(10);
            ++updates;
        }
        return updates;
    }
    bool AllAtRest()
    {
        for (int32_t r = 0; r < 15; ++r)
            for (int32_t c = 0; c < 12; ++c)
                if (const Element* e = field->grid.At(r, c)) {
                    if (e->row != r || e->column != c || e->x != float(32 * c) || e->y != float(32 * r)) return false;
                }
        return true;
    }
};

TEST_F(FallController, ARemovalAtTheTopsOfColumnsEndsAtOnceWithoutSound)
{
    for (int32_t c = 0; c < 12; ++c)
        Column(c, 10);
    for (int32_t c = 0; c < 12; ++c)
        Take(10, c);
    const std::string before = Rows(*field, 0, 13);
    EXPECT_EQ(field->fall.FindHole(), (std::pair<int32_t, int32_t>{-1, -1}));
    RunToRest();
    EXPECT_FALSE(field->fall.moving);
    EXPECT_FALSE(field->fall.moved);
    EXPECT_EQ(Rows(*field, 0, 13), before);
    EXPECT_TRUE(sounds.empty());
}

TEST_F(FallController, ElementsAboveAGapFallInStepsOfTwentyFiveAndLandExactly)
{
    Column(4, 3, BLAST_GREEN);
    Column(5, 12); // holds column 4 in place
    for (int32_t r = 7; r <= 9; ++r)
        Take(r, 4);
    Element* top = field->grid.At(3, 4);
    Element* lowest = field->grid.At(6, 4);
    field->fall.Start();
    std::vector<float> ys;
    std::vector<int> stepUpdates; // the updates that moved the top element
    for (int i = 0; i < 400 && (field->fall.busy || field->fall.moving || field->fall.machine.GetStateId() != 0); ++i) {
        field->fall.machine.Update(10);
        if (ys.empty() || ys.back() != top->y) {
            if (!ys.empty()) stepUpdates.push_back(i);
            ys.push_back(top->y);
        }
    }
    // A step every other update: the fall state waits 5 ms, so the update that enters it also runs
    // its time out and the next one takes the step (a wait of 15 ms would take a step every third).
    ASSERT_EQ(stepUpdates.size(), 4u);
    for (size_t k = 1; k < stepUpdates.size(); ++k)
        EXPECT_EQ(stepUpdates[k], stepUpdates[k - 1] + 2) << "step " << k;
    EXPECT_EQ(field->grid.At(6, 4), top);
    EXPECT_EQ(field->grid.At(9, 4), lowest);
    EXPECT_EQ(top->row, 6);
    EXPECT_EQ(top->y, 6 * 32.0f);
    EXPECT_EQ(lowest->y, 9 * 32.0f);
    EXPECT_EQ(ys, (std::vector<float>{96, 121, 146, 171, 192}));
    EXPECT_TRUE(AllAtRest());
    EXPECT_EQ(Count("slided"), 1);
}

// The controller waits 150 ms after the removal: for 15 updates of 10 ms the gap shows; the
// grid closes at the next update, and the first step of 25 pixels shows two updates later (the
// fall's own 1-ms state is counted from the update after it was set).
TEST_F(FallController, TheFallBeginsOneHundredFiftyMillisecondsAfterTheRemoval)
{
    Column(4, 10);
    Column(5, 12);
    Take(13, 4);
    Element* top = field->grid.At(10, 4);
    field->fall.Start();
    int closed = 0, firstMove = 0;
    for (int update = 1; update <= 40 && firstMove == 0; ++update) {
        field->fall.machine.Update(10);
        if (closed == 0 && field->grid.At(10, 4) != top) closed = update;
        if (top->y != 10 * 32.0f) firstMove = update;
    }
    EXPECT_EQ(closed, 16);
    EXPECT_EQ(firstMove, 18);
}

TEST_F(FallController, AnEmptiedColumnTwoPullsTheLeftColumnsRight)
{
    for (int32_t c : {0, 1, 3, 4, 5, 6, 7})
        Column(c, 11, c < 3 ? BLAST_RED : BLAST_BLUE);
    Element* zero = field->grid.At(13, 0);
    Element* five = field->grid.At(13, 5);
    RunToRest();
    EXPECT_EQ(Rows(*field, 11, 13), ".2233333....\n.2233333....\n.2233333....\n");
    EXPECT_EQ(zero->column, 1);
    EXPECT_EQ(zero->x, 32.0f);
    EXPECT_EQ(five->column, 5);
    EXPECT_TRUE(AllAtRest());
    EXPECT_EQ(Count("slided"), 1);
}

TEST_F(FallController, AnEmptiedColumnSixPullsTheRightColumnsLeft)
{
    for (int32_t c = 7; c < 12; ++c)
        Column(c, 12);
    Element* eleven = field->grid.At(13, 11);
    RunToRest();
    EXPECT_EQ(Rows(*field, 12, 13), "......33333.\n......33333.\n");
    EXPECT_EQ(eleven->column, 10);
    EXPECT_EQ(eleven->x, 320.0f);
    EXPECT_TRUE(AllAtRest());
}

TEST_F(FallController, MoveCellRefusesCellsOutsideTheGrid)
{
    Put(*field, 0, 0, BLAST_RED);
    EXPECT_EQ(field->fall.MoveCell(0, 0, -1, 0), nullptr);
    EXPECT_EQ(field->fall.MoveCell(0, 0, 0, -1), nullptr);
    EXPECT_EQ(field->fall.MoveCell(14, 11, 1, 0), nullptr);
    EXPECT_NE(field->grid.At(0, 0), nullptr);
    EXPECT_FALSE(field->fall.ShiftColumn(0, -1));
    EXPECT_FALSE(field->fall.ShiftColumn(11, 1));
}

TEST_F(FallController, AHandMadeGridWithAMissingNeighbourReadsNothingOutside)
{
    // Column 0 alone, not at rest, with an empty neighbour: the slide treats the neighbour as at rest.
    Column(0, 12);
    for (int32_t r = 12; r <= 13; ++r) {
        Element* e = field->grid.At(r, 0);
        field->grid.At(r, 0) = nullptr;
        field->grid.At(r, 1) = e;
        e->column = 1;
    }
    field->fall.moving = true;
    while (field->fall.SlideLeftHalfStep()) {
    }
    EXPECT_EQ(field->grid.At(13, 1)->x, 32.0f);
    Column(11, 12);
    for (int32_t r = 12; r <= 13; ++r) {
        Element* e = field->grid.At(r, 11);
        field->grid.At(r, 11) = nullptr;
        field->grid.At(r, 10) = e;
        e->column = 10;
    }
    while (field->fall.SlideRightHalfStep()) {
    }
    EXPECT_EQ(field->grid.At(13, 10)->x, 320.0f);
}

} // namespace
