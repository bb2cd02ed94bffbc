// The blast bot's rule on small hand-made fields.
#include "BlastTestSupport.h"

#include "game/blast/BlastBot.h"

namespace {

using blasttest::BlastFixture;
using namespace Kit;

// The fixture shares its name with the tested class, so the tests write Kit::BlastBot for the bot
// itself.
class BlastBot : public BlastFixture
{
protected:
    std::unique_ptr<Kit::BlastField> field;
    std::vector<std::pair<int32_t, int32_t>> presses;

    // Makes a new field on each call, so a test can start over without anything left from its last
    // picture. It runs the field until it is ready, since the bot holds back while the field is
    // busy.
    void Start(int32_t collect = BLAST_YELLOW)
    {
        field = std::make_unique<Kit::BlastField>(nullptr, "idBlastField");
        field->StartLevel(Level(0, 25, collect));
        RunUntilRunning(*field);
    }
    std::pair<int32_t, int32_t> Cell()
    {
        const auto choice = Kit::BlastBot::Choose(*field);
        // No cell has these coordinates, so a missing choice fails the comparison instead of being
        // dereferenced.
        if (!choice) return {-1, -1};
        return {choice->row, choice->column};
    }
};

TEST_F(BlastBot, TheCollectColourComesFirstEvenFromASmallerGroup)
{
    Start(BLAST_YELLOW);
    // The last string is row 13 and the one before it row 12. Three yellows stand against five
    // reds and six blues, so size alone would pick another group.
    Picture(*field, {"yyy.rrrrr...", "ggbbbbbb...."});
    const auto choice = Kit::BlastBot::Choose(*field);
    ASSERT_TRUE(choice);
    EXPECT_EQ(choice->collectTaken, 3);
    EXPECT_EQ(choice->row, 12);
    EXPECT_LE(choice->column, 2);
}

TEST_F(BlastBot, CollectTiesGoToMoreElementsThenTheLowerRow)
{
    Start(BLAST_YELLOW);
    // Three separate groups of three in rows 11, 12 and 13. A larger row number is further down,
    // so 13 wins.
    Picture(*field, {"yyy.........", "....yyy.....", "........yyy."});
    EXPECT_EQ(Cell().first, 13) << "equal groups: the lowest";
    Start(BLAST_YELLOW);
    Picture(*field, {"yyyy........", "....yyy....."});
    EXPECT_EQ(Cell().first, 12) << "four before three";
}

TEST_F(BlastBot, WithoutTheCollectColourTheBiggestGroupThenTheHighest)
{
    Start(BLAST_YELLOW);
    // Three reds in row 11 lose to the groups of four by size. Between those two the smaller row
    // number wins, the reverse of the tie rule for the collect colour.
    Picture(*field, {"rrr.........", "....bbbb....", "gggg........"});
    EXPECT_EQ(Cell().first, 12) << "four blue in row 12 reach higher than four green in row 13";
    Start(BLAST_YELLOW);
    Picture(*field, {"rrr.........", "gggggg......"});
    EXPECT_EQ(Cell().first, 13);
}

TEST_F(BlastBot, BombsOnlyWhenTheyTakeTheCollectKindOrTheRowsAreHigh)
{
    Start(BLAST_YELLOW);
    // The bomb would take no yellow and the field is low, so the three reds are chosen.
    Picture(*field, {"s...rrr.....", "gg..bb......"});
    auto choice = Kit::BlastBot::Choose(*field);
    ASSERT_TRUE(choice);
    EXPECT_FALSE(choice->bomb);
    Start(BLAST_YELLOW);
    // A single yellow is no group, so only the bomb above it can take it.
    Picture(*field, {"s.......", "y......."});
    choice = Kit::BlastBot::Choose(*field);
    ASSERT_TRUE(choice);
    EXPECT_TRUE(choice->bomb);
    EXPECT_EQ(choice->collectTaken, 1);
    // An element in row 3: the bomb is a candidate, and the bigger pick.
    Start(BLAST_YELLOW);
    // Red and blue alternate by row, so this column reaches row 3 without forming a group.
    for (int32_t r = 3; r <= 13; ++r)
        Put(*field, r, 11, r % 2 ? BLAST_RED : BLAST_BLUE);
    Put(*field, 13, 0, BLAST_SUPER_BOMB);
    Picture(*field, {"............", ".gg.........", ".bbr........"});
    choice = Kit::BlastBot::Choose(*field);
    ASSERT_TRUE(choice);
    EXPECT_TRUE(choice->bomb);
    // With no candidate at all it waits.
    Start(BLAST_YELLOW);
    // Pairs are too small, and unbreakables do not group even when three are adjacent.
    Picture(*field, {"rr.bb.gg.uuu"});
    EXPECT_FALSE(Kit::BlastBot::Choose(*field));
}

TEST_F(BlastBot, ItWaitsWhileTheFieldIsBusyAndBetweenClicks)
{
    Start(BLAST_YELLOW);
    Picture(*field, {"yyy.yyy.rrr.", "yyy.yyy.rrr."});
    // The hook only records the press. The test passes the click on to the field itself further
    // down.
    Kit::BlastBot bot([this](int32_t x, int32_t y) { presses.push_back({x, y}); });
    EXPECT_TRUE(bot.Update(*field));
    ASSERT_EQ(presses.size(), 1u);
    // The press is at the chosen cell's centre.
    const auto chosen = Kit::BlastBot::Choose(*field);
    int32_t x = 0, y = 0;
    Kit::BlastBot::CellCentre(chosen->row, chosen->column, x, y);
    EXPECT_EQ(presses[0], (std::pair<int32_t, int32_t>{x, y}));
    field->OnMouseDown(x, y, 1);
    ASSERT_TRUE(field->fall.busy);
    int updates = 0;
    // The limit keeps the test from running forever if the second press does not come.
    while (presses.size() == 1 && updates < 500) {
        // Read before the bot's update, because OnUpdate afterwards may already change these
        // flags.
        const bool busy = field->fall.busy || field->fall.moving || field->risePending;
        if (bot.Update(*field)) {
            EXPECT_FALSE(busy);
        }
        field->OnUpdate();
        ++updates;
    }
    EXPECT_EQ(presses.size(), 2u);
    // Only a lower bound, since the bot may have to wait for the fall beyond the gap.
    EXPECT_GE(updates, Kit::BlastBot::kClickGap - 1);
    field->risePending = true;
    // Far past the gap, so only the pending rise, and then the pause, can hold the bot back.
    bot.updatesSinceClick = 100;
    EXPECT_FALSE(bot.Update(*field));
    field->risePending = false;
    field->paused = true;
    EXPECT_FALSE(bot.Update(*field));
    // The choice is made on a copy: the field's highlight stays as it was.
    field->paused = false;
    // The checker marks with 255 and clears with 0, so any write of its own would replace the 7.
    field->checker.highlight.Fill(7);
    Kit::BlastBot::Choose(*field);
    EXPECT_EQ(field->checker.highlight.cells[0], 7);
}

// While the field takes clicks the bot presses at once and then every 25 updates (its presses go
// to the hook only, so the field stays ready).
TEST_F(BlastBot, ItPressesEveryTwentyFiveUpdates)
{
    Start(BLAST_YELLOW);
    Picture(*field, {"yyy.rrr....."});
    Kit::BlastBot bot([this](int32_t x, int32_t y) { presses.push_back({x, y}); });
    std::vector<int> at;
    // Updates count from 1, so the presses come at 1, 26, 51 and 76; the next would be at 101,
    // after the end.
    for (int u = 1; u <= 80; ++u)
        if (bot.Update(*field)) at.push_back(u);
    EXPECT_EQ(at, (std::vector<int>{1, 26, 51, 76}));
    EXPECT_EQ(bot.clicks, 4);
}

} // namespace
