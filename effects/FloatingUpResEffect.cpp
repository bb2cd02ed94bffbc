#include "effects/FloatingUpResEffect.h"

#include "duzeze/appframework/app/AppBase.h"
#include "duzeze/appframework/graphics/Graphics.h"

#include <string>

namespace Kit {

namespace {

const wchar_t* const kIcons[4] = {L"|IMG_II_FOOD|", L"|IMG_II_WOOD|", L"|IMG_II_GOLD|", L"|IMG_II_STONES|"};

} // namespace

void FloatingUpResEffect::SetAmount(int32_t amount, int32_t resKind)
{
    if (amount <= 0) return;
    text = L"+" + std::to_wstring(amount);
    if (resKind >= 0 && resKind < 4) text += kIcons[resKind];
}

void FloatingUpResEffect::Start()
{
    BaseEffect::Start();
    mOffset = FPoint(0.0f, 0.0f);
    elapsedMs = 0;
}

void FloatingUpResEffect::Update(int ms)
{
    BaseEffect::Update(ms);
    if (!mRunning) return;
    elapsedMs += ms;
    if (elapsedMs >= kRiseMs) {
        mOffset.y = -kRise;
        Stop();
        return;
    }
    mOffset.y = -kRise * float(elapsedMs) / float(kRiseMs);
}

void FloatingUpResEffect::Draw(Graphics* g, float x, float y)
{
    if (!mRunning || !mVisible || text.empty()) return;
    Font* font = nullptr;
    try {
        font = LookupFont(fontId);
    } catch (...) {
        return; // a board without the level's fonts (a test board) shows no text
    }
    Font* before = g->GetFont();
    const Color colour = g->GetColor();
    g->SetFont(font);
    g->SetColor(Color(255, 255, 255));
    g->DrawWrappedTextAt(text, int32_t(x + mPosition.x + mOffset.x), int32_t(y + mPosition.y + mOffset.y),
                         200);
    g->SetColor(colour);
    g->SetFont(before);
}

} // namespace Kit
