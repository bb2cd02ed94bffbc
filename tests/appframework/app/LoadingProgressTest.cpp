// The loading progress that the loading screen's bar follows.
#include "duzeze/appframework/app/AppBase.h"

#include <gtest/gtest.h>

namespace {

struct ProgressCase
{
    const char* what;
    bool started;
    bool loaded;
    int32_t total;
    // May exceed the total, as in the row with 5 of 4, where the result is held at 1.0.
    int32_t done;
    // Compared exactly, without a tolerance: 7.0 / 9.0 matches only a quotient computed in double,
    // not one rounded to float.
    double expected;
};

TEST(LoadingProgress, FollowsTheLoadingThreadAndNeverPassesOne)
{
    // The flags outrank the counts: 3 of 4 gives 0.0 before the start, and 7 of 9 gives 1.0 once
    // loaded.
    const ProgressCase cases[] = {
        {"before the thread starts", false, false, 4, 3, 0.0},
        {"a total of 0 while loading", true, false, 0, 0, 0.0},
        {"a total of 0 once loaded", true, true, 0, 0, 1.0},
        {"3 of 4", true, false, 4, 3, 3.0 / 4.0},
        {"none done", true, false, 4, 0, 0.0},
        {"more done than counted", true, false, 4, 5, 1.0},
        {"a failed group left some uncounted", true, false, 9, 7, 7.0 / 9.0},
        {"loaded with resources left over", true, true, 9, 7, 1.0},
    };
    for (const ProgressCase& c : cases) {
        // A new application per row, so no flag or count carries over from the previous one.
        Kit::AppBase app;
        app.mLoadingThreadStarted.store(c.started);
        app.mContentLoaded.store(c.loaded);
        app.mLoadingTaskCount.store(c.total);
        app.mLoadingTasksDone.store(c.done);
        EXPECT_EQ(app.GetLoadingProgress(), c.expected) << c.what;
    }
}

} // namespace
