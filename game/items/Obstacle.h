// An obstacle on the board (stones, wood, ice, swamp, crack, sands, ...): a worker hacks, chops
// or digs it away. Stones, wood and ice fade with a puff of dust, stone heaps fade quietly, ground
// obstacles vanish at once.
#pragma once

#include "game/items/LevelItem.h"

#include "tavro/SharedPtr.h"
#include "tavro/effects/xml/XmlEffect.h"
#include "tavro/effects/xml/XmlEffectAction.h"

#include <cstdint>

namespace Kit {

class Obstacle : public LevelItem
{
public:
    Obstacle();
    ~Obstacle() override;

    // The level item's set-up; ground obstacles blink faintly; the hide script by subtype.
    void Init(const TemplateMap& templates, const SharedPtr<ItemTemplate>& itemRecord) override;
    // The action's progress; once the rest of the action is no longer than the fade, the fade
    // (and for stones, wood and ice the "BlockerOut" dust) starts.
    void Update(int32_t elapsedMs) override;
    // Done: queued for removal at the board's next flush, inactive, its task item reported.
    void CompleteAction() override;
    // A ground obstacle is hit only until its action is done.
    bool HitTest(int32_t px, int32_t py) const override;
    // A ground obstacle has no tooltip once done or inactive.
    TooltipText GetTooltip(bool clicked) override;
    // Faded and scaled by the hide script while it runs, its second picture beneath.
    void DrawBody(Graphics& g, bool highlight) override;

    // Stones, wood, stone heaps and ice take themselves off the board when cleared (their
    // completion queues the removal); the worker removes the others.
    bool FadesOut() const;
    // Stones, wood and ice throw up dust as they fade.
    bool PlaysBlockerOut() const;

    bool ground = false;                   // swamp, crack or sands: drawn under everything else, dug away
    XmlEffect hideEffect;                  // its completions are ignored
    SharedPtr<XmlEffectAction> hideAction; // "fade_out" of the hide script
    float fadeTime = 0.0f;                 // ms; the time of "fade_out"
    int32_t alpha = 255;                   // the lowest alpha the fade has reached
    bool hiding = false;                   // a hide script is loaded
};

namespace detail {
// Draws an item's cel faded and scaled by a hide effect, with its second picture beneath while
// the effect runs: the fade shared by obstacles and artefacts. alpha keeps the lowest value seen.
void DrawHiding(LevelItem& item, XmlEffect& hide, int32_t& alpha, Graphics& g);
} // namespace detail

} // namespace Kit
