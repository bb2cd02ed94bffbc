// The board's shake: its length in updates, the end event, the offsets, the snapshot, the sound
// and how the snapshot and the items are drawn.
#include "BoardTestSupport.h"
#include "DrawTestSupport.h"
#include "SoundFakes.h"

#include "game/EarthQuake.h"

#include "duzeze/appframework/graphics/Graphics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

using namespace boardtest;
using namespace drawtest;

// Each test gets a fresh board whose shake is driven by hand: Start and then Update with chosen
// milliseconds, so no real clock is involved. The fake sound manager logs what is played and the
// fixture's recorder collects the events, and the two helpers below turn these into counts.
class EarthQuake : public BoardFixture
{
protected:
    gametest::FakeSounds* sounds = new gametest::FakeSounds();
    std::unique_ptr<Kit::LevelBoard> board;

    EarthQuake()
    {
        // The fake and the sound's id are in place before a test can call Start, which plays the
        // sound.
        app->mSoundManager = sounds;
        gametest::RegisterSounds(*app, {{"SND_EARTHQUAKE", 7}});
        board = std::make_unique<Kit::LevelBoard>();
    }

    // The events manager is updated first, so that an event just sent is counted. The count covers
    // the whole test so far: asking again after one shake still gives 1.
    int EventsOf(int type)
    {
        Kit::GetEventsManager()->Update();
        return recorder.Count(type);
    }
    // Id 7 is the one the constructor registers for SND_EARTHQUAKE. rfind with position 0 matches
    // only at the start of a line, and the # keeps an id such as 70 from counting.
    int SoundsPlayed() const
    {
        int n = 0;
        for (const auto& line : sounds->log)
            n += line.rfind("Play 7#", 0) == 0 ? 1 : 0;
        return n;
    }
};

// The documented offset: the sine of the whole number taken in double, narrowed, times the strength.
float Offset(int factor, int elapsed, float strength)
{
    // The product stays an int (at most 80 * 1500 = 120000 here) and is taken as radians.
    // Narrowing comes before the multiplication, because the tests compare floats for exact
    // equality and another order could round differently.
    return float(std::sin(double(factor * elapsed))) * strength;
}

TEST_F(EarthQuake, AShakeOf10MsUpdatesRuns150UpdatesAndTheNextEndsItWithOneEvent48)
{
    Kit::EarthQuake& quake = *board->earthQuake;
    quake.Start(board.get(), 3.0f);
    EXPECT_TRUE(quake.active);
    EXPECT_EQ(1500, quake.durationMs);
    // Update 150 brings the elapsed time to 1500, equal to the duration, and the shake still runs:
    // it ends on going past the duration, not on reaching it.
    for (int i = 1; i <= 150; ++i) {
        quake.Update(10);
        ASSERT_TRUE(quake.active) << i;
        ASSERT_EQ(10 * i, quake.elapsedMs);
    }
    EXPECT_EQ(0, EventsOf(Kit::EventCode::EarthquakeEnded));
    // This step would make 1510, past 1500, so the shake stops and its elapsed time, offset and
    // strength go back to zero.
    quake.Update(10);
    EXPECT_FALSE(quake.active);
    EXPECT_EQ(0, quake.elapsedMs);
    EXPECT_EQ(0.0f, quake.offsetX);
    EXPECT_EQ(0.0f, quake.strength);
    // The end is the last event sent, and the shake sent it.
    ASSERT_EQ(1, EventsOf(Kit::EventCode::EarthquakeEnded));
    ASSERT_FALSE(recorder.events.empty());
    EXPECT_EQ(int32_t(Kit::EventCode::EarthquakeEnded), recorder.events.back().type);
    EXPECT_EQ(&quake, recorder.events.back().sender);
    quake.Update(10);
    EXPECT_EQ(1, EventsOf(Kit::EventCode::EarthquakeEnded)) << "an idle update sends nothing";
}

TEST_F(EarthQuake, AnIdleUpdateSendsNothingAndMovesNothing)
{
    Kit::EarthQuake& quake = *board->earthQuake;
    quake.Update(10);
    // 5000 ms is well past a shake's 1500, so an update that counted time while idle would send
    // the end event here.
    quake.Update(5000);
    EXPECT_EQ(0, EventsOf(Kit::EventCode::EarthquakeEnded));
    EXPECT_EQ(0, quake.elapsedMs);
    EXPECT_EQ(0.0f, quake.offsetY);
}

TEST_F(EarthQuake, StrengthThreeShakesWithinThreePixelsAndShiftsItemsByAtMostOne)
{
    Kit::EarthQuake& quake = *board->earthQuake;
    quake.Start(board.get(), 3.0f);
    quake.Update(10);
    // At 10 ms the angles are 80 * 10 = 800 and 45 * 10 = 450 radians: sin 800 is about 0.894 and
    // sin 450 about -0.683, each times 3.
    EXPECT_NEAR(2.682, quake.offsetX, 0.001);
    EXPECT_NEAR(-2.050, quake.offsetY, 0.001);
    EXPECT_EQ(Offset(80, 10, 3.0f), quake.offsetX);
    EXPECT_EQ(Offset(45, 10, 3.0f), quake.offsetY);
    for (int i = 2; i <= 150; ++i) {
        quake.Update(10);
        ASSERT_EQ(Offset(80, 10 * i, 3.0f), quake.offsetX) << i;
        ASSERT_EQ(Offset(45, 10 * i, 3.0f), quake.offsetY) << i;
        ASSERT_LE(std::fabs(quake.offsetX), 3.0f);
        ASSERT_LE(std::fabs(quake.offsetY), 3.0f);
        // The cast drops the fraction towards zero and the halving is in whole numbers: 2.682
        // becomes 2, then 1, and -2.050 becomes -2, then -1.
        const int shiftX = int(quake.offsetX) / 2, shiftY = int(quake.offsetY) / 2;
        ASSERT_TRUE(shiftX >= -1 && shiftX <= 1 && shiftY >= -1 && shiftY <= 1) << i;
    }
}

TEST_F(EarthQuake, TheFirstShakingFrameDrawsTheItemsOnePixelRightAndUp)
{
    board->SetBounds(0, 0, 64, 48);
    // The board is set up before the shake starts, since setting up a level board stops a running
    // shake.
    InitBoard(*board, 4, 3, 1, Level(Body(Item("rock", 1, 1), std::vector<std::string>(3, FreeRow(4)))));
    ASSERT_EQ(1u, board->items.size());
    auto cel = Solid(4, 4, 0xFFFF0000);
    board->items[0]->image = cel.get();
    board->items[0]->frame = 0;
    board->earthQuake->Start(board.get(), 3.0f);
    board->earthQuake->Update(10);
    // The shaken snapshot is drawn too; only the item drawn over it is looked at.
    board->earthQuake->active = false;
    auto canvas = Solid(64, 48, kBlack);
    Kit::Graphics g(canvas.get());
    board->OnDraw(&g);
    const int x = board->items[0]->x + board->items[0]->imageOffsetX + 1;
    const int y = board->items[0]->y + board->items[0]->imageOffsetY - 1;
    EXPECT_TRUE(SameColour(0xFFFF0000u, Pixel(*canvas, x, y)));
    EXPECT_TRUE(SameColour(0xFFFF0000u, Pixel(*canvas, x + 3, y + 3)));
    // The 4 x 4 picture would cover this pixel and the next one if it were drawn unshifted, so
    // they prove the move right and up.
    EXPECT_NE(0xFFFF0000u, Pixel(*canvas, x - 1, y + 3));
    EXPECT_NE(0xFFFF0000u, Pixel(*canvas, x, y + 4));
}

TEST_F(EarthQuake, TheSnapshotIsAlways1024By718AndEachStartTakesAFreshOneAndPlaysTheSound)
{
    // The bounds are much smaller than the snapshot, which shows that its size does not follow
    // them.
    board->SetBounds(0, 0, 200, 100);
    Kit::EarthQuake& quake = *board->earthQuake;
    EXPECT_EQ(1024, quake.snapshot->GetWidth());
    EXPECT_EQ(718, quake.snapshot->GetHeight());
    auto green = Solid(8, 8, 0xFF00FF00);
    auto blue = Solid(8, 8, 0xFF0000FF);
    // The water's picture is what the snapshot is checked by: pixel 3, 3 lies inside these 8 x 8
    // pixels. release() hands the image over to the shared pointer.
    board->water->baseCopy = Kit::SharedPtr<Kit::MemoryImage>(Solid(8, 8, 0xFF00FF00).release());
    quake.Start(board.get(), 3.0f);
    EXPECT_TRUE(SameColour(0xFF00FF00u, Pixel(*quake.snapshot, 3, 3)));
    EXPECT_EQ(1, SoundsPlayed());
    quake.Update(10);
    // Another colour before the second start tells a fresh snapshot from the first one kept.
    board->water->baseCopy = Kit::SharedPtr<Kit::MemoryImage>(Solid(8, 8, 0xFF0000FF).release());
    quake.Start(board.get(), 2.0f);
    EXPECT_TRUE(SameColour(0xFF0000FFu, Pixel(*quake.snapshot, 3, 3)));
    EXPECT_EQ(0, quake.elapsedMs) << "a restart begins again";
    EXPECT_EQ(2.0f, quake.strength);
    EXPECT_EQ(2, SoundsPlayed());
    EXPECT_EQ(1024, quake.snapshot->GetWidth());
}

TEST_F(EarthQuake, TheSnapshotIsDrawnWhiteAtHalfAlphaAtItsOffsets)
{
    Kit::EarthQuake& quake = *board->earthQuake;
    // The snapshot is painted directly and the offsets are set by hand, so Draw is tested without
    // Start or Update.
    quake.snapshotGraphics->SetColor(Kit::Color(200, 100, 0));
    quake.snapshotGraphics->FillRect(0, 0, 1024, 718);
    quake.offsetX = 2.0f;
    quake.offsetY = 1.0f;
    auto canvas = Solid(16, 16, kBlack);
    Kit::Graphics g(canvas.get());
    // A colour unlike the one Draw uses, so that the check at the end can tell whether it was put
    // back.
    g.SetColor(Kit::Color(10, 20, 30, 40));
    quake.Draw(&g);
    // Half of the snapshot's colour over black.
    const uint32_t inside = Pixel(*canvas, 5, 5);
    // In whole numbers 200 * 128 / 255 is 100 and 100 * 128 / 255 is 50; one step either way
    // allows for rounding in the blend.
    EXPECT_NEAR(200 * 128 / 255, Red(inside), 1);
    EXPECT_NEAR(100 * 128 / 255, Green(inside), 1);
    EXPECT_EQ(0, Blue(inside));
    EXPECT_TRUE(SameColour(kBlack, Pixel(*canvas, 1, 5))) << "shifted right by its offset";
    EXPECT_TRUE(SameColour(kBlack, Pixel(*canvas, 5, 0))) << "shifted down by its offset";
    EXPECT_EQ(Kit::Color(10, 20, 30, 40).mRed, g.GetColor().mRed) << "the context's state comes back";
    EXPECT_FALSE(g.GetColorizeImages());
}

TEST_F(EarthQuake, TheValleyBoardsInitLeavesARunningShake)
{
    // Set before InitBoard, which keeps the running shake for such a board and stops it for a
    // level board, as the second half shows.
    board->valleyMode = true;
    Kit::EarthQuake& quake = *board->earthQuake;
    quake.Start(board.get(), 3.0f);
    quake.Update(10);
    const float x = quake.offsetX;
    InitBoard(*board, 4, 3, -1, Level(Body("", std::vector<std::string>(3, FreeRow(4)))));
    EXPECT_TRUE(quake.active);
    EXPECT_EQ(10, quake.elapsedMs);
    EXPECT_EQ(x, quake.offsetX);

    auto level = std::make_unique<Kit::LevelBoard>();
    level->earthQuake->Start(level.get(), 3.0f);
    InitBoard(*level, 4, 3, 1, Level(Body("", std::vector<std::string>(3, FreeRow(4)))));
    EXPECT_FALSE(level->earthQuake->active) << "a level board starts still";
}

} // namespace
