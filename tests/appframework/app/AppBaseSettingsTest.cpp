// Command line, single instance and the settings in "config.ini".
#include "appframework/AppTestSupport.h"

#include "duzeze/appframework/core/Common.h"
#include "duzeze/appframework/core/DataFile.h"

#include "platform/sys/Files.h"
#include "platform/sys/Headless.h"
#include "platform/sys/InstanceChannel.h"
#include "platform/sys/InstanceLock.h"
#include "platform/sys/RegistryStore.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Checks command-line options, the settings in "config.ini" and the guard against a second copy.
// The Settings fixture points the application data folder at a fresh temporary tree, so its tests
// start without a file; SingleInstance does the same with XDG_RUNTIME_DIR, where the lock file is
// made. Values are written through an application object and read back by LoadSettings, by the
// Config calls or as raw file text. A second copy is a forked child, and the parent checks its
// exit code and the notices it sent.
TEST(CommandLine, OptionsApplyInOrder)
{
    Kit::AppBase app;
    // One string is split at its blanks and the options are applied from left to right, so -rus
    // picks the strings file and -screensaver behind it still takes effect.
    app.SplitCommandLine("-rus -screensaver");
    EXPECT_EQ(app.mStringsFile, "res\\xml\\string_rus.xml");
    EXPECT_TRUE(app.mScreensaverMode);

    Kit::AppBase shell;
    // These arguments are already split, so the blank in "/a b" stays in the value without quotes.
    // ReadCommandLine then applies them and sets mCommandLineRead.
    shell.SetCommandLine({"-changedir=/a b", "-rus"});
    shell.ReadCommandLine();
    EXPECT_EQ(shell.mStartFolder, "/a b");
    EXPECT_EQ(shell.mStringsFile, "res\\xml\\string_rus.xml");
    EXPECT_TRUE(shell.mCommandLineRead);

    Kit::AppBase quoted;
    // In a single string the quotes keep the blank inside the value, and they are dropped from the
    // result.
    quoted.SplitCommandLine("-changedir=\"C:\\My Games\" -screensaver");
    EXPECT_EQ(quoted.mStartFolder, "C:\\My Games");
}

TEST(CommandLine, UnknownOptionEndsTheProgramAsAFailure)
{
    // Option names are matched by case: -rus is known, -RUS is not. The handler ends the process,
    // so the call runs in a death-test child, whose error output is matched against the message.
    EXPECT_EXIT(
        {
            Kit::AppBase app;
            app.HandleCommandLineOption("-RUS", "");
        },
        ::testing::ExitedWithCode(1), "Invalid command line parameter: -RUS");
}

// "config.ini" in a per-user folder of the test's own.
class Settings : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp writes over the six X characters in place, so the template has to be a writable
        // array and not a pointer to the literal.
        char tmpl[] = QUORVALE_BINARY_DIR "/settings_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        mRoot = tmpl;
        // The fixture does not create the "missing" level, so the code under test has to make the
        // whole path before it can write the file.
        mFolder = mRoot + "/missing/Quorvale/";
        SetAppDataFolder(mFolder);
    }
    void TearDown() override
    {
        // The folder setting is shared by the whole process. It is reset before the tree goes, or
        // a later test could write to the deleted place.
        SetAppDataFolder("");
        plat::RemoveTree(mRoot);
    }
    // Gives the raw text, so that tests can compare line order and line ends. The result of the
    // read is ignored: a file that is not there is expected to give empty text.
    std::string Read()
    {
        std::string text;
        plat::ReadWholeFile(mFolder + "config.ini", text);
        return text;
    }

    std::string mRoot;
    // Ends in a slash, because file names are appended to it directly.
    std::string mFolder;
};

TEST_F(Settings, EmptyRegistryKeyReadsNothing)
{
    Kit::AppBase app;
    ASSERT_TRUE(app.mRegistryKey.empty());
    // Writing works without a registry key. The two values are therefore in the file, and the load
    // below passes over them instead of finding nothing.
    app.ConfigWriteInt("ScreenMode", 1);
    app.ConfigWriteInt("MusicVolume", 10);
    app.LoadSettings();
    EXPECT_TRUE(app.mSettingsLoaded);
    EXPECT_TRUE(app.mWindowedRequested);
    EXPECT_DOUBLE_EQ(app.mMusicVolume, 0.85);
    std::string value;
    // Without a key the load does not leave its run mark in the file either.
    EXPECT_FALSE(app.ConfigReadString("InProgress", value));

    // The string table may give the key word instead.
    app.SetString("RegistryKey", L"Quorvale");
    app.LoadSettings();
    // The same two values now count: ScreenMode 1 turns the windowed request off, and MusicVolume
    // 10 becomes 10 / 100 = 0.10.
    EXPECT_FALSE(app.mWindowedRequested);
    EXPECT_DOUBLE_EQ(app.mMusicVolume, 0.10);
}

TEST_F(Settings, FirstRunStartsFullScreenAndMarksTheRun)
{
    Kit::AppBase app;
    app.mRegistryKey = "Quorvale";
    app.LoadSettings();
    // A new object asks for a window; loading without a stored ScreenMode turns that to full
    // screen, while the window position keeps its -1.
    EXPECT_FALSE(app.mWindowedRequested);
    EXPECT_EQ(app.mStoredWindowX, -1);
    int32_t inProgress = 0;
    EXPECT_TRUE(app.ConfigReadInt("InProgress", inProgress));
    EXPECT_EQ(inProgress, 1);
    // The mark is the sole line: loading does not write back the settings for which it found no
    // value.
    EXPECT_EQ(Read(), "InProgress=1\r\n");
}

TEST_F(Settings, ValuesSurviveARestart)
{
    {
        Kit::AppBase app;
        app.mMusicVolume = 0.35;
        app.mEffectsVolume = 0.95;
        app.mMouseSensitivity = 1.5f;
        app.mWindowedRequested = true;
        app.mStoredWindowX = 12;
        app.mStoredWindowY = -7;
        app.mCustomCursors = true;
        app.mWaitForVSync = true;
        // Two mutes, one of them automatic, are saved as Muted=1, and the next start begins with a
        // mute count of 1.
        app.mMuteCount = 2;
        app.mAutomaticMuteCount = 1;
        // No registry key is set on this object: saving does without one, whereas the loading
        // object below has to set it first.
        app.SaveSettings();
    }
    // The exact text fixes the order, the CRLF line ends and the units. Volumes and sensitivity
    // are stored in hundredths (0.35 gives 35, 1.5 gives 150), ScreenMode is 0 for a window, and
    // WaitForVSync is a word where the other flags are digits.
    EXPECT_EQ(Read(),
              "MusicVolume=35\r\nSfxVolume=95\r\nMuted=1\r\nScreenMode=0\r\nAspectCorrection=0\r\n"
              "AspectNoStretch=0\r\nPreferredX=12\r\nPreferredY=-7\r\nCustomCursors=1\r\nInProgress=0\r\n"
              "WaitForVSync=True\r\nMouseSensitivity=150\r\n");
    Kit::AppBase app;
    app.mRegistryKey = "Quorvale";
    app.LoadSettings();
    EXPECT_DOUBLE_EQ(app.mMusicVolume, 35 / 100.0);
    EXPECT_DOUBLE_EQ(app.mEffectsVolume, 95 / 100.0);
    EXPECT_FLOAT_EQ(app.mMouseSensitivity, 1.5f);
    EXPECT_TRUE(app.mWindowedRequested);
    EXPECT_EQ(app.mStoredWindowX, 12);
    EXPECT_EQ(app.mStoredWindowY, -7);
    EXPECT_TRUE(app.mCustomCursors);
    EXPECT_TRUE(app.mWaitForVSync);
    EXPECT_EQ(app.mMuteCount, 1);
}

TEST_F(Settings, BooleansAndErasing)
{
    Kit::AppBase app;
    struct Case
    {
        const char* text;
        bool value;
    };
    // Words and digits are both understood. A text that is neither, such as "yes", still counts as
    // found but reads as false.
    const Case cases[] = {{"True", true}, {"False", false}, {"1", true}, {"0", false}, {"yes", false}};
    for (const Case& c : cases) {
        app.ConfigWriteString("WaitForVSync", c.text);
        // Starts as the opposite of the expected value, so a read that reports success without
        // storing anything fails the check.
        bool value = !c.value;
        EXPECT_TRUE(app.ConfigReadBool("WaitForVSync", value)) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
    }
    app.ConfigWriteBool("Is3D", true);
    bool is3D = false;
    EXPECT_TRUE(app.ConfigReadBool("Is3D", is3D));
    EXPECT_TRUE(is3D);
    app.ConfigEraseKey("Is3D");
    EXPECT_FALSE(app.ConfigReadBool("Is3D", is3D));
    // The failed read alone would not prove that the line has left the file, so the raw text is
    // searched as well.
    EXPECT_EQ(Read().find("Is3D"), std::string::npos);

    // A key that is only in a named section is not a setting.
    ASSERT_TRUE(plat::WriteFileAtomic(mFolder + "config.ini", "[Other]\r\nUserName=x\r\n"));
    std::string name = "kept";
    EXPECT_FALSE(app.ConfigReadString("UserName", name));
    // A read that finds nothing leaves the caller's variable alone, so a default can be put there
    // beforehand.
    EXPECT_EQ(name, "kept");
}

TEST_F(Settings, RegistryWritesGoToTheirOwnStore)
{
    Kit::AppBase app;
    // Without a registry key there is no path to write under, and the call reports failure.
    EXPECT_FALSE(app.WriteRegistryString("UserName", ""));
    app.mRegistryKey = "Quorvale";
    EXPECT_TRUE(app.WriteRegistryString("UserName", "Ann"));
    // The name is split at the backslash: Test3D is added to the key path, giving
    // SOFTWARE\Quorvale\Test3D, and RuntimeError is the value's name.
    EXPECT_TRUE(app.WriteRegistryString("Test3D\\RuntimeError", "none"));
    plat::RegistryStore store(mFolder + "registry.txt");
    std::string text;
    EXPECT_TRUE(store.GetString("SOFTWARE\\Quorvale", "UserName", text));
    EXPECT_EQ(text, "Ann");
    EXPECT_TRUE(store.GetString("SOFTWARE\\Quorvale\\Test3D", "RuntimeError", text));
    EXPECT_EQ(text, "none");
    EXPECT_EQ(Read(), "");
}

// A second copy under a private runtime folder.
class SingleInstance : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char tmpl[] = QUORVALE_BINARY_DIR "/instance_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        mFolder = tmpl;
        // setenv may invalidate the pointer from getenv, so the old text is copied first. mHadOld
        // tells a variable that was unset from one that was set but empty.
        if (const char* old = std::getenv("XDG_RUNTIME_DIR")) mOld = old, mHadOld = true;
        setenv("XDG_RUNTIME_DIR", mFolder.c_str(), 1);
    }
    void TearDown() override
    {
        if (mHadOld)
            setenv("XDG_RUNTIME_DIR", mOld.c_str(), 1);
        else
            unsetenv("XDG_RUNTIME_DIR");
        // The tests of this fixture turn headless mode off, so it is turned on again for whatever
        // runs next in the process.
        plat::SetHeadless(true);
        plat::RemoveTree(mFolder);
    }
    std::string mFolder;
    std::string mOld;
    bool mHadOld = false;
};

// The runtime folder may be shared (/tmp): the lock's file is taken only as a regular file, never
// through a link (nothing is made where it leads) and without waiting on a FIFO; otherwise the copy
// runs without the guard, as when the lock cannot be made at all.
TEST_F(SingleInstance, TheLockFileIsNeverOpenedThroughALink)
{
    plat::SetHeadless(false);
    // The file name is built from the name given to Acquire, the user id and ".lock". The test
    // must know it beforehand to plant a link or a FIFO there.
    const std::string lockFile = mFolder + "/QuorvaleMutex-" + std::to_string(::getuid()) + ".lock";
    const std::string elsewhere = mFolder + "/elsewhere";
    const struct
    {
        const char* what;
        std::function<void()> make;
        bool acquired;
    } cases[] = {
        {"nothing", [] {}, true},
        {"a regular file", [&] { ASSERT_TRUE(plat::WriteFileAtomic(lockFile, "")); }, true},
        {"a link to a missing file elsewhere",
         [&] { ASSERT_EQ(::symlink((elsewhere + "/made.lock").c_str(), lockFile.c_str()), 0); }, false},
        {"a link to a file elsewhere",
         [&] { ASSERT_EQ(::symlink((elsewhere + "/other.txt").c_str(), lockFile.c_str()), 0); }, false},
        {"a FIFO", [&] { ASSERT_EQ(::mkfifo(lockFile.c_str(), 0600), 0); }, false},
    };
    ::alarm(20);
    // The alarm set just above ends the process if opening the FIFO blocks. It covers the whole
    // loop and is cancelled after it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears what the round before planted, so that a made.lock found later can only come from
        // this round.
        plat::RemoveTree(elsewhere);
        plat::RemoveFile(lockFile);
        ASSERT_TRUE(plat::CreateFolder(elsewhere));
        ASSERT_TRUE(plat::WriteFileAtomic(elsewhere + "/other.txt", "keep"));
        c.make();
        plat::InstanceLock lock;
        // Starts as true, so Acquire has to clear it even when it fails: a lock that cannot be
        // made must not look like a first copy already running.
        bool held = true;
        EXPECT_EQ(lock.Acquire("QuorvaleMutex", held), c.acquired);
        EXPECT_FALSE(held);
        EXPECT_EQ(lock.IsHeld(), c.acquired);
        // Had the dangling link been followed, made.lock would exist now; had the other one been
        // followed for writing, "keep" could be gone.
        EXPECT_FALSE(plat::IsNameTaken(elsewhere + "/made.lock"));
        std::string content;
        ASSERT_TRUE(plat::ReadWholeFile(elsewhere + "/other.txt", content));
        EXPECT_EQ(content, "keep");
        lock.Release();
    }
    ::alarm(0);
}

TEST_F(SingleInstance, SecondCopyNotifiesTheFirstAndExitsWithZero)
{
    // The first copy, as start-up leaves it: the lock held and the notice line open.
    plat::SetHeadless(false);
    plat::InstanceLock lock;
    bool held = false;
    ASSERT_TRUE(lock.Acquire("QuorvaleMutex", held));
    ASSERT_FALSE(held);
    plat::InstanceChannel channel;
    ASSERT_TRUE(channel.Listen("QuorvaleNotify"));

    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        Kit::AppBase second;
        second.GuardSingleInstance();
        _exit(42); // not reached: the second copy ends itself
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // A child killed by a signal has no exit code to compare, so a normal exit is required first.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    // The child has ended by now, so its notice has been sent and a single poll is enough.
    EXPECT_EQ(channel.Poll(), 1);
}

TEST_F(SingleInstance, ScreensaverCopiesBothRun)
{
    // The first copy holds the lock; a second one started with "-screensaver" runs on and sends
    // no notice, one started without it ends with code 0 after its notice.
    plat::SetHeadless(false);
    plat::InstanceLock lock;
    bool held = false;
    ASSERT_TRUE(lock.Acquire("QuorvaleMutex", held));
    ASSERT_FALSE(held);
    plat::InstanceChannel channel;
    ASSERT_TRUE(channel.Listen("QuorvaleNotify"));

    const struct
    {
        std::vector<std::string> commandLine;
        // 42 comes from the child's own _exit and means that the guard returned; 0 means that the
        // guard ended the copy.
        int exitCode;
        int notices;
    } cases[] = {
        {{"-screensaver"}, 42, 0},
        {{"-rus", "-screensaver"}, 42, 0},
        {{}, 0, 1},
        {{"-rus"}, 0, 1},
    };
    for (const auto& c : cases) {
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            Kit::AppBase second;
            second.SetCommandLine(c.commandLine);
            // The options have to be applied before the guard runs, since the screensaver mode
            // decides whether the copy may go on.
            second.ApplyCommandLine();
            second.GuardSingleInstance();
            _exit(42); // this copy runs on
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), c.exitCode) << c.commandLine.size();
        // Polling also uses up the notices: the last two rows expect 1 apiece, not 1 and then 2.
        EXPECT_EQ(channel.Poll(), c.notices) << c.commandLine.size();
    }
}

} // namespace
