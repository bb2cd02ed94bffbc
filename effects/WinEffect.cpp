#include "effects/WinEffect.h"

#include "duzeze/appframework/app/AppBase.h"
#include "duzeze/appframework/resources/ResourceManager.h"
#include "tavro/EventCode.h"
#include "tavro/EventsManager.h"

namespace Kit {

void WinEffect::Start()
{
    elapsedMs = 0;
    BaseEffect::Start();
}

void WinEffect::SetContent(const std::string& imageId, int32_t cel, const std::wstring& text)
{
    contentImageId = imageId;
    contentCel = cel;
    contentText = text;
    mCel = cel;
    if (!imageId.empty() && gApp && gApp->mResourceManager)
        SetImage(gApp->mResourceManager->GetImageThrow(imageId).GetImage());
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
