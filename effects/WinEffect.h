// The level-won text: it runs for a fixed time, then stops and sends event 57.
#pragma once

#include "tavro/effects/BaseEffect.h"

#include <cstdint>
#include <string>

namespace Kit {

class WinEffect : public BaseEffect
{
public:
    // How long the effect shows before it ends.
    static constexpr int32_t kDurationMs = 3000;

    WinEffect() = default;
    void Start() override;
    void Stop() override;
    // Counts its time while running; at the end it stops and sends event 57 with itself as sender.
    void Update(int elapsedMs) override;
    // The prize picture (a resource id, which must exist; empty: none), its cel and the text.
    void SetContent(const std::string& imageId, int32_t cel, const std::wstring& text);

    std::string contentImageId;
    int32_t contentCel = 0;
    std::wstring contentText;

    int32_t elapsedMs = 0;
};

} // namespace Kit
