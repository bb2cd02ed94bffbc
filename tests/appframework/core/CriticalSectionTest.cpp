#include "duzeze/appframework/core/AutoCrit.h"
#include "duzeze/appframework/core/CriticalSection.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

TEST(CriticalSection, OwnerMayEnterAgainOthersWait)
{
    CriticalSection cs;
    cs.Enter();
    {
        AutoCrit again(cs); // re-entry on the owning thread must not deadlock
        std::atomic<bool> got{true};
        std::thread other([&] { got = cs.TryEnter(); });
        other.join();
        EXPECT_FALSE(got.load());
    }
    // Still held once: another thread is kept out until the last Leave.
    std::atomic<bool> got{true};
    std::thread other([&] { got = cs.TryEnter(); });
    other.join();
    EXPECT_FALSE(got.load());
    cs.Leave();

    std::thread last([&] {
        got = cs.TryEnter();
        if (got) cs.Leave();
    });
    last.join();
    EXPECT_TRUE(got.load());
}

TEST(CriticalSection, GuardsACounterAcrossThreads)
{
    CriticalSection cs;
    long counter = 0; // deliberately not atomic: the lock must make the increments safe
    auto work = [&] {
        for (int i = 0; i < 20000; ++i) {
            AutoCrit lock(cs);
            AutoCrit nested(cs);
            ++counter;
        }
    };
    std::thread a(work), b(work), c(work);
    a.join();
    b.join();
    c.join();
    EXPECT_EQ(counter, 60000);
}

} // namespace
