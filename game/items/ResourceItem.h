// Food, wood, stones or gold lying on the ground, or a cave that a worker enters.
#pragma once

#include "game/items/LevelItem.h"

#include "effects/NPyroEffect.h"

#include <cstdint>
#include <string>

namespace Kit {

class ResourceItem : public LevelItem
{
public:
    ResourceItem() { kind = "RESOURCE"; }
    // The item's set-up; a resource that is not a cave blinks from now on, a cave reads its
    // dialog's text, image and cel. The born effect is prepared at the image centre.
    void Init(const TemplateMap& templates, const SharedPtr<ItemTemplate>& itemRecord) override;
    // A cave reports its task item once it is taken.
    void CompleteAction() override;
    // Placed outside a running level (its in-level flag clear): event 70 with the item as sender.
    void OnTaken() override;
    // The born effect at the image centre (a generated item).
    void PlayBornEffect() override;
    void Update(int32_t elapsedMs) override;
    void DrawOverlay(Graphics& g) override;

    NPyroEffect bornEffect;
    bool cave = false;
    std::string dialogText;
    std::string dialogImage;
    int32_t dialogFrame = 0;
};

} // namespace Kit
