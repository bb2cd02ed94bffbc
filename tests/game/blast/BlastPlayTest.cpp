// The rules of play: where clicks land, rises, the top, comets, misses, bombs, win and loss.
#include "BlastTestSupport.h"

namespace {

using blasttest::BlastFixture;
using namespace Kit;

// A screen y inside row 13: the grid starts at 149, rows are 32 high, and 10 more pixels stay
// clear of the cell's edge, which gives 575.
constexpr int32_t kRow13Y = 149 + 13 * 32 + 10;

class BlastPlay : public BlastFixture
{
protected:
    std::unique_ptr<Kit::BlastField> field;
    // Builds a new field and runs it up to the playing state. The finished count is copied from
    // the game before the level starts, so a test must set game.storedFinishedCount before calling
    // this. The sounds of the start are cleared, and later counts cover play alone.
    void Start(BlastLevel level = Level(0))
    {
        field = std::make_unique<Kit::BlastField>(nullptr, "idBlastField");
        field->screenLevel = level.index;
        field->storedFinishedCount = game.storedFinishedCount;
        field->StartLevel(level);
        RunUntilRunning(*field);
        sounds.clear();
    }
    // Three neighbours in one row are enough for a group; two are a miss, as
    // AMissSoundsAndShowsACross checks.
    void Reds(int32_t firstColumn, int32_t row = 13)
    {
        for (int32_t c = firstColumn; c < firstColumn + 3; ++c)
            Put(*field, row, c, BLAST_RED);
    }
    // Runs until nothing falls or waits to rise.
    void Settle()
    {
        // The limit of 500 updates ends the loop even if the field never comes to rest, so a stuck
        // fall shows up in the checks that follow instead of hanging the run.
        for (int i = 0; i < 500 && (field->fall.busy || field->fall.moving || field->risePending); ++i)
            field->OnUpdate();
    }
};

TEST_F(BlastPlay, ClicksLandOnlyOnTheTwelveColumns)
{
    Start();
    // A full row 13 without groups keeps the columns where they are after the removals.
    for (int32_t c = 0; c < 12; ++c)
        Put(*field, 13, c, c % 2 ? BLAST_GREEN : BLAST_BLUE);
    Reds(0, 12);
    Reds(9, 12);
    const int32_t y = kRow13Y - 32;
    // The twelve columns cover x 373 to 756, since 373 + 12 * 32 is 757. The clicks at 372 and 757
    // are one pixel outside and must not even sound as a miss.
    field->OnMouseDown(372, y, 1);
    EXPECT_TRUE(sounds.empty()) << "left of the grid: nothing at all";
    field->OnMouseDown(757, y, 1);
    EXPECT_TRUE(sounds.empty()) << "right of the grid: nothing at all";
    field->OnMouseDown(373, y, 1);
    EXPECT_EQ(field->grid.At(12, 0), nullptr);
    EXPECT_EQ(field->gems, 3);
    Settle();
    // The last pixel of column 11: (756 - 373) / 32 is 11. The field has settled first, because a
    // click is refused while a rise is pending.
    field->OnMouseDown(756, y, 1);
    EXPECT_EQ(field->grid.At(12, 11), nullptr);
    EXPECT_EQ(field->gems, 6);
    // Six elements at five points each.
    EXPECT_EQ(field->score, 30);
}

TEST_F(BlastPlay, HoveringRightOfTheGridNeverHighlights)
{
    Start();
    Reds(9);
    // The last pixel of the grid does highlight the reds, which shows that the group is there to
    // be found. From 757 on the column would be 12, one past the last.
    field->OnMouseMove(756, kRow13Y);
    EXPECT_TRUE(field->hoverGroup);
    for (int32_t x : {757, 760, 800, 1023}) {
        field->OnMouseMove(x, kRow13Y);
        EXPECT_FALSE(field->hoverGroup) << x;
    }
}

TEST_F(BlastPlay, APressOnTheStripRaisesAtOnceUnlessElementsFall)
{
    Start();
    Reds(0, 12);
    Put(*field, 13, 5, BLAST_BLUE);
    // The strip begins at x 372, but a press left of the grid's first column (x < 373) is
    // refused before the strip is looked at.
    field->OnMouseDown(372, 700, 1);
    EXPECT_FALSE(field->risePending);
    field->OnMouseDown(373, 691, 1);
    EXPECT_TRUE(field->risePending);
    // Three updates are enough for a requested rise to be carried out when nothing is falling.
    Run(*field, 3);
    EXPECT_FALSE(field->risePending);
    EXPECT_NE(field->grid.At(12, 5), nullptr) << "the blue moved up one row";
    EXPECT_EQ(Count("SND_BLAST_LINE_GENERATED"), 1);
    // After the rise the timer of the bottom row must be running, or no further line would come by
    // itself.
    EXPECT_FALSE(field->bottomRow.machine.GetCurrent().paused);
    // While elements fall the strip does nothing.
    field->OnMouseDown(373 + 32, 149 + 11 * 32 + 5, 1); // the reds, now in row 11
    // The strip checks below mean something just as long as the field is really falling, so the
    // test stops here if it is not.
    ASSERT_TRUE(field->fall.busy);
    field->OnMouseDown(755, 722, 1);
    EXPECT_FALSE(field->risePending);
    field->OnMouseDown(756, 700, 1);
    EXPECT_FALSE(field->risePending);
}

TEST_F(BlastPlay, ARiseDueWhileElementsFallWaitsUntilTheyRest)
{
    Start();
    // Column 4 holds three blues in rows 8 to 10 on top of three reds in rows 11 to 13. Taking the
    // reds makes the blues fall three rows, long enough for a rise to come due on the way.
    for (int32_t r = 8; r <= 13; ++r)
        Put(*field, r, 4, r >= 11 ? BLAST_RED : BLAST_BLUE);
    Put(*field, 12, 5, BLAST_BLUE);
    Put(*field, 13, 5, BLAST_BLUE);
    field->OnMouseDown(373 + 4 * 32, kRow13Y, 1);
    ASSERT_TRUE(field->fall.busy);
    field->RequestRise();
    bool wasMoving = true;
    int updates = 0;
    while (field->risePending && updates < 500) {
        // Taken before each update, so after the loop it holds the state just before the update in
        // which the rise happened.
        wasMoving = field->fall.busy || field->fall.moving;
        field->OnUpdate();
        ++updates;
    }
    EXPECT_FALSE(field->risePending);
    EXPECT_FALSE(wasMoving) << "the rise came while elements still fell";
    // A rise on a resting field needs no more than three updates; more than 15 shows that this one
    // really waited for the fall.
    EXPECT_GT(updates, 15);
    // The blues fell to rows 11 to 13 and then rose one row.
    EXPECT_EQ(field->grid.At(9, 4), nullptr);
    ASSERT_NE(field->grid.At(10, 4), nullptr);
    EXPECT_EQ(field->grid.At(10, 4)->kind, BLAST_BLUE);
    EXPECT_EQ(field->grid.At(12, 4)->kind, BLAST_BLUE);
    // The y must be exactly that of the row, 384, with no remainder of the fall or the rise left
    // in it.
    EXPECT_EQ(field->grid.At(12, 4)->y, 12 * 32.0f);
}

TEST_F(BlastPlay, AColumnAtTheTopWarnsAndTheNextRiseLosesUnlessCleared)
{
    Start();
    // The alternating colours form no group, and the column fills rows 1 to 13. The first rise
    // brings it to row 0, which only warns; the second would push it out of the grid and loses the
    // game.
    for (int32_t r = 1; r <= 13; ++r)
        Put(*field, r, 0, r % 2 ? BLAST_BLUE : BLAST_GREEN);
    field->RequestRise();
    Run(*field, 3);
    EXPECT_EQ(Count("SND_BLAST_TOP_REACHED"), 1);
    EXPECT_FALSE(field->ended);
    field->RequestRise();
    Run(*field, 3);
    EXPECT_TRUE(field->ended);
    EXPECT_TRUE(field->paused);
    EXPECT_FALSE(field->running);
    // The loss sets ended and paused, while gameOver stays false at this point, with the time-out
    // dialog as the last call to the game.
    EXPECT_FALSE(field->gameOver);
    EXPECT_EQ(Count("SND_GAME_OVER"), 1);
    EXPECT_EQ(game.Take().back(), "ShowTimeOutMini");
    // The column still stands in row 0, so the losing rise moved nothing.
    EXPECT_EQ(field->GetTopRowReached(), 0);
}

TEST_F(BlastPlay, ClearingRowZeroInTimeSavesTheGame)
{
    Start();
    for (int32_t r = 1; r <= 13; ++r)
        Put(*field, r, 0, BLAST_BLUE);
    // These two rise into row 0 together with the blue column; the third red is put beside them
    // afterwards to complete the group.
    Put(*field, 1, 1, BLAST_RED);
    Put(*field, 1, 2, BLAST_RED);
    field->RequestRise();
    Run(*field, 3);
    Put(*field, 0, 3, BLAST_RED); // three reds across row 0
    field->OnMouseDown(373 + 2 * 32, 149 + 5, 1);
    EXPECT_EQ(field->grid.At(0, 1), nullptr);
    Settle();
    ASSERT_NE(field->grid.At(0, 0), nullptr);
    // The blue column still stands in row 0: the next rise loses.
    field->grid.At(0, 0)->OnRelease();
    field->grid.At(0, 0) = nullptr;
    field->RequestRise();
    Run(*field, 3);
    EXPECT_FALSE(field->ended);
}

TEST_F(BlastPlay, CollectedElementsFlyToTheTopOfTheBarsFill)
{
    random.floats = {12.0f, 0.0f, 1.0f, 12.0f, 0.0f, 1.0f, 12.0f, 0.0f, 1.0f};
    Start(Level(0, 25, BLAST_RED));
    // 10 of 25 fills 0.4 of the bar. The bar is 448 high and grows upwards from y 599, so the
    // comets must aim at 599 - 179.2 = 419.8.
    field->resultRow->collected = 10;
    Reds(3);
    Put(*field, 12, 3, BLAST_BLUE);
    field->OnMouseDown(373 + 3 * 32, kRow13Y, 1);
    ASSERT_EQ(field->comets.items.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        const TargetParticle& comet = *field->comets.items[i];
        EXPECT_FLOAT_EQ(comet.targetX, 285.0f);
        EXPECT_FLOAT_EQ(comet.targetY, 599.0f - 448.0f * 0.4f);
        // Comets start at the centre of their cell in screen coordinates: for column 3 that is 373
        // + 96 + 16 = 485.
        EXPECT_FLOAT_EQ(comet.startX, 373.0f + 32.0f * float(3 + i) + 16.0f);
        EXPECT_FLOAT_EQ(comet.startY, 149.0f + 13 * 32.0f + 16.0f);
        // The result row counts an element when its comet dies, not when it is clicked, so
        // collected goes from 10 to 13 once the three have arrived.
        EXPECT_EQ(comet.deathListener, field->resultRow.get());
        EXPECT_EQ(comet.attraction, 3000.0f);
        EXPECT_EQ(comet.image, resources->images["IMG_B_E_RED"].get());
        ASSERT_NE(comet.carried, nullptr);
    }
    for (int i = 0; i < 600 && field->comets.AnyActive(); ++i)
        field->OnUpdate();
    EXPECT_FALSE(field->comets.AnyActive());
    EXPECT_EQ(field->resultRow->collected, 13);

    // A group of another colour than the one collected sends nothing to the bar.
    Settle();
    for (int32_t c = 9; c < 12; ++c) {
        // The cell may be occupied by now; the old element is released first, so that placing the
        // blue does not simply overwrite a pointer to it.
        if (Element* old = field->grid.At(13, c)) {
            old->OnRelease();
            field->grid.At(13, c) = nullptr;
        }
        Put(*field, 13, c, BLAST_BLUE);
    }
    field->OnMouseDown(373 + 10 * 32, kRow13Y, 1);
    EXPECT_EQ(field->grid.At(13, 10), nullptr) << "the blues are taken";
    EXPECT_FALSE(field->comets.AnyActive());
}

TEST_F(BlastPlay, AMissSoundsAndShowsACross)
{
    Start();
    Put(*field, 13, 0, BLAST_RED);
    Put(*field, 13, 1, BLAST_RED);
    field->OnMouseDown(373, kRow13Y, 1);
    field->OnMouseDown(373 + 5 * 32, kRow13Y, 1); // an empty cell
    EXPECT_EQ(Count("SND_BLAST_MISS"), 2);
    ASSERT_EQ(field->crosses.effects.size(), 2u);
    EXPECT_TRUE(field->crosses.effects[0]->mRunning);
    // The cross is placed relative to the grid, without the 373 of its left edge: column 5 is at
    // 160.
    EXPECT_EQ(field->crosses.effects[1]->x, 5 * 32);
    EXPECT_EQ(field->gems, 0);
}

TEST_F(BlastPlay, ABombClickCountsAndExplodesAtTheCellsCentre)
{
    Start();
    Put(*field, 12, 4, BLAST_SUPER_BOMB);
    Put(*field, 13, 4, BLAST_BLUE);
    field->OnMouseDown(373 + 4 * 32 + 3, 149 + 12 * 32 + 3, 1);
    EXPECT_EQ(field->bombs, 1);
    // The bomb itself counts as a gem besides the blue under it.
    EXPECT_EQ(field->gems, 2);
    ASSERT_EQ(field->explosions.items.size(), 1u);
    const NPyroEffect& boom = *field->explosions.items[0];
    EXPECT_EQ(boom.fileName, "./res/fx/MG_Bomb_Explosion.pyro");
    // The click was 3 pixels into the cell, yet the explosion sits at its centre, at 144 and 400
    // relative to the grid.
    EXPECT_EQ(boom.x, 4 * 32 + 16.0f);
    EXPECT_EQ(boom.y, 12 * 32 + 16.0f);
    EXPECT_EQ(Count("SND_BLAST_BOOM"), 1);
}

TEST_F(BlastPlay, AFirstWinShowsThePrizeAndStoresTheResult)
{
    // Nine levels finished and level 10 being played make this a first win, which runs for 6500
    // ms; with twelve finished the same win takes 4500.
    game.storedFinishedCount = 9;
    Start(Level(0, 3, BLAST_RED));
    Reds(0);
    field->OnMouseDown(373, kRow13Y, 1);
    int updates = 0;
    while (!field->paused && updates < 3000) {
        field->OnUpdate();
        ++updates;
    }
    EXPECT_TRUE(field->won);
    EXPECT_EQ(field->winLength, 6500);
    EXPECT_GE(field->winTime, 6500);
    ASSERT_EQ(game.blastResults.size(), 1u);
    const auto& r = game.blastResults[0];
    EXPECT_EQ(r.level, 10);
    EXPECT_EQ(r.state, 2);
    EXPECT_EQ(r.score, 15);
    EXPECT_EQ(r.gems, 3);
    EXPECT_EQ(r.bombs, 0);
    // Each update counts 10 ms. The result is stored during the last update, before that update's
    // own time is added.
    EXPECT_EQ(r.timeMs + 10, field->gameTime) << "the update that ends the win counts after the store";
    EXPECT_EQ(game.calls.back(), "ShowStatistics 10");
    EXPECT_EQ(Count("SND_GAME_WIN"), 1);
    EXPECT_EQ(Count("SND_HAPPY"), 1);
    EXPECT_EQ(Count("SND_FINAL_FIREWORKS"), 10);
    EXPECT_TRUE(field->dimmingStarted);
    EXPECT_EQ(field->dimFactor, 1.0f);
}

// A row that is due when the goal is reached never rises: the won field stays empty and silent.
TEST_F(BlastPlay, NothingRisesOnceTheGameIsWon)
{
    // The key used below to reach the goal works in developer mode alone.
    game.developer = true;
    Start();
    Put(*field, 13, 0, BLAST_BLUE);
    field->OnChar(L'E'); // the goal, delivered at the next update
    field->RequestRise(); // and a row due in the same moment
    for (int i = 0; i < 200; ++i) {
        field->OnUpdate();
        // 15 rows of 12 columns are 180 cells, so the blue must be gone from the first update on,
        // and no row may appear in the 200 checked.
        ASSERT_EQ(std::count(field->grid.cells.begin(), field->grid.cells.end(), nullptr), 180)
            << "update " << i << ": stones on the won field";
    }
    EXPECT_TRUE(field->won);
    EXPECT_FALSE(field->risePending);
    EXPECT_EQ(Count("SND_BLAST_LINE_GENERATED"), 0);
    EXPECT_EQ(Count("SND_GAME_WIN"), 1);
}

TEST_F(BlastPlay, ASecondWinIsShorterWithoutThePrize)
{
    game.storedFinishedCount = 12;
    Start(Level(0, 3, BLAST_RED));
    Reds(0);
    field->OnMouseDown(373, kRow13Y, 1);
    int updates = 0;
    while (!field->paused && updates < 3000) {
        field->OnUpdate();
        ++updates;
    }
    EXPECT_EQ(field->winLength, 4500);
    EXPECT_FALSE(field->winEffect.mVisible);
    // The win ended before the 6500 ms of the longer version had passed.
    EXPECT_LT(field->winTime, 6500);
}

TEST_F(BlastPlay, TheTimeOutAnswersLeaveReplayOrSkip)
{
    struct Case
    {
        const char* answer;
        int32_t finishedNow;
        std::vector<std::string> calls;
    };
    // Skipping stores state 1 for the level, where a win stores 2, and then goes by the current
    // finished count: at 20 the comics follow, at 19 the map. An unknown answer does nothing.
    const Case cases[] = {
        {"to_map", 19, {"ShowMap true"}},
        {"replay", 19, {"ReplayLevel"}},
        {"skip", 20, {"StoreBlastResult 20 1", "ShowComics after_episode_comics_2"}},
        {"skip", 19, {"StoreBlastResult 20 1", "ShowMap true"}},
        {"other", 19, {}},
    };
    for (const Case& c : cases) {
        game.storedFinishedCount = 19;
        game.finishedCount = c.finishedNow;
        BlastLevel level = Level(0);
        level.index = 20;
        Start(level);
        // Drops the calls made while the level started, so the next Take holds those of the answer
        // alone.
        game.Take();
        field->OnDialogResult(nullptr, "timeoutmini", c.answer);
        EXPECT_EQ(game.Take(), c.calls) << c.answer;
        // A valid answer from a dialog of another name must be ignored.
        field->OnDialogResult(nullptr, "other", "skip");
        EXPECT_TRUE(game.Take().empty());
    }
}

TEST_F(BlastPlay, TheDeveloperKeyWinsOnlyInDeveloperMode)
{
    Start();
    field->OnChar(L'E');
    field->OnChar(L'e');
    Run(*field, 2);
    EXPECT_FALSE(field->won);
    game.developer = true;
    field->OnChar(L'e');
    Run(*field, 2);
    EXPECT_FALSE(field->won);
    field->OnChar(L'E');
    // The key sends an event and does not win directly; the win comes when the next update
    // delivers it.
    EXPECT_FALSE(field->won);
    field->OnUpdate();
    EXPECT_TRUE(field->won);
    EXPECT_EQ(field->resultRow->collected, field->resultRow->need);
    // A second goal event changes nothing.
    const int32_t winTime = field->winTime;
    field->OnChar(L'E');
    field->OnUpdate();
    EXPECT_EQ(Count("SND_GAME_WIN"), 1);
    // The win time grows by one update and does not start again from zero.
    EXPECT_EQ(field->winTime, winTime + 10);
}

TEST_F(BlastPlay, NothingIsTakenWhilePausedWonOrBusy)
{
    Start();
    Reds(0);
    field->paused = true;
    field->OnMouseDown(373, kRow13Y, 1);
    EXPECT_NE(field->grid.At(13, 0), nullptr);
    field->paused = false;
    // A pending rise alone blocks the click. No update runs in between, so the flag stays as set
    // here, and the silence shows that a refused click is not a miss either.
    field->risePending = true;
    field->OnMouseDown(373, kRow13Y, 1);
    EXPECT_NE(field->grid.At(13, 0), nullptr);
    EXPECT_TRUE(sounds.empty());
}

} // namespace
