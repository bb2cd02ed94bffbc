// An artefact buried on the board: a worker digs it out and carries it home; the spot then shows
// the dug-out picture.
#pragma once

#include "game/items/LevelItem.h"

#include "tavro/SharedPtr.h"
#include "tavro/effects/xml/XmlEffect.h"
#include "tavro/effects/xml/XmlEffectAction.h"

#include <cstdint>
#include <utility>

namespace Kit {

class Artefakt : public LevelItem
{
public:
    Artefakt() { kind = "ARTEFAKT"; }
    ~Artefakt() override;

    // Its own cell orders its drawing, not the lowest row of its tiles.
    void GetDrawCell(std::pair<int32_t, int32_t>& cell) const override;
    // One the level marks as dug out starts with cel 1 and inactive; otherwise the hide script
    // "obstacle_res_hide" fades it during the last part of the digging.
    void Init(const TemplateMap& templates, const SharedPtr<ItemTemplate>& itemRecord) override;
    // The action's progress; the fade starts once the rest of the digging is no longer than it.
    void Update(int32_t elapsedMs) override;
    // Faded and scaled by the hide script while dug; the plain item once done.
    void DrawBody(Graphics& g, bool highlight) override;
    // Dug out: cel 1 at full alpha, inactive, "SND_ARTEFACT", its task item reported. It stays on
    // the board.
    void CompleteAction() override;
    // The item's tooltip until dug out.
    TooltipText GetTooltip(bool clicked) override;

    XmlEffect hideEffect; // no listener: its completions go nowhere
    SharedPtr<XmlEffectAction> hideAction;
    float fadeTime = 0.0f; // ms; the time of "fade_out"
    int32_t alpha = 255;
    bool hiding = false;
};

} // namespace Kit
