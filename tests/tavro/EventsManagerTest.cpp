/*
 * Drives the event queue: Send stores an event, and Update delivers the stored ones in order, each
 * to the listeners in the order they were registered. Recorders write every delivery into one
 * shared log, which is compared with the expected sequence, and their hooks call the manager again
 * in the middle of a delivery. A new manager becomes the one GetEventsManager returns until
 * ReleaseEventsManager is called, so each test must release its own before the next makes another.
 */
#include "tavro/CompleteEvent.h"
#include "tavro/EventsManager.h"
#include "tavro/TagEvent.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using Kit::Event;
using Kit::EventsManager;

// A delivery as a listener saw it.
struct Seen
{
    int listener;
    int32_t type;
    std::intptr_t param1;
    bool operator==(const Seen&) const = default;
};

// Logs first and runs the hook afterwards, so whatever a hook adds to the log stands right after
// the delivery that caused it.
struct Recorder : Kit::EventListener
{
    Recorder(int id, std::vector<Seen>* log) : id(id), log(log) {}
    void OnEvent(Event* e) override
    {
        log->push_back({id, e->type, e->param1});
        if (hook) hook(e);
    }
    int id;
    std::vector<Seen>* log;
    std::function<void(Event*)> hook;
};

// The manager is made with new and never deleted here: ReleaseEventsManager finds it through the
// global pointer. Recorders are locals of the tests and are gone by TearDown, so releasing must
// not call listeners.
class Events : public ::testing::Test
{
protected:
    void SetUp() override { manager = new EventsManager(); }
    void TearDown() override { Kit::ReleaseEventsManager(); }

    EventsManager* manager = nullptr;
    std::vector<Seen> log;
};

TEST_F(Events, DeliveryOrderAcrossListenersBatchesAndDuplicates)
{
    Recorder a(1, &log), b(2, &log);
    manager->AddListener(&a);
    manager->AddListener(&b);
    manager->AddListener(&a); // registered twice: hears everything twice
    // Sent while the batch is delivered: waits for the next update, after the batch.
    a.hook = [&](Event* e) {
        if (e->type == 5 && e->param1 == 1) manager->Send(9, nullptr, 3);
    };
    manager->Send(5, nullptr, 1);
    manager->Send(7, nullptr, 2);
    manager->Update();
    // Listener 1 is registered before and after listener 2, so each event is heard as 1, 2, 1. All
    // of event 5 comes before any of event 7.
    const std::vector<Seen> first = {{1, 5, 1}, {2, 5, 1}, {1, 5, 1}, {1, 7, 2}, {2, 7, 2}, {1, 7, 2}};
    EXPECT_EQ(first, log);
    EXPECT_EQ(2u, manager->GetPendingCount()); // the hook ran twice for event 5

    log.clear();
    a.hook = nullptr;
    manager->Update();
    // Both copies of event 9 are delivered in full, one after the other: 2 events * 3
    // registrations = 6 entries.
    const std::vector<Seen> second = {{1, 9, 3}, {2, 9, 3}, {1, 9, 3}, {1, 9, 3}, {2, 9, 3}, {1, 9, 3}};
    EXPECT_EQ(second, log);
}

TEST_F(Events, UpdateWithNothingPendingCallsNobody)
{
    Recorder a(1, &log);
    manager->AddListener(&a);
    manager->Update();
    EXPECT_TRUE(log.empty());
}

TEST_F(Events, ClearForgetsEventsAndListeners)
{
    Recorder a(1, &log);
    manager->AddListener(&a);
    manager->Send(5, nullptr);
    manager->Clear();
    EXPECT_EQ(0u, manager->GetPendingCount());
    EXPECT_EQ(0u, manager->GetListenerCount());
    // Sending still works after Clear, but the listener is gone, so the update delivers this event
    // to nobody.
    manager->Send(7, nullptr);
    manager->Update();
    EXPECT_TRUE(log.empty());
}

// Listener 2 clears the manager during the first of three events. Listener 3 then misses that
// event, and events 12 and 13 reach nobody.
TEST_F(Events, ClearInsideOnEventEndsTheBatch)
{
    Recorder a(1, &log), b(2, &log), c(3, &log);
    manager->AddListener(&a);
    manager->AddListener(&b);
    manager->AddListener(&c);
    // The event being delivered is read again after Clear: it must still be alive.
    b.hook = [&](Event* e) {
        manager->Clear();
        // The id 99 belongs to no listener; it marks the event's fields as read after Clear.
        log.push_back({99, e->type, e->param1});
    };
    for (int i = 1; i <= 3; ++i)
        manager->Send(10 + i, nullptr, i);
    manager->Update();
    const std::vector<Seen> expected = {{1, 11, 1}, {2, 11, 1}, {99, 11, 1}};
    EXPECT_EQ(expected, log);
    EXPECT_EQ(0u, manager->GetListenerCount());

    // The queue works normally afterwards.
    log.clear();
    // Clear dropped the registrations too, so the listener has to be added again; only this one
    // hears event 20.
    manager->AddListener(&c);
    manager->Send(20, nullptr, 4);
    manager->Update();
    EXPECT_EQ((std::vector<Seen>{{3, 20, 4}}), log);
}

// A listener added during a delivery joins from the next event of the same batch, not from the
// current one. Events differ: one sent during a delivery waits for the next Update.
TEST_F(Events, ListenerAddedDuringEventOneOfThreeGetsTwoAndThree)
{
    Recorder a(1, &log), late(2, &log);
    manager->AddListener(&a);
    a.hook = [&](Event* e) {
        if (e->param1 == 1) manager->AddListener(&late);
    };
    for (int i = 1; i <= 3; ++i)
        manager->Send(5, nullptr, i);
    manager->Update();
    const std::vector<Seen> expected = {{1, 5, 1}, {1, 5, 2}, {2, 5, 2}, {1, 5, 3}, {2, 5, 3}};
    EXPECT_EQ(expected, log);
}

TEST_F(Events, TextEventsCarryTheirFieldsAndAreToldApartByClass)
{
    struct Capture : Kit::EventListener
    {
        void OnEvent(Event* e) override
        {
            // Both casts are tried on every event. One entry per event in `kinds` shows that
            // neither class passes for the other.
            if (auto* c = dynamic_cast<Kit::CompleteEvent*>(e)) kinds.push_back("complete:" + c->text);
            if (auto* t = dynamic_cast<Kit::TagEvent*>(e)) kinds.push_back("tag:" + t->text);
            senders.push_back(e->sender);
            params.push_back({e->param1, e->param2});
        }
        std::vector<std::string> kinds;
        std::vector<void*> senders;
        std::vector<std::pair<std::intptr_t, std::intptr_t>> params;
    } capture;
    int senderObject = 0;
    manager->AddListener(&capture);
    manager->SendComplete(Kit::EventCode::FirstClick, &senderObject, "tree_1", 4);
    manager->SendTag(Kit::EventCode::ItemAccessible, &senderObject, "stone_2", -6);
    manager->Update();
    EXPECT_EQ((std::vector<std::string>{"complete:tree_1", "tag:stone_2"}), capture.kinds);
    EXPECT_EQ((std::vector<void*>{&senderObject, &senderObject}), capture.senders);
    // The number given to SendComplete and SendTag arrives as param1, sign included, and param2 is
    // 0.
    const std::vector<std::pair<std::intptr_t, std::intptr_t>> params = {{4, 0}, {-6, 0}};
    EXPECT_EQ(params, capture.params);
}

TEST_F(Events, PointerParameterComesBackWhole)
{
    // An address above 4 GiB on 64-bit systems would lose its top half in a 32-bit parameter.
    static int item = 0;
    struct Check : Kit::EventListener
    {
        void OnEvent(Event* e) override { got = reinterpret_cast<int*>(e->param2); }
        int* got = nullptr;
    } check;
    manager->AddListener(&check);
    manager->Send(Kit::EventCode::UnitTripDone, nullptr, 0, reinterpret_cast<std::intptr_t>(&item));
    manager->Update();
    EXPECT_EQ(&item, check.got);
}

// Uses no fixture, because it has to see the state without a manager.
TEST(EventsGlobal, GetEventsManagerThrowsWithoutAQueue)
{
    // Starts from no manager, whatever ran before.
    Kit::ReleaseEventsManager();
    EXPECT_THROW(Kit::GetEventsManager(), yasper::NullPointerException);
    // Constructing the manager is enough to make it the global one; no other call registers it.
    auto* manager = new EventsManager();
    EXPECT_EQ(manager, Kit::GetEventsManager());
    Kit::ReleaseEventsManager();
    EXPECT_THROW(Kit::GetEventsManager(), yasper::NullPointerException);
}

TEST(EventsCodes, NeverSentCodesHaveNoName)
{
    struct Case
    {
        int32_t code;
        const char* name;
    };
    // A null name means the lookup must return a null pointer for that code.
    const Case cases[] = {{1, nullptr},          {2, "UnitDeliveredGoods"}, {4, nullptr},
                          {6, nullptr},          {7, "FoodChanged"},        {36, nullptr},
                          {62, nullptr},         {66, "LevelWon"},          {67, "LevelTimeOver"},
                          {68, nullptr},         {72, "BlastGoalReached"},  {73, nullptr}};
    for (const Case& c : cases) {
        const char* name = Kit::EventCodeName(c.code);
        // The null rows compare the pointer itself, so an empty string would fail them.
        if (c.name)
            EXPECT_STREQ(c.name, name) << c.code;
        else
            EXPECT_EQ(nullptr, name) << c.code;
    }
}

} // namespace
