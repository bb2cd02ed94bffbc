// The level screen's start, settings, pause and finish.
#include "game/Game.h"

#include "game/IGameApp.h"
#include "game/LevelBoard.h"
#include "game/LevelData.h"
#include "game/Resources.h"
#include "game/interface/EffectsLayer.h"
#include "game/interface/MainWidget.h"

#include "duzeze/appframework/app/AppBase.h"
#include "duzeze/appframework/core/Trace.h"
#include "duzeze/appframework/resources/ResourceManager.h"
#include "duzeze/appframework/widgets/WidgetManager.h"
#include "tavro/EventCode.h"
#include "tavro/EventsManager.h"
#include "tavro/XmlAttribute.h"

#include <algorithm>
#include <climits>

namespace Kit {

namespace detail {
namespace {

// Does nothing without an application or a widget manager, so callers need no check of their own.
void FocusWidget(Widget* widget)
{
    if (gApp && gApp->mWidgetManager)
        gApp->mWidgetManager->SetFocusWidget(widget);
}

} // namespace

// The quotient is cut to whole milliseconds: 210000 gives 300000. A time of 2000000000 would give
// about 2.86 billion and is capped at 2147483647 instead.
int32_t ClockLength(int64_t levelTimeMs)
{
    // A time outside 0 .. 2^31-1 ms was refused when the level was read; here the result is kept
    // within the clock's range all the same, never converted from an out-of-range double.
    const double length = double(std::clamp<int64_t>(levelTimeMs, 0, INT32_MAX)) / double(0.7f);
    return length >= double(INT32_MAX) ? INT32_MAX : int32_t(length);
}

} // namespace detail

// The new stock must be installed before GetResources()->Reset() runs on it. The board is not made
// here but by the first StartLevel.
Game::Game(AppBase* application) : app(application)
{
    Resources::ReleaseInstance();
    Resources::SetInstance(MakeShared<Resources>());
    mainWidget = new MainWidget();
    AddChild(mainWidget);
    effectsLayer = new EffectsLayer();
    AddChild(effectsLayer);
    GetEventsManager()->Clear();
    GetResources()->Reset();
}

Game::~Game()
{
    // Children leave the widget tree before they are deleted, so the tree never holds a dangling
    // pointer.
    if (board && HasChild(board.Get()))
        RemoveChild(board.Get());
    if (HasChild(mainWidget))
        RemoveChild(mainWidget);
    if (HasChild(effectsLayer))
        RemoveChild(effectsLayer);
    // The board is shared and may outlive this screen, so its raw pointer to the layer is cleared
    // before the layer is deleted.
    if (board && board->effectsLayer == effectsLayer)
        board->effectsLayer = nullptr;
    delete mainWidget;
    delete effectsLayer;
    board.Reset();
}

void Game::StartLevel(int32_t levelIndex)
{
    // Leftover events and stock go before board->Init, which registers the board as a listener.
    GetEventsManager()->Clear();
    GetResources()->Reset();
    if (!board) {
        board = SharedPtr<LevelBoard>(new LevelBoard());
        board->SetBounds(0, kPanelHeight, mWidth, mHeight - kPanelHeight);
        AddChild(board.Get());
    }
    gCurrentBoard = board.Get();
    board->mVisible = true;

    SharedPtr<LevelData> data;
    if (IGameApp* game = GetGameApp())
        data = game->GetLevelData();
    // Only whole cells count: a 1024 x 768 screen gives 64 columns and 714 / 16 = 44 rows, with 10
    // pixels left over.
    board->Init(mWidth / 16, (mHeight - kPanelHeight) / 16, levelIndex, data);

    mainWidget->StartLevel(board);
    effectsLayer->board = board.Get();
    board->effectsLayer = effectsLayer;
    // The order of the two calls matters: the effects layer is raised last and ends up above the
    // panel.
    RaiseChild(mainWidget);
    RaiseChild(effectsLayer);
    detail::FocusWidget(mainWidget);
    // Must follow board->Init, which makes a new LevelManager; clock values written earlier would
    // be lost with the old one.
    ApplyLevelSettings(data);
    SetPaused(false);
    GetEventsManager()->Send(EventCode::LevelStarted, this, 0, 0);
}

bool Game::HasSetting(const LevelData& data, const std::string& key)
{
    return data.settings.find(key) != data.settings.end();
}

void Game::ApplyLevelSettings(SharedPtr<LevelData> data)
{
    const LevelData& record = *data;
    // at() throws for a missing key, so each use is guarded by HasSetting. A setting the level
    // leaves out keeps the value already in the stock or the clock.
    auto value = [&record](const char* key) { return record.settings.at(key)->GetInt(); };
    Resources& stock = *GetResources();
    if (HasSetting(record, "food"))
        stock.SetFood(value("food"));
    if (HasSetting(record, "wood"))
        stock.SetWood(value("wood"));
    if (HasSetting(record, "gold"))
        stock.SetGold(value("gold"));
    if (HasSetting(record, "stones"))
        stock.SetStones(value("stones"));
    LevelManager& clock = *board->GetLevelManager();
    if (HasSetting(record, "hourtime_ms"))
        clock.hourMs = value("hourtime_ms");
    if (HasSetting(record, "leveltime_ms")) {
        // The total is stretched by ClockLength, and the remaining time starts equal to it with
        // nothing elapsed, so the three fields agree from the first update.
        clock.totalMs = detail::ClockLength(value("leveltime_ms"));
        clock.remainingMs = clock.totalMs;
        clock.elapsedMs = 0;
    }
    if (HasSetting(record, "bootstime_ms"))
        clock.bonusMs = value("bootstime_ms");
    if (HasSetting(record, "bonustime_ms"))
        clock.bonusMs = value("bonustime_ms");
}

void Game::FinishLevel(bool clearLevelData)
{
    if (board) {
        // The board lets go of its raw pointer to the level record here, before the record itself
        // is cleared below. The board object is kept, hidden, for the next level.
        board->Clear();
        board->mVisible = false;
        GetEventsManager()->Clear();
        GetResources()->Reset();
    }
    IGameApp* game = GetGameApp();
    if (clearLevelData && game) {
        LevelData& record = *game->GetLevelData();
        // Copies, not references: the names are needed for unloading after the record has been
        // cleared.
        const std::string resSection = record.resSection;
        const std::string episodeSection = record.episodeSection;
        record.Clear();
        if (app && app->mResourceManager) {
            app->mResourceManager->UnloadGroup(resSection);
            // "EP01" is loaded at start-up and stays.
            if (episodeSection != "EP01")
                app->mResourceManager->UnloadGroup(episodeSection);
        }
    }
    // Runs whether or not there was a board or the record was cleared.
    if (game)
        game->LoadProfile();
    else
        TraceToFile("The level ended without an application to read the profile again");
}

void Game::SetPaused(bool paused) { board->SetPaused(paused); }

void Game::PauseWithMenu()
{
    if (board->inputLocked)
        return;
    if (IGameApp* game = GetGameApp())
        game->ShowGameMenu();
}

void Game::OnUpdate()
{
    Widget::OnUpdate();
    // Asks for a redraw on each update, so the screen keeps repainting.
    Invalidate();
}

void Game::OnDraw(Graphics* /*g*/) {}

void Game::OnFocusGained()
{
    Widget::OnFocusGained();
    // Focus given to this screen is passed on to the board once there is one.
    if (board)
        detail::FocusWidget(board.Get());
}

} // namespace Kit
