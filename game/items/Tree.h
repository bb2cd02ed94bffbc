// A tree: it sways; a worker chops it, and it falls to the side away from the worker, leaving its
// stump, then leaves the board.
#pragma once

#include "game/items/LevelItem.h"

#include "tavro/SharedPtr.h"
#include "tavro/effects/xml/XmlEffect.h"
#include "tavro/effects/xml/XmlEffectAction.h"

#include <cstdint>
#include <string>

namespace Kit {

class Tree : public LevelItem
{
public:
    // The trunk's foot lies this many pixels (at draw scale 1) below the top of the picture.
    static constexpr float kTrunkHeight = 88.0f;

    Tree();
    ~Tree() override;

    // The level item's set-up; swaying about the trunk's foot; the fall script "tree_fall".
    void Init(const TemplateMap& templates, const SharedPtr<ItemTemplate>& itemRecord) override;
    // The action's progress; the fall starts once the rest of the action is no longer than it.
    void Update(int32_t elapsedMs) override;
    // Done: queued for removal at the board's next flush; the sway stops.
    void CompleteAction() override;
    // The end of the fall completes the tree.
    void OnEffectComplete(std::string effectName, std::string onComplete, std::string actionId) override;
    // The swaying picture turned about the trunk's foot by the fall, the stump beneath it.
    void DrawStretched(Graphics& g, Image* img, float atX, float atY, int32_t cel, float sway,
                       bool shade) override;

    XmlEffect fallEffect;
    SharedPtr<XmlEffectAction> fallAction; // "fade_out" of the fall script
    float fallTime = 0.0f;                 // ms; the time of "fade_out"
    int32_t alpha = 255;                   // the lowest alpha the fall has reached
    // Set by the worker that starts chopping: true when it faces down, down-right, right or
    // up-right (directions 0 to 3). Then the tree falls by the scripted angle, else the other way.
    bool fallSide = false;
};

} // namespace Kit
