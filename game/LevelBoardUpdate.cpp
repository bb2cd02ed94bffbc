// The board's step of a running level, its events, the win and the stored result.
#include "game/LevelBoard.h"

#include "game/IGameApp.h"
#include "game/LevelResult.h"
#include "game/NPlayer.h"
#include "game/Resources.h"
#include "game/items/buildings/Building.h"

#include "duzeze/appframework/app/AppBase.h"
#include "duzeze/appframework/core/Trace.h"
#include "duzeze/appframework/widgets/WidgetManager.h"
#include "platform/sys/Clock.h"
#include "tavro/EventCode.h"
#include "tavro/EventsManager.h"

#include <cstdlib>
#include <string>

namespace Kit {

namespace detail {
namespace {

// The longest step the board takes at once, and the shortest time between two redraw requests.
constexpr uint32_t kMaxStepMs = 200;
// The gap is measured from the last redraw, not the last update, so short steps add up: at 10 ms a
// step, the first gives 10 and waits, the second gives 20 and redraws.
constexpr uint32_t kRedrawMs = 15;

// Ticks from an earlier stamp to now, modulo 2^32 (the tick wraps), at most the longest step.
uint32_t TicksSince(uint32_t now, uint32_t stamp)
{
    // Unsigned subtraction stays right across the wrap: a stamp of 0xFFFFFFF0 and a now of 0x10
    // give 0x20, that is 32 ms.
    const uint32_t ticks = now - stamp;
    // After a stall of 5000 ms the board moves on by 200 ms only, so nothing that takes the step
    // sees a huge jump.
    return ticks > kMaxStepMs ? kMaxStepMs : ticks;
}

// Gives the custom cursor images back their normal look.
void RestoreCursor()
{
    if (IGameApp* app = GetGameApp(); app && app->HasCustomCursors())
        app->SetBusyCursor(false);
}

void FocusWidget(Widget* widget)
{
    if (gApp && gApp->mWidgetManager)
        gApp->mWidgetManager->SetFocusWidget(widget);
}

// The signal names the fireworks are registered under: "0" to "9".
bool IsFireworkSignal(const std::string& name)
{
    // The size test comes first, so an empty name never reaches name[0], and "10" is refused.
    return name.size() == 1 && name[0] >= '0' && name[0] <= '9';
}

} // namespace
} // namespace detail

// Splits the step in two: effects, water, fish and weather move on every unlocked step, while the
// managers and the items' own Update run only while the clock does. After the win a small third
// branch takes their place.
void LevelBoard::OnUpdate()
{
    Widget::OnUpdate();
    const uint32_t now = plat::TickCount();
    const int32_t elapsed = int32_t(detail::TicksSince(now, lastUpdateTick));
    const uint32_t sinceRedraw = detail::TicksSince(now, lastInvalidateTick);
    // The stamp moves before the lock test, so time spent locked is dropped and does not arrive as
    // one long step on unlocking.
    lastUpdateTick = now;

    // A locked board is still redrawn, on every call and without the redraw pacing, but nothing on
    // it advances and a pending win is not looked at.
    if (inputLocked) {
        Invalidate();
        return;
    }

    GetEventsManager()->Update();
    ribbon.Update(elapsed);
    if (effectsLayer)
        effectsLayer->UpdateEffects(elapsed);
    winEffect->Update(elapsed);
    // The fireworks and the signal generators that set them off through OnSignal move only once
    // the level is won.
    if (finished) {
        for (NPyroEffect* firework : fireworks)
            firework->Step(float(elapsed));
        signals->Update(elapsed);
    }
    earthQuake->Update(elapsed);
    water->Update(elapsed);
    // The size is read again on each pass and the item is held by a local pointer, so a call that
    // changes the list leaves no stale iterator behind.
    for (size_t i = 0; i < items.size(); ++i) {
        const SharedPtr<LevelItem> item = items[i];
        if (item)
            item->UpdatePulse(elapsed);
    }
    for (size_t i = 0; i < fishAnimations.size(); ++i) {
        const SharedPtr<LevelItem> item = fishAnimations[i];
        if (item)
            item->Update(elapsed);
    }
    birdManager->Update(elapsed);
    fishManager->Update(elapsed);
    weather->Update(elapsed);
    tweener.Step(elapsed);

    // The flag is tested once per step: if it is cleared during one of these calls, the rest of
    // the branch still runs.
    if (running) {
        // Whatever was left in pendingMs joins this step, and the sum is zeroed at the end of the
        // branch, so no time is handed out twice.
        pendingMs += elapsed;
        interactionManager->Update(pendingMs);
        buildingsManager->Update(pendingMs);
        unitsManager->Update(pendingMs);
        levelManager->Update(pendingMs);
        resourcesManager->Update(pendingMs);
        if (animalsManager) animalsManager->Update(pendingMs);
        tutorialsManager->Update(pendingMs);
        helpManager->Update(pendingMs);
        bonusManager->Update(pendingMs);
        brokeManager->Update(pendingMs);
        tooltip.Update(pendingMs);
        crossEffects.Update(pendingMs);
        arrowSign->Update(pendingMs);
        attentionSign->Update(pendingMs);
        itemEffects.Update(pendingMs);
        for (size_t i = 0; i < items.size(); ++i) {
            const SharedPtr<LevelItem> item = items[i];
            item->Update(pendingMs);
        }
        // Both flushes wait until the walk over the items is done, removals before additions.
        FlushItemRemovals();
        FlushNewItems();
        pendingMs = 0;
    } else if (finished) {
        // Units keep moving after the win so that their celebration can play; they take elapsed,
        // since pendingMs is filled only while the level runs.
        unitsManager->Update(elapsed);
        // The level stands still after the win, but a gain already rising over a building ends
        // its rise and frees itself rather than hang in the air through the celebration.
        for (size_t i = 0; i < items.size(); ++i)
            if (auto* building = dynamic_cast<Building*>(items[i].Get()))
                building->gains.Update(elapsed);
    }

    // A pending win is checked at the pace of the redraws, not on every step.
    if (sinceRedraw >= detail::kRedrawMs) {
        lastInvalidateTick = now;
        Invalidate();
        if (winPending)
            CheckWinCelebration();
    }
}

void LevelBoard::OnUpdateFraction(float fraction) { Widget::OnUpdateFraction(fraction); }

// Holds the win back until every unit is idle: with two of three idle it stays pending and
// OnUpdate asks again. A board without units passes at once, 0 being equal to 0.
void LevelBoard::CheckWinCelebration()
{
    if (!winPending)
        return;
    if (unitsManager->CountIdleUnits() != int32_t(unitsManager->units.size()))
        return;
    // Cleared before the event goes out, so a call made from its handling returns at the first
    // test and LevelWon is not sent twice.
    winPending = false;
    GetEventsManager()->Send(EventCode::LevelWon, this, 0, 0);
    unitsManager->CelebrateWin();
}

void LevelBoard::OnEvent(Event* event)
{
    switch (event->type) {
    case EventCode::ClockRanOut: {
        detail::RestoreCursor();
        // With both flags false OnUpdate enters neither the running nor the finished branch, so
        // the level stands still without counting as won.
        running = false;
        finished = false;
        NPlayer* player = NPlayer::Instance();
        player->StopAllSounds();
        player->StopMusic();
        if (IGameApp* app = GetGameApp())
            app->ShowTimeOut();
        else
            TraceToFile("The level's time ran out; there is no application to show it");
        break;
    }
    case EventCode::Evening:
        // Keeps LevelWon from adding the finish tween on top of this one.
        eveningStarted = true;
        tweener.AddTween(*eveningTween);
        ribbon.areaWidth = mWidth;
        ribbon.areaHeight = mHeight;
        ribbon.font = LookupFont("FONT_MENU_BROWN_14");
        ribbon.Show(2, 10.0f, -20.0f, LookupString("GAME_EVENING_RIBBON"));
        break;
    case EventCode::BuildingConstructed:
        GetResources()->buildingsConstructed += 1;
        break;
    case EventCode::ArtefactDugOut:
        GetResources()->artefactsDugOut += 1;
        break;
    case EventCode::PanelTweenDone:
        // A repeated event finds the widget already in place and does not add it a second time.
        if (!HasChild(clickWidget.get()))
            AddChild(clickWidget.get());
        detail::FocusWidget(clickWidget.get());
        clickWidget->clickEffect.Start();
        break;
    case EventCode::ClickToStart:
        if (HasChild(clickWidget.get()))
            RemoveChild(clickWidget.get());
        // The clock is not started here directly: running is set when the StartClock event comes
        // back to this method.
        GetEventsManager()->Send(EventCode::StartClock, this, 0, 0);
        detail::FocusWidget(this);
        break;
    case EventCode::WinEffectDone:
        ShowStatistics();
        break;
    case EventCode::LevelStarted:
    case EventCode::LevelTimeOver:
    case 68:
        running = false;
        finished = false;
        break;
    case EventCode::StartClock:
        running = true;
        break;
    case EventCode::AllTasksDone:
        // Once the level is won, a late report of the tasks changes nothing.
        if (finished)
            break;
        // If the units are idle already the win follows at once; otherwise the flag keeps the
        // request alive for OnUpdate.
        winPending = true;
        CheckWinCelebration();
        break;
    case EventCode::LevelWon: {
        detail::RestoreCursor();
        NPlayer* player = NPlayer::Instance();
        player->PlaySound("SND_GAME_WIN");
        running = false;
        finished = true;
        player->StopBackgroundSound();
        player->StopMusic();
        winEffect->Start();
        signals->Start();
        if (!eveningStarted) {
            eveningStarted = true;
            tweener.AddTween(*finishTween);
        }
        // Stored when the win is declared, ahead of the statistics, which wait for WinEffectDone.
        StoreLevelResult();
        break;
    }
    default:
        break;
    }
}

void LevelBoard::OnTweenComplete(const tween::TweenerParam& param)
{
    // Either tween ends on exactly full darkness; other tweens that finish change nothing here.
    if (param == *eveningTween || param == *finishTween)
        darkness = 1.0f;
}

void LevelBoard::OnSignal(std::string /*generatorName*/, std::string signalName)
{
    if (!detail::IsFireworkSignal(signalName))
        return;
    const size_t index = size_t(std::atoi(signalName.c_str()));
    // Ten names are possible but the list may be shorter: with five fireworks, "4" starts the last
    // one and "7" is ignored.
    if (index >= fireworks.size())
        return;
    fireworks[index]->Start();
    NPlayer::Instance()->PlaySound("SND_FINAL_FIREWORKS");
}

void LevelBoard::ShowStatistics()
{
    winEffect->Stop();
    NPlayer::Instance()->StopAllSounds();
    if (IGameApp* app = GetGameApp())
        app->ShowStatistics(levelIndex);
    else
        TraceToFile("The statistics of level " + std::to_string(levelIndex) + " have no application to show them");
}

void LevelBoard::StoreLevelResult()
{
    const SharedPtr<Resources> stock = GetResources();
    LevelResult result;
    result.gathered = stock->foodGathered + stock->woodGathered + stock->goldGathered + stock->stonesGathered;
    result.state = IsExpertTime() ? 2 : 1;
    result.buildings = stock->buildingsConstructed;
    result.artefacts = stock->artefactsDugOut;
    // With 95000 ms left and 40 resources gathered this is 10 * (95 + 40) = 1350.
    result.score = 10 * (levelManager->remainingMs / 1000 + result.gathered);
    result.levelTimeMs = levelManager->elapsedMs;
    if (IGameApp* app = GetGameApp())
        app->StoreLevelResult(levelIndex, result);
    else
        TraceToFile("The result of level " + std::to_string(levelIndex) + " has no player to go to");
}

bool LevelBoard::IsExpertTime()
{
    // A level without a level time has no share of it left.
    if (levelManager->totalMs <= 0) return false;
    // The quotient is narrowed to float to match the 0.3f below. Of 300000 ms, 100000 left gives
    // 0.33 and counts as expert, while 90000 gives exactly the limit and does not.
    const float left = float(double(levelManager->remainingMs) / double(levelManager->totalMs));
    return left > 0.3f;
}

} // namespace Kit
