// The level screen: the widget that shows a running level with its heads-up panel and effects.
#pragma once

#include "duzeze/appframework/widgets/Widget.h"
#include "tavro/SharedPtr.h"

#include <cstdint>
#include <string>

class LevelData;

namespace Kit {

namespace detail {
// The level clock runs for the level time divided by 0.7 (a single-precision value widened),
// within 0 .. 2^31-1 ms whatever the time given.
int32_t ClockLength(int64_t levelTimeMs);
} // namespace detail

class AppBase;
class EffectsLayer;
class LevelBoard;
class MainWidget;

// Created once by the game application at the first level start and reused for every level. It
// owns the panel and the effects layer, makes the stock, and keeps the board from the first level
// on (hidden between levels).
class Game : public Widget
{
public:
    // The height of the heads-up panel: the board starts below it.
    static constexpr int32_t kPanelHeight = 54;

    explicit Game(AppBase* application);
    ~Game() override;
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    // Starts the level with that index from the application's level record.
    virtual void StartLevel(int32_t levelIndex);
    // Ends the level on the board (clearLevelData also clears the record and unloads the level's
    // resource groups), then reads the current player's profile again.
    virtual void FinishLevel(bool clearLevelData);
    // The record's starting stock and clock lengths ("food", "wood", "gold", "stones",
    // "hourtime_ms", "leveltime_ms", "bootstime_ms", "bonustime_ms"); an empty record throws.
    void ApplyLevelSettings(SharedPtr<LevelData> data);
    static bool HasSetting(const LevelData& data, const std::string& key);
    // Pauses or resumes the board (no board throws).
    virtual void SetPaused(bool paused);
    // Opens the pause menu unless the board is paused already.
    virtual void PauseWithMenu();

    void OnUpdate() override;
    void OnDraw(Graphics* g) override;
    void OnFocusGained() override;

    AppBase* app = nullptr;               // not owned
    MainWidget* mainWidget = nullptr;     // owned
    EffectsLayer* effectsLayer = nullptr; // owned
    SharedPtr<LevelBoard> board;
};

} // namespace Kit
