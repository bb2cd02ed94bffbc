#include "platform/tween/Easing.h"
#include "platform/tween/Tweener.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using tween::TweenerParam;

// ---------------------------------------------------------------------------------------------------
// Easing curves

TEST(TweenEase, EveryCurveRunsFromStartToEnd)
{
    for (int transition = tween::LINEAR; transition <= tween::BACK; ++transition) {
        for (int equation = tween::EASE_IN; equation <= tween::EASE_IN_OUT; ++equation) {
            SCOPED_TRACE("transition " + std::to_string(transition) + " equation " +
                         std::to_string(equation));
            EXPECT_NEAR(tween::Ease(transition, equation, 0.0f, 20.0f, 80.0f, 400.0f), 20.0f, 1e-4f);
            EXPECT_NEAR(tween::Ease(transition, equation, 400.0f, 20.0f, 80.0f, 400.0f), 100.0f, 1e-4f);
            // A move downwards ends just as exactly.
            EXPECT_NEAR(tween::Ease(transition, equation, 0.0f, 255.0f, -255.0f, 700.0f), 255.0f, 1e-3f);
            EXPECT_NEAR(tween::Ease(transition, equation, 700.0f, 255.0f, -255.0f, 700.0f), 0.0f, 1e-3f);
        }
    }
}

struct CurveCase
{
    int transition;
    int equation;
    float share;     // of the duration passed
    double expected; // share of the move made, from the curve's formula
};

// Values worked out by hand from the curves' closed forms (s = share of time):
// sine in 1 - cos(s pi/2), out sin(s pi/2), in-out (1 - cos(pi s))/2; power n in s^n, out 1 - (1-s)^n,
// in-out (2s)^n/2 then 1 - (2-2s)^n/2; expo 2^(10(s-1)); elastic 2^(-10s) sin((s - 0.075) 2pi/0.3) + 1;
// circ 1 - sqrt(1 - s^2); bounce arcs 7.5625 u^2 + {0, .75, .9375, .984375}; back s^2 (2.70158 s - 1.70158).
const CurveCase kCurves[] = {
    {tween::LINEAR, tween::EASE_IN, 0.25f, 0.25},
    {tween::LINEAR, tween::EASE_IN_OUT, 0.6f, 0.6},
    {tween::SINE, tween::EASE_IN, 0.5f, 0.2928932},
    {tween::SINE, tween::EASE_OUT, 0.5f, 0.7071068},
    {tween::SINE, tween::EASE_IN_OUT, 0.25f, 0.1464466},
    {tween::QUINT, tween::EASE_IN, 0.5f, 0.03125},
    {tween::QUINT, tween::EASE_OUT, 0.5f, 0.96875},
    {tween::QUINT, tween::EASE_IN_OUT, 0.25f, 0.015625},
    {tween::QUART, tween::EASE_IN, 0.5f, 0.0625},
    {tween::QUART, tween::EASE_OUT, 0.5f, 0.9375},
    {tween::QUART, tween::EASE_IN_OUT, 0.75f, 0.96875},
    {tween::QUAD, tween::EASE_IN, 0.5f, 0.25},
    {tween::QUAD, tween::EASE_OUT, 0.5f, 0.75},
    {tween::QUAD, tween::EASE_IN_OUT, 0.25f, 0.125},
    {tween::QUAD, tween::EASE_IN_OUT, 0.75f, 0.875},
    {tween::EXPO, tween::EASE_IN, 0.5f, 0.03125},
    {tween::EXPO, tween::EASE_OUT, 0.5f, 0.96875},
    {tween::EXPO, tween::EASE_IN_OUT, 0.25f, 0.015625},
    {tween::EXPO, tween::EASE_IN_OUT, 0.75f, 0.984375},
    {tween::ELASTIC, tween::EASE_OUT, 0.15f, 1.3535534}, // 1 + 2^-1.5: above the target
    {tween::ELASTIC, tween::EASE_IN, 0.85f, -0.3535534}, // below the start
    {tween::ELASTIC, tween::EASE_IN_OUT, 0.5f, 0.5},
    {tween::CUBIC, tween::EASE_IN, 0.5f, 0.125},
    {tween::CUBIC, tween::EASE_OUT, 0.5f, 0.875},
    {tween::CUBIC, tween::EASE_IN_OUT, 0.25f, 0.0625},
    {tween::CIRC, tween::EASE_IN, 0.6f, 0.2},
    {tween::CIRC, tween::EASE_OUT, 0.4f, 0.8},
    {tween::CIRC, tween::EASE_IN_OUT, 0.25f, 0.0669873},
    {tween::BOUNCE, tween::EASE_OUT, 0.5f, 0.765625},
    {tween::BOUNCE, tween::EASE_IN, 0.5f, 0.234375},
    {tween::BOUNCE, tween::EASE_IN_OUT, 0.25f, 0.1171875},
    {tween::BACK, tween::EASE_IN, 0.5f, -0.0876975}, // pulls back below the start
    {tween::BACK, tween::EASE_OUT, 0.5f, 1.0876975}, // runs past the target
    {tween::BACK, tween::EASE_IN_OUT, 0.25f, -0.0996818},
};

TEST(TweenEase, CurveValuesInBetween)
{
    for (const CurveCase& c : kCurves) {
        SCOPED_TRACE("transition " + std::to_string(c.transition) + " equation " +
                     std::to_string(c.equation) + " at " + std::to_string(c.share));
        // A move from 10 by 200 over 1000 ms.
        float v = tween::Ease(c.transition, c.equation, c.share * 1000.0f, 10.0f, 200.0f, 1000.0f);
        EXPECT_NEAR(v, 10.0 + 200.0 * c.expected, 2e-4);
    }
}

TEST(TweenEase, UnknownCodesReadAsLinear)
{
    EXPECT_FLOAT_EQ(tween::Ease(11, tween::EASE_IN, 250.0f, 0.0f, 100.0f, 1000.0f), 25.0f);
    EXPECT_FLOAT_EQ(tween::Ease(tween::QUAD, 3, 250.0f, 0.0f, 100.0f, 1000.0f), 25.0f);
    EXPECT_FLOAT_EQ(tween::Ease(-1, -1, 500.0f, 0.0f, 100.0f, 1000.0f), 50.0f);
}

// ---------------------------------------------------------------------------------------------------
// The manager

// Records every notice with the animated value as it stood at that moment.
struct Recorder : tween::TweenerListener
{
    struct Notice
    {
        char kind; // 's' start, 't' step, 'c' complete
        std::string name;
        int step;
        float value;
    };
    const float* watched = nullptr;
    int step = 0;
    std::vector<Notice> notices;
    std::vector<TweenerParam> completed;
    std::function<void(char, const TweenerParam&)> hook;

    void Record(char kind, const TweenerParam& p)
    {
        notices.push_back({kind, p.name, step, watched ? *watched : 0.0f});
        if (hook) hook(kind, p);
    }
    void OnTweenStart(const TweenerParam& p) override { Record('s', p); }
    void OnTweenStep(const TweenerParam& p) override { Record('t', p); }
    void OnTweenComplete(const TweenerParam& p) override
    {
        completed.push_back(p);
        Record('c', p);
    }
    int Count(char kind) const
    {
        int n = 0;
        for (const Notice& x : notices)
            n += x.kind == kind;
        return n;
    }
    int StepOf(char kind) const
    {
        for (const Notice& x : notices)
            if (x.kind == kind) return x.step;
        return -1;
    }
};

struct TimingCase
{
    const char* label;
    float duration;
    float delay;
    int stepMs;
    std::vector<std::pair<int, float>> valueAfterStep; // (step, value of a linear 0 -> 100 move)
    int completionStep;
};

// Linear moves from 0 to 100. Each step: notices, then time += step; a delay holds until the time
// exceeds it and then restarts the time at 0; values follow min(time, duration) / duration; the step
// after the one in which the time passed the duration completes the tween.
const TimingCase kTimings[] = {
    {"500 ms at 10 ms", 500, 0, 10, {{1, 2}, {25, 50}, {49, 98}, {50, 100}, {51, 100}}, 52},
    {"500 ms at 30 ms", 500, 0, 30, {{1, 6}, {16, 96}, {17, 100}}, 18},
    {"100 ms after a 30 ms delay",
     100,
     30,
     10,
     {{1, 0}, {3, 0}, {4, 0}, {5, 10}, {13, 90}, {14, 100}, {15, 100}},
     16},
    {"delay passed in one long step", 100, 30, 50, {{1, 0}, {2, 50}, {3, 100}, {4, 100}}, 5},
    {"duration 0", 0, 0, 10, {{1, 100}}, 2},
    {"duration 0 stepped by 0 ms", 0, 0, 0, {{1, 100}}, 2},
    {"100 ms stepped by 0 ms never ends", 100, 0, 0, {{1, 0}, {80, 0}}, -1},
};

TEST(TweenTiming, LinearMoveStepByStep)
{
    for (const TimingCase& c : kTimings) {
        SCOPED_TRACE(c.label);
        float value = 0.0f;
        TweenerParam p(c.duration, tween::LINEAR, tween::EASE_OUT, c.delay);
        p.name = "move";
        p.AddProperty(&value, 100.0f);
        tween::Tweener tweener;
        Recorder rec;
        rec.watched = &value;
        tweener.AddListener(&rec);
        tweener.AddTween(p);

        size_t check = 0;
        for (rec.step = 1; rec.step <= 80; ++rec.step) {
            tweener.Step(c.stepMs);
            if (check < c.valueAfterStep.size() && c.valueAfterStep[check].first == rec.step) {
                EXPECT_NEAR(value, c.valueAfterStep[check].second, 1e-4f) << "after step " << rec.step;
                ++check;
            }
        }
        EXPECT_EQ(check, c.valueAfterStep.size());
        EXPECT_EQ(rec.StepOf('c'), c.completionStep);
        EXPECT_EQ(rec.Count('s'), 1);
        EXPECT_EQ(rec.StepOf('s'), 1);
        if (c.completionStep > 0) {
            EXPECT_EQ(rec.Count('c'), 1);
            // Every step before the completing one reports a step, the completing one does not.
            EXPECT_EQ(rec.Count('t'), c.completionStep - 1);
            EXPECT_EQ(value, 100.0f);
            EXPECT_EQ(tweener.GetTweenCount(), 0u);
        }
    }
}

TEST(TweenTiming, StepNoticeSeesThePreviousStepsValue)
{
    float value = 0.0f;
    TweenerParam p(100.0f, tween::LINEAR, tween::EASE_OUT);
    p.AddProperty(&value, 100.0f);
    tween::Tweener tweener;
    Recorder rec;
    rec.watched = &value;
    tweener.AddListener(&rec);
    tweener.AddTween(p);
    for (rec.step = 1; rec.step <= 4; ++rec.step)
        tweener.Step(10);
    // start and step in step 1 (at 0), then one step notice per step at the previous value.
    ASSERT_EQ(rec.notices.size(), 5u);
    EXPECT_EQ(rec.notices[0].kind, 's');
    EXPECT_EQ(rec.notices[1].kind, 't');
    EXPECT_FLOAT_EQ(rec.notices[1].value, 0.0f);
    EXPECT_FLOAT_EQ(rec.notices[2].value, 10.0f);
    EXPECT_FLOAT_EQ(rec.notices[3].value, 20.0f);
    EXPECT_FLOAT_EQ(rec.notices[4].value, 30.0f);
}

TEST(TweenTiming, CompletionComesAfterRemovalWithTargetsExact)
{
    // Quad in-out from 3 to 7.3: the last eased value may differ from 7.3 in the last bit, the
    // completion sets it exactly, and the tween is gone when the listener hears of it.
    float a = 3.0f, b = 250.0f;
    TweenerParam p(70.0f, tween::QUAD, tween::EASE_IN_OUT);
    p.AddProperty(&a, 7.3f);
    p.AddProperty(&b, 0.0f);
    tween::Tweener tweener;
    Recorder rec;
    size_t countAtCompletion = 99;
    float aAtCompletion = 0.0f, bAtCompletion = -1.0f;
    rec.hook = [&](char kind, const TweenerParam&) {
        if (kind == 'c') {
            countAtCompletion = tweener.GetTweenCount();
            aAtCompletion = a;
            bAtCompletion = b;
        }
    };
    tweener.AddListener(&rec);
    tweener.AddTween(p);
    for (int i = 0; i < 20; ++i)
        tweener.Step(7);
    EXPECT_EQ(rec.Count('c'), 1);
    EXPECT_EQ(countAtCompletion, 0u);
    EXPECT_EQ(aAtCompletion, 7.3f);
    EXPECT_EQ(bAtCompletion, 0.0f);
}

TEST(TweenTiming, OvershootingCurvesLeaveTheRange)
{
    struct Case
    {
        int transition;
        int equation;
        bool above; // passes above the target (else dips below the start)
    };
    const Case cases[] = {{tween::ELASTIC, tween::EASE_OUT, true},
                          {tween::BACK, tween::EASE_OUT, true},
                          {tween::ELASTIC, tween::EASE_IN, false},
                          {tween::BACK, tween::EASE_IN, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.transition) + "/" + std::to_string(c.equation));
        float alpha = 0.0f;
        TweenerParam p(500.0f, c.transition, c.equation);
        p.AddProperty(&alpha, 255.0f);
        tween::Tweener tweener;
        tweener.AddTween(p);
        float lo = 0.0f, hi = 0.0f;
        for (int i = 0; i < 60; ++i) {
            tweener.Step(10);
            lo = std::min(lo, alpha);
            hi = std::max(hi, alpha);
        }
        if (c.above)
            EXPECT_GT(hi, 255.0f + 10.0f);
        else
            EXPECT_LT(lo, -10.0f);
        EXPECT_EQ(alpha, 255.0f);
    }
}

TEST(TweenTiming, StartIsTheValueWhenAdded)
{
    float x = 40.0f;
    TweenerParam p(100.0f, tween::LINEAR, tween::EASE_OUT);
    p.AddProperty(&x, 100.0f);
    tween::Tweener tweener;
    x = 70.0f; // what counts is the value at the time of adding
    tweener.AddTween(p);
    EXPECT_EQ(p.properties[0].initialValue, 70.0f);
    tweener.Step(50);
    EXPECT_FLOAT_EQ(x, 85.0f);
}

// ---------------------------------------------------------------------------------------------------
// Equality and the finished copy

TEST(TweenParam, EqualityByValue)
{
    float v = 1.0f, w = 1.0f;
    auto make = [&] {
        TweenerParam p(700.0f, tween::SINE, tween::EASE_IN_OUT, 0.0f);
        p.name = "down";
        p.AddProperty(&v, -5.0f);
        p.properties[0].initialValue = 5.0f;
        return p;
    };
    const TweenerParam base = make();
    struct Case
    {
        const char* label;
        std::function<void(TweenerParam&)> change;
        bool equal;
    };
    const Case cases[] = {
        {"unchanged", [](TweenerParam&) {}, true},
        {"other delay", [](TweenerParam& p) { p.delay = 30.0f; }, true},
        {"other animated float", [&](TweenerParam& p) { p.properties[0].ptr = &w; }, true},
        {"other duration", [](TweenerParam& p) { p.duration = 701.0f; }, false},
        {"other transition", [](TweenerParam& p) { p.transition = tween::QUAD; }, false},
        {"other equation", [](TweenerParam& p) { p.equation = tween::EASE_OUT; }, false},
        {"other name", [](TweenerParam& p) { p.name = "up"; }, false},
        {"other start", [](TweenerParam& p) { p.properties[0].initialValue = 4.0f; }, false},
        {"other target", [](TweenerParam& p) { p.properties[0].finalValue = 5.0f; }, false},
        {"one more property", [&](TweenerParam& p) { p.AddProperty(&w, 0.0f); }, false},
        {"no property", [](TweenerParam& p) { p.ClearProperties(); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        TweenerParam p = make();
        c.change(p);
        EXPECT_EQ(p == base, c.equal);
        EXPECT_EQ(base == p, c.equal);
    }
}

TEST(TweenParam, FinishedCopyEqualsTheCallersSet)
{
    // Two tweens that differ only in their start values: each owner recognises its own.
    float y = 12.0f;
    TweenerParam down(30.0f, tween::SINE, tween::EASE_IN_OUT);
    down.AddProperty(&y, -12.0f);
    TweenerParam up(30.0f, tween::SINE, tween::EASE_IN_OUT);
    up.AddProperty(&y, -12.0f);
    up.properties[0].initialValue = 3.0f;

    tween::Tweener tweener;
    Recorder rec;
    tweener.AddListener(&rec);
    tweener.AddTween(down);
    EXPECT_EQ(down.properties[0].initialValue, 12.0f);
    for (int i = 0; i < 6; ++i)
        tweener.Step(10);
    ASSERT_EQ(rec.completed.size(), 1u);
    EXPECT_TRUE(rec.completed[0] == down);
    EXPECT_FALSE(rec.completed[0] == up);
}

// ---------------------------------------------------------------------------------------------------
// Changes from inside the handlers

TEST(TweenHandlers, ClearingTheManagerMidStep)
{
    float a = 0, b = 0, c = 0, d = 0;
    TweenerParam pa(100.0f), pb(100.0f), pc(100.0f), pd(100.0f);
    pa.name = "a";
    pb.name = "b";
    pc.name = "c";
    pd.name = "d";
    pa.AddProperty(&a, 10);
    pb.AddProperty(&b, 10);
    pc.AddProperty(&c, 10);
    pd.AddProperty(&d, 10);

    tween::Tweener tweener;
    Recorder rec;
    rec.hook = [&](char kind, const TweenerParam& p) {
        if (kind == 't' && p.name == "b" && rec.step == 2) {
            tweener.RemoveAllTweens();
            tweener.AddTween(pd);
        }
    };
    tweener.AddListener(&rec);
    tweener.AddTween(pa);
    tweener.AddTween(pb);
    tweener.AddTween(pc);
    rec.step = 1;
    tweener.Step(10);
    rec.step = 2;
    rec.notices.clear();
    tweener.Step(10);

    // In step 2: a steps, b's step notice clears everything; b's own value and c stay untouched.
    std::vector<std::string> seen;
    for (auto& n : rec.notices)
        seen.push_back(std::string(1, n.kind) + n.name);
    EXPECT_EQ(seen, (std::vector<std::string>{"ta", "tb"}));
    EXPECT_FLOAT_EQ(a, 2.0f);
    EXPECT_FLOAT_EQ(b, 1.0f);
    EXPECT_FLOAT_EQ(c, 1.0f);
    EXPECT_EQ(d, 0.0f);
    EXPECT_EQ(tweener.GetTweenCount(), 1u);

    // The tween added mid-step starts with the next one.
    rec.step = 3;
    rec.notices.clear();
    tweener.Step(10);
    seen.clear();
    for (auto& n : rec.notices)
        seen.push_back(std::string(1, n.kind) + n.name);
    EXPECT_EQ(seen, (std::vector<std::string>{"sd", "td"}));
    EXPECT_FLOAT_EQ(d, 1.0f);
}

TEST(TweenHandlers, CompletionHandlerChainsTheNextSwing)
{
    // A sign bobbing between +4 and -4: each completion adds the other tween.
    float y = 4.0f;
    TweenerParam down(20.0f, tween::SINE, tween::EASE_IN_OUT);
    down.AddProperty(&y, -4.0f);
    TweenerParam up(20.0f, tween::SINE, tween::EASE_IN_OUT);
    up.AddProperty(&y, 4.0f);
    tween::Tweener tweener;
    Recorder rec;
    std::vector<int> swings;
    rec.hook = [&](char kind, const TweenerParam& p) {
        if (kind != 'c') return;
        if (p == down) {
            swings.push_back(-1);
            tweener.AddTween(up);
        } else if (p == up) {
            swings.push_back(+1);
            tweener.AddTween(down);
        }
    };
    tweener.AddListener(&rec);
    tweener.AddTween(down);
    // 20 ms at 10 ms steps completes in step 4: steps 1-4, 5-8, 9-12.
    for (rec.step = 1; rec.step <= 12; ++rec.step)
        tweener.Step(10);
    EXPECT_EQ(swings, (std::vector<int>{-1, +1, -1}));
    EXPECT_EQ(y, -4.0f);
    EXPECT_EQ(tweener.GetTweenCount(), 1u);
}

TEST(TweenHandlers, RemovingATweenInItsStartNoticeStopsIt)
{
    float v = 0.0f;
    TweenerParam p(100.0f);
    p.AddProperty(&v, 50.0f);
    tween::Tweener tweener;
    Recorder rec;
    rec.hook = [&](char kind, const TweenerParam& q) {
        if (kind == 's') tweener.RemoveTween(q);
    };
    tweener.AddListener(&rec);
    tweener.AddTween(p);
    tweener.Step(10);
    tweener.Step(10);
    EXPECT_EQ(rec.Count('s'), 1);
    EXPECT_EQ(rec.Count('t'), 0);
    EXPECT_EQ(v, 0.0f);
}

TEST(TweenHandlers, ListenerRemovedDuringANoticeHearsNoMore)
{
    float v = 0.0f;
    TweenerParam p(100.0f);
    p.AddProperty(&v, 50.0f);
    tween::Tweener tweener;
    Recorder first, second;
    first.hook = [&](char kind, const TweenerParam&) {
        if (kind == 't') tweener.RemoveListener(&second);
    };
    tweener.AddListener(&first);
    tweener.AddListener(&second);
    tweener.AddListener(&first); // twice counts once
    tweener.AddTween(p);
    tweener.Step(10);
    tweener.Step(10);
    EXPECT_EQ(first.Count('s'), 1);
    EXPECT_EQ(first.Count('t'), 2);
    EXPECT_EQ(second.Count('s'), 1);
    EXPECT_EQ(second.Count('t'), 0);
}

TEST(TweenManager, RemoveTakesTheFirstEqualCopyOnly)
{
    float v = 0.0f;
    TweenerParam p(100.0f);
    p.name = "pulse";
    p.AddProperty(&v, 10.0f);
    tween::Tweener tweener;
    tweener.AddTween(p);
    tweener.AddTween(p);
    TweenerParam other(100.0f);
    other.name = "other";
    tweener.AddTween(other);
    EXPECT_EQ(tweener.GetTweenCount(), 3u);
    tweener.RemoveTween(p);
    EXPECT_EQ(tweener.GetTweenCount(), 2u);
    EXPECT_TRUE(tweener.HasTween(p));
    tweener.RemoveTween(p);
    EXPECT_FALSE(tweener.HasTween(p));
    tweener.RemoveTween(p); // nothing left to remove
    EXPECT_EQ(tweener.GetTweenCount(), 1u);
    EXPECT_TRUE(tweener.HasTween(other));
}

TEST(TweenManager, TweenWithoutPropertiesStillTimesAndCompletes)
{
    // A pause: no values, only the completion 40 ms later.
    TweenerParam pause(40.0f, tween::LINEAR, tween::EASE_IN_OUT);
    pause.AddProperty(nullptr, 1.0f); // a value slot without a float is skipped
    tween::Tweener tweener;
    Recorder rec;
    tweener.AddListener(&rec);
    tweener.AddTween(pause);
    for (rec.step = 1; rec.step <= 10; ++rec.step)
        tweener.Step(10);
    EXPECT_EQ(rec.StepOf('c'), 6);
}

} // namespace
