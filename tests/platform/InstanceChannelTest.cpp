/*
 * Checks a channel by which one process gives notice to another copy of the same program. Listen
 * creates a socket file named after the program in the runtime folder, Notify tells whether a
 * listener was reached, and Poll returns how many notices have come since the last call. The
 * folder comes from XDG_RUNTIME_DIR, so the fixture points that variable at a fresh folder before
 * a test uses the channel and restores it afterwards.
 */
#include "platform/sys/InstanceChannel.h"
#include "platform/sys/Files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A private runtime folder of its own for each test.
class SingleInstance : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp writes the final name into this array, so it cannot be a string constant. The
        // folder it makes is open to its owner alone, which RuntimeFolder requires.
        char tmpl[] = QUORVALE_BINARY_DIR "/runtime_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        mFolder = tmpl;
        // Copied into a string, because the setenv below may invalidate the pointer.
        if (const char* old = std::getenv("XDG_RUNTIME_DIR")) mOld = old, mHadOld = true;
        setenv("XDG_RUNTIME_DIR", mFolder.c_str(), 1);
    }
    void TearDown() override
    {
        if (mHadOld)
            setenv("XDG_RUNTIME_DIR", mOld.c_str(), 1);
        else
            unsetenv("XDG_RUNTIME_DIR");
        plat::RemoveTree(mFolder);
    }

    std::string mFolder;
    std::string mOld;
    // Tells a variable that was unset from one set to an empty string, so that TearDown restores
    // the right state.
    bool mHadOld = false;
};

TEST_F(SingleInstance, NoticeReachesTheListeningCopyOnce)
{
    EXPECT_EQ(plat::InstanceChannel::RuntimeFolder(), mFolder);
    EXPECT_FALSE(plat::InstanceChannel::Notify("QuorvaleTest"));

    plat::InstanceChannel first;
    ASSERT_TRUE(first.Listen("QuorvaleTest"));
    struct stat st
    {
    };
    ASSERT_EQ(::stat((mFolder + "/QuorvaleTest.sock").c_str(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    // No permission for group or others.
    EXPECT_EQ(st.st_mode & 077, 0u);

    EXPECT_EQ(first.Poll(), 0);
    EXPECT_TRUE(plat::InstanceChannel::Notify("QuorvaleTest"));
    EXPECT_TRUE(plat::InstanceChannel::Notify("QuorvaleTest"));
    // Notices queue up until polled, and polling empties the queue.
    EXPECT_EQ(first.Poll(), 2);
    EXPECT_EQ(first.Poll(), 0);

    // Another name is another program.
    EXPECT_FALSE(plat::InstanceChannel::Notify("Other"));

    first.Close();
    EXPECT_FALSE(plat::InstanceChannel::Notify("QuorvaleTest"));
    EXPECT_NE(::stat((mFolder + "/QuorvaleTest.sock").c_str(), &st), 0);
}

TEST_F(SingleInstance, NoticeFromAnotherProcessArrives)
{
    plat::InstanceChannel first;
    ASSERT_TRUE(first.Listen("QuorvaleTest"));
    pid_t child = fork();
    ASSERT_GE(child, 0);
    // _exit keeps the child from running the test program's exit handlers; the exit status carries
    // the result of Notify back.
    if (child == 0) _exit(plat::InstanceChannel::Notify("QuorvaleTest") ? 0 : 1);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(first.Poll(), 1);
}

TEST_F(SingleInstance, NoticeFromAnotherUserIsIgnored)
{
    plat::InstanceChannel first;
    ASSERT_TRUE(first.Listen("QuorvaleTest"));
    // Only notices of the owner count; this process now stands for another user.
    first.SetOwnerUid(::getuid() + 1);
    // The sender still gets true; the notice is dropped on the listening side.
    EXPECT_TRUE(plat::InstanceChannel::Notify("QuorvaleTest"));
    EXPECT_EQ(first.Poll(), 0);
    first.SetOwnerUid(::getuid());
    EXPECT_TRUE(plat::InstanceChannel::Notify("QuorvaleTest"));
    // One and not two: the earlier Poll discarded the foreign notice for good.
    EXPECT_EQ(first.Poll(), 1);
}

TEST_F(SingleInstance, LeftOverSocketIsReplacedAndOpenFoldersAreNotUsed)
{
    {
        // A plain file takes the socket's place, as a stale entry that Listen must clear away.
        FILE* f = std::fopen((mFolder + "/QuorvaleTest.sock").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fclose(f);
    }
    plat::InstanceChannel first;
    ASSERT_TRUE(first.Listen("QuorvaleTest"));
    EXPECT_TRUE(plat::InstanceChannel::Notify("QuorvaleTest"));
    EXPECT_EQ(first.Poll(), 1);

    // Mode 0755 lets others read the folder, which is enough for RuntimeFolder to choose another.
    ASSERT_EQ(::chmod(mFolder.c_str(), 0755), 0);
    const std::string fallback = plat::InstanceChannel::RuntimeFolder();
    EXPECT_NE(fallback, mFolder);
    EXPECT_FALSE(fallback.empty());
    struct stat st
    {
    };
    // lstat looks at the entry itself, so a symbolic link would not pass as the folder it points
    // to.
    ASSERT_EQ(::lstat(fallback.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, ::getuid());
    EXPECT_EQ(st.st_mode & 077, 0u);
}

} // namespace
