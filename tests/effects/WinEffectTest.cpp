// The level-won panel: it ends by itself after its time and says so once with event 57. (Its
// timeline and rendering are checked with the game's effects.)
#include "effects/WinEffect.h"

#include "duzeze/appframework/graphics/MemoryImage.h"
#include "tavro/EventCode.h"
#include "tavro/EventsManager.h"

#include <gtest/gtest.h>

namespace {

class Recorder : public Kit::EventListener
{
public:
    std::vector<std::pair<int32_t, void*>> events;
    void OnEvent(Kit::Event* e) override { events.emplace_back(e->type, e->sender); }
};

TEST(WinEffect, EndsAfterItsTimeAndSendsFiftySevenOnce)
{
    new Kit::EventsManager();
    Recorder recorder;
    Kit::GetEventsManager()->AddListener(&recorder);
    Kit::WinEffect effect;
    // An image of its own: nothing to render at the start.
    Kit::MemoryImage picture;
    picture.CreateBlank(4, 4);
    effect.SetImage(&picture);
    effect.Update(Kit::WinEffect::kDurationMs);
    EXPECT_FALSE(effect.mRunning);
    effect.Start();
    EXPECT_TRUE(effect.mRunning);
    EXPECT_TRUE(effect.mVisible);
    EXPECT_EQ(effect.mImage, &picture);
    int ms = 0;
    while (effect.mRunning && ms < 2 * Kit::WinEffect::kDurationMs) {
        effect.Update(10);
        ms += 10;
    }
    // Its time, plus the tween kit's completion steps of its four tweens.
    EXPECT_GE(ms, Kit::WinEffect::kDurationMs);
    EXPECT_LE(ms, Kit::WinEffect::kDurationMs + 100);
    EXPECT_FALSE(effect.mVisible);
    effect.Update(Kit::WinEffect::kDurationMs);
    Kit::GetEventsManager()->Update();
    ASSERT_EQ(1u, recorder.events.size());
    EXPECT_EQ(Kit::EventCode::WinEffectDone, recorder.events[0].first);
    EXPECT_EQ(static_cast<void*>(&effect), recorder.events[0].second);
    Kit::ReleaseEventsManager();
}

} // namespace
