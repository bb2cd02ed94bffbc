// The effects layer's comets: where they start and how they leave, their speed and sway, the bonus
// comet's target and picture, the rocket loops, what an arrival plays and sends, the board
// without a level manager, clicks passing through, and 100 flights that all arrive.
#include "game/BoardTestSupport.h"
#include "game/SoundFakes.h"

#include "game/interface/ELParticle.h"
#include "game/interface/EffectsLayer.h"

#include "duzeze/appframework/core/Random.h"
#include "duzeze/appframework/widgets/WidgetManager.h"
#include "effects/NPyroEffect.h"
#include "tavro/CompleteEvent.h"
#include "tavro/EventCode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace boardtest;
using Kit::ELParticle;

// Every item of a moving-items array, placed or still waiting for its slot.
template <class Array> std::vector<Kit::IMoveItem*> Held(Array& array)
{
    std::vector<Kit::IMoveItem*> held;
    for (Kit::IMoveItem* item : array.items)
        if (item) held.push_back(item);
    // The requires test is settled at compile time for each array type, so an array without a
    // pending list still compiles and only its items are read. Placed items come first in the
    // result, waiting ones after them.
    if constexpr (requires { array.pending; })
        for (Kit::IMoveItem* item : array.pending)
            if (item) held.push_back(item);
    return held;
}

template <class T, class Array> std::vector<T*> HeldOf(Array& array)
{
    std::vector<T*> found;
    // The cast filters by dynamic type, so one array may hold comets and effects side by side and
    // a caller gets only the kind it asks for.
    for (Kit::IMoveItem* item : Held(array))
        if (auto* typed = dynamic_cast<T*>(item)) found.push_back(typed);
    return found;
}

// Events 50 (with the complete event's text) and 11, in order.
class ArrivalRecorder : public Kit::EventListener
{
public:
    // The fields are copied out of the event during delivery, so a test can read them after the
    // queue has moved on.
    struct Arrival
    {
        int32_t type;
        void* sender;
        std::string text;
        intptr_t param1;
    };
    std::vector<Arrival> arrivals;
    void OnEvent(Kit::Event* event) override
    {
        if (event->type != Kit::EventCode::TaskCometArrived && event->type != Kit::EventCode::BonusActivated) return;
        // Not every recorded event needs to be a complete event: for another type the cast gives
        // null and the text stays empty, while type, sender and param1 are still kept.
        auto* complete = dynamic_cast<Kit::CompleteEvent*>(event);
        arrivals.push_back({event->type, event->sender, complete ? complete->text : std::string(), event->param1});
    }
    int Count(int32_t type) const
    {
        return int(std::count_if(arrivals.begin(), arrivals.end(), [&](const Arrival& a) { return a.type == type; }));
    }
};

// These numbers are registered for the sound names in the fixture's constructor and turn up again
// in the fake's log, where Plays() looks for them.
enum SoundId
{
    kRocket = 1,
    kTaskOnPanel,
    kBonusOnPanel,
    kAcceleration,
    kClock,
};

// The fixture shares its name with the class under test. Inside it the bare name means the
// fixture, so the layer must be written as Kit::EffectsLayer.
class EffectsLayer : public BoardFixture
{
protected:
    gametest::FakeSounds* sounds = new gametest::FakeSounds();
    std::unique_ptr<Kit::LevelBoard> board = std::make_unique<Kit::LevelBoard>();
    std::unique_ptr<Kit::EffectsLayer> layer = std::make_unique<Kit::EffectsLayer>();
    ArrivalRecorder arrivals;

    EffectsLayer()
    {
        app->mSoundManager = sounds;
        gametest::RegisterSounds(*app, {{"SND_ROCKET", kRocket},
                                        {"SND_TASK_ON_PANEL", kTaskOnPanel},
                                        {"SND_BONUS_ON_PANEL", kBonusOnPanel},
                                        {"SND_BONUS_ACCELERATION", kAcceleration},
                                        {"SND_BONUS_CLOCK", kClock}});
        EXPECT_TRUE(app->mResourceManager->LoadResources("FX_LAYER")) << app->mResourceManager->GetErrorText();
        InitBoard(*board, 6, 5, 1, Level(Body(Item("castle", 0, 0), std::vector<std::string>(5, FreeRow(6)))));
        Kit::GetEventsManager()->AddListener(&arrivals);
        // The link goes both ways: the layer reaches the level manager through its board, and the
        // board knows its layer. The destructor has to undo the board's side before the layer is
        // deleted.
        layer->board = board.get();
        board->effectsLayer = layer.get();
        // A fixed seed makes the random start velocities, and so the number of updates a flight
        // takes, the same in every run.
        SeedRandom(7);
    }
    ~EffectsLayer() override
    {
        // The board outlives the layer by a few lines, so its pointer is cleared first and never
        // refers to a deleted layer.
        board->effectsLayer = nullptr;
        layer.reset();
        // The player is a shared instance, not part of the fixture. Rocket loops of comets still
        // in flight would otherwise stay listed and be counted by Loops() in a later test.
        Kit::NPlayer::Instance()->StopAllSounds();
        board.reset();
    }
    int Plays(int id) const
    {
        // The closing # keeps ids apart: for id 1 the prefix is "Play 1#", which does not match an
        // entry beginning "Play 10#".
        const std::string prefix = "Play " + std::to_string(id) + "#";
        return int(std::count_if(sounds->log.begin(), sounds->log.end(),
                                 [&](const std::string& l) { return l.rfind(prefix, 0) == 0; }));
    }
    static int Loops()
    {
        const auto& loops = Kit::NPlayer::Instance()->mLoopedSounds;
        return int(std::count_if(loops.begin(), loops.end(), [](const auto& l) { return l.mName == "SND_ROCKET"; }));
    }
    ELParticle* OnlyComet()
    {
        const auto comets = HeldOf<ELParticle>(layer->comets);
        EXPECT_EQ(1u, comets.size());
        // A wrong count is reported but does not stop the test, so the result can be null and
        // callers assert on it before using the comet.
        return comets.empty() ? nullptr : comets.front();
    }
    // Updates by 10 ms and delivers the events; the number of updates until the count of arrivals
    // reached n, or -1.
    int UpdatesUntilArrivals(size_t n, int limit = 500)
    {
        for (int u = 1; u <= limit; ++u) {
            layer->UpdateEffects(10);
            // Arrivals are queued, and the recorder hears of them only when the manager runs.
            // Running it after each layer update counts an arrival in the update that caused it.
            Kit::GetEventsManager()->Update();
            // Several comets may arrive in one update, so the count can jump past n; testing for
            // equality could miss it.
            if (arrivals.arrivals.size() >= n) return u;
        }
        return -1;
    }
};

TEST_F(EffectsLayer, ACometStartsBelowItsBoardPointAndLeavesAwayFromTheNearerEdge)
{
    const struct
    {
        float fromY;
        // The cases sit on both sides of the switch. With the offset of 58, 325 starts at 383 and
        // 326 at 384, which is half of the layer's height of 768; from there on the comet leaves
        // upwards.
        bool down;
    } cases[] = {{100.0f, true}, {325.0f, true}, {326.0f, false}, {400.0f, false}};
    for (const auto& c : cases) {
        // Direction and speed are random, so each start point is tried with twenty seeds to check
        // the limits rather than one lucky draw.
        for (uint32_t seed = 1; seed <= 20; ++seed) {
            SeedRandom(seed);
            layer->comets.Clear();
            layer->StartTaskComet("road_1", FPoint(100.0f, c.fromY), FPoint(500.0f, 10.0f));
            ELParticle* comet = OnlyComet();
            ASSERT_NE(nullptr, comet);
            EXPECT_FLOAT_EQ(100.0f, comet->startX);
            EXPECT_FLOAT_EQ(c.fromY + 58.0f, comet->startY);
            EXPECT_EQ(c.down, comet->startVy > 0.0f) << c.fromY << " seed " << seed;
            const float speed = std::hypot(comet->startVx, comet->startVy);
            // The speed is recomputed from its two float components, so the lower limit allows for
            // a little rounding. The upper limit, 525, is one and a half times 350.
            EXPECT_GE(speed, 350.0f - 0.01f);
            EXPECT_LT(speed, 525.0f);
            EXPECT_EQ(16.0f, comet->swayAmplitude);
            EXPECT_EQ(16.0f, comet->swayFrequency);
            EXPECT_EQ(1500.0f, comet->attraction);
            EXPECT_FLOAT_EQ(0.98f, comet->damping);
            EXPECT_EQ(1.0f, comet->alpha);
            EXPECT_EQ(layer.get(), comet->deathListener);
            auto* trail = dynamic_cast<Kit::NPyroEffect*>(comet->carried);
            ASSERT_NE(nullptr, trail);
            EXPECT_EQ("./res/fx/CometTask.pyro", trail->fileName);
            EXPECT_FLOAT_EQ(c.fromY + 58.0f, trail->y);
        }
    }
}

TEST_F(EffectsLayer, ABonusCometFliesToTheBonusSlotWithItsKindsRowATaskCometWithoutPicture)
{
    Kit::Image* icons = LookupImage("IMG_SH_BONUS", true);
    const struct
    {
        int32_t kind;
        int32_t row;
    } cases[] = {{1, 0}, {2, 1}, {3, 2}, {4, 3}, {0, 0}, {6, 6}};
    // Kinds 1 to 4 use the row one below their number, so kind 3 gives row 2. The tried kinds
    // outside that range, 0 and 6, keep their number as the row.
    for (const auto& c : cases) {
        layer->comets.Clear();
        layer->StartBonusComet(c.kind, FPoint(300.0f, 300.0f));
        ELParticle* comet = OnlyComet();
        ASSERT_NE(nullptr, comet);
        EXPECT_TRUE(comet->isBonusComet);
        EXPECT_FALSE(comet->isTaskComet);
        EXPECT_EQ(c.kind, comet->bonusKind);
        EXPECT_EQ(910.0f, comet->targetX);
        EXPECT_EQ(24.0f, comet->targetY);
        EXPECT_EQ(icons, comet->image);
        EXPECT_EQ(c.row, comet->celRow) << c.kind;
        auto* trail = dynamic_cast<Kit::NPyroEffect*>(comet->carried);
        ASSERT_NE(nullptr, trail);
        EXPECT_EQ("./res/fx/CometBonus.pyro", trail->fileName);
    }
    layer->comets.Clear();
    layer->StartTaskComet("road_1", FPoint(300.0f, 300.0f), FPoint(120.0f, 10.0f));
    ELParticle* task = OnlyComet();
    ASSERT_NE(nullptr, task);
    EXPECT_TRUE(task->isTaskComet);
    EXPECT_EQ(nullptr, task->image);
    EXPECT_EQ(120.0f, task->targetX);
    EXPECT_EQ(10.0f, task->targetY);
}

TEST_F(EffectsLayer, EachCometInFlightPlaysARocketLoopThatItsArrivalStops)
{
    layer->StartTaskComet("a", FPoint(100.0f, 100.0f), FPoint(200.0f, 10.0f));
    layer->StartTaskComet("b", FPoint(800.0f, 600.0f), FPoint(300.0f, 10.0f));
    EXPECT_EQ(2, Loops());
    size_t seen = 0;
    for (int u = 0; u < 500 && arrivals.arrivals.size() < 2; ++u) {
        layer->UpdateEffects(10);
        Kit::GetEventsManager()->Update();
        // The loops are compared only when the count changes. If both comets land in the same
        // update, seen goes from 0 to 2 and no loop may remain.
        if (arrivals.arrivals.size() != seen) {
            seen = arrivals.arrivals.size();
            EXPECT_EQ(2 - int(seen), Loops()) << "after arrival " << seen;
        }
    }
    EXPECT_EQ(2u, arrivals.arrivals.size());
    EXPECT_EQ(0, Loops());
}

TEST_F(EffectsLayer, ATaskArrivalLeavesTheTrailToDieOutExplodesAndSends50WithItsTag)
{
    for (const std::string tag : {"road_1", ""}) {
        layer->comets.Clear();
        layer->bursts.Clear();
        arrivals.arrivals.clear();
        sounds->log.clear();
        layer->StartTaskComet(tag, FPoint(100.0f, 300.0f), FPoint(400.0f, 10.0f));
        ELParticle* comet = OnlyComet();
        ASSERT_NE(nullptr, comet);
        auto* trail = dynamic_cast<Kit::NPyroEffect*>(comet->carried);
        ASSERT_NE(nullptr, trail);
        // The arrival is called directly, without a flight. The comet has not moved from its
        // start, so an explosion at (400, 10) shows that the target is used and not the comet's
        // position.
        layer->OnParticleDeath(comet);
        // The trail passes from the comet to the bursts. The comet must let go of it, or deleting
        // the comet could take the fading trail along.
        EXPECT_EQ(nullptr, comet->carried);
        EXPECT_FALSE(trail->emitting);
        const auto effects = HeldOf<Kit::NPyroEffect>(layer->bursts);
        ASSERT_EQ(2u, effects.size());
        EXPECT_TRUE(std::find(effects.begin(), effects.end(), trail) != effects.end()) << "the trail is in the bursts";
        // The order of the two effects in the bursts is left open, so the explosion is whichever
        // one is not the trail.
        Kit::NPyroEffect* explosion = effects[0] == trail ? effects[1] : effects[0];
        EXPECT_EQ("./res/fx/ExplosionTask.pyro", explosion->fileName);
        EXPECT_EQ(400.0f, explosion->x);
        EXPECT_EQ(10.0f, explosion->y);
        EXPECT_EQ(1, Plays(kTaskOnPanel));
        EXPECT_EQ(0, Plays(kBonusOnPanel));
        Kit::GetEventsManager()->Update();
        ASSERT_EQ(1u, arrivals.arrivals.size());
        EXPECT_EQ(Kit::EventCode::TaskCometArrived, arrivals.arrivals[0].type);
        EXPECT_EQ(layer.get(), arrivals.arrivals[0].sender);
        EXPECT_EQ(tag, arrivals.arrivals[0].text);
        EXPECT_EQ(0, arrivals.arrivals[0].param1);
    }
}

TEST_F(EffectsLayer, ABonusArrivalStartsTheBonusSends11AndPlaysTheKindsSound)
{
    const struct
    {
        int32_t kind;
        int acceleration, clock;
    } cases[] = {{1, 1, 0}, {2, 0, 1}, {3, 0, 0}, {4, 0, 0}};
    board->levelManager->bonusMs = 12000;
    for (const auto& c : cases) {
        layer->comets.Clear();
        layer->bursts.Clear();
        arrivals.arrivals.clear();
        sounds->log.clear();
        // The manager is shared by all cases. Without this reset, the bonus and time left by the
        // previous kind could hide an arrival that started nothing.
        board->levelManager->activeBonus = 0;
        board->levelManager->bonusRemainingMs = 0;
        layer->StartBonusComet(c.kind, FPoint(500.0f, 500.0f));
        ELParticle* comet = OnlyComet();
        ASSERT_NE(nullptr, comet);
        layer->OnParticleDeath(comet);
        EXPECT_EQ(c.kind, board->levelManager->activeBonus);
        EXPECT_EQ(12000, board->levelManager->bonusRemainingMs);
        EXPECT_EQ(1, Plays(kBonusOnPanel)) << c.kind;
        EXPECT_EQ(0, Plays(kTaskOnPanel)) << c.kind;
        EXPECT_EQ(c.acceleration, Plays(kAcceleration)) << c.kind;
        EXPECT_EQ(c.clock, Plays(kClock)) << c.kind;
        bool exploded = false;
        // The bursts may hold other effects as well, such as the comet's trail, so the explosion
        // is searched for by file and by the bonus target's position.
        for (Kit::NPyroEffect* effect : HeldOf<Kit::NPyroEffect>(layer->bursts))
            if (effect->fileName == "./res/fx/ExplosionBonus.pyro" && effect->x == 910.0f && effect->y == 24.0f)
                exploded = true;
        EXPECT_TRUE(exploded) << c.kind;
        Kit::GetEventsManager()->Update();
        ASSERT_EQ(1u, arrivals.arrivals.size());
        EXPECT_EQ(Kit::EventCode::BonusActivated, arrivals.arrivals[0].type);
        // Unlike a task arrival, which the layer sends itself, this event names the level manager
        // as sender and carries the kind in param1.
        EXPECT_EQ(board->levelManager.Get(), arrivals.arrivals[0].sender);
        EXPECT_EQ(c.kind, arrivals.arrivals[0].param1);
    }
}

TEST_F(EffectsLayer, ABonusArrivalWithoutALevelManagerThrows)
{
    layer->StartBonusComet(2, FPoint(500.0f, 500.0f));
    ELParticle* comet = OnlyComet();
    ASSERT_NE(nullptr, comet);
    // This second reference keeps the manager alive while the board's own pointer is empty, so it
    // can be put back afterwards.
    const Kit::SharedPtr<Kit::LevelManager> kept = board->levelManager;
    board->levelManager = Kit::SharedPtr<Kit::LevelManager>();
    EXPECT_THROW(layer->OnParticleDeath(comet), yasper::NullPointerException);
    board->levelManager = kept;
    layer->board = nullptr;
    layer->StartBonusComet(2, FPoint(500.0f, 500.0f));
    const auto comets = HeldOf<ELParticle>(layer->comets);
    // The first comet was never cleared and may still be held, so OnlyComet() does not fit here;
    // the last one found is used.
    ASSERT_FALSE(comets.empty());
    EXPECT_THROW(layer->OnParticleDeath(comets.back()), yasper::NullPointerException);
}

TEST_F(EffectsLayer, APressOverACometReachesTheBoard)
{
    Kit::WidgetManager* widgets = app->mWidgetManager;
    board->SetBounds(0, 54, 1024, 714);
    widgets->AddChild(board.get());
    // The layer is added after the board and so lies above it. The lookup must pass through the
    // layer to find the board.
    widgets->AddChild(layer.get());
    layer->StartTaskComet("road_1", FPoint(300.0f, 300.0f), FPoint(500.0f, 10.0f));
    layer->UpdateEffects(10);
    ELParticle* comet = OnlyComet();
    ASSERT_NE(nullptr, comet);
    EXPECT_EQ(0, layer->mX);
    EXPECT_EQ(0, layer->mY);
    EXPECT_EQ(1024, layer->mWidth);
    EXPECT_EQ(768, layer->mHeight);
    int32_t localX = 0, localY = 0;
    // The layer starts at (0, 0), so the comet's position in the layer can be used directly as a
    // screen position.
    EXPECT_EQ(board.get(), widgets->GetWidgetAt(int32_t(comet->x), int32_t(comet->y), &localX, &localY));
    // The fixture owns both widgets. They leave the manager before the destructor deletes them, so
    // it keeps no pointer to a deleted widget.
    widgets->RemoveChild(layer.get());
    widgets->RemoveChild(board.get());
}

TEST_F(EffectsLayer, AHundredCometsFromAllOverTheBoardEachArriveWithinFiveSeconds)
{
    SeedRandom(1234);
    for (int i = 0; i < 100; ++i) {
        // The starts form a grid of ten by ten: comet 37 starts from (712, 215) and flies to x =
        // 376. Together they cover x from 12 to 912 and y from 5 to 635.
        const float fromX = float((i % 10) * 100 + 12);
        const float fromY = float((i / 10) * 70 + 5);
        layer->StartTaskComet("t" + std::to_string(i), FPoint(fromX, fromY), FPoint(float(80 + 8 * i), 10.0f));
    }
    EXPECT_EQ(100, Loops());
    // The default limit of 500 updates of 10 ms is the five seconds of the test's name; -1 means
    // that some comet was still missing by then.
    const int updates = UpdatesUntilArrivals(100);
    EXPECT_GT(updates, 0);
    EXPECT_EQ(100, arrivals.Count(Kit::EventCode::TaskCometArrived));
    EXPECT_EQ(0, Loops());
    std::vector<std::string> tags;
    for (const auto& a : arrivals.arrivals)
        tags.push_back(a.text);
    std::sort(tags.begin(), tags.end());
    // Sorting puts equal tags side by side, so finding no equal neighbours means no comet arrived
    // twice. With the count of 100, every tag is there once.
    EXPECT_EQ(tags.end(), std::adjacent_find(tags.begin(), tags.end())) << "each comet arrives once";
    // An arrival does not delete its comet on the spot, so one more update is needed before the
    // array can be expected to be empty.
    layer->UpdateEffects(10);
    EXPECT_TRUE(HeldOf<ELParticle>(layer->comets).empty()) << "arrived comets are deleted at the next update";
}

} // namespace
