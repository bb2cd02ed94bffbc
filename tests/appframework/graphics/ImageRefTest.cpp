// Shared image handles: reference counts, the clean-up request and plain images.
#include "duzeze/appframework/app/AppBase.h"
#include "duzeze/appframework/graphics/ImageRef.h"
#include "duzeze/appframework/graphics/MemoryImage.h"
#include "duzeze/appframework/graphics/SharedImageRecord.h"

#include <gtest/gtest.h>

namespace {

using Kit::SharedImageRecord;

// Each test gets a fresh fixture, so the clean-up flag starts out false. The handles are never
// given this object, yet a release sets its flag, so it has to exist before the first handle is
// used.
class ImageRefFixture : public testing::Test
{
protected:
    Kit::AppBase app;
};

using ImageRef = ImageRefFixture;
using Handle = Kit::ImageRef;

TEST_F(ImageRef, CopiesCountAndTheLastReleaseAsksForACleanUp)
{
    // The record is declared outside the block so that it outlives both handles and its count can
    // still be read after their destructors have run.
    SharedImageRecord record;
    {
        Handle a(&record);
        Handle b(a);
        EXPECT_EQ(record.mRefCount.load(), 2);
        a.Release();
        EXPECT_EQ(record.mRefCount.load(), 1);
        EXPECT_FALSE(app.mCleanUpSharedImages.load());
        a.Release(); // an empty handle: nothing changes
        EXPECT_EQ(record.mRefCount.load(), 1);
    }
    // The closing brace destroyed b, whose destructor gave back the last count. That step from 1
    // to 0 raises the flag; the step from 2 to 1 did not.
    EXPECT_EQ(record.mRefCount.load(), 0);
    EXPECT_TRUE(app.mCleanUpSharedImages.load());
}

TEST_F(ImageRef, ReleasingAnEmptyHandleLeavesTheFlagAlone)
{
    Handle empty;
    empty.Release();
    EXPECT_FALSE(app.mCleanUpSharedImages.load());
    // With the flag already set, a second release shows that an empty handle does not clear it
    // either.
    app.mCleanUpSharedImages.store(true);
    empty.Release();
    EXPECT_TRUE(app.mCleanUpSharedImages.load());
}

TEST_F(ImageRef, AssignmentMovesTheCountFromOneRecordToTheOther)
{
    SharedImageRecord first, second;
    Handle a(&first);
    Handle b(&second);
    // The first record drops from 1 to 0, which asks for a clean-up, while the second rises from 1
    // to 2.
    a = b;
    EXPECT_EQ(first.mRefCount.load(), 0);
    EXPECT_EQ(second.mRefCount.load(), 2);
    EXPECT_TRUE(app.mCleanUpSharedImages.load());
    Handle& alias = a;
    a = alias; // assigning a handle to itself keeps its count
    EXPECT_EQ(second.mRefCount.load(), 2);
    // A record whose count fell to 0 can be taken up again: first goes from 0 to 1 and second from
    // 2 to 1.
    b.AssignShared(&first);
    EXPECT_EQ(first.mRefCount.load(), 1);
    EXPECT_EQ(second.mRefCount.load(), 1);
}

TEST_F(ImageRef, PlainImagesAreNeitherCountedNorOwned)
{
    Kit::MemoryImage plain(&app);
    Kit::MemoryImage shared(&app);
    SharedImageRecord record;
    record.mImage.store(&shared);

    Handle ref;
    ref.AssignUnshared(&plain);
    EXPECT_EQ(ref.GetImage(), &plain);
    EXPECT_EQ(ref.GetSharedImage(), nullptr);
    ref.Release();
    EXPECT_EQ(ref.GetImage(), nullptr);
    EXPECT_FALSE(app.mCleanUpSharedImages.load());

    // Copies carry the record and its image.
    Handle first(&record);
    Handle copy(first);
    EXPECT_EQ(copy.GetImage(), &shared);
    EXPECT_EQ(copy.GetSharedImage(), &shared);
    EXPECT_EQ(record.mRefCount.load(), 2);
    // The image is a local variable, so its address is taken out of the record before the handles
    // and the record go out of scope.
    record.mImage.store(nullptr);
}

} // namespace
