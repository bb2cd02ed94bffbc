// Decorative animations: which animations an item reads, the order of its base picture, its
// animations and its pauses, the sound of the first run, the tooltip switch and the empty item.
#include "game/BoardTestSupport.h"
#include "game/DrawTestSupport.h"
#include "game/items/ItemTestSupport.h"

#include "game/NPlayer.h"
#include "game/TemplateMap.h"
#include "game/items/Animation.h"

#include "duzeze/appframework/app/AppBase.h"
#include "duzeze/appframework/core/Random.h"
#include "duzeze/appframework/graphics/Graphics.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace boardtest;
using Kit::Animation;
using Kit::SharedPtr;

// What happened, in order: a letter per run of a picture (B the base picture, A and C the
// animations "DECOR_ANIM_A" and "DECOR_ANIM_B"), "-" when a pause begins and "*" per sound.
std::string& Log()
{
    static std::string log;
    return log;
}

void RecordSound(const char* what, const std::string& /*name*/)
{
    if (std::string(what) == "play") Log() += '*';
}

class Animations : public BoardFixture
{
protected:
    Animations()
    {
        EXPECT_TRUE(app->mResourceManager->LoadResources("DECOR")) << app->mResourceManager->GetErrorText();
        app->SetString("ITEM_SMOKE", L"Smoke");
        Kit::NPlayer::Instance()->mSoundObserver = &RecordSound;
        Log().clear();
        SeedRandom(38);
    }
    ~Animations() override { Kit::NPlayer::Instance()->mSoundObserver = nullptr; }

    // An animation item at cell (2, 3) of a template with these attributes and game values.
    static SharedPtr<Animation> Make(const std::string& attributes, const std::string& values)
    {
        auto t = itemtest::Template("<template name=\"decor\" type=\"animation\" subtype=\"smoke\" text=\"ITEM_SMOKE\" " +
                                    attributes + "><gamevalues " + values + "/></template>");
        auto record = itemtest::Record("<item name=\"decor\" x=\"2\" y=\"3\"/>");
        TemplateMap templates;
        templates.Add("decor", t);
        auto item = Kit::MakeShared<Animation>();
        item->Init(templates, record);
        return item;
    }

    static char Letter(const Animation& a)
    {
        if (!a.currentImage) return '-';
        if (a.currentImage == a.image) return 'B';
        if (a.currentImage == LookupImage("DECOR_ANIM_A", true)) return 'A';
        if (a.currentImage == LookupImage("DECOR_ANIM_B", true)) return 'C';
        return '?';
    }

    // Starts the log with what the item shows now, then steps it 10 ms at a time for the time
    // given and logs what happens.
    static std::string Run(Animation& a, int ms)
    {
        Log() = std::string(1, Letter(a));
        for (int t = 0; t < ms; t += 10) {
            const bool hadImage = a.currentImage != nullptr;
            a.Update(10);
            // A run starts from its first tick: the object was reset in this step.
            if (a.currentImage && a.animation->playing && a.animation->elapsed == 0)
                Log() += Letter(a);
            else if (hadImage && !a.currentImage)
                Log() += '-';
        }
        return Log();
    }

    // The colour at the middle of the item's cel, drawn on a clear canvas (blending onto it takes a
    // few steps off the cel's colour).
    static uint32_t Drawn(Animation& a)
    {
        auto canvas = drawtest::Solid(64, 64, 0);
        Kit::Graphics g(canvas.get());
        a.Draw(g);
        return drawtest::Pixel(*canvas, 2 * 16 + 4, 3 * 16 + 4);
    }
};

// Entry k of the lists comes from the k-th number from 2 to 9 that names an image; a number without
// an image adds nothing, and an animation without a sound has no sound frames.
TEST_F(Animations, AnimationsAreReadFromTheNumbersThatNameAnImage)
{
    SharedPtr<Animation> a = Make(
        "", "image2=\"DECOR_ANIM_A\" sound2=\"SND_A\" repeat_count2=\"2\" repeat_count3=\"5\" sound3=\"SND_X\" "
            "image4=\"DECOR_ANIM_B\" sound4=\"SND_B\" frame4=\"1\" image6=\"DECOR_ANIM_A\" frame6=\"2\" sframe6=\"1\"");
    ASSERT_EQ(3u, a->AnimationCount());
    EXPECT_EQ(LookupImage("DECOR_ANIM_A", true), a->animationImages[0]);
    EXPECT_EQ(LookupImage("DECOR_ANIM_B", true), a->animationImages[1]);
    EXPECT_EQ(LookupImage("DECOR_ANIM_A", true), a->animationImages[2]);
    EXPECT_EQ((std::vector<std::string>{"SND_A", "SND_B", ""}), a->animationSounds);
    using Frames = std::vector<std::pair<int32_t, int32_t>>;
    EXPECT_EQ((Frames{{-1, -1}, {1, -1}, {-1, -1}}), a->soundFrames);
    EXPECT_EQ((std::vector<int32_t>{2, 1, 1}), a->repeatCounts);

    // The numbers run from 2 to 9: "image1" and "image10" are not animations.
    std::string values = "image1=\"DECOR_ANIM_B\" image10=\"DECOR_ANIM_B\"";
    for (int n = 2; n <= 9; ++n)
        values += " image" + std::to_string(n) + "=\"DECOR_ANIM_A\"";
    SharedPtr<Animation> all = Make("", values);
    EXPECT_EQ(std::vector<Kit::Image*>(8, LookupImage("DECOR_ANIM_A", true)), all->animationImages);
}

// The base picture plays "anim_count" times between two animations, at least once; at the very
// start exactly "anim_count" times. Each run of the base strip (2 frames) lasts 100 ms, of the
// animation strip (3 frames) 200 ms.
TEST_F(Animations, TheBasePicturePlaysItsCountBetweenAnimations)
{
    struct Case {
        const char* count;
        std::string runs;
    };
    const std::vector<Case> cases = {
        {"0", "ABABAB"},
        {"1", "BABABA"},
        {"3", "BBBABBBA"},
    };
    for (const Case& c : cases) {
        SharedPtr<Animation> a = Make("image=\"DECOR_BASE\"", std::string("anim_count=\"") + c.count +
                                                                  "\" image2=\"DECOR_ANIM_A\"");
        EXPECT_EQ(c.runs, Run(*a, 2000).substr(0, c.runs.size())) << "anim_count " << c.count;
    }
}

// With a pause range the item shows nothing for 3 to 6 seconds, plays one animation and is empty
// again; with only one end of the range above 0 the base picture stays and nothing pauses.
TEST_F(Animations, APauseRangeShowsNothingBetweenAnimations)
{
    for (int trial = 0; trial < 4; ++trial) {
        SharedPtr<Animation> a =
            Make("image=\"DECOR_BASE\"", "no_anim_time_min=\"3000\" no_anim_time_max=\"6000\" image2=\"DECOR_ANIM_A\"");
        EXPECT_EQ(nullptr, a->image) << "the base picture is dropped";
        EXPECT_EQ(0u, Drawn(*a));
        int shownAt = -1;
        for (int t = 10; t <= 7000 && shownAt < 0; t += 10) {
            a->Update(10);
            if (a->currentImage) shownAt = t;
            else EXPECT_EQ(0u, Drawn(*a)) << t;
        }
        EXPECT_GE(shownAt, 3000);
        EXPECT_LE(shownAt, 6010);
        EXPECT_TRUE(drawtest::SameColour(0xFF0000FF, Drawn(*a), 8)) << "the animation's first cel";
        // One run of 200 ms, then empty again for the next pause.
        for (int t = 0; t < 200; t += 10)
            a->Update(10);
        EXPECT_EQ(nullptr, a->currentImage);
        EXPECT_EQ(0u, Drawn(*a));
        EXPECT_GE(a->pauseLength, 3000);
        EXPECT_LE(a->pauseLength, 6000);
    }

    for (const char* range : {"no_anim_time_min=\"3000\"", "no_anim_time_max=\"6000\"",
                              "no_anim_time_min=\"3000\" no_anim_time_max=\"0\""}) {
        SharedPtr<Animation> a = Make("image=\"DECOR_BASE\"", std::string(range) + " anim_count=\"1\" image2=\"DECOR_ANIM_A\"");
        EXPECT_EQ(LookupImage("DECOR_BASE", true), a->image) << range;
        EXPECT_TRUE(drawtest::SameColour(0xFFFF0000, Drawn(*a), 8)) << range;
        EXPECT_EQ("BABABAB", Run(*a, 1000).substr(0, 7)) << range;
    }
}

// An animation played three times with a sound: the sound comes in the first run only, each
// time the animation comes round.
TEST_F(Animations, TheSoundPlaysInTheFirstRunOnly)
{
    SharedPtr<Animation> a = Make("image=\"DECOR_BASE\"", "anim_count=\"1\" image2=\"DECOR_ANIM_A\" sound2=\"SND_SPLASH\" "
                                                          "frame2=\"1\" repeat_count2=\"3\"");
    EXPECT_EQ("BA*AABA*AAB", Run(*a, 1500).substr(0, 11));
}

// "show_tip" absent (or empty, or "true") gives the item's tooltip; any other text none.
TEST_F(Animations, ShowTipSwitchesTheTooltip)
{
    struct Case {
        std::string values;
        bool shown;
    };
    const std::vector<Case> cases = {
        {"", true},
        {"show_tip=\"\"", true},
        {"show_tip=\"true\"", true},
        {"show_tip=\"false\"", false},
        {"show_tip=\"TRUE\"", false},
        {"show_tip=\"yes\"", false},
    };
    for (const Case& c : cases) {
        SharedPtr<Animation> a = Make("image=\"DECOR_BASE\"", c.values);
        for (bool clicked : {false, true}) {
            const Kit::TooltipText tip = a->GetTooltip(clicked);
            if (!c.shown) {
                EXPECT_TRUE(tip.text.empty()) << c.values;
                EXPECT_EQ(0, tip.kind) << c.values;
            } else if (clicked) {
                EXPECT_FALSE(tip.text.empty()) << c.values; // the level item's click text
            } else {
                EXPECT_NE(std::wstring::npos, tip.text.find(L"Smoke")) << c.values;
            }
        }
    }
}

// Without a picture, a pause range or animations the item draws nothing and never changes.
TEST_F(Animations, AnEmptyItemDrawsNothingAndNeverChanges)
{
    SharedPtr<Animation> a = Make("", "anim_count=\"2\"");
    EXPECT_EQ(0u, a->AnimationCount());
    for (int t = 0; t < 10000; t += 10) {
        a->Update(10);
        ASSERT_EQ(nullptr, a->currentImage) << t;
        ASSERT_FALSE(a->animation->playing) << t;
    }
    EXPECT_EQ(0u, Drawn(*a));
    EXPECT_EQ("-", Run(*a, 1000));
}

// A frozen item (the fish manager's way) stands still until it runs again; with single shot it
// freezes itself at the end of its animation's repeats.
TEST_F(Animations, ASingleShotFreezesAfterItsAnimation)
{
    SharedPtr<Animation> a =
        Make("", "no_anim_time_min=\"500\" no_anim_time_max=\"500\" image2=\"DECOR_ANIM_A\" repeat_count2=\"2\"");
    a->singleShot = true;
    a->running = false;
    a->pauseTime = a->pauseLength;
    EXPECT_EQ("-", Run(*a, 1000)) << "frozen";
    a->running = true;
    EXPECT_EQ("-AA-", Run(*a, 2000));
    EXPECT_FALSE(a->running);
}

} // namespace
