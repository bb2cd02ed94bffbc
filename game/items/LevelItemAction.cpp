// The level item's timed action, flags, blink, sway, events and tooltip.
#include "game/items/LevelItem.h"

#include "game/LevelBoard.h"
#include "game/NPlayer.h"
#include "game/Resources.h"
#include "game/managers/LevelManager.h"
#include "game/managers/UnitsManager.h"

#include "duzeze/appframework/app/AppBase.h"
#include "tavro/EventCode.h"
#include "tavro/EventsManager.h"
#include "tavro/ReplaceAll.h"

namespace Kit {

// Resets the action to its start with the template time from timeForActionMs. The started event
// goes out only for a tagged item, after progress and bar are already reset, so a listener sees a
// running action at 0.
void LevelItem::StartAction()
{
    actionTimeMs = timeForActionMs;
    actionRunning = true;
    actionProgressMs = 0;
    progressBar.kind = 3;
    progressBar.progress = 0.0f;
    if (!tag.empty()) GetEventsManager()->SendTag(EventCode::ActionStarted, this, tag, 0);
    actionDone = false;
}

void LevelItem::StartTimedAction(int32_t timeMs)
{
    // StartAction writes timeForActionMs into actionTimeMs, so the caller's time has to be stored
    // after it or it would be overwritten.
    StartAction();
    actionTimeMs = timeMs;
}

// Update only counts up to the action's time and never calls this; the caller decides when the
// action ends.
void LevelItem::CompleteAction()
{
    actionRunning = false;
    actionProgressMs = 0;
    progressBar.kind = 0;
    progressBar.progress = 0.0f;
    actionDone = true;
    // With this removal method the second picture replaces the first for good, and the item
    // becomes visible even if it was invisible before.
    if (removeMethod == 1 && image2) {
        image = image2;
        frame = frame2;
        invisible = false;
    }
    // Sent last, so listeners find the item already in its finished state.
    if (inLevel) GetEventsManager()->Send(EventCode::ClicksActionComplete, this, 0, 0);
}

void LevelItem::Update(int32_t elapsedMs)
{
    if (actionRunning) {
        actionProgressMs += elapsedMs;
        // Progress stops at the full time: 990 ms plus a step of 33 in a 1000 ms action gives
        // 1000, so the bar's fraction never passes 1.
        if (actionProgressMs > actionTimeMs) actionProgressMs = actionTimeMs;
    }
    // Stands before the inLevel test so that effects also run on items outside a level.
    effect.Update(elapsedMs);
    if (!inLevel) return;
    bool skipTimer = false;
    // A blink begun by StartBlink is still owed cycles here. The count is read back from the
    // blink, and the ten-second timer waits until the owed cycles are done.
    if (blinkCyclesDone < blinkCyclesPerStart) {
        blinkCyclesDone = blink.cycles;
        skipTimer = blinkCyclesDone < blinkCyclesPerStart;
    }
    if (!skipTimer && accessible && active && blinkOnAccess) {
        // Counts only while the item is accessible, active and set to blink; otherwise the timer
        // keeps its value. At 10000 ms StartBlink begins a new round and clears it.
        blinkTimerMs += elapsedMs;
        if (blinkTimerMs >= 10000) StartBlink();
    }
    blink.Update(elapsedMs, blinkCyclesDone < blinkCyclesPerStart);
}

void LevelItem::UpdatePulse(int32_t elapsedMs)
{
    if (swayOn) {
        // The speed is in sway units per second, and its sign gives the direction. With a maximum
        // of 2.5, a value of 2.4 at speed 3 after 50 ms gives 2.55, which is cut to 2.5 and sent
        // back at swayFallSpeed.
        swayValue += float(elapsedMs) * swaySpeed / 1000.0f;
        if (swayValue > swayMax) {
            swayValue = swayMax;
            swaySpeed = -swayFallSpeed;
        } else if (swayValue < 0.0f) {
            swayValue = 0.0f;
            swaySpeed = swayRiseSpeed;
        }
    }
    if (animRunning) animCounterMs += elapsedMs;
    // One animation step is 10 ms, so 250 ms gives 25. While animRunning is off the counter stands
    // still and the picture freezes.
    animFrame = animCounterMs / 10;
}

void LevelItem::SetActive(bool on)
{
    active = on;
    // The sound goes with the check mark, so an item without a check picture goes inactive
    // silently.
    if (!on && checkImage && enabled && IsIdle()) NPlayer::Instance()->PlaySound("SND_CHECK");
}

bool LevelItem::ShowsCheck() const
{
    return checkImage && !IsActive() && enabled && !actionRunning && !actionDone;
}

void LevelItem::StartBlink()
{
    // Zeroing blinkCyclesDone is what makes Update and Draw treat the blink as owed, even without
    // blinkOnAccess.
    blink.ResetPhase();
    blinkCyclesDone = 0;
    blinkTimerMs = 0;
}

void LevelItem::OnWaveReached(bool reached)
{
    const bool previous = accessible;
    accessible = reached;
    // accessible follows each call, but the event goes out at most once per item: later losses and
    // returns of access stay silent.
    if (!accessibleReported && reached && !previous) {
        accessibleReported = true;
        if (!tag.empty()) GetEventsManager()->SendTag(EventCode::ItemAccessible, this, tag, 0);
    }
}

void LevelItem::NotifyTaskItemDone()
{
    // taskItemReported lets the task item count only once, however often this is called.
    if (tag.empty() || taskItemReported) return;
    GetEventsManager()->SendComplete(EventCode::TaskItemDone, this, tag, 0);
    taskItemReported = true;
    if (!board) return;
    SharedPtr<LevelManager> level = board->GetLevelManager();
    // The comet flies only if the level still has an open task for this tag, so the task found
    // below has an anchor to fly to.
    if (!level || !level->HasOpenTask(tag)) return;
    SharedPtr<LevelTask> task = level->FindOpenTask(tag);
    board->StartTaskComet(tag, FPoint(float(GetImageCenterX()), float(GetImageCenterY())),
                          FPoint(float(task->anchorX), 10.0f));
}

void LevelItem::SetTooltipText(const std::wstring& tipText)
{
    fixedTooltip = true;
    fixedTooltipText = tipText;
}

void LevelItem::PlayAppearEffect()
{
    effect.Load("res_in");
    effect.Start();
}

// Deliberately empty: the item can be an effect's listener, as Obstacle is for its hide effect,
// without reacting when the effect ends.
void LevelItem::OnEffectComplete(std::string /*effectName*/, std::string /*onComplete*/,
                                 std::string /*actionId*/)
{
}

std::wstring LevelItem::GetNotEnoughResourcesText()
{
    std::wstring text = LookupString("LINES_COLOR") + LookupString("GAME_NOT_ENOUGH_RESOURCES");
    // The prefix is empty because the heading is already in the text.
    if (board) text += board->FormatNeededResources(needs.food, needs.wood, needs.gold, needs.stones, L"");
    return text;
}

TooltipText LevelItem::GetTooltip(bool clicked)
{
    TooltipText result;
    if (fixedTooltip) {
        result.text = fixedTooltipText;
        return result;
    }
    const std::wstring lines = LookupString("LINES_COLOR");
    // A click on an active item is answered with the first reason that blocks it, tested in this
    // order: path, resources, units, animal. Kind 1 is set beforehand and goes back to 0 when none
    // applies, and then the normal tooltip follows.
    if (clicked && IsActive()) {
        result.kind = 1;
        if (!IsAccessible()) {
            result.text = lines + LookupString("GAME_PATH_BLOCKED");
            return result;
        }
        if (!Resources::HasEnoughForItem(this)) {
            result.text = GetNotEnoughResourcesText();
            return result;
        }
        if (board && board->GetUnitsManager() && !board->GetUnitsManager()->HasFreeUnit()) {
            result.text = lines + LookupString("GAME_NOT_ENOUGH_UNITS");
            return result;
        }
        if (board && board->IsAnimalOnMap()) {
            result.text = lines + LookupString("GAME_ANIMAL_ON_MAP");
            return result;
        }
        result.kind = 0;
    }
    std::wstring text = inLevel ? LookupString("HEAD_COLOR") + GetText() : GetText();
    if (inLevel && board) {
        // The base amounts decide whether a section appears, while the current needs and gives
        // supply its numbers.
        if (!baseNeeds.IsZero())
            text += board->FormatResourceAmounts(needs.food, needs.wood, needs.gold, needs.stones,
                                                 LookupString("GAME_TIP_NEED"));
        if (!baseGives.IsZero() && templateSubtype != "cave")
            text += board->FormatResourceAmounts(gives.food, gives.wood, gives.gold, gives.stones,
                                                 LookupString("GAME_TIP_GIVES"));
        if (IsActive()) {
            text += board->FormatNeededResources(needs.food, needs.wood, needs.gold, needs.stones,
                                                 LookupString("GAME_NOT_ENOUGH_RESOURCES"));
            if (!Resources::HasEnoughForItem(this)) result.kind = 1;
        }
        const std::string extraId = GetAttribute("extra_text");
        if (!extraId.empty()) {
            std::wstring extra = LookupString(extraId);
            // The looked-up text holds a backslash followed by n as two characters. Each pair
            // becomes a real line break plus the line colour, so the colour is set again on every
            // new line.
            ReplaceAll(extra, L"\\n", L"\n" + lines);
            text += L"\n" + lines + extra;
        }
    }
    result.text = text;
    return result;
}

} // namespace Kit
