#include "game/managers/LevelManager.h"

#include "game/LevelBoard.h"
#include "game/NPlayer.h"

#include "tavro/CompleteEvent.h"
#include "tavro/Event.h"
#include "tavro/EventCode.h"
#include "tavro/EventsManager.h"

namespace Kit {

LevelManager::LevelManager()
{
    GetEventsManager()->AddListener(this);
}

void LevelManager::Init(LevelBoard* owner)
{
    BaseManager::Init(owner);
    tasks.clear();
    timeOver = false;
    allTasksDone = false;
    resourceCometTag.clear();
    activeBonus = BonusNone;
    developerBonus = false;
}

void LevelManager::Update(int32_t ms)
{
    UpdateClock(ms);
}

void LevelManager::UpdateClock(int32_t ms)
{
    if (!board || !board->running || allTasksDone) return;
    EventsManager* events = GetEventsManager();
    hourCounterMs += ms;
    if (hourCounterMs > hourMs) {
        events->Send(EventCode::HourElapsed, this);
        hourCounterMs = 0;
    }
    if (activeBonus != BonusNone) {
        bonusRemainingMs -= ms;
        if (bonusRemainingMs < 0) {
            events->Send(EventCode::BonusEnded, this, activeBonus);
            bonusRemainingMs = 0;
            activeBonus = BonusNone;
        }
    }
    if (!board->winPending) elapsedMs += ms;
    // A level without a level time has no shares: its first step runs the time out.
    const bool hasTime = totalMs != 0;
    const float before = hasTime ? float(remainingMs) / float(totalMs) : 0.0f;
    if (activeBonus != BonusClock) remainingMs -= ms;
    const float after = hasTime ? float(remainingMs) / float(totalMs) : 0.0f;
    if (hasTime && double(after) <= double(0.4f) && double(before) > double(0.4f)) {
        events->Send(EventCode::TimeRunningLow, this);
        return;
    }
    if (hasTime && after <= 0.3f && before > 0.3f) {
        NPlayer::Instance()->PlaySound("SND_EVENING");
        events->Send(EventCode::Evening, this);
        return;
    }
    if (remainingMs <= 0 && !timeOver) {
        timeOver = true;
        NPlayer::Instance()->PlaySound("SND_GAME_OVER");
        events->Send(EventCode::ClockRanOut, this);
        events->Send(EventCode::LevelTimeOver, this);
        remainingMs = 0;
    }
}

void LevelManager::SetTasks(const std::vector<SharedPtr<LevelTask>>& levelTasks)
{
    tasks = levelTasks;
    resourceCometTag.clear();
    for (auto& task : tasks) {
        task->done = false;
        task->remainingCount = task->requiredCount;
    }
}

void LevelManager::OnEvent(Event* event)
{
    // Once every task is done the level is won: nothing of its tasks happens any more.
    if (allTasksDone) return;
    switch (event->type) {
    case EventCode::FoodChanged:
    case EventCode::GoldChanged:
    case EventCode::WoodChanged:
    case EventCode::StonesChanged:
        for (auto& task : tasks)
            task->UpdateFromStock();
        CheckTasksDone();
        break;
    case EventCode::TaskCometArrived: {
        auto* complete = dynamic_cast<CompleteEvent*>(event);
        if (!complete) break;
        if (complete->text == resourceCometTag) resourceCometTag.clear();
        // A comet counts its task once: one that is already done takes no more counts.
        if (SharedPtr<LevelTask> task = FindOpenTask(complete->text)) {
            task->CountDown();
            CheckTasksDone();
        }
        break;
    }
    default:
        break;
    }
}

void LevelManager::CheckTasksDone()
{
    if (allTasksDone) return;
    SharedPtr<LevelTask> resourceTask;
    for (auto& task : tasks) {
        if (task->done) continue;
        if (!task->resourceTask) return;
        resourceTask = task;
    }
    if (resourceTask) {
        // One comet at a time: the next check may send again only after it has arrived.
        if (resourceTask->remainingCount == 0 && board && resourceCometTag.empty()) {
            resourceCometTag = resourceTask->tag;
            board->StartTaskComet(resourceTask->tag, board->GetCastleCenter(),
                                  FPoint(float(resourceTask->anchorX), 10.0f));
        }
        return;
    }
    GetEventsManager()->Send(EventCode::AllTasksDone, this);
    allTasksDone = true;
}

void LevelManager::CompleteAllTasks()
{
    // Each open task counted down until it is done: a task of several counts, or a resource task
    // the stock does not cover yet, needs more than one count-down.
    for (auto& task : tasks)
        while (!task->done && task->requiredCount > 0)
            task->CountDown();
    CheckTasksDone();
}

bool LevelManager::HasOpenTask(const std::string& tag) const
{
    return bool(FindOpenTask(tag));
}

SharedPtr<LevelTask> LevelManager::FindOpenTask(const std::string& tag) const
{
    for (const auto& task : tasks)
        if (!task->done && task->tag == tag) return task;
    return SharedPtr<LevelTask>();
}

float LevelManager::GetBonusTimeFraction() const
{
    return bonusMs > 0 ? float(bonusRemainingMs) / float(bonusMs) : 0.0f;
}

void LevelManager::StartBonus(int32_t kind)
{
    activeBonus = kind;
    bonusRemainingMs = bonusMs;
}

} // namespace Kit
