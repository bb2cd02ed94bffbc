// The level-won text: it ends by itself after its time and says so once with event 57.
#include "effects/WinEffect.h"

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
    effect.Update(Kit::WinEffect::kDurationMs);
    EXPECT_FALSE(effect.mRunning);
    effect.Start();
    EXPECT_TRUE(effect.mRunning);
    EXPECT_TRUE(effect.mVisible);
    effect.Update(Kit::WinEffect::kDurationMs - 10);
    EXPECT_TRUE(effect.mRunning);
    effect.Update(10);
    EXPECT_FALSE(effect.mRunning);
    EXPECT_FALSE(effect.mVisible);
    effect.Update(Kit::WinEffect::kDurationMs);
    Kit::GetEventsManager()->Update();
    ASSERT_EQ(1u, recorder.events.size());
    EXPECT_EQ(Kit::EventCode::WinEffectDone, recorder.events[0].first);
    EXPECT_EQ(static_cast<void*>(&effect), recorder.events[0].second);
    Kit::ReleaseEventsManager();
}

} // namespace
