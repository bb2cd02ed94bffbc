// What the effects rely on of the tween kit: float durations, named waits, start values recorded in
// the caller's tween, equality by value, and handlers that restart their effect mid-step.
#include "platform/tween/Tweener.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

struct Completions : tween::TweenerListener
{
    void OnTweenComplete(const tween::TweenerParam& p) override
    {
        names.push_back(p.name);
        steps.push_back(step);
        if (onComplete) onComplete(p);
    }
    std::vector<std::string> names;
    std::vector<int> steps;
    int step = 0;
    std::function<void(const tween::TweenerParam&)> onComplete;
};

// Steps of 10 ms until the first completion; 0 when none within the limit.
int CompletionStep(tween::TweenerParam param)
{
    tween::Tweener t;
    Completions c;
    t.AddListener(&c);
    t.AddTween(param);
    for (c.step = 1; c.step <= 200 && c.steps.empty(); ++c.step)
        t.Step(10);
    return c.steps.empty() ? 0 : c.steps[0];
}

TEST(TweenContract, FloatDurationsAndWaitsCompleteInTheStepAfterPassingTheirTime)
{
    float value = 0.0f;
    // A tween completes in the first step that begins with its time past the duration.
    const struct
    {
        float duration;
        bool animated;
        int step;
    } cases[] = {{500, true, 52}, {500, false, 52},   {0, true, 2},        {0, false, 2},   {100, true, 12},
                 {10, true, 3},   {250.5f, true, 27}, {250.5f, false, 27}, {9.5f, false, 2}};
    for (auto c : cases) {
        tween::TweenerParam p(c.duration, tween::LINEAR, tween::EASE_OUT);
        p.name = "7";
        if (c.animated) p.AddProperty(&value, 1.0f);
        EXPECT_EQ(c.step, CompletionStep(p)) << c.duration << (c.animated ? " move" : " wait");
    }
}

TEST(TweenContract, AWaitCarriesItsNameToTheCompletion)
{
    tween::Tweener t;
    Completions c;
    t.AddListener(&c);
    tween::TweenerParam wait(30.0f, tween::LINEAR, tween::EASE_OUT);
    wait.name = "12";
    t.AddTween(wait);
    for (c.step = 1; c.step <= 10; ++c.step)
        t.Step(10);
    ASSERT_EQ(1u, c.names.size());
    EXPECT_EQ("12", c.names[0]);
}

TEST(TweenContract, AddingRecordsTheStartInTheCallersTweenAndEqualityCoversIt)
{
    float a = 3.0f, b = -2.0f;
    tween::TweenerParam p(700.0f, tween::SINE, tween::EASE_IN_OUT);
    p.AddProperty(&a, -5.0f);
    p.AddProperty(&b, 1.0f);
    tween::Tweener t;
    t.AddTween(p);
    EXPECT_FLOAT_EQ(3.0f, p.properties[0].initialValue);
    EXPECT_FLOAT_EQ(-2.0f, p.properties[1].initialValue);
    EXPECT_TRUE(t.HasTween(p));

    // Two swings of the same target that started elsewhere are told apart; so are names and codes.
    auto changed = [&](auto change) {
        tween::TweenerParam q = p;
        change(q);
        return q == p;
    };
    EXPECT_TRUE(changed([](tween::TweenerParam&) {}));
    EXPECT_TRUE(changed([](tween::TweenerParam& q) { q.delay = 50; }));
    EXPECT_TRUE(changed([&](tween::TweenerParam& q) { q.properties[0].ptr = &b; }));
    EXPECT_FALSE(changed([](tween::TweenerParam& q) { q.properties[0].initialValue = 5.0f; }));
    EXPECT_FALSE(changed([](tween::TweenerParam& q) { q.properties[1].finalValue = 2.0f; }));
    EXPECT_FALSE(changed([](tween::TweenerParam& q) { q.name = "1"; }));
    EXPECT_FALSE(changed([](tween::TweenerParam& q) { q.duration = 700.5f; }));
    EXPECT_FALSE(changed([](tween::TweenerParam& q) { q.transition = tween::QUAD; }));
    EXPECT_FALSE(changed([](tween::TweenerParam& q) { q.equation = tween::EASE_OUT; }));
    EXPECT_FALSE(changed([](tween::TweenerParam& q) { q.properties.pop_back(); }));

    // Removing takes one copy: the first equal one.
    t.AddTween(p);
    ASSERT_EQ(2u, t.GetTweenCount());
    t.RemoveTween(p);
    EXPECT_EQ(1u, t.GetTweenCount());
    t.RemoveTween(p);
    EXPECT_EQ(0u, t.GetTweenCount());
}

TEST(TweenContract, HandlersMayResetAndRefillTheManagerMidStep)
{
    // Two tweens of one step; the first one's completion clears the manager and adds a new tween,
    // as an effect does when a completion restarts it.
    tween::Tweener t;
    Completions c;
    t.AddListener(&c);
    float x = 0.0f, y = 0.0f;
    tween::TweenerParam first(0.0f), second(0.0f), next(20.0f);
    first.name = "a";
    second.name = "b";
    next.name = "c";
    first.AddProperty(&x, 1.0f);
    second.AddProperty(&y, 1.0f);
    next.AddProperty(&x, 5.0f);
    int restarts = 0;
    c.onComplete = [&](const tween::TweenerParam& p) {
        if (p.name == "a" && restarts++ == 0) {
            t.RemoveAllTweens();
            t.AddTween(next);
        }
    };
    t.AddTween(first);
    t.AddTween(second);
    c.step = 1;
    t.Step(10);
    c.step = 2;
    t.Step(10); // "a" completes and clears: "b" hears nothing more; "c" waits for the next step
    EXPECT_EQ(std::vector<std::string>{"a"}, c.names);
    EXPECT_FLOAT_EQ(1.0f, x);
    EXPECT_EQ(1u, t.GetTweenCount());
    for (c.step = 3; c.step <= 6; ++c.step)
        t.Step(10);
    EXPECT_EQ((std::vector<std::string>{"a", "c"}), c.names);
    EXPECT_EQ((std::vector<int>{2, 6}), c.steps); // c: steps 3 to 4 move, 5 holds, 6 completes
    EXPECT_FLOAT_EQ(5.0f, x);
}

} // namespace
