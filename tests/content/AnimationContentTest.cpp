// The animation scripts the game loads: each loads and binds as the program does, holds the blocks,
// actions and values its owner relies on, and is written without names that silently read as
// something else.
#include "tavro/FatalDataError.h"
#include "tavro/effects/xml/XmlEffect.h"

#include "appframework/AppTestSupport.h"

#include "duzeze/appframework/app/AppBase.h"
#include "duzeze/appframework/graphics/Image.h"
#include "duzeze/appframework/resources/ResourceManager.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// What an owner needs of a script: blocks, actions, and the values that some move animates.
struct ScriptNeeds
{
    // Base name of the script: "logo" is looked for as res/animations/logo.xml, and the same
    // string is handed to XmlEffect::Load.
    const char* name;
    std::vector<std::string> blocks;
    std::vector<std::string> actions;
    // A value counts as animated when an action other than a set, setimage or wait lists it in its
    // params, so a value that is merely set does not meet the need.
    std::vector<std::string> animated;
    // Chooses what is expected after a minute of play. An endless script still runs, with exactly
    // one tween and more than four completions behind it; another has reported at least one
    // completion and has no tween left.
    bool endless;
};

// An empty list makes no demand. A script file without a row here still has its XML checked,
// because that test walks the directory, but it is neither loaded nor played.
const ScriptNeeds kScripts[] = {
    {"logo", {"start"}, {"wait_logo"}, {"alpha"}, false},
    {"comics", {"start", "init", "show", "hide"}, {"fade_in", "fade_out"}, {"alpha"}, false},
    {"stamp_effect", {"start"}, {}, {}, false},
    {"blast_move_lines_up", {"start"}, {}, {"y"}, false},
    {"branch1", {"start"}, {}, {"x", "y", "angle", "param1", "param2"}, true},
    {"branch2", {"start"}, {}, {"x", "y", "angle", "param1", "param2"}, true},
    {"spruse1", {"start"}, {}, {"param1", "param2", "param3"}, true},
    {"spruse2", {"start"}, {}, {"param1", "param2", "param3"}, true},
    {"hat", {"start"}, {}, {"param1", "param2", "param3"}, true},
    {"res_in", {"start"}, {}, {"alpha", "scalex", "scaley"}, false},
    {"bonus_in", {"start"}, {}, {"alpha", "scalex", "scaley"}, false},
    {"animal_in", {"start"}, {}, {}, false},
    {"animal_out", {"start"}, {"rotate_out"}, {"x", "y"}, false},
    {"arrow", {"start", "show", "hide"}, {"img", "fade_in", "fade_out"}, {"alpha"}, true},
    {"obstacle_hide", {"start"}, {"fade_out"}, {"alpha", "scalex", "scaley"}, false},
    {"obstacle_res_hide", {"start"}, {"fade_out"}, {"alpha", "scalex", "scaley"}, false},
    {"tree_fall", {"start"}, {"fade_out"}, {"angle", "alpha"}, false},
};

// The accepted spellings are written out here, so a new action type, easing or subtype has to be
// added to these sets before a script can use it and pass.
const std::set<std::string> kTypes = {"move", "cycle", "pingpong", "wait", "set", "setimage", "spline"};
const std::set<std::string> kEasings = {"linear",  "sine",  "quint", "quart",  "quad", "expo",
                                        "elastic", "cubic", "circ",  "bounce", "back"};
const std::set<std::string> kSubtypes = {"in", "out", "inout"};

size_t CountItems(const std::string& text)
{
    // Commas plus one: "0,255" gives 2 and "5" gives 1. Empty text needs its own case, since the
    // formula alone would give 1. A trailing comma counts as one more item.
    return text.empty() ? 0 : size_t(std::count(text.begin(), text.end(), ',')) + 1;
}

struct Completion
{
    std::string tag, action;
};

struct Listener : Kit::IXmlEffectListener
{
    // Keeps tag and action in order of arrival, which lets the tests ask for the first or the last
    // completion; the first argument is dropped.
    void OnEffectComplete(std::string, std::string tag, std::string action) override
    {
        heard.push_back({tag, action});
    }
    std::vector<Completion> heard;
};

// The groups the loading thread loads.
const std::set<std::string> kLoadedGroups = {"MAIN_MENU",     "MAP_MENU", "INGAME_INTERFACE",
                                             "LEVELS_SHARED", "EP01",     "TUTORIAL",
                                             "COMICS",        "SOUNDS",   "BLAST"};

// The working directory, the fatal error hook and the script cache outlive a test's own objects,
// so SetUp prepares them and TearDown has to undo that for the tests that follow.
class AnimationContent : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Saved before the steps that can fail: if the manifest assertion below fails, Google Test
        // skips the test body but still runs TearDown, which needs this path.
        mPrevious = fs::current_path();
        fs::current_path(QUORVALE_SOURCE_DIR);
        mHook = Kit::SetFatalDataErrorHook(&Kit::ThrowFatalDataError);
        // Emptied here and again in TearDown, so that a test does not start from scripts cached by
        // an earlier one. The tests write times, ends and picture ids into loaded actions, so a
        // fresh read matters.
        Kit::XmlEffect::ClearScriptCache();
        ASSERT_TRUE(mApp.mResourceManager->ParseManifestFile("res/xml/resources.xml"));
    }
    void TearDown() override
    {
        Kit::XmlEffect::ClearScriptCache();
        Kit::SetFatalDataErrorHook(mHook);
        fs::current_path(mPrevious);
    }

    // The manifest group of an image id ("" when the manifest has no such image).
    std::string GroupOf(const std::string& id)
    {
        const auto& images = mApp.mResourceManager->GetImageMap();
        auto found = images.find(id);
        return found == images.end() ? std::string() : found->second->mGroup;
    }
    // Loads the group of an image as the program will have loaded it.
    void LoadImageOf(const std::string& id)
    {
        // Loading goes by group, so one id brings in its whole group. The assertions return from
        // this helper alone: after a failure the caller carries on with its next line, with the
        // failure recorded.
        const std::string group = GroupOf(id);
        ASSERT_FALSE(group.empty()) << id << " is not in the manifest";
        ASSERT_TRUE(mApp.mResourceManager->LoadResources(group)) << group;
    }

    // Runs updates of 10 ms and returns what was heard.
    static std::vector<Completion> Play(Kit::XmlEffect& e, Listener& l, int updates)
    {
        // Clearing first makes the result cover these updates alone; completions reported earlier,
        // for instance during Start or RunBlock, are dropped. A count of 300 stands for 3 seconds.
        l.heard.clear();
        for (int i = 0; i < updates; ++i)
            e.Update(10);
        return l.heard;
    }

    // Declared before mApp, so it is constructed earlier and destroyed later, and is there for the
    // application's whole life.
    apptest::BoxRecorder mBoxes;
    Kit::AppBase mApp;

private:
    fs::path mPrevious;
    Kit::FatalDataErrorHook mHook = nullptr;
};

TEST_F(AnimationContent, PicturesOfScriptsAreLoadedByTheLoadingThread)
{
    for (const ScriptNeeds& s : kScripts) {
        Kit::XmlEffect e;
        e.Load(s.name);
        for (const auto& [id, action] : e.actions) {
            // An empty picture id is one the owner fills in before playing, as the arrow test does
            // with "img", so there is no group to look up yet.
            if (action->type != Kit::ANIM_SETIMAGE || action->imageId.empty()) continue;
            // An id unknown to the manifest yields the group "", which is not in the set, so it
            // fails here too.
            EXPECT_EQ(1u, kLoadedGroups.count(GroupOf(action->imageId)))
                << s.name << ": " << action->imageId << " in group '" << GroupOf(action->imageId) << "'";
        }
    }
}

TEST_F(AnimationContent, ScriptsAreWrittenWithKnownNamesAndPairedLists)
{
    // The set sorts the names, so the files are checked in the same order whatever order the
    // directory gives them in.
    std::set<std::string> files;
    for (const auto& entry : fs::directory_iterator("res/animations"))
        files.insert(entry.path().filename().string());
    for (const ScriptNeeds& s : kScripts)
        EXPECT_EQ(1u, files.count(std::string(s.name) + ".xml")) << s.name << " is missing";

    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        pugi::xml_document doc;
        const pugi::xml_parse_result r = doc.load_file(("res/animations/" + file).c_str());
        ASSERT_TRUE(r) << r.description();
        const pugi::xml_node root = doc.child("animation");
        ASSERT_TRUE(root);
        ASSERT_TRUE(root.child("commands"));
        ASSERT_TRUE(root.child("program"));
        std::set<std::string> actionIds;
        for (pugi::xml_node a : root.child("commands").children()) {
            const std::string id = a.attribute("id").value();
            ASSERT_FALSE(id.empty()) << "an action without an id";
            EXPECT_TRUE(actionIds.insert(id).second) << "action " << id << " twice";
            const std::string type = a.attribute("type").value();
            EXPECT_EQ(1u, kTypes.count(type)) << id << ": type '" << type << "'";
            // The easing element is optional, but once present it needs both names: a missing
            // attribute reads as "", which neither set contains.
            if (pugi::xml_node easing = a.child("easing")) {
                EXPECT_EQ(1u, kEasings.count(easing.attribute("type").value())) << id;
                EXPECT_EQ(1u, kSubtypes.count(easing.attribute("subtype").value())) << id;
            }
            // These two types animate no value, so lists on them would have no meaning. The
            // continue also skips the length and time checks below.
            if (type == "setimage" || type == "wait") {
                EXPECT_FALSE(a.attribute("params")) << id;
                EXPECT_FALSE(a.attribute("from")) << id;
                continue;
            }
            std::vector<std::string> params;
            Kit::XmlEffectAction::ParseParams(a.attribute("params").value(), params);
            ASSERT_FALSE(params.empty()) << id << " animates nothing";
            // An effect with no script loaded is enough to ask whether a name leads to a value;
            // null means it does not.
            Kit::XmlEffect probe;
            for (const std::string& p : params)
                EXPECT_NE(nullptr, probe.ResolveParam(p)) << id << ": param '" << p << "' addresses nothing";
            const std::string from = a.attribute("from").value(), to = a.attribute("to").value();
            // The start list may be left out, the end list may not. With the params x and y, a
            // "to" of "0,5" counts 2 and passes, while a missing one counts 0 and fails.
            if (!from.empty()) {
                EXPECT_EQ(params.size(), CountItems(from)) << id << ": from";
            }
            EXPECT_EQ(params.size(), CountItems(to)) << id << ": to";
            // A missing time reads as 0. That passes for "set", whose bound is -1, and fails for
            // the other types that get this far, which need a time above 0.
            EXPECT_GT(a.attribute("time").as_float(), type == "set" ? -1.0f : 0.0f) << id << ": time";
        }
        std::set<std::string> blockIds;
        for (pugi::xml_node b : root.child("program").children()) {
            const std::string id = b.attribute("id").value();
            ASSERT_FALSE(id.empty()) << "a block without an id";
            EXPECT_TRUE(blockIds.insert(id).second) << "block " << id << " twice";
            for (pugi::xml_node c : b.children()) {
                EXPECT_STREQ("command", c.name()) << "block " << id;
                EXPECT_EQ(1u, actionIds.count(c.attribute("action").value())) << "block " << id;
            }
        }
        // A second pass, because a command may name a block written further down, and the set of
        // block ids is complete only after the first pass.
        for (pugi::xml_node b : root.child("program").children())
            for (pugi::xml_node c : b.children("command")) {
                const std::string next = c.attribute("block_on_complete").value();
                if (!next.empty()) {
                    EXPECT_EQ(1u, blockIds.count(next)) << "follow-up " << next;
                }
            }
    }
}

TEST_F(AnimationContent, EveryScriptBindsAndHoldsWhatItsOwnerNeeds)
{
    for (const ScriptNeeds& s : kScripts) {
        SCOPED_TRACE(s.name);
        Kit::XmlEffect e;
        Listener l;
        e.listener = &l;
        e.Load(s.name);
        for (const std::string& b : s.blocks)
            EXPECT_EQ(1u, e.blocks.count(b)) << "block " << b;
        for (const std::string& a : s.actions)
            EXPECT_EQ(1u, e.actions.count(a)) << "action " << a;
        std::set<std::string> animated;
        for (const auto& [id, action] : e.actions) {
            if (action->type == Kit::ANIM_SET || action->type == Kit::ANIM_SETIMAGE ||
                action->type == Kit::ANIM_WAIT)
                continue;
            animated.insert(action->params.begin(), action->params.end());
        }
        for (const std::string& p : s.animated)
            EXPECT_EQ(1u, animated.count(p)) << p << " is not animated";

        // Pictures are loaded before Start, because a script can put its picture on the effect as
        // soon as a block runs, before the first update.
        for (const auto& [id, action] : e.actions) {
            if (action->type == Kit::ANIM_SETIMAGE && !action->imageId.empty()) LoadImageOf(action->imageId);
        }
        // Started as the owners start it, and every other block after a reset.
        e.Start();
        const std::vector<Completion> heard = Play(e, l, 6000);
        if (s.endless) {
            EXPECT_TRUE(e.mRunning);
            EXPECT_GT(heard.size(), 4u);
            EXPECT_EQ(1u, e.mTweener.GetTweenCount());
        } else {
            EXPECT_FALSE(heard.empty());
            EXPECT_EQ(0u, e.mTweener.GetTweenCount()) << "still playing after a minute";
        }
        // Gives each block 5 seconds from a reset state, including those that Start does not
        // reach. No result is asserted; the blocks just have to run without an error.
        for (const auto& [id, block] : e.blocks) {
            e.Reset();
            e.RunBlock(id);
            Play(e, l, 500);
        }
        // Stopped, then run again by whoever ensures it runs: from the start.
        e.Stop();
        e.EnsureRunning();
        EXPECT_TRUE(e.mRunning);
    }
}

TEST_F(AnimationContent, OwnersFindWhatTheyAskFor)
{
    auto load = [](Kit::XmlEffect& e, const char* name) { e.Load(name); };
    Listener l;

    // Splash: a frame's time goes into "wait_logo"; alpha rises, holds and falls; "stop" ends it.
    {
        Kit::XmlEffect e;
        e.listener = &l;
        load(e, "logo");
        EXPECT_EQ(Kit::ANIM_WAIT, e.GetAction("wait_logo")->type);
        // Written into the loaded action before Start, in the order the splash needs, so that the
        // run below already uses this time.
        e.GetAction("wait_logo")->time = 1000;
        e.Start();
        float top = 0;
        // Stepped by hand instead of through Play, because alpha must be sampled after each
        // update: it is back at 0 by the end and the peak would be lost. The limit of 1000 steps,
        // 10 seconds, ends the loop if the script does not stop.
        for (int i = 0; i < 1000 && e.mRunning; ++i) {
            e.Update(10);
            top = std::max(top, e.alpha);
        }
        EXPECT_FLOAT_EQ(255.0f, top);
        EXPECT_FLOAT_EQ(0.0f, e.alpha);
        ASSERT_FALSE(l.heard.empty());
        EXPECT_EQ("stop", l.heard.back().tag);
        EXPECT_FALSE(e.mRunning);
    }
    // Comics: "show" to 255, "hide" ends with "fade_out" at 0.
    {
        Kit::XmlEffect e;
        e.listener = &l;
        load(e, "comics");
        EXPECT_GT(e.GetAction("fade_in")->time, 0.0f);
        // "init" and "show" run back to back with no update between them; alpha then has 3 seconds
        // to reach 255.
        e.Reset();
        e.RunBlock("init");
        e.RunBlock("show");
        Play(e, l, 300);
        EXPECT_FLOAT_EQ(255.0f, e.alpha);
        e.Reset();
        e.RunBlock("hide");
        // Play empties the list first, so a completion left over from "show" cannot pass for the
        // end of "hide".
        const std::vector<Completion> heard = Play(e, l, 300);
        ASSERT_FALSE(heard.empty());
        EXPECT_EQ("fade_out", heard.back().action);
        EXPECT_FLOAT_EQ(0.0f, e.alpha);
    }
    // Stamp: its own picture, one completion (one stamp sound).
    {
        Kit::XmlEffect e;
        e.listener = &l;
        load(e, "stamp_effect");
        LoadImageOf("IMAGE_STATS_STAMP");
        e.Start();
        // Compared before the first update: Start alone has to put the picture on the effect.
        EXPECT_EQ(LookupImage("IMAGE_STATS_STAMP", true), e.mImage);
        EXPECT_EQ(1u, Play(e, l, 1000).size());
    }
    // Blast rows: y from 1 to 0, one completion.
    {
        Kit::XmlEffect e;
        e.listener = &l;
        load(e, "blast_move_lines_up");
        e.Start();
        // An update of 0 ms applies the starting value without moving time on, which makes y = 1
        // visible before the run down to 0.
        e.Update(0);
        EXPECT_FLOAT_EQ(1.0f, e.y);
        EXPECT_EQ(1u, Play(e, l, 1000).size());
        EXPECT_FLOAT_EQ(0.0f, e.y);
    }
    // Animal run-off: both ends of x and y set by the animal, then "stop".
    {
        Kit::XmlEffect e;
        e.listener = &l;
        load(e, "animal_out");
        // The pointer leads to the effect's own action, so ends written through it before Start
        // are the ones played: x finishes at -1224 while y is held at 0.
        Kit::SharedPtr<Kit::XmlEffectAction> run = e.GetAction("rotate_out");
        EXPECT_EQ((std::vector<std::string>{"x", "y"}), run->params);
        EXPECT_EQ(2u, run->fromValues.size());
        EXPECT_EQ(2u, run->toValues.size());
        run->SetFrom("x", 0);
        run->SetTo("x", -1224);
        run->SetFrom("y", 0);
        run->SetTo("y", 0);
        e.Start();
        const std::vector<Completion> heard = Play(e, l, 1000);
        ASSERT_FALSE(heard.empty());
        EXPECT_EQ("stop", heard.back().tag);
        EXPECT_EQ("rotate_out", heard.back().action);
        EXPECT_FLOAT_EQ(-1224.0f, e.x);
    }
    // Tutorial arrow: "img" takes the picture id the arrow sets; show and hide reach the arrow.
    {
        Kit::XmlEffect e;
        e.listener = &l;
        load(e, "arrow");
        EXPECT_EQ(Kit::ANIM_SETIMAGE, e.GetAction("img")->type);
        // The group is loaded and the id set before "show" runs, since the picture is expected on
        // the effect before any update.
        LoadImageOf("IMAGE_LOGO");
        e.GetAction("img")->imageId = "IMAGE_LOGO";
        e.Reset();
        e.RunBlock("show");
        EXPECT_EQ(LookupImage("IMAGE_LOGO", true), e.mImage);
        std::vector<Completion> heard = Play(e, l, 100);
        ASSERT_FALSE(heard.empty());
        // After "show" the first completion is tested, after "hide" the last one; what else
        // completes within that second is left open.
        EXPECT_EQ("fade_in", heard.front().action);
        e.Stop();
        e.Reset();
        e.RunBlock("hide");
        heard = Play(e, l, 100);
        ASSERT_FALSE(heard.empty());
        EXPECT_EQ("fade_out", heard.back().action);
    }
}

} // namespace
