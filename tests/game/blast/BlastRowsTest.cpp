// The bottom row (its timer and kind choice) and the result row (the goal counter).
#include "BlastTestSupport.h"

#include "tavro/EventCode.h"

namespace {

using blasttest::BlastFixture;

// Copies the type and sender of each event and does not keep the event itself. The sender is held
// as a bare pointer, good for comparing and not for use.
class Recorder : public Kit::EventListener
{
public:
    std::vector<std::pair<int32_t, void*>> events;
    void OnEvent(Kit::Event* e) override { events.push_back({e->type, e->sender}); }
    int Count(int32_t type) const
    {
        int n = 0;
        for (const auto& e : events)
            n += e.first == type ? 1 : 0;
        return n;
    }
};

// The fixture has the same name as the class it tests, so the member below has to be written with
// its namespace. The row borrows the pool through a plain pointer; the pool is declared first and
// is therefore destroyed after the row.
class BottomRow : public BlastFixture
{
protected:
    Recorder recorder;
    std::unique_ptr<Kit::ElementsPool> pool;
    Kit::BottomRow row;

    BottomRow()
    {
        Kit::ResetBlastElementImages();
        pool = std::make_unique<Kit::ElementsPool>();
        row.pool = pool.get();
        Kit::GetEventsManager()->AddListener(&recorder);
    }
    // Updates until event 71 arrives; the milliseconds counted.
    int UntilLineReady(int limit = 100000)
    {
        int ms = 0;
        // The row merely queues its event, so the manager must be updated in each pass for the
        // recorder to see it. The recorder is not cleared, so a second call in the same test would
        // return 0 at once. The limit ends the wait if no event comes.
        while (recorder.Count(Kit::EventCode::BlastLineReady) == 0 && ms < limit) {
            row.Update(10);
            Kit::GetEventsManager()->Update();
            ms += 10;
        }
        return ms;
    }
};

TEST_F(BottomRow, ALineIsReadyAfterThirteenSteps)
{
    Kit::BlastLevel level = Level();
    // The step time of a 3000 ms line, divided by 12 as the levels file does it.
    level.stepTime = 3000 / 12;
    row.generator.SetLevel(level);
    row.Refill();
    row.Start();
    const int ms = UntilLineReady();
    // The count stops at 12: the thirteenth step makes the line ready instead of adding to it.
    EXPECT_EQ(row.stepCount, 12);
    // Thirteen steps of 250 ms; each state of the machine ends on the update after its time ran
    // out, so a step takes 250 ms and one update.
    EXPECT_EQ(ms, 13 * (250 + 10));
    EXPECT_EQ(recorder.events.back().second, &row);
}

TEST_F(BottomRow, PausedTimeIsNotCountedAndAPendingRiseKeepsTheTimerWithoutSteps)
{
    Kit::BlastField field(nullptr, "idBlastField");
    Kit::GetEventsManager()->AddListener(&recorder);
    row.field = &field;
    Kit::BlastLevel level = Level();
    row.generator.SetLevel(level);
    row.Refill();
    row.Start();
    row.machine.SetPaused(true);
    // Five seconds would be about nineteen steps, so a count of zero shows that the pause holds
    // the timer itself.
    for (int i = 0; i < 500; ++i)
        row.Update(10);
    EXPECT_EQ(row.stepCount, 0);
    row.machine.SetPaused(false);
    field.risePending = true;
    for (int i = 0; i < 300; ++i)
        row.Update(10);
    EXPECT_EQ(row.stepCount, 0);
    // The machine is still in its running state: a pending rise holds back the steps, not the
    // timer.
    EXPECT_EQ(row.machine.GetStateId(), 1);
    field.risePending = false;
    // A step takes 26 updates. The 300 updates under the pending rise are 11 whole steps and 14
    // updates over, so 140 ms of the next step have already passed and the line comes after 3380 -
    // 140 = 3240 ms.
    EXPECT_EQ(UntilLineReady(), 13 * 260 - 10 * (300 % 26)) << "the timer went on while the rise was pending";
}

TEST_F(BottomRow, AnEndedGameStopsTheTimerForGood)
{
    Kit::BlastField field(nullptr, "idBlastField");
    row.field = &field;
    row.generator.SetLevel(Level());
    row.Refill();
    row.Start();
    field.ended = true;
    for (int i = 0; i < 100; ++i)
        row.Update(10);
    EXPECT_EQ(row.stepCount, 0);
    // State 0 and not 1: unlike a pending rise, the end of the game takes the machine out of its
    // running state.
    EXPECT_EQ(row.machine.GetStateId(), 0);
}

TEST_F(BottomRow, TheBonusThresholdFollowsTheLineTime)
{
    Kit::BlastKindGenerator generator;
    generator.stepTime = 250; // 3000 ms lines: threshold 10000000 / (5000 x 15) = 133
    generator.plainPicks = 12;
    // The two draws lie on both sides of the threshold: 133 still gives a bonus, 134 does not.
    random.ints = {133, 134};
    EXPECT_TRUE(generator.ShouldDrawBonus());
    EXPECT_FALSE(generator.ShouldDrawBonus());
    // With 11 plain picks even the best draw, 0, is refused, so 12 is the least.
    generator.plainPicks = 11;
    random.ints = {0};
    EXPECT_FALSE(generator.ShouldDrawBonus());
    // At 90 the bonus is due even with a draw far above the threshold, but the switch below still
    // overrules it.
    generator.plainPicks = 90;
    random.ints = {5000};
    EXPECT_TRUE(generator.ShouldDrawBonus());
    generator.bonusSwitch = false;
    EXPECT_FALSE(generator.ShouldDrawBonus());
}

TEST_F(BottomRow, BonusesComeAfterNinetyPlainAndNeverWithinTwelve)
{
    Kit::BlastLevel level = Level();
    level.bonusKinds.Set({Kit::BLAST_SUPER_BOMB}, {1});
    row.generator.SetLevel(level);
    Kit::Element element;
    // Random numbers that would always say yes: still no bonus among the 12 after a bonus.
    random.fallBackToReal = false;
    row.generator.plainPicks = 90;
    random.ints = {1, 1}; // the bonus pick (r = 1: the one entry)
    row.generator.NextKind(element);
    EXPECT_EQ(element.kind, Kit::BLAST_SUPER_BOMB);
    EXPECT_EQ(row.generator.plainPicks, 0);
    // The bonus has set the count to 0, so it stands at 0 to 11 before these twelve picks, below
    // the 12 that a chance bonus needs.
    for (int i = 0; i < 12; ++i) {
        random.ints = {0, 0, 0};
        row.generator.NextKind(element);
        EXPECT_NE(element.kind, Kit::BLAST_SUPER_BOMB) << i;
    }
    // The 90th plain element is followed by a bonus whatever the numbers.
    row.generator.plainPicks = 89;
    random.ints = {5000, 10}; // no chance bonus; a plain pick
    row.generator.NextKind(element);
    EXPECT_NE(element.kind, Kit::BLAST_SUPER_BOMB);
    EXPECT_EQ(row.generator.plainPicks, 90);
    // One number will do here: at 90 no chance is drawn, and the first draw already picks from the
    // bonus list.
    random.ints = {1};
    row.generator.NextKind(element);
    EXPECT_EQ(element.kind, Kit::BLAST_SUPER_BOMB);
}

TEST_F(BottomRow, ABonusPickOfZeroFallsThroughToAPlainKindAndAForcedKindIsUsedOnce)
{
    Kit::BlastLevel level = Level();
    // Kind 0 comes first with weight 0, so a draw of 0 picks it, while 1 to 5 pick the bomb.
    level.bonusKinds.Set({0, Kit::BLAST_SUPER_BOMB}, {0, 5});
    level.forcedBonusKind = Kit::BLAST_UNBREAKABLE;
    row.generator.SetLevel(level);
    Kit::Element element;
    row.generator.plainPicks = 90;
    random.ints = {0, 6}; // bonus pick r = 0 gives kind 0; plain pick r = 6 gives blue
    row.generator.NextKind(element);
    EXPECT_EQ(element.kind, Kit::BLAST_BLUE);
    // A bonus pick that came to nothing counts as a plain one and does not reset the count, so a
    // bonus is still due next time. The forced kind is not used up by it either.
    EXPECT_EQ(row.generator.plainPicks, 91);
    // A draw of 3 would pick the bomb, but the forced kind takes its place and is then cleared.
    // The same draw further down gives the bomb.
    random.ints = {3};
    row.generator.NextKind(element);
    EXPECT_EQ(element.kind, Kit::BLAST_UNBREAKABLE);
    EXPECT_EQ(row.generator.forcedBonusKind, Kit::BLAST_KIND_NONE);
    row.generator.plainPicks = 90;
    random.ints = {3};
    row.generator.NextKind(element);
    EXPECT_EQ(element.kind, Kit::BLAST_SUPER_BOMB);
}

TEST_F(BottomRow, RefillMakesTwelveElementsBelowTheGrid)
{
    row.generator.SetLevel(Level());
    // A leftover count shows that Refill also starts the steps afresh.
    row.stepCount = 5;
    row.Refill();
    EXPECT_EQ(row.stepCount, 0);
    for (int c = 0; c < 12; ++c) {
        const Kit::Element* e = row.elements[size_t(c)];
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->row, 14);
        EXPECT_EQ(e->column, c);
        EXPECT_EQ(e->x, float(32 * c));
        // Row 14 would lie at 448 in the grid; 480 is one cell lower, so the waiting row sits just
        // below it.
        EXPECT_EQ(e->y, 480.0f);
        EXPECT_TRUE(e->inUse);
        EXPECT_TRUE(e->onField);
    }
    EXPECT_EQ(pool->InUseCount(), 12);
}

class ResultRow : public BlastFixture
{
protected:
    Recorder recorder;
};

TEST_F(ResultRow, TheNeedCountSendsTheGoalEveryTimeOnceReached)
{
    Kit::BlastField field(nullptr, "idBlastField");
    Kit::GetEventsManager()->AddListener(&recorder);
    Kit::ResultRow& row = *field.resultRow;
    // The result row belongs to the field, so the test sets up the one it finds there.
    row.Setup(nullptr, Kit::BLAST_RED, 25);
    Kit::TargetParticle particle;
    for (int i = 1; i <= 27; ++i) {
        row.OnParticleDeath(&particle);
        Kit::GetEventsManager()->Update();
        // The 25th arrival sends the first goal event, and the 26th and 27th send one more each,
        // while the count stays at 25. The receiver therefore has to put up with repeats.
        EXPECT_EQ(recorder.Count(Kit::EventCode::BlastGoalReached), i < 25 ? 0 : i - 24) << i;
    }
    EXPECT_EQ(row.collected, 25);
}

TEST_F(ResultRow, NeedZeroSendsOnTheFirstArrival)
{
    Kit::BlastField field(nullptr, "idBlastField");
    Kit::GetEventsManager()->AddListener(&recorder);
    field.resultRow->Setup(nullptr, Kit::BLAST_RED, 0);
    Kit::TargetParticle particle;
    field.resultRow->OnParticleDeath(&particle);
    Kit::GetEventsManager()->Update();
    EXPECT_EQ(recorder.Count(Kit::EventCode::BlastGoalReached), 1);
    // With a need of zero the fraction is 0, not the result of a division by zero. A level without
    // need_collect reads as such a need.
    EXPECT_EQ(field.resultRow->Fraction(), 0.0f);
}

TEST_F(ResultRow, TheCarriedEffectGoesToTheMovingItemsNoLongerEmitting)
{
    Kit::BlastField field(nullptr, "idBlastField");
    field.resultRow->Setup(nullptr, Kit::BLAST_RED, 25);
    Kit::TargetParticle particle;
    // The test does not delete the effect: the particle carries it until its death hands it to the
    // field's moving items, and the particle's pointer is then cleared so that two holders do not
    // remain.
    auto* effect = new Kit::NPyroEffect();
    effect->Init("CometBlast", 0, 0);
    effect->Start();
    particle.carried = effect;
    field.resultRow->OnParticleDeath(&particle);
    EXPECT_EQ(particle.carried, nullptr);
    // Added to an empty array: it waits for the array's next update.
    ASSERT_EQ(field.movingItems.Count(), 1u);
    ASSERT_EQ(field.movingItems.pending.size(), 1u);
    EXPECT_EQ(field.movingItems.pending[0], effect);
    EXPECT_FALSE(effect->emitting);
}

TEST_F(ResultRow, BarCelsFollowTheCollectColour)
{
    Kit::BlastField field(nullptr, "idBlastField");
    const int32_t kinds[] = {Kit::BLAST_YELLOW, Kit::BLAST_RED, Kit::BLAST_BLUE, Kit::BLAST_GREEN, Kit::BLAST_ORANGE, 0};
    // Yellow, red, blue and green have cels 0 to 3 in that order, which is not the order of the
    // collect kinds in a draw list. Orange and kind 0 fall back to cel 0, the same as yellow.
    const int32_t cels[] = {0, 1, 2, 3, 0, 0};
    for (int i = 0; i < 6; ++i) {
        field.resultRow->Setup(nullptr, kinds[i], 25);
        EXPECT_EQ(field.resultRow->barCel, cels[i]) << kinds[i];
        EXPECT_EQ(field.resultRow->barImage, resources->images["IMG_B_RESULT_BAR"].get());
    }
}

} // namespace
