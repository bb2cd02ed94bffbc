#include "effects/FloatingUpResEffect.h"

#include "duzeze/appframework/app/AppBase.h"
#include "duzeze/appframework/graphics/Font.h"
#include "duzeze/appframework/graphics/Graphics.h"
#include "duzeze/appframework/resources/ResourceManager.h"

namespace Kit {

void FloatingUpResEffect::SetFont(const std::string& fontId)
{
    font = gApp && gApp->mResourceManager ? gApp->mResourceManager->GetFontThrow(fontId) : nullptr;
}

void FloatingUpResEffect::SetAmount(int32_t amount, int32_t kind)
{
    text = L"+" + std::to_wstring(amount);
    resourceKind = kind;
}

void FloatingUpResEffect::Start()
{
    elapsedMs = 0;
    mOffset = FPoint(0.0f, 0.0f);
    mAlpha = 255.0f;
    BaseEffect::Start();
}

void FloatingUpResEffect::Update(int elapsed)
{
    BaseEffect::Update(elapsed);
    if (!mRunning) return;
    elapsedMs += elapsed > 0 ? elapsed : 0;
    const float t = float(elapsedMs) / float(kDurationMs);
    mOffset.y = -40.0f * t;
    mAlpha = 255.0f * (1.0f - t);
    if (elapsedMs >= kDurationMs) Stop();
}

void FloatingUpResEffect::Draw(Graphics* g, float x, float y)
{
    if (!mVisible || !mRunning || !font || text.empty()) return;
    const Color saved = g->GetColor();
    Font* savedFont = g->GetFont();
    g->SetFont(font);
    const int32_t alpha = mAlpha < 0.0f ? 0 : mAlpha > 255.0f ? 255 : int32_t(mAlpha);
    g->SetColor(Color(255, 255, 255, alpha));
    g->DrawString(text, int32_t(x + mPosition.x + mOffset.x), int32_t(y + mPosition.y + mOffset.y));
    g->SetFont(savedFont);
    g->SetColor(saved);
}

} // namespace Kit
