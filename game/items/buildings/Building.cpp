/*
 * Runs a building through its stages and its work. The state machine calls back into
 * OnStateFinished: the end of construction takes the next stage's template, and the end of
 * production puts goods on the start cell. A repair has no branch there and is completed through
 * SetIdle. Both changes of template, Upgrade and Break, call ApplyTemplate and then ReadSettings,
 * which refills the stage fields that the order, production and break checks depend on. Apart from
 * this, a loop of tweens pulses the button's scale.
 */
#include "game/items/buildings/Building.h"

#include "game/LevelBoard.h"
#include "game/LevelData.h"
#include "game/NPlayer.h"
#include "game/Resources.h"
#include "game/TemplateMap.h"
#include "game/items/ResourceItem.h"

#include "duzeze/appframework/app/AppBase.h"
#include "platform/sys/Excerpt.h"
#include "tavro/EventCode.h"
#include "tavro/EventsManager.h"
#include "tavro/FatalDataError.h"
#include "tavro/NState.h"

namespace Kit {

// The three tweens form an endless loop that OnTweenComplete links by name, so the names must stay
// distinct. One round takes 500 + 500 + 40 = 1040 ms.
Building::Building()
    : pulseUp(500.0f, tween::SINE, tween::EASE_IN_OUT), pulseDown(500.0f, tween::SINE, tween::EASE_IN_OUT),
      pulsePause(40.0f, tween::LINEAR, tween::EASE_IN_OUT)
{
    kind = "BUILDING";
    stateMachine.SetReceiver(this);
    pulseUp.AddProperty(&buttonScale, buttonScaleHigh);
    pulseUp.name = "up";
    pulseDown.AddProperty(&buttonScale, buttonScaleLow);
    pulseDown.name = "down";
    pulsePause.name = "pause";
    tweener.AddListener(this);
}

// The tweener holds this building as a listener and its tweens write to buttonScale, so both are
// detached before the members go.
Building::~Building()
{
    tweener.RemoveListener(this);
    tweener.RemoveAllTweens();
}

// Returns 0 for any other text, which ReadSettings takes as "keep the present status".
int32_t Building::StatusOf(const std::string& text)
{
    if (text == "broken") return BuildingBroken;
    if (text == "place") return BuildingPlace;
    if (text == "normal") return BuildingNormal;
    return 0;
}

void Building::Init(const TemplateMap& table, const SharedPtr<ItemTemplate>& itemRecord)
{
    LevelItem::Init(table, itemRecord);
    // Only the address is kept, so the table must outlive the building; it serves lookups when
    // there is no board.
    templates = &table;
    // A first status that names none of the three leaves the building normal.
    status = BuildingNormal;
    ReadSettings();
    const int32_t units = GetGameValueInt("units");
    // The castle flag is set by ReadSettings, so this check has to follow it.
    if (castle && GetEventsManager()) GetEventsManager()->Send(EventCode::BuildingLevelSet, this, units, 0);
    buttonScale = 1.0f;
    // The scale starts at its high end, so the loop begins with the shrinking tween.
    tweener.AddTween(pulseDown);
    maxLevel = GetGameValueInt("max_level");
    const float cx = float(GetImageCenterX());
    const float cy = float(GetImageCenterY());
    brokenFlashEffect.Init("BrockenFlash", cx, cy);
    brokenSmokeEffect.Init("BrockenSmoke", cx, cy);
    endEffect.Init("BuildingEnd", cx, cy);
    buildProgressEffect.Init("BuildProgress", float(x + effectX), float(y + effectY));
    RefreshButtonBar();
}

void Building::ReadSettings()
{
    // An animation that is already running keeps its frame through a change of stage; only a
    // stopped one restarts from frame 0.
    if (!animRunning) animCounterMs = animFrame = 0;
    animRunning = true;
    level = GetGameValueInt("level");
    buildTimeMs = GetGameValueInt("build_time_ms");
    timeForActionMs = buildTimeMs;
    const int32_t read = StatusOf(GetGameValue("status"));
    if (read != 0) status = read;
    if (templateSubtype == "fortress") fortress = true;
    if (templateSubtype == "storehouse") storehouse = true;
    if (templateSubtype == "castle") {
        castle = true;
        workerFaceImage = LookupImage("IMG_II_WORKER_FACE", true);
        workerFaces = 0;
    }
    spotImage = LookupImage("IMG_SH_SPOT", true);
    const std::string doors = GetAttribute("doors_image");
    // A stage without this attribute keeps the doors image of the stage before.
    if (!doors.empty()) doorsImage = LookupImage(doors, true);
    barX = GetAttributeInt("bar_x");
    barY = GetAttributeInt("bar_y");
    productionBarX = GetAttributeInt("gbar_x");
    productionBarY = GetAttributeInt("gbar_y");
    effectX = GetAttributeInt("effect_x");
    effectY = GetAttributeInt("effect_y");
    Image* bar = LookupImage("IMG_II_BUILDING_HOR_BAR", true);
    buttonBar.Setup(bar, LookupImage("IMG_II_BUILDING_BUTTONS", true), bar);
    buttonBar.mode = BarModeNone;
    nextLevel = GetGameValue("next_level");
    resources = GetGameValue("resources");
    startLatencyMs = GetGameValueInt("start_latency");
    generationMs = GetGameValueInt("gen_time");
    currentLevel = GetGameValueInt("level");
    // The start cell is an offset from the building's own cell: row 5 with start_y 2 gives row 7.
    // It must be worked out again whenever the building moves.
    startRow = cellRow + GetGameValueInt("start_y");
    startColumn = cellColumn + GetGameValueInt("start_x");
    progressBarHidden = true;
}

void Building::SetCell(int32_t column, int32_t row)
{
    // ReadSettings also sets startLatencyMs back to the template's value, so a move restarts the
    // latency.
    LevelItem::SetCell(column, row);
    // The factory moves the item before its set-up; the stage is read there.
    if (!attributes.empty() || !gameValues.empty()) ReadSettings();
}

void Building::Update(int32_t elapsedMs)
{
    LevelItem::Update(elapsedMs);
    stateMachine.Update(elapsedMs);
    gains.Update(elapsedMs);
    tweener.Step(elapsedMs);
    // The remainder may drop below zero: 30 ms left and 50 ms elapsed give -20, and production is
    // tried in the same update. From then on it is tried on every update, and StartProduction's
    // own checks decide.
    if (startLatencyMs > 0) startLatencyMs -= elapsedMs;
    if (startLatencyMs <= 0) StartProduction();
}

void Building::UpdatePulse(int32_t elapsedMs)
{
    LevelItem::UpdatePulse(elapsedMs);
    // The progress effect follows the item's current position on each pulse; the flash and smoke
    // stay where Init placed them.
    buildProgressEffect.x = float(x + effectX);
    buildProgressEffect.y = float(y + effectY);
    buildProgressEffect.Update(elapsedMs);
    brokenFlashEffect.Step(float(elapsedMs));
    brokenSmokeEffect.Step(float(elapsedMs));
    endEffect.Step(float(elapsedMs));
}

bool Building::CanOrderWork() const
{
    // A maximum of 0 or less means no cap. With maximum and current level both 3, a normal
    // building has nothing left to order, but a broken one can still be repaired, because the
    // repair is itself a step to nextLevel.
    if (maxLevel <= 0) return !nextLevel.empty();
    if (status == BuildingBroken) return !nextLevel.empty();
    return maxLevel > currentLevel && !nextLevel.empty();
}

SharedPtr<ItemTemplate> Building::GetNextTemplate() const
{
    if (!CanOrderWork()) return SharedPtr<ItemTemplate>();
    if (board) return board->GetTemplate(nextLevel);
    return templates ? templates->Find(nextLevel) : SharedPtr<ItemTemplate>();
}

bool Building::IsActive() const
{
    const int32_t state = GetState();
    // Production does not block an order, while construction and repair do.
    return (state == BuildingStateIdle || state == BuildingStateProduction) && CanOrderWork() && active;
}

bool Building::ShowsCheck() const
{
    return CanOrderWork() && LevelItem::ShowsCheck();
}

bool Building::IsBeingBuiltOrRepaired() const
{
    const int32_t state = GetState();
    return (status == BuildingPlace && state == BuildingStateConstruction) ||
           (status == BuildingBroken && state == BuildingStateRepair);
}

bool Building::CanBreak() const
{
    return GetState() != BuildingStateConstruction && !ShowsCheck();
}

bool Building::IsNearEntrance(int32_t atX, int32_t atY)
{
    if (!HasWaitingGoods()) return false;
    const int64_t dx = int64_t(atX) - (x + productionBarX);
    // The sums are 64-bit so that the squares of far points do not overflow. The limit is strict:
    // an offset of (6, 7) gives 85 and counts, (6, 8) gives 100 and does not.
    const int64_t dy = int64_t(atY) - (y + productionBarY);
    return dx * dx + dy * dy < 100;
}

void Building::Celebrate()
{
    if (!unitAnimationImage || status != BuildingNormal) return;
    const int32_t state = GetState();
    if (state != BuildingStateIdle && state != BuildingStateProduction) return;
    celebrating = true;
    unitAnimationImage = LookupImage("EP01_WORKER_HAPPY", true);
    if (!animRunning) animCounterMs = animFrame = 0;
    animRunning = true;
}

void Building::ShowGain(int32_t amount, int32_t resKind)
{
    FloatingUpResEffect* text = gains.Acquire();
    text->SetAmount(amount, resKind);
    text->Start();
}

void Building::OnWaveReached(bool reached)
{
    LevelItem::OnWaveReached(reached);
    RefreshButtonBar();
}

bool Building::StartConstruction()
{
    // The item's timed action and the state machine both get the same duration, so the two clocks
    // run side by side.
    StartTimedAction(GetWorkDuration());
    if (!castle) NPlayer::Instance()->PlaySound("SND_UPGRADE_BEGIN");
    SetActive(false);
    stateMachine.SetState(BuildingStateConstruction, GetWorkDuration());
    GetEventsManager()->Send(EventCode::BuildingWorkBegun, this, 0, 0);
    // The first build, from level 0, moves one frame on and later upgrades move two; the castle
    // keeps its frame.
    if (!castle) frame += level > 0 ? 2 : 1;
    buildProgressEffect.Start();
    RefreshButtonBar();
    return true;
}

void Building::StartRepair()
{
    if (!castle) NPlayer::Instance()->PlaySound("SND_UPGRADE_BEGIN");
    GetEventsManager()->Send(EventCode::BuildingWorkBegun, this, 0, 0);
    SetActive(false);
    stateMachine.SetState(BuildingStateRepair, GetWorkDuration());
    StartTimedAction(GetWorkDuration());
    buildProgressEffect.Start();
    RefreshButtonBar();
}

int32_t Building::GetWorkDuration() const
{
    const float scale = board ? board->GetTimeScale() : 1.0f;
    // For example, 5000 ms at a time scale of 1.5 gives 3333 ms. Without a board the scale is 1.
    return int32_t(float(buildTimeMs) / scale);
}

// Ends the work by taking the next stage, so a next template must exist: Upgrade treats its
// absence as a fatal error.
void Building::SetIdle()
{
    stateMachine.SetState(BuildingStateIdle, -1);
    Upgrade();
    active = true;
    LevelItem::CompleteAction();
    buildProgressEffect.emitting = false;
    RefreshButtonBar();
}

void Building::Upgrade()
{
    // ReadSettings below overwrites the latency, and the new template may bring another tag, so
    // both are saved and put back.
    const std::string savedTag = tag;
    const int32_t savedLatency = startLatencyMs;
    SharedPtr<ItemTemplate> next = GetNextTemplate();
    if (!next) FatalDataError("Template '" + plat::ExcerptCp1251(nextLevel) + "' does not exist!");
    NotifyTaskItemDone();
    // The old link is cleared only after the next template has been looked up. Were it left in
    // place, a last stage that names no successor could still appear to have work to order.
    nextLevel.clear();
    RemoveGameValue("next_level");
    RemoveAttribute("extra_text");
    SharedPtr<LevelItem> self = board ? board->GetItemPtr(this) : SharedPtr<LevelItem>();
    // The cells are freed before the template changes and marked again afterwards, so that each
    // step works with the matching footprint.
    if (self) board->FreeItemCells(self);
    ApplyTemplate(next, false);
    if (!savedTag.empty()) tag = savedTag;
    ReadSettings();
    startLatencyMs = savedLatency;
    if (self) board->MarkItemCells(false, 0, self);
    if (brokenFlashEffect.active) brokenFlashEffect.Stop();
    if (brokenSmokeEffect.active) brokenSmokeEffect.Stop();
    EventsManager* events = GetEventsManager();
    events->Send(EventCode::BuildingLevelSet, this, GetGameValueInt("units"), 0);
    events->SendComplete(EventCode::BuildingComplete, this, tag, 0);
    RefreshButtonBar();
}

void Building::Break()
{
    // The same conditions as in CanBreak: a building under construction or showing its check
    // cannot be broken.
    if (GetState() == BuildingStateConstruction || ShowsCheck()) return;
    SharedPtr<ItemTemplate> broken;
    const LevelData* data = board ? board->levelDataHold.Get() : nullptr;
    const TemplateMap* table = data ? &data->templates : templates;
    if (!table) return;
    for (const auto& [entryName, entry] : *table) {
        const ItemTemplate& t = *entry;
        // The first entry that matches in type, subtype, level and broken status is taken. If
        // there is none, the method returns before anything has changed.
        if (t.GetType() == templateType && t.GetSubtype() == templateSubtype && t.GetGameValueInt("level") == level &&
            t.GetGameValue("status") == "broken") {
            broken = entry;
            break;
        }
    }
    if (!broken) return;
    stateMachine.SetState(BuildingStateIdle, -1);
    ApplyTemplate(broken, false);
    ReadSettings();
    RefreshButtonBar();
    if (!tag.empty()) GetEventsManager()->SendTag(EventCode::BuildingBroken, this, tag, 0);
    brokenFlashEffect.Stop();
    brokenSmokeEffect.Stop();
    brokenFlashEffect.Start();
    brokenSmokeEffect.Start();
    NPlayer::Instance()->PlaySound("SND_B_BREAK");
}

void Building::PlayUpgradeEffect()
{
    endEffect.x = float(x + effectX);
    endEffect.y = float(y + effectY);
    endEffect.Start();
    NPlayer::Instance()->PlaySound("SND_UPGRADE_COMPLETE");
}

bool Building::IsStartCellFree()
{
    return board && board->IsCellKind(startRow, startColumn, 1);
}

// Uncollected goods keep the start cell occupied, so no new cycle begins until they are gone. The
// state then lasts generationMs, and its end leads to Produce.
void Building::StartProduction()
{
    if (GetState() != BuildingStateIdle || !active || status != BuildingNormal || resources.empty() ||
        !IsStartCellFree())
        return;
    stateMachine.SetState(BuildingStateProduction, generationMs);
    progressBar.kind = 3;
    RefreshButtonBar();
    doorsOpen = false;
}

void Building::Produce()
{
    // The start cell is checked again because it may have been taken during the cycle; in that
    // case the cycle yields nothing.
    if (!IsStartCellFree() || resources.empty() || !board || board->winPending) return;
    NPlayer::Instance()->PlaySound("SND_B_RES_GENERATED");
    SharedPtr<LevelItem> item = CreateProducedItem();
    // SetCell takes the column first, while the board queries in this class take the row first.
    item->SetCell(startColumn, startRow);
    // The yield comes from the building and not from the produced item's template, so it is set
    // after the item's Init.
    item->baseGives = gives;
    item->gives = gives;
    board->QueueNewItem(item);
    // The effect is centred on the item's image, so it may only start once the cell has been set.
    item->PlayBornEffect();
    item->PlayAppearEffect();
    doorsOpen = true;
}

SharedPtr<LevelItem> Building::CreateProducedItem()
{
    SharedPtr<ItemTemplate> found = board ? board->GetTemplate(resources)
                                          : (templates ? templates->Find(resources) : SharedPtr<ItemTemplate>());
    if (!found) FatalDataError("Template '" + plat::ExcerptCp1251(resources) + "' was not found");
    // The produced item is made from the template itself, as a level file's record would name it.
    auto record = MakeShared<ItemTemplate>(*found);
    SharedPtr<LevelItem> item(new ResourceItem());
    item->SetBoard(board);
    const LevelData* data = board ? board->levelDataHold.Get() : nullptr;
    item->Init(data ? data->templates : *templates, record);
    return item;
}

SharedPtr<LevelItem> Building::GetStartCellItem()
{
    if (castle || !board) return SharedPtr<LevelItem>();
    // The range check must come before the flat index: on a board 10 columns wide, row 2 and
    // column 3 give cell 23.
    if (startRow < 0 || startColumn < 0 || startRow >= board->rows || startColumn >= board->columns)
        return SharedPtr<LevelItem>();
    if (!board->IsCellBlocked(startRow * board->columns + startColumn)) return SharedPtr<LevelItem>();
    return board->GetCellItem(startRow, startColumn);
}

bool Building::HasWaitingGoods()
{
    SharedPtr<LevelItem> item = GetStartCellItem();
    return item && item->IsActive() && item->IsAccessible();
}

void Building::OnStateEnter(NState* state)
{
    // A null state is treated as idle.
    const int32_t id = state ? state->id : BuildingStateIdle;
    if (id == BuildingStateIdle) {
        RefreshButtonBar();
    } else if (id == BuildingStateConstruction || id == BuildingStateRepair) {
        brokenFlashEffect.Stop();
        brokenSmokeEffect.Stop();
    }
}

void Building::OnStateFinished(NState* state)
{
    const int32_t id = state ? state->id : BuildingStateIdle;
    if (id == BuildingStateConstruction) {
        buildProgressEffect.emitting = false;
        // The status still belongs to the old stage here; Upgrade rereads it, so the test for a
        // finished site has to come first.
        if (status == BuildingPlace) GetEventsManager()->Send(EventCode::BuildingConstructed, this, 0, 0);
        Upgrade();
        active = true;
        PlayUpgradeEffect();
    } else if (id == BuildingStateProduction) {
        // The bar is cleared and goods are made only if the building is still normal when the
        // cycle ends.
        if (status == BuildingNormal) {
            progressBar.kind = 0;
            Produce();
        }
    }
}

bool Building::CanChangeState(NState*, NState*)
{
    return true;
}

void Building::OnTweenComplete(const tween::TweenerParam& param)
{
    if (param.name == pulseUp.name)
        tweener.AddTween(pulsePause);
    else if (param.name == pulsePause.name)
        tweener.AddTween(pulseDown);
    else if (param.name == pulseDown.name)
        tweener.AddTween(pulseUp);
}

} // namespace Kit
