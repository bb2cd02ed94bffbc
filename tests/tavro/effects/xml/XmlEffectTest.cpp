/*
 * These tests play effect scripts in steps of 10 ms and check both the values and the completions
 * that come out. The fixture owns one effect and a recorder set as its listener; Run counts the
 * updates, so each completion is stored with the number of the update it came in. A test loads a
 * script, then calls Start for its "start" block or Play for a named one. A move or wait of T ms
 * completes on update T / 10 + 2 after it starts, which is where the expected numbers come from.
 */
#include "tavro/effects/xml/XmlEffect.h"

#include "ScriptFixture.h"

#include "appframework/AppTestSupport.h"

#include "duzeze/appframework/app/AppBase.h"
#include "duzeze/appframework/files/ResourceManagerException.h"
#include "duzeze/appframework/graphics/Image.h"
#include "duzeze/appframework/resources/ResourceManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using testing_effects::ScriptFixture;

struct Heard
{
    int update;
    std::string name, tag, action;
    bool operator==(const Heard&) const = default;
};

// GoogleTest uses this to print the records when a comparison fails; without it they would show as
// raw bytes.
std::ostream& operator<<(std::ostream& os, const Heard& h)
{
    return os << "{" << h.update << ", " << h.name << ", " << h.tag << ", " << h.action << "}";
}

struct Recorder : Kit::IXmlEffectListener
{
    void OnEffectComplete(std::string effectName, std::string onComplete, std::string actionId) override
    {
        heard.push_back({update, effectName, onComplete, actionId});
        // Called last, after the completion is stored, because the handler may restart the effect
        // that is calling it.
        if (then) then(onComplete);
    }
    std::vector<Heard> heard;
    int update = 0;
    std::function<void(const std::string&)> then;
};

class XmlEffectPlay : public ScriptFixture
{
protected:
    void SetUp() override
    {
        ScriptFixture::SetUp();
        e.listener = &rec;
    }
    // Runs n updates of 10 ms, numbering them on from the last.
    void Run(int n)
    {
        for (int i = 0; i < n; ++i) {
            // Counted before the update, so a completion raised inside Update gets that update's
            // number and the first one is 1.
            ++rec.update;
            e.Update(10);
        }
    }
    // Reset binds the commands and sets the effect running. RunBlock alone does neither, so it
    // would leave a stopped effect stopped.
    void Play(const std::string& block)
    {
        e.Reset();
        e.RunBlock(block);
    }

    Kit::XmlEffect e;
    Recorder rec;
};

TEST_F(XmlEffectPlay, NewEffectHasTheDefaultValues)
{
    EXPECT_FALSE(e.mVisible || e.mRunning);
    const float expected[Kit::PARAM_COUNT] = {0, 0, 255, 1, 1, 0, 0, 0, 0, 0};
    for (int i = 0; i < Kit::PARAM_COUNT; ++i) {
        const std::string name(Kit::kAnimParamNames[size_t(i)]);
        ASSERT_NE(nullptr, e.ResolveParam(name)) << name;
        EXPECT_FLOAT_EQ(expected[i], *e.ResolveParam(name)) << name;
    }
    // Names must match exactly, in case and without blanks, and anything else gives null. For a
    // known name the pointer is to the effect's own field, so writing through it changes the
    // effect.
    for (const char* nothing : {"", "X", " y", "param5", "scale"})
        EXPECT_EQ(nullptr, e.ResolveParam(nothing)) << nothing;
    EXPECT_EQ(&e.param3, e.ResolveParam("param3"));
}

TEST_F(XmlEffectPlay, FadeInStopsAndHidesWhenItEnds)
{
    e.Load("fade");
    e.Start();
    EXPECT_TRUE(e.mVisible && e.mRunning);
    EXPECT_FLOAT_EQ(0.0f, e.alpha); // the from value, set at once
    // The drawing state lags one step behind the script's values.
    const struct
    {
        int update;
        float drawAlpha, alpha;
    } table[] = {{1, 0, 5.1f}, {2, 5.1f, 10.2f}, {26, 127.5f, 132.6f}, {50, 249.9f, 255}, {51, 255, 255}};
    for (auto t : table) {
        // The row gives an absolute update number, so just the updates still missing are run.
        Run(t.update - rec.update);
        EXPECT_NEAR(t.drawAlpha, e.mAlpha, 1e-3) << "update " << t.update;
        EXPECT_NEAR(t.alpha, e.alpha, 1e-3) << "update " << t.update;
    }
    EXPECT_TRUE(rec.heard.empty());
    Run(1);
    EXPECT_EQ((std::vector<Heard>{{52, "fade", "stop", "fade"}}), rec.heard);
    EXPECT_FALSE(e.mVisible);
    EXPECT_FALSE(e.mRunning);
    Run(100);
    EXPECT_EQ(1u, rec.heard.size());
}

TEST_F(XmlEffectPlay, EnsureRunningRestartsAStoppedScriptFromItsStart)
{
    e.Load("fade");
    e.Start();
    Run(60);
    ASSERT_FALSE(e.mRunning);
    e.EnsureRunning();
    EXPECT_TRUE(e.mVisible && e.mRunning);
    EXPECT_FLOAT_EQ(0.0f, e.alpha);
    // The restarted fade needs its full 52 updates again, so the second completion shows that it
    // didn't go on from its end.
    Run(52);
    EXPECT_EQ(2u, rec.heard.size());
}

TEST_F(XmlEffectPlay, StopNoHideTellsAndKeepsRunningWithoutTheFollowUp)
{
    e.Load("playback");
    Play("nohide");
    Run(30);
    // The tag is passed on, but the effect is neither hidden nor stopped, and the block named as
    // its follow-up is not run.
    EXPECT_EQ((std::vector<Heard>{{12, "playback", "stop_no_hide", "nohide"}}), rec.heard);
    EXPECT_TRUE(e.mVisible && e.mRunning);
    EXPECT_FLOAT_EQ(0.0f, e.param1); // the block "mark" did not run
}

TEST_F(XmlEffectPlay, CompletionTimes)
{
    e.Load("playback");
    const struct
    {
        const char* block;
        std::vector<Heard> heard;
    } cases[] = {
        {"zero", {{2, "playback", "zero_done", "zero"}}},
        {"chain", {{12, "playback", "one", "first"}, {24, "playback", "two", "second"}}},
        {"fork", {{12, "playback", "left", "left"}, {22, "playback", "right", "right"}}},
        {"set", {}},
        {"mark", {}},
    };
    for (const auto& c : cases) {
        rec.heard.clear();
        rec.update = 0;
        e.param1 = e.param2 = 0;
        Play(c.block);
        Run(40);
        EXPECT_EQ(c.heard, rec.heard) << c.block;
    }
}

TEST_F(XmlEffectPlay, ForkRunsEachFollowUpAfterItsOwnMove)
{
    e.Load("playback");
    Play("fork");
    // The follow-up runs within the update that completes its move, so param1 is already set on
    // update 12 while the other move is still going.
    Run(12);
    EXPECT_FLOAT_EQ(1.0f, e.param1);
    EXPECT_FLOAT_EQ(0.0f, e.param2);
    Run(10);
    EXPECT_FLOAT_EQ(1.0f, e.param2);
}

TEST_F(XmlEffectPlay, SetActsAtOnceAndNeverCompletes)
{
    e.Load("playback");
    Play("set");
    EXPECT_FLOAT_EQ(42.0f, e.x);
    // Nothing steps, so the drawing state has not seen it yet.
    EXPECT_FLOAT_EQ(0.0f, e.mOffset.x);
    Run(50);
    EXPECT_TRUE(rec.heard.empty());
    EXPECT_FLOAT_EQ(0.0f, e.param1);
    // The next step of any tween carries it over.
    e.RunBlock("drift");
    Run(1);
    // A step copies the values to the drawing state before it moves them. So the offset is the 42
    // left by "set", not the value this step of "drift" gives x.
    EXPECT_FLOAT_EQ(42.0f, e.mOffset.x);
}

TEST_F(XmlEffectPlay, MoveWithoutFromGoesOnFromWhereTheValuesStand)
{
    e.Load("playback");
    // Set before Play, because Reset leaves the param values as they are.
    e.x = 20;
    Play("drift");
    Run(1);
    EXPECT_FLOAT_EQ(28.0f, e.x); // a tenth of the way from 20 to 100
    Run(20);
    EXPECT_FLOAT_EQ(100.0f, e.x);
    e.x = 60;
    e.RunBlock("drift");
    Run(5);
    // The start value is taken when the block runs, not when it is bound: no Reset comes between,
    // yet half the time covers half of the way from 60 to 100.
    EXPECT_FLOAT_EQ(80.0f, e.x);
}

TEST_F(XmlEffectPlay, CyclePingpongAndSplinePlayAsMove)
{
    e.Load("playback");
    std::map<std::string, std::vector<float>> tracks;
    for (const char* block : {"move", "cycle", "pingpong", "spline"}) {
        // The same start for each type, so that the tracks can be compared exactly. Fifteen
        // updates go past the completion on update 12, which also covers what happens after the
        // end.
        e.x = e.y = e.angle = 7;
        Play(block);
        for (int i = 0; i < 15; ++i) {
            Run(1);
            tracks[block].insert(tracks[block].end(), {e.x, e.y, e.angle, e.mOffset.x, e.mOffset.y});
        }
    }
    // Quad out: half the time covers three quarters of the way.
    EXPECT_FLOAT_EQ(75.0f, tracks["move"][4 * 5]);
    EXPECT_FLOAT_EQ(67.5f, tracks["move"][4 * 5 + 2]);
    EXPECT_EQ(tracks["move"], tracks["cycle"]);
    EXPECT_EQ(tracks["move"], tracks["pingpong"]);
    EXPECT_EQ(tracks["move"], tracks["spline"]);
}

TEST_F(XmlEffectPlay, ParamsThatAddressNothingKeepThePositionsPaired)
{
    e.Load("playback");
    Play("gap");
    Run(12);
    // The middle value, 20, belongs to a name without a field. It is skipped but still uses up its
    // place, so y gets 30 and 20 must turn up nowhere.
    EXPECT_FLOAT_EQ(10.0f, e.x);
    EXPECT_FLOAT_EQ(30.0f, e.y);
    for (float* v : {&e.alpha, &e.scalex, &e.scaley, &e.angle, &e.param1, &e.param2, &e.param3, &e.param4})
        EXPECT_NE(20.0f, *v);
}

TEST_F(XmlEffectPlay, PositionsPastTheListsAreLeftAlone)
{
    e.Load("playback");
    e.y = 3;
    e.param3 = 9;
    Play("short"); // params x, y, param3; from 5; to 10, 20
    EXPECT_FLOAT_EQ(5.0f, e.x);
    EXPECT_FLOAT_EQ(3.0f, e.y); // no from value: not set
    Run(12);
    EXPECT_FLOAT_EQ(10.0f, e.x);
    EXPECT_FLOAT_EQ(20.0f, e.y);
    EXPECT_FLOAT_EQ(9.0f, e.param3); // no to value: not moved
}

TEST_F(XmlEffectPlay, SetImageByResourceId)
{
    // The application's resources: the manifest and the test group of the source tree.
    apptest::BoxRecorder boxes;
    Kit::AppBase app;
    const std::filesystem::path scripts = std::filesystem::current_path();
    // The manifest's path is relative to the source tree, while scripts are looked up from the
    // fixture's folder. The folder is therefore changed for the resources and put back before
    // Load.
    std::filesystem::current_path(QUORVALE_SOURCE_DIR);
    ASSERT_TRUE(app.mResourceManager->ParseManifestFile("res/xml/resources.xml"));
    ASSERT_TRUE(app.mResourceManager->LoadResources("TEST"));
    std::filesystem::current_path(scripts);
    Kit::Image* cels = LookupImage("IMAGE_TEST_CELS", true);
    ASSERT_NE(nullptr, cels);

    e.Load("playback");
    Play("noimg");
    EXPECT_EQ(nullptr, e.mImage);
    Play("img");
    EXPECT_EQ(cels, e.mImage);
    Play("noimg"); // an empty id changes nothing
    EXPECT_EQ(cels, e.mImage);
    // Caught by hand, because FatalMessage catches just FatalDataException and this error carries
    // its text in mText.
    try {
        Play("badimg");
        ADD_FAILURE() << "no error for a missing image";
    } catch (const Kit::ResourceManagerException& ex) {
        EXPECT_EQ("Image resource not found: IMAGE_NOPE", ex.mText);
    }
    // The failed lookup must leave the image set before it in place.
    EXPECT_EQ(cels, e.mImage);
}

TEST_F(XmlEffectPlay, FatalErrorsOfPlayback)
{
    e.Load("playback");
    EXPECT_EQ("XmlEffect: Block 'start' was not found", FatalMessage([&] { e.Start(); }));
    EXPECT_EQ("XmlEffect: Block 'later' was not found", FatalMessage([&] { e.RunBlock("later"); }));
    EXPECT_EQ("XmlEffect: EffectAction 'ghost' was not found", FatalMessage([&] { e.GetAction("ghost"); }));
    EXPECT_EQ("", FatalMessage([&] { Play("chain"); }));
    EXPECT_EQ("first", e.GetAction("first")->id);

    Kit::XmlEffect bad;
    bad.Load("no_action");
    // Every block is bound on starting, so the unknown action is met at once.
    EXPECT_EQ("EffectCommand: Action 'ghost' was not found", FatalMessage([&] { bad.Start(); }));
    EXPECT_EQ("EffectCommand: Action 'ghost' was not found", FatalMessage([&] { bad.Reset(); }));
}

TEST_F(XmlEffectPlay, ActionChangesCountFromTheNextBinding)
{
    e.Load("playback");
    Play("chain");
    // The time is read on binding, so this change misses the tween that Play has just bound: it
    // still ends on 12, not 22.
    e.GetAction("first")->time = 200;
    Run(12);
    ASSERT_EQ(1u, rec.heard.size());
    EXPECT_EQ(12, rec.heard[0].update); // the bound tween keeps its time
    rec.heard.clear();
    rec.update = 0;
    // Reset also drops the tweens still running. Otherwise "second", started on the old update 12,
    // would complete on the new update 12 and be heard as well.
    Play("chain");
    Run(22);
    ASSERT_EQ(1u, rec.heard.size());
    EXPECT_EQ(22, rec.heard[0].update);

    // From values count from the next start of the command.
    e.GetAction("first")->SetFrom("x", 40);
    e.RunBlock("chain");
    EXPECT_FLOAT_EQ(40.0f, e.x);
}

TEST_F(XmlEffectPlay, RunOffTargetsSetByTheOwner)
{
    e.Load("playback");
    Kit::SharedPtr<Kit::XmlEffectAction> move = e.GetAction("move");
    // GetAction hands out the effect's own record, so these changes reach playback. They come
    // before Play because target values must be in place when the commands are bound.
    move->SetTo("x", -1224);
    move->SetFrom("x", 12);
    move->SetTo("scale", 5); // no such param: nothing
    EXPECT_EQ((std::vector<float>{12, 0, 0}), move->fromValues);
    EXPECT_EQ((std::vector<float>{-1224, 50, 90}), move->toValues);
    Play("move");
    EXPECT_FLOAT_EQ(12.0f, e.x);
    Run(12);
    EXPECT_FLOAT_EQ(-1224.0f, e.x);
    EXPECT_FLOAT_EQ(50.0f, e.y);
}

TEST_F(XmlEffectPlay, RegistryHoldsOneEntryPerCommandAfterManyRestarts)
{
    e.Load("playback");
    size_t total = 0;
    for (const auto& [id, block] : e.blocks)
        total += block->commands.size();
    for (int i = 0; i < 1000; ++i) {
        Play(i % 2 ? "chain" : "fork");
        Run(1);
    }
    EXPECT_EQ(total, e.commands.size());
    // Each Reset empties the registry and numbers the commands from 0 again. With numbers that ran
    // on, "0" would be gone after the restarts.
    EXPECT_EQ(1u, e.commands.count("0"));
    EXPECT_EQ(1u, e.commands.count(std::to_string(total - 1)));
}

TEST_F(XmlEffectPlay, TwoEffectsOfOneScriptKeepTheirOwnActions)
{
    Kit::XmlEffect other;
    e.Load("playback");
    other.Load("playback");
    e.GetAction("first")->time = 300;
    EXPECT_FLOAT_EQ(100.0f, other.GetAction("first")->time);
    Recorder otherRec;
    other.listener = &otherRec;
    Play("chain");
    other.Reset();
    other.RunBlock("chain");
    // Both effects are stepped side by side, which Run can't do. At 300 ms the first would need 32
    // updates, so it stays silent while the other completes on update 12.
    for (int i = 0; i < 12; ++i) {
        e.Update(10);
        other.Update(10);
    }
    EXPECT_TRUE(rec.heard.empty());
    EXPECT_EQ(1u, otherRec.heard.size());
}

TEST_F(XmlEffectPlay, CompletionHandlerRestartsItsOwnEffect)
{
    // As the splash screen does: every "stop" starts the next frame at once.
    e.Load("frames");
    int frames = 0;
    rec.then = [&](const std::string& tag) {
        if (tag == "stop" && ++frames < 5) {
            // Changed before Start, which binds the commands again and so picks up the new time.
            e.GetAction("wait_logo")->time = 20.0f + 10 * frames;
            // This restarts the effect from inside its own Update. The stop must already have
            // taken effect by then; applied after the handler returned, it would end the new frame
            // at once.
            e.Start();
        }
    };
    e.Start();
    Run(200);
    // Per frame: "in" 30 ms completes 5 steps after it starts, the wait of 20 + 10 f ms 2 + 2 + f
    // steps later, "out" 5 steps after that; the next frame's first step is the one after the stop.
    std::vector<int> stops;
    for (const Heard& h : rec.heard) {
        if (h.tag == "stop") {
            EXPECT_EQ("out", h.action);
            stops.push_back(h.update);
        }
    }
    // The frames take 5 + (4 + f) + 5 updates: 14 for f = 0, then 15, 16, 17 and 18, which add up
    // to these numbers. The fifth stop doesn't restart, so the effect ends there.
    EXPECT_EQ((std::vector<int>{14, 29, 45, 62, 80}), stops);
    EXPECT_EQ(15u, rec.heard.size()); // the in and wait completions are heard too, with an empty tag
    EXPECT_FALSE(e.mRunning);
    EXPECT_EQ(0u, e.mTweener.GetTweenCount());
}

TEST_F(XmlEffectPlay, StoppedEffectsTweensWait)
{
    e.Load("playback");
    Play("drift");
    Run(5);
    e.Stop();
    EXPECT_FALSE(e.mVisible);
    Run(50);
    // x stays where the fifth update left it, halfway to 100: updates don't step the tweens of a
    // stopped effect.
    EXPECT_FLOAT_EQ(50.0f, e.x);
    // Running a block does not start a stopped effect.
    e.RunBlock("set");
    EXPECT_FALSE(e.mRunning);
}

} // namespace
