// The level briefing between the world map and a level: the level's number, introduction and
// tasks (or, on a mini-game level, three tutorial pages) while a bar fills for 3.5 s; then a
// click, Enter or Escape starts the level.
#pragma once

#include "dialogs/NDialog.h"

#include "tavro/IGenerateListener.h"
#include "tavro/NGenerateTimer.h"

#include <array>
#include <string>

namespace Kit {

class NImage;
class NProgressBar;
class NText;

class LoadLevelDlg : public NDialog, public IGenerateListener
{
public:
    static constexpr int32_t kPeriodMs = 3500;

    // The timer starts at once; level 10 before the mini-game introduction has been shown queues
    // the signal "minigame" after 50 ms.
    LoadLevelDlg(AppBase* app, int32_t levelNumber);
    // Unloads "LEVEL_LOAD_MENU" when no other briefing holds it.
    ~LoadLevelDlg() override;

    // The group, the controls, the profile, then the mini-game pages or the level's data and
    // texts. A level whose data or groups do not load shows "LEVEL_NOT_AVAILABLE" and leads back
    // to the map.
    void Prepare() override;
    void ShowMinigamePages();
    // The level's "pretext" setting, empty without one.
    std::string GetPretext() const;
    void OnUpdate() override;
    void OnGenerate() override;
    using Dialog::OnMouseDown;
    void OnMouseDown(int32_t x, int32_t y, int32_t clickCode) override;
    void OnControlSignal(NControl* sender, const std::string& signal, const std::string& value) override;
    // Only once the timer fired: the blast screen, the level, or (level not available) the map.
    void Continue();
    void OnSignal(std::string generatorName, std::string signalName) override;

    NText* mPretext = nullptr;
    NText* mLevelText = nullptr;
    NText* mTasks = nullptr;
    NProgressBar* mProgressBar = nullptr;
    std::array<NImage*, 3> mMinigameImages{};
    std::array<NText*, 3> mMinigameTexts{};
    NGenerateTimer mTimer;
    int32_t mLevelNumber = 0;
    bool mReady = false;
    bool mMinigame = false;
    // The level's data or one of its groups did not load: Continue leads to the map.
    bool mNotAvailable = false;

private:
    template <class T>
    T* FindTyped(const std::string& id) const;

    bool mHoldsGroup = false;
};

} // namespace Kit
