// The heads-up panel: the strip across the top of the level screen with the four stock counters,
// the level-time bar (and the moon in the evening), the bonus bar with the running bonus's icon,
// the task list, the menu button and the tips that explain them. The board lies 54 pixels below
// its top; the panel's lower part passes the mouse on to the board.
//
// Before a level runs, event 63 plays the one-second intro (the menu button slides in while the
// time bar fills); its end sends event 55, on which the board shows its start overlay.
#pragma once

#include "game/interface/Tooltip.h"

#include "duzeze/appframework/widgets/ButtonListener.h"
#include "duzeze/appframework/widgets/Widget.h"
#include "platform/tween/Tweener.h"
#include "platform/tween/TweenerParam.h"
#include "tavro/EventsManager.h"
#include "tavro/SharedPtr.h"

#include <cstdint>
#include <memory>
#include <string>

namespace Kit {

class ButtonWidget;
class CriticalBar;
class Image;
class LevelBoard;
class ProgressBar;
class StaticTextWidget;
class TasksList;

class MainWidget : public Widget, public EventListener, public tween::TweenerListener, public ButtonListener
{
public:
    // The board lies this far below the panel's top.
    static constexpr int32_t kBoardTop = 54;
    static constexpr int32_t kButtonHomeX = 946;
    static constexpr int32_t kButtonOutX = 1024;
    // The bonus bar's lid, drawn at (kBonusCoverX, 0) while no bonus runs; the ring of the "+" badge
    // on it starts at screen x kBonusPlusX. The task line is drawn whole: every level's tasks are
    // written so that, in each language, it ends kTaskLineMargin pixels short of that badge.
    static constexpr int32_t kBonusCoverX = 754;
    static constexpr int32_t kBonusPlusX = 899;
    static constexpr int32_t kTaskLineMargin = 12;

    // Loads the pictures (they must exist) and makes the children.
    MainWidget();
    ~MainWidget() override;
    MainWidget(const MainWidget&) = delete;
    MainWidget& operator=(const MainWidget&) = delete;

    void CreateChildren();
    // Attaches the panel to the level's board, adds the children, registers for the level's
    // events and resets the counters, the bars and the menu button.
    void StartLevel(SharedPtr<LevelBoard> levelBoard);

    void OnUpdate() override;
    void OnDraw(Graphics* g) override;
    void OnEvent(Event* event) override;
    void OnChar(wchar_t ch) override;
    void OnMouseMove(int32_t x, int32_t y) override;
    // The cursor went to another widget (the menu button, the board below): the top tip goes,
    // as it does over an empty part of the strip.
    void OnMouseLeave() override;
    using Widget::OnMouseDown;
    void OnMouseDown(int32_t x, int32_t y, int32_t button, int32_t clickCount) override;
    void OnButtonClicked(ButtonWidget* button) override;
    void OnTweenStep(const tween::TweenerParam& param) override;
    void OnTweenComplete(const tween::TweenerParam& param) override;

    // The four counter texts from the stock and the gain bonus.
    void UpdateCounters();
    // "%d ^ff0000^(%d)" with a bonus above 0, else the amount alone.
    static std::wstring FormatCounter(int32_t amount, int32_t bonus);
    // Every gain bonus from the board's storehouses; throws yasper::NullPointerException without a
    // board.
    void UpdateGainBonus();
    // Shows the tip at (x, y) unless the same text shows already.
    void ShowTopTip(int32_t x, int32_t y, const std::wstring& tipText);
    // Forgets the top tip's text and fades the tip out.
    void HideTopTip();
    // Over the counter's hot area: up to its right edge, from 6 pixels above its top to its bottom.
    static bool IsOverCounter(const Widget& counter, int32_t x, int32_t y);

    Image* background = nullptr;
    Image* moon = nullptr;
    Image* bonusCover = nullptr;
    Image* bonusIcons = nullptr;
    Tooltip tooltip;
    StaticTextWidget* foodCounter = nullptr; // the children are owned by the panel
    StaticTextWidget* woodCounter = nullptr;
    StaticTextWidget* goldCounter = nullptr;
    StaticTextWidget* stonesCounter = nullptr;
    ProgressBar* bonusBar = nullptr;
    CriticalBar* timeBar = nullptr;
    TasksList* taskList = nullptr;
    ButtonWidget* menuButton = nullptr;
    bool bonusActive = false;
    int32_t bonusKind = 0;
    SharedPtr<LevelBoard> board;
    tween::Tweener tweener;
    std::unique_ptr<tween::TweenerParam> intro;
    float buttonOffset = 0.0f;
    float barFill = 0.0f;
    int32_t gainBonusFood = 0, gainBonusWood = 0, gainBonusGold = 0, gainBonusStones = 0;
    int32_t updateCount = 0;
    int32_t previousUpdateCount = 0;
    std::wstring topTipText;

private:
    void DeleteChildren();
};

} // namespace Kit
