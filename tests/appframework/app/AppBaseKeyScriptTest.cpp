// Scripted keys ("--keys"): one chord every 10 updates from update 10, through the main window.
#include "appframework/AppTestSupport.h"

#include "duzeze/appframework/app/TypedKeyBuffer.h"
#include "duzeze/appframework/core/ProgramOptions.h"
#include "duzeze/appframework/widgets/WidgetManager.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// Records each key-down with the update count it arrived at, the characters, and feeds the
// typed-code matcher as the game's screens do.
class KeyLog : public Kit::Widget
{
public:
    explicit KeyLog(Kit::AppBase& app) : mApp(app) {}
    void OnKeyDown(int32_t key) override
    {
        downs.emplace_back(key, mApp.mUpdateCount);
        // The matcher gets the same keys as the log and answers true on the key that completes the
        // code; the update count tells which chord that was.
        if (Kit::TypeCheatKey(key))
            matchedAt = mApp.mUpdateCount;
    }
    void OnChar(wchar_t ch) override { text += char(ch); }

    std::vector<std::pair<int, int>> downs;
    std::string text;
    // Stays at -1 while no code has matched.
    int matchedAt = -1;

private:
    Kit::AppBase& mApp;
};

struct KeyScriptApp : apptest::LoopApp
{
    std::vector<std::string> sounds;
    bool OnChangeDirectory(const std::string&) override { return true; }
    // Keeps the sound's name in place of playing it, so a test can see what a matched code set
    // off.
    void PlaySoundResource(const std::string& soundId) override { sounds.push_back(soundId); }
};

TEST(KeyScript, ChordsArriveEveryTenUpdatesAndTypeTheirCharacters)
{
    apptest::FakeClock clock;
    apptest::BoxRecorder boxes;
    // The buffer is global. Cleared before and after, it cannot join this test's keys to those of
    // another.
    Kit::gTypedKeyBuffer.Clear();
    KeyScriptApp app;
    std::string error;
    // The script has to be in place before the first updates run, so it is set ahead of
    // InitApplication.
    ASSERT_TRUE(plat::ParseKeyChordList("Z,Q,W,R,T,4,7,Shift+F2", app.mScriptedKeys, error)) << error;
    app.InitApplication();
    KeyLog log(app);
    log.SetBounds(0, 0, 10, 10);
    app.mWidgetManager->AddChild(&log);
    app.mWidgetManager->SetFocusWidget(&log);

    // Eight chords end at update 80, and 95 leaves some room after them. The limit of 1000 turns
    // ends the loop if the updates stand still.
    for (int i = 0; i < 1000 && app.mUpdateCount < 95; ++i) {
        clock.AdvanceMs(10);
        app.StepUntilSleep(1000);
    }
    // The chord at place n, counted from 1, arrives at update 10 * n. Shift+F2 is the eighth and
    // gives two key-downs at 80: Shift (0x10), then F2 (0x71).
    const std::vector<std::pair<int, int>> expected = {
        {'Z', 10}, {'Q', 20}, {'W', 30}, {'R', 40}, {'T', 50}, {'4', 60}, {'7', 70}, {0x10, 80}, {0x71, 80}};
    EXPECT_EQ(log.downs, expected);
    // The letters arrive in lower case as no Shift is held, and F2 types no character.
    EXPECT_EQ(log.text, "zqwrt47");
    // The 7 is the seventh chord. The Z ahead of the code does not spoil the match.
    EXPECT_EQ(log.matchedAt, 70);
    EXPECT_EQ(app.sounds, std::vector<std::string>{"SND_VALLEY_HACK_STONES"});
    // Shift went up again.
    EXPECT_FALSE(app.mWidgetManager->mKeyDown[0x10]);
    // log is destroyed before app, so it has to leave the widget tree first.
    app.mWidgetManager->RemoveChild(&log);
    Kit::gTypedKeyBuffer.Clear();
}

// The typed code goes by the keys pressed, and Shift is one: typed as plain keys the code matches,
// typed in capitals (Shift with each key, as docs/development.md tells a player not to) it does not.
TEST(KeyScript, TheCodeMatchesTypedAsPlainKeysAndNotInCapitals)
{
    struct Case
    {
        const char* keys;
        // The update of the match, or -1 for none. Without the leading Z of the test above, the 7
        // is the sixth chord and matches at 60.
        int matchedAt;
    };
    const Case cases[] = {
        {"Q,W,R,T,4,7", 60},
        {"Shift+Q,Shift+W,Shift+R,Shift+T,Shift+4,Shift+7", -1},
    };
    // A new application and an empty buffer for each case, so the keys of the first cannot help
    // the second.
    for (const Case& c : cases) {
        apptest::FakeClock clock;
        apptest::BoxRecorder boxes;
        Kit::gTypedKeyBuffer.Clear();
        KeyScriptApp app;
        std::string error;
        ASSERT_TRUE(plat::ParseKeyChordList(c.keys, app.mScriptedKeys, error)) << error;
        app.InitApplication();
        KeyLog log(app);
        log.SetBounds(0, 0, 10, 10);
        app.mWidgetManager->AddChild(&log);
        app.mWidgetManager->SetFocusWidget(&log);
        // The sixth chord comes at 60, so running to 75 gives a match time to show in both cases.
        for (int i = 0; i < 1000 && app.mUpdateCount < 75; ++i) {
            clock.AdvanceMs(10);
            app.StepUntilSleep(1000);
        }
        // In the shifted case the matcher sees 0x10 before each key of the code, so the keys no
        // longer follow one another directly.
        EXPECT_EQ(log.matchedAt, c.matchedAt) << c.keys;
        EXPECT_EQ(app.sounds.size(), c.matchedAt < 0 ? 0u : 1u) << c.keys;
        app.mWidgetManager->RemoveChild(&log);
        Kit::gTypedKeyBuffer.Clear();
    }
}

TEST(KeyScript, SharedOptionTakesTheListAndReportsMalformedOnes)
{
    Kit::ProgramOptions options;
    std::string error;
    std::vector<std::string> args = {"--frames", "5", "--keys", "Ctrl+Alt+D,F11"};
    size_t index = 0;
    // "--frames" is not one of the options taken here, so the answer is false and the caller may
    // try it itself.
    EXPECT_FALSE(Kit::TakeProgramOption(args, index, options, error));
    index = 2;
    EXPECT_TRUE(Kit::TakeProgramOption(args, index, options, error));
    // The index is left on the value, not behind it: from 2 it moves to 3, and the caller's own
    // step goes on from there.
    EXPECT_EQ(index, 3u);
    EXPECT_TRUE(error.empty()) << error;
    ASSERT_EQ(options.keys.size(), 2u);
    EXPECT_TRUE(options.keys[0].ctrl && options.keys[0].alt && !options.keys[0].shift);

    args = {"--keys", "Ctrl+Hyper"};
    index = 0;
    // True means that the option was recognised, not that its value was good. A bad value shows in
    // the error text, which names the part that was not understood.
    EXPECT_TRUE(Kit::TakeProgramOption(args, index, options, error));
    EXPECT_NE(error.find("Hyper"), std::string::npos) << error;
    args = {"--keys"};
    index = 0;
    EXPECT_TRUE(Kit::TakeProgramOption(args, index, options, error));
    EXPECT_FALSE(error.empty());
}

TEST(KeyScript, SharedOptionTakesTheFrameDumpFolder)
{
    Kit::ProgramOptions options;
    std::string error;
    std::vector<std::string> args = {"--dump-frames", "out/frames", "--frames", "3"};
    size_t index = 0;
    EXPECT_TRUE(Kit::TakeProgramOption(args, index, options, error));
    // As with "--keys", the index ends on the value, here 1.
    EXPECT_EQ(index, 1u);
    EXPECT_TRUE(error.empty()) << error;
    EXPECT_EQ(options.dumpFramesFolder, "out/frames");
    // A missing folder and an empty one are both errors, and both still count as the option being
    // taken.
    for (const std::vector<std::string>& bad : {std::vector<std::string>{"--dump-frames"},
                                                std::vector<std::string>{"--dump-frames", ""}}) {
        index = 0;
        EXPECT_TRUE(Kit::TakeProgramOption(bad, index, options, error));
        EXPECT_FALSE(error.empty());
    }
}

} // namespace
