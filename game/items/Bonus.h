// A bonus lying on the board: a worker picks it up and its comet starts one of four bonuses.
#pragma once

#include "game/items/LevelItem.h"

#include "effects/NPyroEffect.h"

#include <cstdint>

namespace Kit {

class Bonus : public LevelItem
{
public:
    Bonus() { kind = "BONUS"; }
    void Init(const TemplateMap& templates, const SharedPtr<ItemTemplate>& itemRecord) override;
    // No timed action: event 53 with its tag (only with a tag), done at once, no progress bar.
    void StartAction() override;
    void PlayAppearEffect() override;
    void PlayBornEffect() override;
    void Update(int32_t elapsedMs) override;
    void DrawOverlay(Graphics& g) override;
    // The bonus kind of the subtype ("boots" 1, "clock" 2, "res_boost" 3, "action_boost" 4, any
    // other 0), and its comet from the middle of the image (none for kind 0).
    int32_t Collect();
    static int32_t KindOf(const std::string& subtype);

    NPyroEffect bornEffect;
};

} // namespace Kit
