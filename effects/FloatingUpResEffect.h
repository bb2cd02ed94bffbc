// A resource amount that floats up from a building.
#pragma once

#include "tavro/effects/BaseEffect.h"

#include <cstdint>
#include <string>

namespace Kit {

class Font;

class FloatingUpResEffect : public BaseEffect
{
public:
    // How long the text rises and fades.
    static constexpr int32_t kDurationMs = 1000;

    FloatingUpResEffect() = default;
    // The font of that resource id (which must exist).
    void SetFont(const std::string& fontId);
    // The text "+amount"; the resource kind's icon (-1: none).
    void SetAmount(int32_t amount, int32_t resourceKind);
    void Start() override;
    void Update(int elapsedMs) override;
    // The text at (x, y) plus the position, rising and fading.
    void Draw(Graphics* g, float x, float y) override;

    Font* font = nullptr; // not owned
    std::wstring text;
    int32_t resourceKind = -1;
    int32_t elapsedMs = 0;
};

} // namespace Kit
