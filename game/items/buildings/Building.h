// A building: its status (site, normal, broken), its chain of stages, its work states (idle,
// construction, repair, production), the button over it and, for the castle, the worker faces
// and the floating gains.
#pragma once

#include "game/MultiEffects.h"
#include "game/interface/ProgressButtonBar.h"
#include "game/items/LevelItem.h"

#include "effects/FloatingUpResEffect.h"
#include "effects/NPyroEffect.h"
#include "platform/tween/Tweener.h"
#include "platform/tween/TweenerListener.h"
#include "platform/tween/TweenerParam.h"
#include "tavro/IStatesReceiver.h"
#include "tavro/NStateMachine.h"

#include <cstdint>
#include <string>
#include <utility>

class TemplateMap;

namespace Kit {

// 1 broken, 2 building site, 3 normal.
enum BuildingStatus : int32_t
{
    BuildingBroken = 1,
    BuildingPlace = 2,
    BuildingNormal = 3
};

// The ids of a building's work states.
enum BuildingState : int32_t
{
    BuildingStateIdle = 0,
    BuildingStateConstruction = 1,
    BuildingStateRepair = 2,
    BuildingStateProduction = 3
};

class Building : public LevelItem, public IStatesReceiver, public tween::TweenerListener
{
public:
    Building();
    ~Building() override;

    // The item's set-up, the settings of its stage, the castle's worker count (45), the pulse and
    // the effects; then the button.
    void Init(const TemplateMap& templates, const SharedPtr<ItemTemplate>& itemRecord) override;
    // Reads the current stage: level, status, times, images, offsets, next stage and start cell.
    virtual void ReadSettings();
    void SetCell(int32_t column, int32_t row) override;
    // The state machine, the floating texts, the pulse and the start latency; production starts
    // once the latency has run out.
    void Update(int32_t elapsedMs) override;
    // The sway and animation, then the effects.
    void UpdatePulse(int32_t elapsedMs) override;

    // Work left to order: a next stage, within the maximum level unless the building is broken.
    bool CanOrderWork() const;
    // The next stage's template while work can be ordered; empty otherwise.
    SharedPtr<ItemTemplate> GetNextTemplate() const;
    bool IsActive() const override;
    bool ShowsCheck() const override;
    bool IsProducing() const { return GetState() == BuildingStateProduction; }
    // A site in its construction state, or a broken building in its repair state.
    bool IsBeingBuiltOrRepaired() const;
    bool CanBreak() const;
    // A produced item waits and the point lies within 10 pixels of the production indicator.
    virtual bool IsNearEntrance(int32_t atX, int32_t atY);
    // The won level's cheer of a working building with a worker in its yard.
    virtual void Celebrate();
    // A floating "+amount" with the resource's icon rises from the building.
    void ShowGain(int32_t amount, int32_t resKind);
    void OnWaveReached(bool reached) override;
    int32_t GetState() const { return stateMachine.GetStateId(); }

    // Work: the worker arrives (construction or repair), the repair ends with the worker's work.
    virtual bool StartConstruction();
    virtual void StartRepair();
    // Build time divided by the board's time scale, truncated.
    int32_t GetWorkDuration() const;
    virtual void SetIdle();
    // Takes the next stage's template.
    virtual void Upgrade();
    // Takes the broken template of its type, subtype and level.
    virtual void Break();
    void PlayUpgradeEffect() override;
    void ReadEffectOffsets() override {}
    // Starts a production cycle when idle, active, normal, producing something, start cell free.
    void StartProduction();
    bool IsStartCellFree();
    // Puts the cycle's item on the start cell.
    void Produce();
    SharedPtr<LevelItem> CreateProducedItem();
    SharedPtr<LevelItem> GetStartCellItem();
    bool HasWaitingGoods();

    void OnStateEnter(NState* state) override;
    void OnStateFinished(NState* state) override;
    bool CanChangeState(NState* current, NState* requested) override;
    void OnTweenComplete(const tween::TweenerParam& param) override;

    // The button over the building: none, the order's button, or the work's progress.
    void RefreshButtonBar();
    void Draw(Graphics& g) override;
    void DrawFrame(Graphics& g, int32_t cel) override;
    void DrawStatusSign(Graphics& g) override;
    void DrawAnimations(Graphics& g) override;
    virtual void DrawUnitAnimation(Graphics& g);
    void DrawOverlay(Graphics& g) override;
    void DrawProgressBar(Graphics& g, float fraction) override;
    void DrawWorkerFaces(Graphics& g, int32_t atX, int32_t atY);
    virtual void DrawTopLayer(Graphics& /*g*/) {}
    bool HitTest(int32_t atX, int32_t atY) const override;
    TooltipText GetTooltip(bool clicked) override;
    virtual void AppendExtraTooltip(std::wstring& /*text*/, const std::wstring& /*linesColour*/) {}

    void SetBaseTemplate(const SharedPtr<ItemTemplate>& base) { baseTemplate = base; }
    // The upgrade level: the game value "level".
    int32_t GetLevel() const { return level; }
    static int32_t StatusOf(const std::string& text);

    int32_t level = 0;
    int32_t status = BuildingNormal;
    int32_t buildTimeMs = 0;
    int32_t startLatencyMs = 0;
    int32_t generationMs = 0;
    std::string nextLevel;
    std::string resources;
    const TemplateMap* templates = nullptr;
    NStateMachine stateMachine;
    MultiEffects<FloatingUpResEffect> gains;
    NPyroEffect buildProgressEffect;
    NPyroEffect brokenFlashEffect;
    NPyroEffect brokenSmokeEffect;
    NPyroEffect endEffect;
    bool castle = false;
    int32_t workerFaces = 0; // idle workers shown by the castle
    Image* workerFaceImage = nullptr;
    bool fortress = false;
    bool storehouse = false;
    Image* doorsImage = nullptr;
    Image* spotImage = nullptr;
    bool doorsOpen = false;
    int32_t buttonState = 0;
    int32_t maxLevel = 0;
    int32_t currentLevel = 0;
    int32_t barX = 0, barY = 0;
    int32_t productionBarX = 0, productionBarY = 0;
    int32_t effectX = 0, effectY = 0;
    int32_t startRow = 0, startColumn = 0;
    float buttonScale = 1.0f;
    float buttonScaleLow = 0.8f;
    float buttonScaleHigh = 1.0f;
    tween::Tweener tweener;
    tween::TweenerParam pulseUp;
    tween::TweenerParam pulseDown;
    tween::TweenerParam pulsePause;
    bool celebrating = false;
    ProgressButtonBar buttonBar;

    SharedPtr<ItemTemplate> baseTemplate;
};

} // namespace Kit
