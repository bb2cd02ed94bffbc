// The moving-items array: slots kept for an item's life, additions during a walk, the pending list,
// deletion of ended items, Clear with pending items, and no growth in the steady state.
#include "game/interface/MoveableItemsArray.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// A scripted item that writes what happens to it into a shared log.
struct LogItem : Kit::IMoveItem
{
    LogItem(std::string itemName, std::vector<std::string>& sharedLog, bool isActive = true)
        : name(std::move(itemName)), log(sharedLog), active(isActive)
    {
    }
    // Logging here is how the tests see a deletion: the entry goes into a log the item only refers
    // to, so it can still be read once the item is gone.
    ~LogItem() override
    {
        log.push_back("delete " + name);
        if (alive) *alive = false;
    }
    void Draw(Kit::Graphics*) override { log.push_back("draw " + name); }
    void Update(int ms) override
    {
        log.push_back("update " + name + " " + std::to_string(ms));
        // The hook runs after the item's own log entry, so whatever it adds to the array shows up
        // later in the log.
        if (onUpdate) onUpdate();
    }
    bool IsActive() override { return active; }
    void Start() override { active = true; }

    std::string name;
    std::vector<std::string>& log;
    bool active;
    bool* alive = nullptr;
    std::function<void()> onUpdate;
};

class MoveableItems : public testing::Test
{
protected:
    // The item comes back as a raw pointer; the array deletes it after Add, so a test must not use
    // the pointer once its "delete" entry is due.
    LogItem* Make(const std::string& name, bool active = true) { return new LogItem(name, log, active); }
    // Swapping leaves the log empty, so each expectation covers only what happened since the
    // previous call.
    std::vector<std::string> Take()
    {
        std::vector<std::string> taken;
        taken.swap(log);
        return taken;
    }

    // Must stay declared before the array: members are destroyed in reverse order, and items still
    // in the array write to this log as they are deleted.
    std::vector<std::string> log;
    Kit::MoveableItemsArray array;
};

TEST_F(MoveableItems, AnItemAddedWithoutAFreeSlotWaitsForTheNextUpdate)
{
    LogItem* first = Make("a");
    array.Add(first);
    // No slot existed: pending, neither drawn nor updated.
    EXPECT_EQ(array.Count(), 1u);
    EXPECT_TRUE(array.items.empty());
    array.Draw(nullptr);
    EXPECT_TRUE(Take().empty());
    // The next update places it first, then updates it with that update's time.
    array.Update(16);
    EXPECT_EQ(Take(), (std::vector<std::string>{"update a 16"}));
    ASSERT_EQ(array.items.size(), 1u);
    EXPECT_EQ(array.At(0), first);
    array.Draw(nullptr);
    EXPECT_EQ(Take(), (std::vector<std::string>{"draw a"}));
}

TEST_F(MoveableItems, AHigherSlotFilledDuringTheWalkIsUpdatedInTheSameWalk)
{
    // Slots: 0 = a, 1 = free (its item ended), 2 = b.
    LogItem* a = Make("a");
    LogItem* gone = Make("gone");
    LogItem* b = Make("b");
    for (LogItem* item : {a, gone, b})
        array.Add(item);
    // The first update places the three pending items in the order they were added; the second,
    // after "gone" ends, deletes it and leaves slot 1 null.
    array.Update(10);
    gone->active = false;
    array.Update(10);
    Take();
    ASSERT_EQ(array.At(1), nullptr);

    a->onUpdate = [&] {
        array.Add(Make("high"));
        a->onUpdate = nullptr;
    };
    // The walk updates a in slot 0, whose hook puts "high" into free slot 1. The walk has yet to
    // reach that slot, so "high" is updated before b in slot 2, and the array stays at three
    // slots.
    array.Update(10);
    EXPECT_EQ(Take(), (std::vector<std::string>{"update a 10", "update high 10", "update b 10"}));
    EXPECT_EQ(array.items.size(), 3u);
}

TEST_F(MoveableItems, ALowSlotFilledDuringTheWalkWaitsForTheNextUpdate)
{
    LogItem* gone = Make("gone");
    LogItem* a = Make("a");
    array.Add(gone);
    array.Add(a);
    array.Update(10);
    gone->active = false;
    array.Update(10);
    Take();
    // Here the free slot is 0 and a sits in slot 1, so "low" lands behind the walk. The hook
    // clears itself, so the second update adds nothing more.
    a->onUpdate = [&] {
        array.Add(Make("low"));
        a->onUpdate = nullptr;
    };
    array.Update(10);
    EXPECT_EQ(Take(), (std::vector<std::string>{"update a 10"}));
    array.Update(10);
    EXPECT_EQ(Take(), (std::vector<std::string>{"update low 10", "update a 10"}));
}

TEST_F(MoveableItems, AnItemInactiveWhenAddedIsDeletedUnseen)
{
    array.Add(Make("never", false));
    array.Draw(nullptr);
    // The deletion happens in this update, with no "update" entry before it.
    array.Update(10);
    EXPECT_EQ(Take(), (std::vector<std::string>{"delete never"}));
    EXPECT_EQ(array.Count(), 0u);
    EXPECT_EQ(array.At(0), nullptr);
}

TEST_F(MoveableItems, AnEndedItemIsDeletedAtTheNextUpdateAndNoLongerDrawn)
{
    LogItem* a = Make("a");
    array.Add(a);
    array.Update(10);
    // The item ends inside its own update, so both updates are logged. It then stays in its slot,
    // undrawn, until the following update deletes it.
    a->onUpdate = [&] { a->active = false; };
    array.Update(10);
    array.Draw(nullptr);
    EXPECT_EQ(Take(), (std::vector<std::string>{"update a 10", "update a 10"}));
    array.Update(10);
    EXPECT_EQ(Take(), (std::vector<std::string>{"delete a"}));
}

TEST_F(MoveableItems, AFreeMiddleSlotIsReusedAndDrawnBetweenItsNeighbours)
{
    LogItem* a = Make("a");
    LogItem* b = Make("b");
    LogItem* c = Make("c");
    array.Add(a);
    array.Add(b);
    array.Add(c);
    array.Update(10);
    b->active = false;
    array.Update(10);
    // With slot 1 free, Add places the item at once, so At and Draw see it without another update.
    array.Add(Make("new"));
    EXPECT_EQ(static_cast<LogItem*>(array.At(1))->name, "new");
    Take();
    array.Draw(nullptr);
    EXPECT_EQ(Take(), (std::vector<std::string>{"draw a", "draw new", "draw c"}));
}

TEST_F(MoveableItems, ClearDeletesPendingItemsSoTheNextUpdatePlacesNothing)
{
    LogItem* placed = Make("placed");
    array.Add(placed);
    array.Update(10);
    array.Add(Make("pending")); // no free slot: pending
    Take();
    array.Clear();
    EXPECT_EQ(Take(), (std::vector<std::string>{"delete placed", "delete pending"}));
    array.Update(10);
    array.Draw(nullptr);
    EXPECT_TRUE(Take().empty());
    EXPECT_EQ(array.Count(), 0u);
}

TEST_F(MoveableItems, AnEmptyArrayDoesNothingAndTheDestructorDeletesEverything)
{
    array.Update(10);
    array.Draw(nullptr);
    EXPECT_TRUE(Take().empty());
    {
        Kit::MoveableItemsArray local;
        local.Add(new LogItem("placed", log));
        local.Update(10);
        local.Add(new LogItem("pending", log));
        // Drops the "update placed 10" entry, leaving only what the destructor logs when the block
        // ends.
        Take();
    }
    EXPECT_EQ(Take(), (std::vector<std::string>{"delete placed", "delete pending"}));
}

TEST_F(MoveableItems, TheSteadyStateReusesTheSameStorage)
{
    // The array's only storage is its two vectors: after the first cycle neither grows or moves.
    for (int i = 0; i < 4; ++i)
        array.Add(Make("item"));
    // Places the four pending items, so the storage is measured once it has reached its full size
    // of four slots.
    array.Update(10);
    const auto* storage = array.items.data();
    const size_t capacity = array.items.capacity();
    for (int cycle = 0; cycle < 1000; ++cycle) {
        for (Kit::IMoveItem* item : array.items)
            if (item) static_cast<LogItem*>(item)->active = false;
        array.Update(10); // all deleted
        // The four slots just emptied take these items directly, which is why nothing is left
        // pending.
        for (int i = 0; i < 4; ++i)
            array.Add(Make("item"));
        EXPECT_TRUE(array.pending.empty());
        array.Update(10);
        // Each cycle logs four deletions and four updates; clearing keeps the log from reaching
        // 8000 entries.
        log.clear();
        ASSERT_EQ(array.items.data(), storage);
        ASSERT_EQ(array.items.capacity(), capacity);
    }
}

} // namespace
