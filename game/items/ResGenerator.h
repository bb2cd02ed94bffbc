// A resource generator: a bush that refills itself, an invisible generator of bonuses, or an
// invisible generator that places a randomly chosen item on its own cell whenever it is free.
#pragma once

#include "game/Probability.h"
#include "game/items/LevelItem.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Kit {

// Plays "SND_RES_GENERATED".
void PlayResGeneratedSound();

class ResGenerator : public LevelItem
{
public:
    ResGenerator()
    {
        kind = "RES_GENERATOR";
        enabled = false;
    }
    ~ResGenerator() override = default;

    // Reads the periods, lists and start latency; a generator that starts at once produces at once
    // (silently). Fatal data error when "resources" and "probabilities" differ in length.
    void Init(const TemplateMap& templates, const SharedPtr<ItemTemplate>& itemRecord) override;
    // Counts the start latency, then the period; produces when the period has run out.
    void Update(int32_t elapsedMs) override;
    // A generator ignores the call: only a bush is shown and offered.
    void SetEnabled(bool) override {}
    // A worker has gathered the bush: one frame back, inactive, no longer full.
    void CompleteAction() override;
    // The item's tooltip while the bush is full and active; empty otherwise.
    TooltipText GetTooltip(bool clicked) override;
    // Produces once: the bush fills, or a chosen item is placed on the generator's cell. The forced
    // flag (set-up) skips the worker check and the sound of a plain generator.
    virtual void Generate(bool forced);
    // A new item of a template name chosen by weight.
    SharedPtr<LevelItem> CreateChosenItem();

    std::vector<std::string> resourceNames;
    std::vector<int32_t> weights;
    int32_t minPeriodMs = 0;
    int32_t maxPeriodMs = 0;
    int32_t generationMs = 0; // the current period
    int32_t elapsedMs = 0;    // counted toward the period; held at 0 while a crop waits
    int32_t latencyElapsedMs = 0;
    int32_t startLatencyMs = 0;
    bool started = false;
    Probability<std::string> choice;
    bool cropReady = false; // full: a bush holds its yield and can be gathered
    bool isBush = false;
    bool isBonusGenerator = false;
    bool mayGenerate = false; // a bonus generator counts and generates only while it is set
    bool filledBefore = false;
    int32_t bonusCount = 0;

protected:
    // The generator's own cell is free ground.
    bool OwnCellFree() const;
};

} // namespace Kit
