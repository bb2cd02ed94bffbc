// A resource amount that floats up from a building: "+N" with the resource's inline icon, rising
// 160 pixels in 1500 ms, then stopped so that the pool reuses it.
#pragma once

#include "tavro/effects/BaseEffect.h"

#include <cstdint>
#include <string>

namespace Kit {

class FloatingUpResEffect : public BaseEffect
{
public:
    static constexpr int32_t kRiseMs = 1500;
    static constexpr float kRise = 160.0f;

    FloatingUpResEffect() = default;
    // The font of the text by resource id (unset: "FONT_INGAME_TASK_10").
    void SetFont(const std::string& id) { fontId = id; }
    // An amount of 0 or less changes nothing. Kinds 0 food, 1 wood, 2 gold, 3 stones; another
    // kind adds no icon.
    void SetAmount(int32_t amount, int32_t resKind);
    void Start() override;
    void Update(int elapsedMs) override;
    // White text in "FONT_INGAME_TASK_10" at (x, y) + offset.
    void Draw(Graphics* g, float x, float y) override;

    std::wstring text;
    std::string fontId = "FONT_INGAME_TASK_10";
    int32_t elapsedMs = 0;
};

} // namespace Kit
