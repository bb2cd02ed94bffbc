/*
 * Runs the top panel of the level screen, fed by three sources. Events refresh the counters and
 * switch the bonus display, OnUpdate polls the level manager for the time left and the tasks, and
 * a tween drives the intro before the level runs. The constructor makes the child widgets, but
 * they join the panel only in StartLevel, which must come before events are handled because the
 * gain bonus is read from the board. Mouse positions below the strip are shifted and passed on to
 * the board.
 */
#include "game/interface/MainWidget.h"

#include "game/IGameApp.h"
#include "game/LevelBoard.h"
#include "game/NPlayer.h"
#include "game/Resources.h"
#include "game/interface/CriticalBar.h"
#include "game/interface/ProgressBar.h"
#include "game/interface/StaticTextWidget.h"
#include "game/interface/TasksList.h"
#include "game/managers/LevelManager.h"

#include "duzeze/appframework/app/AppBase.h"
#include "duzeze/appframework/core/Common.h"
#include "duzeze/appframework/graphics/Graphics.h"
#include "duzeze/appframework/graphics/Image.h"
#include "duzeze/appframework/widgets/ButtonWidget.h"
#include "tavro/EventCode.h"

#include <algorithm>

namespace Kit {

namespace {

// The same point as EffectsLayer::kBonusTargetX and kBonusTargetY, so that a bonus comet lands on
// the centre of the icon; change both together.
constexpr int32_t kIconX = 910;
constexpr int32_t kIconY = 24;
constexpr float kMoonLevel = 0.3f;

// Sets target and current together, so the bar jumps to the fill and has no distance left to
// glide; the intro relies on this to keep the bar in step with the tween.
void SetBarFill(CriticalBar& bar, float fill)
{
    const float value = std::clamp(fill, 0.0f, 1.0f);
    bar.value.target = value;
    bar.value.current = value;
}

} // namespace

MainWidget::MainWidget()
{
    intro = std::make_unique<tween::TweenerParam>(1000.0f, tween::SINE, tween::EASE_OUT);
    // The offset is added to kButtonOutX, so the end value gives 1024 - 78 = 946, which is
    // kButtonHomeX. The tween holds the addresses of these two members.
    intro->AddProperty(&buttonOffset, -78.0f);
    intro->AddProperty(&barFill, 1.0f);
    tooltip.font = LookupFont("FONT_INGAME_TASK_10");
    CreateChildren();
    tweener.AddListener(this);
}

MainWidget::~MainWidget()
{
    // Tweens go first, because a step moves menuButton and writes to timeBar, which DeleteChildren
    // is about to delete.
    tweener.RemoveAllTweens();
    tweener.RemoveListener(this);
    DeleteChildren();
    board = SharedPtr<LevelBoard>();
}

void MainWidget::DeleteChildren()
{
    Widget* children[] = {foodCounter, woodCounter, stonesCounter, goldCounter, bonusBar, timeBar, taskList, menuButton};
    for (Widget* child : children) {
        if (!child) continue;
        // The children are not attached until StartLevel has run, so a panel that never started a
        // level has nothing to remove and only deletes them.
        if (HasChild(child)) RemoveChild(child);
        delete child;
    }
    foodCounter = woodCounter = goldCounter = stonesCounter = nullptr;
    bonusBar = nullptr;
    timeBar = nullptr;
    taskList = nullptr;
    menuButton = nullptr;
}

void MainWidget::CreateChildren()
{
    background = LookupImage("IMAGE_II_MAINBAR_BG");
    moon = LookupImage("IMAGE_II_SIGN_MOON");
    bonusCover = LookupImage("IMAGE_II_MAINBAR_BONUS_COVER");
    bonusIcons = LookupImage("IMG_SH_BONUS");
    SetBounds(0, 0, background->GetWidth(), background->GetHeight() + 40);

    Font* countFont = LookupFont("FONT_INGAME_COUNT_13");
    auto counter = [countFont](int32_t x) {
        auto* widget = new StaticTextWidget(countFont, L"0");
        widget->SetBounds(x, 26, 58, 20);
        // Light figures on the dark wood of the strip.
        widget->color = Color(255, 255, 255, 255);
        return widget;
    };
    foodCounter = counter(384);
    woodCounter = counter(482);
    stonesCounter = counter(580);
    goldCounter = counter(678);

    bonusBar = new ProgressBar("IMG_II_BAR_BONUS");
    bonusBar->Init();
    bonusBar->mX = 768;
    bonusBar->mY = 28;
    // The panel invalidates itself in every OnUpdate, so the two bars need not ask for redraws of
    // their own.
    bonusBar->redrawEveryUpdate = false;
    timeBar = new CriticalBar("IMAGE_II_PROGRESS_NORMAL", "IMAGE_II_PROGRESS_CRITICAL");
    timeBar->Init();
    // Init places the bar at (0, 0), so the position has to be set after it.
    timeBar->mX = 54;
    timeBar->mY = 28;
    timeBar->redrawEveryUpdate = false;

    taskList = new TasksList();
    taskList->SetBounds(95, 0, 834, 18);

    menuButton = new ButtonWidget("idMenuBtn", this, LookupSound("SND_BTN_SEL_METAL", false),
                                  LookupSound("SND_BTN_CLICK_METAL", false));
    Image* buttonImage = LookupImage("IMAGE_MAIN_BUTTON");
    menuButton->mButtonImage = menuButton->mOverImage = menuButton->mDownImage = buttonImage;
    menuButton->mButtonCel = 0;
    menuButton->mOverCel = 1;
    menuButton->mDownCel = 2;
    menuButton->mLabel = LookupString("INGAME_MENU_BTN");
    menuButton->SetColourEntry(0, Color(255, 255, 255, 255));
    menuButton->SetColourEntry(1, Color(255, 255, 255, 255));
    menuButton->SetFont(LookupFont("FONT_INGAME_BUTT_12"));
    menuButton->mLabelJustify = 1;
    menuButton->mTextOffsetX = -4;
    menuButton->mTextOffsetY = 0;
    menuButton->SetBounds(kButtonOutX, 0, 78, 48);
    bonusActive = false;
}

void MainWidget::StartLevel(SharedPtr<LevelBoard> levelBoard)
{
    board = levelBoard;
    Widget* children[] = {foodCounter, woodCounter, stonesCounter, goldCounter, bonusBar, timeBar, taskList, menuButton};
    // The children stay attached from one level to the next, so a later call adds only those that
    // are absent.
    for (Widget* child : children)
        if (!HasChild(child)) AddChild(child);
    tooltip.areaWidth = mWidth;
    tooltip.areaHeight = mHeight;
    tooltip.backgroundImage = LookupImage("IMG_II_TIPS_BG");
    GetEventsManager()->AddListener(this);
    topTipText.clear();
    bonusActive = false;
    barFill = 0.0f;
    SetBarFill(*timeBar, 0.0f);
    menuButton->SetBounds(kButtonOutX, 0, 78, 48);
    bonusBar->SetShown(false);
    // Needs the board set above, and has to run before UpdateCounters, which prints the gain
    // bonuses found here.
    UpdateGainBonus();
    UpdateCounters();
}

void MainWidget::OnUpdate()
{
    Widget::OnUpdate();
    previousUpdateCount = updateCount;
    ++updateCount;
    tooltip.Update(10);
    if (board) {
        LevelBoard& level = *board;
        // The two counts differ by one here, so a step is 10 ms and the intro takes about 100
        // updates. It stands still while the level runs.
        if (!level.running) tweener.Step((updateCount - previousUpdateCount) * 10);
        if (level.running && updateCount % 2 == 0) {
            SharedPtr<LevelManager> manager = level.GetLevelManager();
            if (bonusActive && manager) bonusBar->SetTarget(manager->GetBonusTimeFraction());
            // Without a manager or a time limit the bar stays full, and the check also avoids a
            // division by zero.
            float fraction = 1.0f;
            if (manager && manager->totalMs > 0) fraction = float(manager->remainingMs) / float(manager->totalMs);
            // Only the target is set, so the bar glides there as it is drawn. With 45000 of 180000
            // ms left the target is 0.25, which brings up the critical image once the current
            // value has fallen to 0.3.
            timeBar->value.target = std::clamp(fraction, 0.0f, 1.0f);
        }
        if (updateCount % 10 == 0) {
            SharedPtr<LevelManager> manager = level.GetLevelManager();
            taskList->Refresh(*manager);
        }
    }
    Invalidate();
}

void MainWidget::OnDraw(Graphics* g)
{
    g->DrawImage(background, 0, 0);
    // Tests the value shown rather than the target, with the same limit as CriticalBar, so moon
    // and critical image go together. It also holds at the start of the intro, while the bar is
    // still filling from 0.
    if (timeBar->value.current <= kMoonLevel) g->DrawImage(moon, 0, 0);
    // Kinds 1 to 4 map to cels 0 to 3. With no bonus the kind is 0 and cel 0 is still drawn, which
    // is why the cover must be drawn after the icon.
    const int32_t cel = (bonusKind >= 1 && bonusKind <= 4) ? bonusKind - 1 : 0;
    g->DrawImageCel(bonusIcons, kIconX - (bonusIcons->GetCelWidth() >> 1), kIconY - (bonusIcons->GetCelHeight() >> 1),
                    cel);
    if (!bonusActive) g->DrawImage(bonusCover, kBonusCoverX, 0);
    tooltip.Draw(g);
}

void MainWidget::OnEvent(Event* event)
{
    switch (event->type) {
    case EventCode::FoodChanged:
    case EventCode::GoldChanged:
    case EventCode::WoodChanged:
    case EventCode::StonesChanged:
        UpdateCounters();
        break;
    case EventCode::BonusActivated: {
        SharedPtr<LevelManager> manager = board ? board->GetLevelManager() : SharedPtr<LevelManager>();
        bonusBar->SetValue(manager ? manager->GetBonusTimeFraction() : 0.0f);
        bonusActive = true;
        bonusBar->SetShown(true);
        // EffectsLayer sends the bonus kind as the first parameter.
        bonusKind = int32_t(event->param1);
        UpdateGainBonus();
        UpdateCounters();
        break;
    }
    case EventCode::BonusEnded:
        bonusBar->SetValue(0.0f);
        bonusActive = false;
        bonusBar->SetShown(false);
        bonusKind = 0;
        NPlayer::Instance()->PlaySound("SND_BONUS_END");
        UpdateGainBonus();
        UpdateCounters();
        break;
    case EventCode::BuildingRepaired:
    case EventCode::BuildingComplete:
    case EventCode::BuildingBroken: // a storehouse's gain bonus comes and goes with its state
        UpdateGainBonus();
        UpdateCounters();
        break;
    case EventCode::LevelStarted:
        buttonOffset = 0.0f;
        barFill = 0.0f;
        SetBarFill(*timeBar, 0.0f);
        bonusBar->SetValue(0.0f);
        // Tweens still in progress are dropped, so that a restarted level does not have two of
        // them writing the same offset and fill.
        tweener.RemoveAllTweens();
        tweener.AddTween(*intro);
        break;
    default:
        break;
    }
}

void MainWidget::OnChar(wchar_t ch)
{
    if (board) board->OnChar(ch);
}

void MainWidget::OnMouseMove(int32_t x, int32_t y)
{
    // A panel y of 100 becomes board y 46; y 54 itself is not passed on. The tip checks below run
    // in either case.
    if (y > kBoardTop && board) board->OnMouseMove(x, y - kBoardTop);
    auto overCounter = [x, y](const StaticTextWidget* counter) {
        // IsOverCounter has no left limit, so it is set here, 38 pixels before the text. The food
        // counter at x 384 thus reacts from x 346 to 441 and from y 20 to 45.
        return x >= counter->mX - 38 && IsOverCounter(*counter, x, y);
    };
    if (timeBar->ContainsPoint(x, y))
        ShowTopTip(x, 50, LookupString("TOPTIP_TOTAL_TIME"));
    else if (overCounter(stonesCounter))
        ShowTopTip(x, y, LookupString("TOPTIP_STONES"));
    else if (overCounter(foodCounter))
        ShowTopTip(x, y, LookupString("TOPTIP_FOOD"));
    else if (overCounter(woodCounter))
        ShowTopTip(x, y, LookupString("TOPTIP_WOOD"));
    else if (overCounter(goldCounter))
        ShowTopTip(x, y, LookupString("TOPTIP_GOLD"));
    else
        HideTopTip();
}

void MainWidget::OnMouseLeave()
{
    Widget::OnMouseLeave();
    HideTopTip();
}

void MainWidget::HideTopTip()
{
    // ShowTopTip ignores a text equal to this one, so without clearing it the same tip could not
    // come back after being hidden.
    topTipText.clear();
    tooltip.Hide();
}

void MainWidget::OnMouseDown(int32_t x, int32_t y, int32_t button, int32_t clickCount)
{
    if (y > kBoardTop && board) board->OnMouseDown(x, y - kBoardTop, button, clickCount);
}

void MainWidget::OnButtonClicked(ButtonWidget* button)
{
    if (button != menuButton) return;
    if (IGameApp* app = GetGameApp()) app->ShowGameMenu();
}

void MainWidget::OnTweenStep(const tween::TweenerParam&)
{
    // The tween changes only the two floats; this carries them over to the widgets. The cast drops
    // the fraction, so an offset of -39.5 puts the button at 985.
    menuButton->MoveTo(int32_t(buttonOffset) + kButtonOutX, menuButton->mY);
    SetBarFill(*timeBar, barFill);
}

void MainWidget::OnTweenComplete(const tween::TweenerParam& param)
{
    if (!(param == *intro)) return;
    // Sets the exact end positions, whatever the last step left, before the event tells others
    // that the panel is ready.
    menuButton->MoveTo(kButtonHomeX, menuButton->mY);
    SetBarFill(*timeBar, 1.0f);
    GetEventsManager()->Send(EventCode::PanelTweenDone, this);
}

void MainWidget::UpdateCounters()
{
    const SharedPtr<Resources> stock = GetResources();
    // Without a stock the counters keep their last texts.
    if (!stock) return;
    foodCounter->text = FormatCounter(stock->food, gainBonusFood);
    woodCounter->text = FormatCounter(stock->wood, gainBonusWood);
    goldCounter->text = FormatCounter(stock->gold, gainBonusGold);
    stonesCounter->text = FormatCounter(stock->stones, gainBonusStones);
}

std::wstring MainWidget::FormatCounter(int32_t amount, int32_t bonus)
{
    // An amount of 120 with a bonus of 5 gives "120 ^ff0000^(5)"; with a bonus of 0 or less it
    // gives "120".
    if (bonus > 0) return FormatString(L"%d ^ff0000^(%d)", amount, bonus);
    return FormatString(L"%d", amount);
}

void MainWidget::UpdateGainBonus()
{
    LevelBoard& level = *board; // throws yasper::NullPointerException without a board
    const int32_t bonus = level.GetGainBonus();
    gainBonusFood = gainBonusWood = gainBonusGold = gainBonusStones = bonus;
}

void MainWidget::ShowTopTip(int32_t x, int32_t y, const std::wstring& tipText)
{
    // OnMouseMove calls this for each move over a hot area, so the tip stays where it first
    // appeared instead of restarting or following the cursor.
    if (tipText == topTipText) return;
    topTipText = tipText;
    tooltip.ShowAt(x, y, 0, LookupString("LINES_COLOR") + tipText);
}

bool MainWidget::IsOverCounter(const Widget& counter, int32_t x, int32_t y)
{
    return x < counter.mX + counter.mWidth && counter.mY - 6 <= y && y < counter.mY + counter.mHeight;
}

} // namespace Kit
