// The group checker: clicks, bomb areas, sounds, fade records and the hover check.
#include "BlastTestSupport.h"

namespace {

using blasttest::BlastFixture;
using namespace Kit;

// The tests call the checker directly and do not update the field in between, so nothing falls
// into the gaps before the grid is compared.
class BlastChecker : public BlastFixture
{
protected:
    std::unique_ptr<BlastField> field;
    BlastChecker()
    {
        field = std::make_unique<BlastField>(nullptr, "idBlastField");
        field->StartLevel(Level(0));
        // Drops whatever starting the level has played, so each test sees only the sounds of its
        // own calls.
        sounds.clear();
    }
    Checker& checker() { return field->checker; }
};

TEST_F(BlastChecker, TwoAdjacentRedsAreAMissWithoutSound)
{
    Picture(*field, {"rr.........."});
    // Row 13 is the picture's last row. Two elements are one short of a group, so the click must
    // leave the grid, the score and the sounds alone.
    const CheckResult result = checker().CollectGroup(13, 0);
    EXPECT_FALSE(result.found);
    EXPECT_EQ(result.score, 0);
    EXPECT_EQ(result.label, "");
    EXPECT_TRUE(sounds.empty());
    EXPECT_NE(field->grid.At(13, 0), nullptr);
    EXPECT_FALSE(checker().CheckGroup(13, 1));
}

TEST_F(BlastChecker, ThreeRedsInAnLAreASimpleGroupOfFifteen)
{
    // The group is (12,0), (13,0) and (13,1), at 5 points for each element.
    Picture(*field, {"r...........", "rr.........."});
    const CheckResult result = checker().CollectGroup(12, 0);
    EXPECT_TRUE(result.found);
    EXPECT_EQ(result.score, 15);
    EXPECT_EQ(result.count, 3);
    EXPECT_EQ(result.label, "simple");
    EXPECT_EQ(sounds, (std::vector<std::string>{"SND_BLAST_SUPER"})); // all of the collect kind (red)
    EXPECT_EQ(field->grid.At(12, 0), nullptr);
    EXPECT_EQ(field->grid.At(13, 1), nullptr);
    // With cells of 32 pixels the first entry is (12,0) at y = 384, and the last is (13,1) at x =
    // 32.
    ASSERT_EQ(checker().removed.size(), 3u);
    // Row-major order, each with its image and position.
    EXPECT_EQ(checker().removed[0].y, 12 * 32.0f);
    EXPECT_EQ(checker().removed[2].x, 32.0f);
    // The fade records are looked up by grid cell, while the removed list is in the order of
    // collection.
    const sRemovedElement& fade = field->removalFades.At(13, 1);
    EXPECT_EQ(fade.image, resources->images["IMG_B_E_RED"].get());
    EXPECT_EQ(fade.x, 32.0f);
    EXPECT_EQ(fade.y, 13 * 32.0f);
    EXPECT_EQ(fade.life, 7.0f);
    EXPECT_TRUE(fade.active);
    // The three taken elements have gone back to the pool; otherwise 15 would be in use.
    EXPECT_EQ(field->pool->InUseCount(), 12); // only the bottom row's
}

TEST_F(BlastChecker, TwentyConnectedBluesAreABigBonus)
{
    // Ten blues in each of two rows make 20 elements, or 100 points. Blue is not the collect kind
    // here, hence the ordinary sound.
    Picture(*field, {"bbbbbbbbbbgg", "bbbbbbbbbbgg"});
    const CheckResult result = checker().CollectGroup(13, 4);
    EXPECT_EQ(result.label, "big_bonus");
    EXPECT_EQ(result.score, 100);
    EXPECT_EQ(sounds, (std::vector<std::string>{"SND_BLAST_COLLAPSE"}));
}

TEST_F(BlastChecker, UnbreakablesNeverGroupButBombsTakeThem)
{
    Picture(*field, {"uuu.........", "uuus........"});
    EXPECT_FALSE(checker().CollectGroup(13, 0).found);
    EXPECT_FALSE(checker().CheckGroup(13, 1));
    // The diamond holds cells whose row and column distances add up to at most 3. From (13,3) that
    // includes (13,0) and (12,1), while (12,0) is at distance 4.
    const CheckResult result = checker().CollectGroup(13, 3);
    EXPECT_TRUE(result.found);
    EXPECT_EQ(result.label, "super_bomb");
    EXPECT_EQ(result.count, 6); // the bomb and five unbreakables in the diamond
    EXPECT_EQ(field->grid.At(12, 1), nullptr);
    EXPECT_NE(field->grid.At(12, 0), nullptr) << "outside the diamond";
}

TEST_F(BlastChecker, ABombAtTheBottomLeftTakesTenCellsAndBoomsFirst)
{
    // In the corner the diamond is cut to 4 + 3 + 2 + 1 cells in rows 13 up to 10. Row 9 is at
    // distance 4 and stays whole, and row 14 below is not touched.
    Picture(*field, {"gggggggggggg", "gggggggggggg", "gggggggggggg", "gggggggggggg", "sggggggggggg"});
    const CheckResult result = checker().CollectGroup(13, 0);
    EXPECT_EQ(result.count, 10);
    EXPECT_EQ(result.score, 50);
    EXPECT_EQ(result.label, "super_bomb");
    EXPECT_EQ(sounds, (std::vector<std::string>{"SND_BLAST_BOOM", "SND_BLAST_COLLAPSE"}));
    EXPECT_EQ(Rows(*field, 9, 13), "444444444444\n.44444444444\n..4444444444\n...444444444\n....44444444\n");
}

TEST_F(BlastChecker, ABombAreaOfTheCollectKindOnlySoundsSuper)
{
    // The bomb is always taken with its area, so an area of the collect kind only is one of bombs
    // when bombs are the collect kind.
    field->level.collectKind = BLAST_SUPER_BOMB;
    Picture(*field, {"ss.........."});
    checker().CollectGroup(13, 0);
    EXPECT_EQ(sounds, (std::vector<std::string>{"SND_BLAST_BOOM", "SND_BLAST_SUPER"}));
    sounds.clear();
    // One red in the area is enough to bring back the ordinary sound after the boom.
    Picture(*field, {"sr.........."});
    checker().CollectGroup(13, 0);
    EXPECT_EQ(sounds, (std::vector<std::string>{"SND_BLAST_BOOM", "SND_BLAST_COLLAPSE"}));
}

TEST_F(BlastChecker, AClickInRowFourteenTakesNothing)
{
    // Three adjacent reds would be a group one row higher. The refusal therefore comes from the
    // row and not from the size.
    Put(*field, 14, 0, BLAST_RED);
    Put(*field, 14, 1, BLAST_RED);
    Put(*field, 14, 2, BLAST_RED);
    EXPECT_FALSE(checker().CollectGroup(14, 1).found);
    EXPECT_NE(field->grid.At(14, 1), nullptr);
    EXPECT_TRUE(sounds.empty());
}

TEST_F(BlastChecker, TheHoverCheckMarksTheGroupAndKeepsOrClearsAsTheRulesSay)
{
    Picture(*field, {"rrr.........", "b..........."});
    // Members of the group are marked with 255 and other cells hold 0, such as the blue at (13,0)
    // right below the group.
    EXPECT_TRUE(checker().CheckGroup(12, 1));
    EXPECT_EQ(checker().highlight.At(12, 0), 255);
    EXPECT_EQ(checker().highlight.At(12, 2), 255);
    EXPECT_EQ(checker().highlight.At(13, 0), 0);
    Put(*field, 14, 5, BLAST_RED);
    EXPECT_FALSE(checker().CheckGroup(14, 5));
    EXPECT_EQ(checker().highlight.At(12, 0), 255) << "a row-14 element leaves the highlight";
    // Cell (5,5) lies above the picture and is empty. Unlike the row-14 element, it wipes the old
    // marks.
    EXPECT_FALSE(checker().CheckGroup(5, 5));
    EXPECT_EQ(checker().highlight.At(12, 0), 0) << "an empty cell clears it";
    EXPECT_TRUE(sounds.empty());
}

TEST_F(BlastChecker, ALoneElementCountsNothingAndAGroupOfTwoCountsTwo)
{
    Picture(*field, {"r.bb........"});
    // The return value is ignored on purpose: count and groupMark are what is compared, and they
    // are filled in even when the check finds no group.
    checker().CheckGroup(13, 0);
    EXPECT_EQ(checker().count, 0);
    checker().CheckGroup(13, 2);
    EXPECT_EQ(checker().count, 2);
    // A pair is counted but gets no mark of its own, since it is below the three a group needs.
    EXPECT_EQ(checker().groupMark, -1);
}

} // namespace
