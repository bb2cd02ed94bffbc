/*
 * Tests a machine with one current state and its remaining time, driven by Update in steps of 100
 * ms. A request made while a state is running is first put to the receiver, which may refuse it;
 * an accepted state is reported as entered at the next Update, and a state whose time is up is
 * reported as finished before state 0 follows. The receiver logs its callbacks as text, so the
 * tests can compare their order. Its hooks run inside the callbacks and let a test make a request
 * in the middle of a change.
 */
#include "tavro/NStateMachine.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using Kit::NState;
using Kit::NStateMachine;

struct Receiver : Kit::IStatesReceiver
{
    void OnStateEnter(NState* s) override
    {
        calls.push_back("enter " + std::to_string(s->id));
        if (onEnter) onEnter(s);
    }
    void OnStateFinished(NState* s) override
    {
        calls.push_back("finished " + std::to_string(s->id));
        if (onFinished) onFinished(s);
    }
    bool CanChangeState(NState* current, NState* requested) override
    {
        // The question is logged before the hook runs, so a request made by the hook appears after
        // the one it interrupts. The answer is given only when the hook is done.
        calls.push_back("can " + std::to_string(current->id) + "->" + std::to_string(requested->id));
        if (onCan) onCan();
        return allow;
    }
    std::vector<std::string> calls;
    bool allow = true;
    std::function<void(NState*)> onEnter, onFinished;
    std::function<void()> onCan;
};

class StateMachine : public ::testing::Test
{
protected:
    void SetUp() override { machine.SetReceiver(&receiver); }
    NStateMachine machine;
    Receiver receiver;
    using Calls = std::vector<std::string>;
};

TEST_F(StateMachine, TimedStateRunsOutAfterItsDuration)
{
    machine.SetState(3, 250);
    struct Step
    {
        int remaining;
        Calls calls;
    };
    // The first update both enters the state and counts its 100 ms. The third has just 50 left and
    // stops at 0, not at -50. The finish is reported one update later, in the fourth.
    const Step steps[] = {
        {150, {"enter 3"}}, {50, {}}, {0, {}}, {0, {"finished 3", "enter 0"}},
    };
    for (size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE("update " + std::to_string(i + 1));
        receiver.calls.clear();
        machine.Update(100);
        EXPECT_EQ(steps[i].calls, receiver.calls);
        EXPECT_EQ(steps[i].remaining, machine.GetCurrent().remaining);
        if (i == 0) {
            EXPECT_FLOAT_EQ(0.4f, machine.GetProgress()); // (250 - 150) / 250
        }
    }
    EXPECT_EQ(0, machine.GetStateId());
    EXPECT_EQ(0.0f, machine.GetProgress());
}

TEST_F(StateMachine, EndlessStateNeverFinishes)
{
    // A duration of -1 means no end. There is no total to measure against, so the progress stays
    // 0.
    machine.SetState(2, -1);
    for (int i = 0; i < 1000; ++i)
        machine.Update(100);
    EXPECT_EQ(Calls{"enter 2"}, receiver.calls);
    EXPECT_EQ(2, machine.GetStateId());
    EXPECT_EQ(0.0f, machine.GetProgress());
}

TEST_F(StateMachine, RefusedRequestLeavesTheRunningState)
{
    machine.SetState(3, 1000);
    machine.Update(300);
    receiver.allow = false;
    machine.SetState(5, 200);
    EXPECT_EQ(3, machine.GetStateId());
    // 1000 - 300 = 700: the refused request must not touch the time left or the started mark. A
    // lost mark would make the machine report the entry a second time.
    EXPECT_EQ(700, machine.GetCurrent().remaining);
    EXPECT_TRUE(machine.GetCurrent().started);
    EXPECT_EQ((Calls{"enter 3", "can 3->5"}), receiver.calls);
}

TEST_F(StateMachine, PauseKeepsTheTimeAndANewStateIsNeverPaused)
{
    machine.SetState(3, 1000);
    machine.Update(100); // 900 left
    machine.SetPaused(true);
    for (int i = 0; i < 5; ++i)
        machine.Update(100);
    EXPECT_EQ(900, machine.GetCurrent().remaining);
    machine.SetState(4, 500);
    // The pause belongs to the state and not to the machine, so a new state starts counting at
    // once: 500 - 100 = 400.
    EXPECT_FALSE(machine.GetCurrent().paused);
    machine.Update(100);
    EXPECT_EQ(400, machine.GetCurrent().remaining);
}

TEST_F(StateMachine, ZeroDurationIsEnteredAndFinishedInOneUpdate)
{
    machine.SetState(6, 0);
    machine.Update(100);
    // With nothing left on entry, the finish comes in the same update. The state of 250 ms above
    // reached 0 in one update and finished in the next.
    EXPECT_EQ((Calls{"enter 6", "finished 6", "enter 0"}), receiver.calls);
}

TEST_F(StateMachine, StateRequestedWhenTheLastFinished)
{
    struct Case
    {
        int duration;
        Calls firstUpdate;
        int stateAfter;
        Calls secondUpdate;
    };
    const Case cases[] = {
        // Time left: entered at the next update.
        {300, {"finished 3", "can 3->7"}, 7, {"enter 7"}},
        // Duration 0: dropped together with the finished state.
        {0, {"finished 3", "can 3->7", "enter 0"}, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.duration);
        NStateMachine m;
        Receiver r;
        m.SetReceiver(&r);
        m.SetState(3, 0);
        bool asked = false;
        // The request is made while state 3 is being finished. The machine then has to decide
        // between it and the usual return to state 0, and the time left in the new state settles
        // that. The flag limits the test to one request.
        r.onFinished = [&](NState*) {
            if (asked) return;
            asked = true;
            m.SetState(7, c.duration);
        };
        // State 3 is entered and finished in the same update; look only at what follows its entry.
        m.Update(100);
        // Removes "enter 3", the first call in the log.
        r.calls.erase(r.calls.begin());
        EXPECT_EQ(c.firstUpdate, r.calls);
        EXPECT_EQ(c.stateAfter, m.GetStateId());
        r.calls.clear();
        m.Update(100);
        EXPECT_EQ(c.secondUpdate, r.calls);
    }
}

TEST_F(StateMachine, StopDropsAStateRequestedBeforeTheNextUpdate)
{
    machine.SetState(3, 1000);
    machine.Update(100);
    // Stop takes effect at the next update, not at once. The request for state 4 falls in between
    // and is lost, and the return to state 0 is made without a callback.
    machine.Stop();
    machine.SetState(4, 500);
    receiver.calls.clear();
    machine.Update(100);
    EXPECT_EQ(0, machine.GetStateId());
    EXPECT_TRUE(receiver.calls.empty());
}

TEST_F(StateMachine, ClearHasNoEffectOnTheNextUpdate)
{
    machine.SetState(3, 1000);
    machine.Update(100);
    // The same steps as with Stop above, but here the later request survives and is entered as
    // usual.
    machine.Clear();
    machine.SetState(4, 500);
    receiver.calls.clear();
    machine.Update(100);
    EXPECT_EQ(4, machine.GetStateId());
    EXPECT_EQ(Calls{"enter 4"}, receiver.calls);
}

TEST_F(StateMachine, RequestMadeInsideCanChangeStateWins)
{
    machine.SetState(3, 1000);
    machine.Update(100);
    bool asked = false;
    receiver.onCan = [&] {
        // The SetState below asks CanChangeState again and so comes back to this hook. Without the
        // flag it would call itself without end.
        if (asked) return;
        asked = true;
        machine.SetState(9, 400);
    };
    machine.SetState(5, 200);
    // The request for 5 asks the receiver, whose hook requests 9, and that is accepted first. The
    // receiver then allows 5 as well, but the outer request must not overwrite the newer state.
    EXPECT_EQ(9, machine.GetStateId());
    EXPECT_EQ(400, machine.GetCurrent().remaining);
    machine.Update(100);
    EXPECT_EQ(9, machine.GetStateId());
    // State 9 has counted its first 100 ms of 400, so it really runs and was not just stored.
    EXPECT_EQ(300, machine.GetCurrent().remaining);
}

} // namespace
