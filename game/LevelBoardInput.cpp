// The board's mouse, Escape and developer keys, and what the interaction manager asks of it.
#include "game/LevelBoard.h"

#include "game/IGameApp.h"
#include "game/Resources.h"

#include "duzeze/appframework/core/Trace.h"
#include "tavro/EventCode.h"
#include "tavro/EventsManager.h"

#include <utility>

namespace Kit {

namespace detail {
namespace {

// Passes mouse events to the base widget and then to the interaction manager, opens the game menu
// on Escape, and lets developer characters change drawing flags, level time and stock. SetPaused
// sets the inputLocked flag, which the press, move and tooltip methods test before acting. Key
// handling does not test it, so Escape and the developer characters still work while the board is
// paused.
constexpr int32_t kEscapeKey = 27;

// The remaining time as a share of the total: the share is a single-precision value widened.
int32_t ShareOf(int32_t totalMs, float share) { return int32_t(double(totalMs) * double(share)); }

} // namespace
} // namespace detail

void LevelBoard::OnMouseDown(int32_t x, int32_t y, int32_t button, int32_t clickCount)
{
    Widget::OnMouseDown(x, y, button, clickCount);
    if (inputLocked)
        return;
    // There is no return here: a press that opens the statistics also goes on to the interaction
    // manager.
    if (winEffect->mRunning)
        ShowStatistics();
    if (interactionManager)
        interactionManager->OnMouseDown(x, y);
}

void LevelBoard::OnMouseUp(int32_t x, int32_t y, int32_t button, int32_t clickCount)
{
    Widget::OnMouseUp(x, y, button, clickCount);
}

void LevelBoard::OnMouseMove(int32_t x, int32_t y)
{
    Widget::OnMouseMove(x, y);
    // Moves are stricter than presses: they are dropped before the level runs and after it has
    // finished as well.
    if (inputLocked || !running || finished || !interactionManager)
        return;
    interactionManager->OnMouseMove(x, y);
}

void LevelBoard::OnKeyDown(int32_t key)
{
    if (key != detail::kEscapeKey)
        return;
    if (IGameApp* app = GetGameApp())
        app->ShowGameMenu();
    else
        TraceToFile("The pause menu has no application to open it");
}

void LevelBoard::OnChar(wchar_t ch)
{
    // Cheat mode is the application's developer flag (the cheat code typed).
    IGameApp* app = GetGameApp();
    // Without an application or its developer mode, typed characters change nothing.
    if (!app || !app->IsDeveloperMode())
        return;
    switch (ch) {
    case L'B':
        showBounds = !showBounds;
        break;
    case L'C':
        showReachable = !showReachable;
        break;
    case L'D':
        // With a total of 200000 ms this leaves 20000 ms.
        levelManager->remainingMs = detail::ShareOf(levelManager->totalMs, 0.1f);
        break;
    case L'E':
        // The widened 0.9f is slightly below 0.9 and the product is truncated, so a total of
        // 200000 ms gives 179999, not 180000.
        levelManager->remainingMs = detail::ShareOf(levelManager->totalMs, 0.9f);
        levelManager->CompleteAllTasks();
        break;
    case L'F':
        levelManager->developerBonus = !levelManager->developerBonus;
        break;
    case L'I':
        drawItems = !drawItems;
        break;
    case L'R': {
        // The gathered counters rise together with the stock, so the gift also counts as gathered.
        // All fields are updated before the first event goes out, so a listener to any of the four
        // sees the complete new stock; each event carries the new amount, not the 10 added.
        const SharedPtr<Resources> stock = GetResources();
        stock->food += 10;
        stock->wood += 10;
        stock->gold += 10;
        stock->stones += 10;
        stock->foodGathered += 10;
        stock->woodGathered += 10;
        stock->goldGathered += 10;
        stock->stonesGathered += 10;
        EventsManager* events = GetEventsManager();
        events->Send(EventCode::FoodChanged, stock.Get(), stock->food);
        events->Send(EventCode::WoodChanged, stock.Get(), stock->wood);
        events->Send(EventCode::GoldChanged, stock.Get(), stock->gold);
        events->Send(EventCode::StonesChanged, stock.Get(), stock->stones);
        break;
    }
    case L'T':
        showTiles = !showTiles;
        break;
    case L'V':
        levelManager->remainingMs = detail::ShareOf(levelManager->totalMs, 0.1f);
        levelManager->CompleteAllTasks();
        break;
    default:
        break;
    }
}

void LevelBoard::SetHoveredRoadSection(bool show, SharedPtr<RoadSection> section)
{
    showHoveredRoadSection = show;
    hoveredRoadSection = std::move(section);
}

void LevelBoard::ShowTooltipAtRect(Rect* rect, int32_t kind, std::wstring text)
{
    // The rectangle is read only past this test, so it must be valid whenever input is not locked.
    if (inputLocked) return;
    tooltip.ShowAtRect(*rect, kind, text);
}

void LevelBoard::ShowTooltipAt(int32_t x, int32_t y, int32_t kind, std::wstring text)
{
    if (inputLocked) return;
    tooltip.ShowAt(x, y, kind, text);
}

void LevelBoard::SetPaused(bool paused)
{
    // The lock is set before the tooltip is hidden, so when pausing, a request made in between
    // cannot bring one back. Resuming takes the same path and hides the tooltip too.
    inputLocked = paused;
    tooltip.HideAtOnce();
    if (interactionManager) interactionManager->ForgetTooltip();
    Invalidate();
}

bool LevelBoard::BuildRoad() { return unitsManager->BuildRoad(); }

} // namespace Kit
