#include "effects/WinEffect.h"

#include "tavro/EventCode.h"
#include "tavro/EventsManager.h"

namespace Kit {

void WinEffect::Start()
{
    elapsedMs = 0;
    BaseEffect::Start();
}

void WinEffect::Stop()
{
    BaseEffect::Stop();
}

void WinEffect::Update(int elapsed)
{
    BaseEffect::Update(elapsed);
    if (!mRunning) return;
    elapsedMs += elapsed > 0 ? elapsed : 0;
    if (elapsedMs >= kDurationMs) {
        Stop();
        GetEventsManager()->Send(EventCode::WinEffectDone, this);
    }
}

} // namespace Kit
