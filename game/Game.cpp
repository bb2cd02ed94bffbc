// The level screen's start, finish and pause.
#include "game/Game.h"

#include "game/IGameApp.h"

namespace Kit {

Game::Game(AppBase* app) : mApp(app) {}

Game::~Game() = default;

void Game::StartLevel(int32_t levelIndex)
{
    mLevelIndex = levelIndex;
    mRunning = true;
    mPaused = false;
}

void Game::FinishLevel(bool /*discardLevelData*/)
{
    mRunning = false;
    if (IGameApp* app = GetGameApp())
        app->LoadProfile();
}

void Game::SetPaused(bool paused) { mPaused = paused; }

void Game::PauseWithMenu()
{
    const bool wasPaused = mPaused;
    mPaused = true;
    if (!wasPaused)
        if (IGameApp* app = GetGameApp())
            app->ShowGameMenu();
}

} // namespace Kit
