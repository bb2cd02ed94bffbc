// The field: start rows, prizes, fireworks, pause, the win's end and the game time.
#include "BlastTestSupport.h"

#include <cmath>

namespace {

using blasttest::BlastFixture;
using namespace Kit;

// This fixture shares its name with the class under test, so the tests must write Kit::BlastField;
// the bare name would give them the fixture.
class BlastField : public BlastFixture
{
};

TEST_F(BlastField, StartLinesFillTheLowestRows)
{
    struct Case
    {
        int32_t lines;
        int32_t firstRow; // 14: none
        float offset;
    };
    // With n lines the rows from 14 - n to 13 are filled and the field starts 32 x n pixels low: 4
    // lines give row 10 and offset 128. More than 14 lines count as 14, so 20 gives the same as
    // 14.
    const Case cases[] = {{0, 14, 0.0f}, {4, 10, 128.0f}, {13, 1, 416.0f}, {14, 0, 448.0f}, {20, 0, 448.0f}};
    for (const Case& c : cases) {
        Kit::BlastField field(nullptr, "idBlastField");
        field.StartLevel(Level(c.lines));
        EXPECT_EQ(field.startOffset, c.offset) << c.lines;
        EXPECT_EQ(field.riseOffset, c.offset) << c.lines;
        for (int32_t r = 0; r < 15; ++r)
            for (int32_t col = 0; col < 12; ++col) {
                const Element* e = field.grid.At(r, col);
                const bool filled = r >= c.firstRow && r <= 13;
                ASSERT_EQ(e != nullptr, filled) << c.lines << " row " << r;
                if (e) {
                    EXPECT_EQ(e->row, r);
                    EXPECT_EQ(e->x, float(32 * col));
                    // The element's y is that of its resting cell; the rise is kept apart in
                    // riseOffset and is not added here.
                    EXPECT_EQ(e->y, float(32 * r));
                    EXPECT_TRUE(e->onField);
                }
            }
        // The second 12 is the waiting bottom row, which draws on the same pool: 4 lines use 12 x
        // 4 + 12 = 60 elements, no lines just 12.
        EXPECT_EQ(field.pool->InUseCount(), 12 * (14 - c.firstRow) + 12) << c.lines;
        // Start rows and the first bottom row are plain picks.
        EXPECT_EQ(field.bottomRow.generator.plainPicks, 12 * (14 - c.firstRow) + 12) << c.lines;
    }
}

TEST_F(BlastField, FourteenStartLinesLoseAtTheFirstRise)
{
    Kit::BlastField field(nullptr, "idBlastField");
    field.StartLevel(Level(14));
    // 14 rows of 12 and the bottom row take all 180 elements, so the pool has none left.
    EXPECT_EQ(field.pool->InUseCount(), 180);
    RunUntilRunning(field);
    // Row 0 is full, so the rise cannot lift the stones any further and the game is lost.
    field.RequestRise();
    Run(field, 3);
    EXPECT_TRUE(field.ended);
    EXPECT_TRUE(field.paused);
    EXPECT_EQ(Count("SND_GAME_OVER"), 1);
    EXPECT_EQ(game.Take().back(), "ShowTimeOutMini");
}

TEST_F(BlastField, ThePrizeFollowsTheIndex)
{
    // Indices 10, 20, 30 and 40 pick cels 0 to 3; 25 and 0 match none of them and fall back to cel
    // 0.
    const std::pair<int32_t, int32_t> cases[] = {{10, 0}, {20, 1}, {30, 2}, {40, 3}, {25, 0}, {0, 0}};
    for (const auto& [index, cel] : cases) {
        Kit::BlastField field(nullptr, "idBlastField");
        BlastLevel level = Level(0);
        level.index = index;
        field.StartLevel(level);
        EXPECT_EQ(field.winEffect.contentCel, cel) << index;
        EXPECT_EQ(field.winEffect.contentImageId, "IMG_B_MINIGAME_NECKLACE");
        EXPECT_EQ(field.winEffect.contentText, L"Won!");
    }
}

TEST_F(BlastField, FireworksArePlacedAndTimedWithinTheirRanges)
{
    // Each firework draws its x offset, its y offset and its signal delay, in that order.
    for (int i = 0; i < 10; ++i) {
        // The numbers are queued before the field is built because its constructor draws them.
        random.ints.push_back(-120 + 24 * i);
        random.ints.push_back(300 - 60 * i);
        random.ints.push_back(-100 + 20 * i);
    }
    Kit::BlastField field(nullptr, "idBlastField");
    std::vector<float> xs, expected;
    for (const auto& f : field.fireworks) {
        xs.push_back(f->x);
        EXPECT_GE(f->y, 50.0f);
        EXPECT_LE(f->y, 650.0f);
        EXPECT_EQ(f->fileName.rfind("./res/fx/SaluteVictory", 0), 0u) << f->fileName;
    }
    for (int i = 0; i < 10; ++i)
        expected.push_back(51.2f + 102.4f * float(i) + float(-120 + 24 * i));
    // Sorting both lists keeps the check free of the order in which the fireworks are stored.
    std::sort(xs.begin(), xs.end());
    std::sort(expected.begin(), expected.end());
    for (int i = 0; i < 10; ++i)
        EXPECT_NEAR(xs[size_t(i)], expected[size_t(i)], 0.01f);
    ASSERT_EQ(field.endSignals.signalNames.size(), 11u);
    EXPECT_EQ(field.endSignals.signalNames[0], "win_effect");
    EXPECT_EQ(field.endSignals.signalDelays[0], 10);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(field.endSignals.signalNames[size_t(i + 1)], std::to_string(i));
        // Signal i carries the number of its firework as its name, and its delay is 200 plus the
        // drawn value: 100 for the first, 280 for the last.
        EXPECT_EQ(field.endSignals.signalDelays[size_t(i + 1)], 200 + (-100 + 20 * i));
    }
    EXPECT_EQ(Count("SND_BLAST_NEW_GAME"), 1);
}

TEST_F(BlastField, PausedNothingMovesButTheFieldRedraws)
{
    Kit::BlastField field(nullptr, "idBlastField");
    field.StartLevel(Level(4));
    Run(field, 10);
    const int32_t time = field.gameTime;
    const float rise = field.riseOffset;
    field.paused = true;
    // The first paused update already asks for a redraw (the pause shade shows at once), and so
    // does every later one.
    for (int i = 0; i < 500; ++i) {
        // Cleared before each update, so that a flag left over from the previous one cannot pass
        // for a new request.
        field.mDirty = false;
        field.OnUpdate();
        ASSERT_TRUE(field.mDirty) << "paused update " << i;
    }
    EXPECT_EQ(field.gameTime, time);
    EXPECT_EQ(field.riseOffset, rise);
    EXPECT_FALSE(field.blinking);
    EXPECT_FALSE(field.running);
    field.paused = false;
    field.mDirty = false;
    Run(field, 1);
    EXPECT_TRUE(field.mDirty);
    // One update adds 10 ms, so the time spent paused is not made up afterwards.
    EXPECT_EQ(field.gameTime, time + 10);
}

// The start rows and the first bottom row are plain, even when the level's bonus list would
// give a bonus at every chance; the rows made in play then take bonuses.
TEST_F(BlastField, StartRowsHoldNoBonusKinds)
{
    BlastLevel level = Level(13);
    level.bonusKinds.Set({BLAST_SUPER_BOMB}, {10});
    Kit::BlastField field(nullptr, "idBlastField");
    field.StartLevel(level); // the scripted random numbers fall to the low end: every chance is a bonus
    // Thirteen lines leave row 0 empty, so the check starts at row 1.
    for (int32_t r = 1; r <= 13; ++r)
        for (int32_t c = 0; c < 12; ++c) {
            ASSERT_NE(field.grid.At(r, c), nullptr);
            EXPECT_NE(field.grid.At(r, c)->kind, BLAST_SUPER_BOMB) << "row " << r << " column " << c;
        }
    for (const Element* e : field.bottomRow.elements)
        EXPECT_NE(e->kind, BLAST_SUPER_BOMB) << "the first bottom row";
    // This is the counterpart to the checks above: it shows that the bonus list does work, so
    // their plain rows are not owed to a list that never gives anything.
    field.bottomRow.Refill();
    EXPECT_EQ(field.bottomRow.elements[0]->kind, BLAST_SUPER_BOMB) << "a row made in play";
}

TEST_F(BlastField, GameTimeCountsFromConstructionThroughTheRiseAndTheWin)
{
    game.developer = true;
    Kit::BlastField field(nullptr, "idBlastField");
    Run(field, 5);
    EXPECT_EQ(field.gameTime, 50);
    field.StartLevel(Level(4)); // a new game starts the count again
    EXPECT_EQ(field.gameTime, 0);
    RunUntilRunning(field);
    const int32_t atRunning = field.gameTime;
    EXPECT_GT(atRunning, 0);
    field.OnChar(L'E');
    int updates = 0;
    // The limit keeps a win that never ends from hanging the test; the ASSERT after the loop then
    // reports it.
    while (!field.paused && updates < 2000) {
        field.OnUpdate();
        ++updates;
    }
    ASSERT_TRUE(field.paused);
    EXPECT_GE(field.winTime, field.winLength);
    // Every update of the win counts, the one that ends in the pause included.
    EXPECT_EQ(field.gameTime, atRunning + 10 * updates);
}

TEST_F(BlastField, TheWinEndsOnlyWhenTimeSignalsAndCometsAreAllDone)
{
    Kit::BlastField field(nullptr, "idBlastField");
    field.storedFinishedCount = 9; // level 10 is the player's next
    field.StartLevel(Level(0, 1));
    RunUntilRunning(field);
    // A comet still flying when the time is up.
    TargetParticle* comet = field.comets.Acquire();
    comet->startX = 0.0f;
    comet->startY = 0.0f;
    comet->targetX = 2000.0f;
    comet->targetY = 2000.0f;
    comet->Reset();
    field.OnGoalReached();
    EXPECT_TRUE(field.won);
    int updates = 0;
    while (!field.paused && updates < 3000) {
        field.OnUpdate();
        // Written after each update, this overrides the comet's own state: it stays in flight
        // until the pass where updates is 900, and the field can first notice the landing in the
        // update after that.
        comet->dead = updates >= 900; // lands at 9 s
        ++updates;
        // By the time winTime reaches winLength the signals must all have gone out, so from there
        // on the comet alone holds back the end.
        if (field.winTime >= field.winLength && field.endSignals.HasQueuedSignals()) {
            ADD_FAILURE() << "signals outlived the win time";
            break;
        }
    }
    EXPECT_EQ(field.winLength, 6500);
    // 6500 ms are 650 updates, so a count of 900 or more proves that the field waited for the
    // comet.
    EXPECT_GE(updates, 900);
    EXPECT_TRUE(field.paused);
    // The result is recorded once, not again for the updates spent waiting.
    EXPECT_EQ(game.blastResults.size(), 1u);
}

TEST_F(BlastField, ClearGameReturnsEveryElementAndForgetsTheEffects)
{
    Kit::BlastField field(nullptr, "idBlastField");
    field.StartLevel(Level(6));
    // An explosion and a comet are started first, so that the lists have something to lose.
    field.PlayBombExplosion(10, 10);
    field.LaunchComet(nullptr, 285, 400, 0, 0);
    field.ClearGame();
    // Six rows and the bottom row, 72 + 12 = 84 elements, must all be back.
    EXPECT_EQ(field.pool->InUseCount(), 0);
    EXPECT_TRUE(field.explosions.items.empty());
    // Finished comets normally stay in this list for reuse; ClearGame removes them altogether.
    EXPECT_TRUE(field.comets.items.empty());
    EXPECT_TRUE(field.movingItems.items.empty());
    EXPECT_EQ(std::count(field.grid.cells.begin(), field.grid.cells.end(), nullptr), 180);
}

} // namespace
