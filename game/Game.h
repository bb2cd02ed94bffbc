// The level screen: the widget that shows a running level.
#pragma once

#include "duzeze/appframework/Widget.h"

#include <cstdint>

namespace Kit {

class AppBase;

// Created once by the game application at the first level start and reused for every level.
class Game : public Widget
{
public:
    explicit Game(AppBase* app);
    ~Game() override;

    // Starts the level with that index on the screen.
    virtual void StartLevel(int32_t levelIndex);
    // Ends the running level (discardLevelData also clears the level data), then reads the
    // current player's profile again.
    virtual void FinishLevel(bool discardLevelData);
    virtual void SetPaused(bool paused);
    // Pauses the level and, unless it was paused already, asks the router for the pause menu.
    virtual void PauseWithMenu();

    AppBase* mApp = nullptr;
    bool mPaused = false;
    int32_t mLevelIndex = 0;
    bool mRunning = false;
};

} // namespace Kit
