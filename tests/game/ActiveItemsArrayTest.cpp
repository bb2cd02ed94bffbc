// The pools of moving items and of effects: growth to the most in use at once, reuse of ended
// entries in order, and which entries are stepped and drawn.
#include "game/ActiveItemsArray.h"
#include "game/MultiEffects.h"

#include "duzeze/appframework/graphics/Graphics.h"
#include "effects/CrossEffect.h"
#include "effects/IMoveItem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Records the calls it gets; inactive until started.
class Mover : public Kit::IMoveItem
{
public:
    // Static because the pool makes its items itself, which leaves no chance to hand each one a
    // log. The fixture points it at its own list.
    static std::vector<std::string>* log;
    int id = 0;
    bool active = false;
    void Draw(Kit::Graphics*) override { log->push_back("draw " + std::to_string(id)); }
    void Update(int ms) override { log->push_back("update " + std::to_string(id) + " " + std::to_string(ms)); }
    bool IsActive() override { return active; }
    void Start() override { active = true; }
};
std::vector<std::string>* Mover::log = nullptr;

class EffectPool : public testing::Test
{
protected:
    std::vector<std::string> log;
    EffectPool() { Mover::log = &log; }
    // Cleared so that no pointer to the destroyed fixture's list is left behind.
    ~EffectPool() override { Mover::log = nullptr; }

    // Acquires an item, names it and starts it.
    static Mover* Started(Kit::ActiveItemsArray<Mover>& pool, int id)
    {
        // Acquire does not mark the item as taken: until Start it counts as free, and the next
        // Acquire may hand out the same one.
        Mover* item = pool.Acquire();
        item->id = id;
        item->Start();
        return item;
    }
};

TEST_F(EffectPool, AnEmptyPoolDoesNothingAndItsAcquireMakesTheFirstEntry)
{
    Kit::ActiveItemsArray<Mover> items;
    // No real drawing target is needed, as the movers only log and an empty pool draws nothing.
    Kit::Graphics g(nullptr);
    items.Update(10);
    items.Draw(&g);
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(items.AnyActive());
    Mover* first = items.Acquire();
    ASSERT_EQ(1u, items.items.size());
    // The pool holds pointers, so growing the list does not move the items already handed out.
    EXPECT_EQ(first, items.items[0]);
    EXPECT_FALSE(first->IsActive()) << "handed out as made, not started";

    Kit::MultiEffects<Kit::CrossEffect> crosses;
    crosses.Update(10);
    crosses.Draw(&g, 0.0f, 0.0f);
    crosses.Stop();
    EXPECT_TRUE(crosses.effects.empty());
    Kit::CrossEffect* cross = crosses.Acquire();
    ASSERT_EQ(1u, crosses.effects.size());
    EXPECT_EQ(cross, crosses.effects[0]);
}

TEST_F(EffectPool, AnInactiveItemIsSkippedAndHandedOutBeforeLaterOnes)
{
    Kit::ActiveItemsArray<Mover> items;
    Mover* a = Started(items, 1);
    Mover* b = Started(items, 2);
    Mover* c = Started(items, 3);
    ASSERT_EQ(3u, items.items.size());
    // Ends the middle item, so that the skipping shows between two running ones.
    b->active = false;
    Kit::Graphics g(nullptr);
    items.Update(25);
    items.Draw(&g);
    EXPECT_EQ((std::vector<std::string>{"update 1 25", "update 3 25", "draw 1", "draw 3"}), log);
    EXPECT_EQ(b, items.Acquire());
    // c ends before a, and b is still free because it was handed out but not started; a comes
    // first all the same, since the place in the pool counts and not the time of ending.
    c->active = false;
    a->active = false;
    EXPECT_EQ(a, items.Acquire()) << "the first ended item in order";
    EXPECT_EQ(3u, items.items.size());
}

TEST_F(EffectPool, AnyActiveSeesASingleRunningItem)
{
    Kit::ActiveItemsArray<Mover> items;
    EXPECT_FALSE(items.AnyActive());
    Mover* a = Started(items, 1);
    // Started and ended at once: it leaves an idle entry behind the running one.
    Started(items, 2)->active = false;
    EXPECT_TRUE(items.AnyActive());
    a->active = false;
    EXPECT_FALSE(items.AnyActive());
    // Now the first entry is idle and the last one runs, so a check that stopped at the first
    // entry would fail here.
    items.items[1]->active = true;
    EXPECT_TRUE(items.AnyActive()) << "the last entry counts too";
    // Clear removes the entries even while one is running.
    items.Clear();
    EXPECT_FALSE(items.AnyActive());
}

TEST_F(EffectPool, ThreeRunningCrossesMakeAPoolOfThreeThatAFourthReuses)
{
    Kit::MultiEffects<Kit::CrossEffect> crosses;
    std::vector<Kit::CrossEffect*> started;
    for (int i = 0; i < 3; ++i) {
        Kit::CrossEffect* cross = crosses.Acquire();
        cross->x = 10 * i;
        cross->Start();
        started.push_back(cross);
    }
    EXPECT_EQ(3u, crosses.effects.size());
    started[0]->Stop();
    Kit::CrossEffect* fourth = crosses.Acquire();
    // The stopped cross keeps its place in the pool and is handed out again, so the size stays at
    // three.
    EXPECT_EQ(started[0], fourth);
    fourth->Start();
    EXPECT_EQ(3u, crosses.effects.size());
    // With all three running a fifth grows the pool.
    EXPECT_NE(nullptr, crosses.Acquire());
    EXPECT_EQ(4u, crosses.effects.size());
}

TEST_F(EffectPool, StopStopsEveryCrossAndTheNextAcquireIsTheFirst)
{
    Kit::MultiEffects<Kit::CrossEffect> crosses;
    for (int i = 0; i < 3; ++i)
        crosses.Acquire()->Start();
    // Stop takes effect at once, without an Update in between: every cross is neither running nor
    // visible afterwards.
    crosses.Stop();
    for (Kit::CrossEffect* cross : crosses.effects) {
        EXPECT_FALSE(cross->mRunning);
        EXPECT_FALSE(cross->mVisible);
    }
    EXPECT_EQ(crosses.effects[0], crosses.Acquire());
    // Start on the pool itself starts nothing.
    crosses.Start();
    // Starting is done on the single effect that Acquire returns; a stopped entry stays stopped
    // when the pool is started.
    EXPECT_FALSE(crosses.effects[1]->mRunning);
}

TEST_F(EffectPool, ClearSkipsEmptyEntries)
{
    Kit::ActiveItemsArray<Mover> items;
    Started(items, 1);
    // A null entry put in by hand: Clear has to pass over it and still leave the list empty.
    items.items.push_back(nullptr);
    items.Clear();
    EXPECT_TRUE(items.items.empty());

    Kit::MultiEffects<Kit::CrossEffect> crosses;
    crosses.Acquire();
    crosses.effects.push_back(nullptr);
    crosses.Clear();
    EXPECT_TRUE(crosses.effects.empty());
}

} // namespace
