// The bird over the level and the fish in its water, on small boards with their own "bird" and
// "fishes1" templates: the bird's start, routes, glide and flaps and its shadow; the fish frozen
// but for one jump at a time; the managers idle without their templates.
#include "game/BoardTestSupport.h"
#include "game/DrawTestSupport.h"

#include "dialogs/OpenTraceFile.h"

#include "game/MultiAnimObject.h"
#include "game/NPlayer.h"
#include "game/items/Animation.h"
#include "game/managers/BirdManager.h"
#include "game/managers/FishManager.h"

#include "duzeze/appframework/app/AppBase.h"
#include "duzeze/appframework/core/Random.h"
#include "duzeze/appframework/graphics/Graphics.h"
#include "platform/sys/Clock.h"
#include "tavro/EventCode.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace boardtest;
using Kit::LevelBoard;
using Kit::SharedPtr;
namespace EventCode = Kit::EventCode;

int& Sounds()
{
    static int count = 0;
    return count;
}

void CountSound(const char* what, const std::string& /*name*/)
{
    if (std::string(what) == "play") ++Sounds();
}

// How often the text occurs in the trace.
int TraceCount(const std::string& text)
{
    const std::string trace = tracetest::OpenTraceText();
    int n = 0;
    for (size_t at = trace.find(text); at != std::string::npos; at = trace.find(text, at + 1))
        ++n;
    return n;
}

const char* const kNoBird = "BirdManager: the level's templates lack \"bird\"; no bird flies";
const char* const kNoFish = "FishManager: the level's templates lack \"fishes1\"; the fish stay still";

class DecorBoard : public BoardFixture
{
protected:
    plat::ManualClock clock{uint64_t(5000) * 1000};
    std::unique_ptr<LevelBoard> board = std::make_unique<LevelBoard>();

    DecorBoard()
    {
        plat::SetClock(&clock);
        EXPECT_TRUE(app->mResourceManager->LoadResources("DECOR")) << app->mResourceManager->GetErrorText();
        Kit::NPlayer::Instance()->mSoundObserver = &CountSound;
        Sounds() = 0;
        SeedRandom(38);
    }
    ~DecorBoard() override
    {
        Kit::NPlayer::Instance()->mSoundObserver = nullptr;
        board.reset();
        plat::SetClock(nullptr);
    }

    // Adds templates to the fixture's shared group.
    static void AddTemplates(const std::string& templates)
    {
        const std::string path = "res/xml/levels/templates.xml";
        std::ifstream in(path, std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        in.close();
        const size_t at = text.find("<different>");
        ASSERT_NE(std::string::npos, at);
        text.insert(at + std::string("<different>").size(), templates);
        ContentRoot::Write(path, text);
    }
    static std::string Bird(int latency, int waitMin, int waitMax)
    {
        return "<template name=\"bird\" type=\"settings\" image=\"DECOR_BIRD\" image_shadow=\"DECOR_BIRD_SHADOW\">"
               "<gamevalues start_latency=\"" + std::to_string(latency) + "\" no_anim_time_min=\"" +
               std::to_string(waitMin) + "\" no_anim_time_max=\"" + std::to_string(waitMax) + "\"/></template>";
    }
    static std::string Fishes(int intervalMin, int intervalMax)
    {
        return "<template name=\"fishes1\" type=\"settings\"><gamevalues no_anim_time_min=\"" +
               std::to_string(intervalMin) + "\" no_anim_time_max=\"" + std::to_string(intervalMax) +
               "\"/></template>";
    }
    // A fish that jumps once (one run of the 3-frame strip, 200 ms) with a sound at its frame 1.
    static std::string Jumper()
    {
        return "<template name=\"jumper\" type=\"animation\" subtype=\"fishes\">"
               "<gamevalues no_anim_time_min=\"300\" no_anim_time_max=\"300\" image2=\"DECOR_ANIM_A\" "
               "sound2=\"SND_SPLASH\" frame2=\"1\"/></template>";
    }

    // A level with a task that nothing counts and a long clock, so that nothing ends it.
    void Start(const std::string& items = "")
    {
        InitBoard(*board, 8, 6, 0,
                  Level(Body(Item("castle", 0, 0) + items, std::vector<std::string>(6, FreeRow(8)),
                             "leveltime_ms=\"700000\"") +
                        "<taskslist><task complete_count=\"1\" complete_tag=\"never\" text=\"T\"/></taskslist>"));
        Kit::GetEventsManager()->Update();
    }
    void Step(uint64_t ms)
    {
        clock.AdvanceMs(ms);
        board->OnUpdate();
    }
    Kit::BirdManager& Bird() { return *board->birdManager; }

    // Nothing drawn on the canvas.
    static bool Clear(Kit::MemoryImage& canvas)
    {
        const uint32_t* bits = canvas.GetPixels();
        for (int i = 0; i < canvas.mWidth * canvas.mHeight; ++i)
            if (bits[i] != 0) return false;
        return true;
    }

    // The bird and its shadow drawn on a clear canvas moved right by the offset.
    std::unique_ptr<Kit::MemoryImage> DrawBird(int offsetX = 0)
    {
        auto canvas = drawtest::Solid(160, 200, 0);
        Kit::Graphics g(canvas.get());
        g.Translate(offsetX, 0);
        Bird().Draw(g);
        return canvas;
    }
};

using Birds = DecorBoard;
using Fish = DecorBoard;

// The first bird takes off 5 s after the board's first update, counted before the start click
// as well as while the level runs.
TEST_F(Birds, TheFirstFlightComesAfterTheStartLatency)
{
    AddTemplates(Bird(5000, 1000, 1000));
    for (bool running : {false, true}) {
        Start();
        if (running) {
            Kit::GetEventsManager()->Send(EventCode::StartClock, this);
            Kit::GetEventsManager()->Update();
        }
        ASSERT_EQ(running, board->running);
        for (int i = 1; i <= 50; ++i) {
            Step(100);
            ASSERT_FALSE(Bird().flying) << i * 100 << " ms";
        }
        Step(100);
        EXPECT_TRUE(Bird().flying) << "running " << running;
    }
}

// The four routes: start side and half, velocity and the row of the strip.
TEST_F(Birds, EachRouteHasItsStartVelocityAndRow)
{
    AddTemplates(Bird(5000, 1000, 1000));
    Start();
    struct Case {
        int route;
        float startX, lowY, highY, vx, vy;
        int row;
    };
    const std::vector<Case> cases = {
        {0, -8.0f, 0.0f, 359.0f, 60.0f, 40.0f, 1},
        {1, 1032.0f, 0.0f, 359.0f, -60.0f, 40.0f, 0},
        {2, -8.0f, 359.0f, 718.0f, 60.0f, -40.0f, 2},
        {3, 1032.0f, 359.0f, 718.0f, -60.0f, -40.0f, 3},
    };
    for (const Case& c : cases)
        for (int trial = 0; trial < 20; ++trial) {
            Bird().Launch(c.route);
            EXPECT_TRUE(Bird().flying);
            EXPECT_EQ(c.startX, Bird().BirdX()) << c.route;
            EXPECT_GE(Bird().BirdY(), c.lowY) << c.route;
            EXPECT_LE(Bird().BirdY(), c.highY) << c.route;
            EXPECT_EQ(c.vx, Bird().velocityX) << c.route;
            EXPECT_EQ(c.vy, Bird().velocityY) << c.route;
            const auto& parts = Bird().animation->parts;
            ASSERT_EQ(4u, parts.size());
            for (const auto& part : parts)
                EXPECT_EQ(c.row, part.sequence) << c.route;
            // The glide: frame 2 held for 2 to 4 s; then the row played three times.
            EXPECT_TRUE(parts[0].still);
            EXPECT_EQ(2, parts[0].startFrame);
            EXPECT_EQ(2000, parts[0].startDelayMin);
            EXPECT_EQ(4000, parts[0].startDelayMax);
            for (size_t i = 1; i < 4; ++i) {
                EXPECT_FALSE(parts[i].still);
                EXPECT_EQ(0, parts[i].startFrame);
            }
        }
}

// A bird on route 2 starting at y 359 and flying up at 40 pixels per second is gone after
// (359 + 153 + h) / 40 s, h the cel height (8): 13 s. One on route 0 from y 0 flies down for
// (718 + h) / 40 s, although it has left the right side 1.2 s before: only the height counts.
TEST_F(Birds, AFlightEndsOnceTheBirdHasPassedTheTopOrBottom)
{
    AddTemplates(Bird(5000, 1000, 1000));
    Start();
    struct Case {
        int route;
        float startY;
        int ms;
        float endX;
    };
    for (const Case& c : {Case{2, 359.0f, 13000, 772.0f}, Case{0, 0.0f, 18150, 1081.0f}}) {
        Bird().Launch(c.route);
        Bird().animation->y = c.startY;
        int flown = 0;
        while (Bird().flying && flown < 30000) {
            Bird().Update(10);
            flown += 10;
        }
        EXPECT_NEAR(c.ms, flown, 20) << c.route;
        EXPECT_NEAR(c.endX, Bird().BirdX(), 1.5f) << c.route;
    }
}

// The bird glides on frame 2 of its row for 2 to 4 s, then flaps the row three times, and so on;
// its shadow is the same cel 53 pixels left and 153 below.
TEST_F(Birds, TheBirdGlidesThenFlapsWithItsShadowBelow)
{
    AddTemplates(Bird(5000, 1000, 1000));
    Start();
    Bird().Launch(3);
    // Held in place to be seen: at (80, 20), its shadow at (27, 173).
    Bird().velocityX = Bird().velocityY = 0.0f;
    Bird().animation->x = 80.0f;
    Bird().animation->y = 20.0f;
    // The cel drawn at a point: the bird's cels have red (n + 1) * 16, the shadow's green (blending
    // takes a few steps off).
    auto birdCel = [](uint32_t argb) { return (drawtest::Red(argb) + 8) / 16 - 1; };
    auto shadowCel = [](uint32_t argb) { return (drawtest::Green(argb) + 8) / 16 - 1; };

    std::vector<std::pair<int, int>> runs; // (cel, ms shown)
    for (int t = 0; t < 12000; t += 10) {
        auto canvas = DrawBird();
        const int cel = birdCel(drawtest::Pixel(*canvas, 80, 20));
        ASSERT_EQ(cel, shadowCel(drawtest::Pixel(*canvas, 27, 173))) << t;
        if (runs.empty() || runs.back().first != cel) runs.push_back({cel, 0});
        runs.back().second += 10;
        Bird().Update(10);
    }
    ASSERT_GE(runs.size(), 15u);
    for (size_t cycle = 0; cycle < 2; ++cycle) {
        const size_t at = cycle * 7;
        EXPECT_EQ(11, runs[at].first) << "glide on frame 2 of row 3";
        EXPECT_GE(runs[at].second, 2000);
        EXPECT_LE(runs[at].second, 4020);
        for (size_t flap = 0; flap < 3; ++flap) {
            EXPECT_EQ(9, runs[at + 1 + 2 * flap].first);
            EXPECT_EQ(10, runs[at + 2 + 2 * flap].first);
            EXPECT_EQ(100, runs[at + 1 + 2 * flap].second);
        }
    }
}

// Before its first flight neither the bird nor its shadow is drawn; from then on both are.
TEST_F(Birds, NothingIsDrawnBeforeTheFirstFlight)
{
    AddTemplates(Bird(5000, 1000, 1000));
    Start();
    // Moved right so that the origin's shadow (-53, 153) would be on the canvas.
    EXPECT_TRUE(Clear(*DrawBird(60)));
    Step(100);
    EXPECT_TRUE(Clear(*DrawBird(60)));

    Bird().Launch(0);
    Bird().animation->x = 20.0f;
    Bird().animation->y = 20.0f;
    const auto drawn = DrawBird(60);
    EXPECT_NE(0u, drawtest::Pixel(*drawn, 80, 20));
    EXPECT_NE(0u, drawtest::Pixel(*drawn, 27, 173));
}

// With equal ends of the range, the waits between flights are all the same.
TEST_F(Birds, AOnePointRangeGivesFixedWaits)
{
    AddTemplates(Bird(0, 3000, 3000));
    Start();
    std::vector<int> waits;
    int landedAt = -1;
    bool flying = false;
    for (int t = 0; t < 120000; t += 10) {
        Bird().Update(10);
        if (flying && !Bird().flying) landedAt = t;
        if (!flying && Bird().flying && landedAt >= 0) waits.push_back(t - landedAt);
        flying = Bird().flying;
    }
    ASSERT_GE(waits.size(), 3u);
    for (int wait : waits)
        EXPECT_EQ(waits[0], wait);
    EXPECT_NEAR(3000, waits[0], 20);
}

// A level without the "bird" template has no bird and says so once in the trace.
TEST_F(Birds, ALevelWithoutTheBirdTemplateHasNoBird)
{
    AddTemplates(Fishes(1000, 1000));
    const int before = TraceCount(kNoBird), fishBefore = TraceCount(kNoFish);
    Start();
    EXPECT_EQ(before + 1, TraceCount(kNoBird));
    EXPECT_EQ(fishBefore, TraceCount(kNoFish)) << "the fish template is there";
    for (int i = 0; i < 300; ++i)
        Step(100);
    EXPECT_FALSE(Bird().flying);
    EXPECT_TRUE(Clear(*DrawBird(60)));
    EXPECT_EQ(before + 1, TraceCount(kNoBird));
}

// At set-up every fish is frozen with its pause counted as done; then one fish per interval jumps
// once, with its sound, and freezes again.
TEST_F(Fish, OneFishJumpsPerInterval)
{
    AddTemplates(Fishes(1000, 1000) + Jumper());
    Start(Item("jumper", 3, 2) + Item("jumper", 5, 2) + Item("jumper", 6, 4));
    ASSERT_EQ(3u, board->fishManager->fish.size());
    for (const auto& fish : board->fishManager->fish) {
        EXPECT_FALSE(fish->running);
        EXPECT_TRUE(fish->singleShot);
        EXPECT_EQ(fish->pauseLength, fish->pauseTime);
        EXPECT_EQ(nullptr, fish->currentImage);
    }
    std::vector<int> releases;
    int shown = 0;
    for (int t = 10; t <= 4500; t += 10) {
        std::vector<bool> before;
        for (const auto& fish : board->fishManager->fish)
            before.push_back(fish->running);
        Step(10);
        int running = 0;
        for (size_t i = 0; i < board->fishManager->fish.size(); ++i) {
            const auto& fish = board->fishManager->fish[i];
            running += fish->running ? 1 : 0;
            shown += fish->currentImage ? 1 : 0;
            if (fish->running && !before[i]) releases.push_back(t);
        }
        ASSERT_LE(running, 1) << t;
    }
    // Every 1010 ms (the interval, then the step that releases).
    EXPECT_EQ((std::vector<int>{1010, 2020, 3030, 4040}), releases);
    EXPECT_EQ(4, Sounds());
    // Each jump is one 200 ms run of the strip.
    EXPECT_EQ(4 * 20, shown);
    for (const auto& fish : board->fishManager->fish)
        EXPECT_FALSE(fish->running);
}

// With equal ends of the range the jumps come at fixed intervals, whichever fish jumps.
TEST_F(Fish, AOnePointRangeGivesFixedIntervals)
{
    AddTemplates(Fishes(700, 700) + Jumper());
    Start(Item("jumper", 3, 2) + Item("jumper", 5, 2));
    Kit::FishManager& manager = *board->fishManager;
    std::vector<int> releases;
    for (int t = 10; t <= 20000; t += 10) {
        const int32_t before = manager.waited;
        manager.Update(10);
        if (manager.waited == 0 && before != 0) releases.push_back(t);
    }
    ASSERT_GE(releases.size(), 20u);
    for (size_t i = 1; i < releases.size(); ++i)
        EXPECT_EQ(710, releases[i] - releases[i - 1]);
}

// A level without fish: the manager waits out its interval and then does nothing, at every update.
TEST_F(Fish, ALevelWithoutFishKeepsTheManagerIdle)
{
    AddTemplates(Fishes(500, 500));
    Start();
    Kit::FishManager& manager = *board->fishManager;
    EXPECT_TRUE(manager.fish.empty());
    for (int i = 0; i < 100; ++i)
        Step(100);
    EXPECT_EQ(500, manager.interval);
    EXPECT_GE(manager.waited, 500);
    EXPECT_EQ(0, Sounds());
}

// A level without the "fishes1" template keeps its fish still and says so once in the trace.
TEST_F(Fish, ALevelWithoutTheFishTemplateKeepsItsFishStill)
{
    AddTemplates(Jumper());
    const int before = TraceCount(kNoFish);
    Start(Item("jumper", 3, 2));
    EXPECT_EQ(before + 1, TraceCount(kNoFish));
    for (int i = 0; i < 100; ++i)
        Step(100);
    ASSERT_EQ(1u, board->fishManager->fish.size());
    EXPECT_FALSE(board->fishManager->fish[0]->running);
    EXPECT_EQ(nullptr, board->fishManager->fish[0]->currentImage);
    EXPECT_EQ(0, Sounds());
}

} // namespace
