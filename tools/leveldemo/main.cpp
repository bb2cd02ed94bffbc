// leveldemo: plays one level of the game without the logo and the menus.
//   --level N          the level to play (1 to 40; default 1)
//   --frames N         end after N fixed updates (default 300)
//   --click-start      press on the click-to-start overlay once it shows
//   --cheat-win        (with the clock running) cheat mode on, then the key V: the level is won
//   --screenshot FILE  write the last screen image to FILE (PNG) at the end
//   --events           every event of the queue on stderr: "event <update> <code> <name>"; and
//                      the tutorial popups: "popup <update> tutorial <text id>" when one is asked
//                      for, "popup <update> pressed tutorial|item-info" when its button is pressed
//   --close-popups     press the continue button of the tutorial and item-info popups once they show
//   --bot              play the level with the mouse as a player would (presses the start overlay,
//                      closes the tutorial and item-info popups; on a blast level the blast bot
//                      plays); the run ends 600 updates after the level or game is over; the event
//                      log carries each event's parameter and text
//   --human-pace       with --bot, play at a person's pace: at most one order every 1.5 s, each
//                      given once the bot's choice has stood 0.5 s since the board last changed
//                      it, and an animal pressed (four times a second) only once it has been on
//                      the board 2 s
//   --fast             run on a manual clock that each wait of the main loop advances: the same
//                      level time as in real time, as fast as the work allows
//   --seed N           with --fast, the manual clock starts at N ms, so the program's random
//                      numbers (and rand()) start from the seed N: the same N, the same game
// A won level's stored result is printed on stdout: "result <level> state <state> score <score>",
// then the level clock at the win: "time left <L> of <C> ms" (L the time remaining, C the clock's
// whole length, so that L / C is the share the expert state reads);
// the statistics popup that the game opens when the won level's effect has ended is not opened
// here (the level stays in view): "statistics <level>" is printed instead.
// Levels 10, 20, 30 and 40 open the blast screen through the router, as the briefing does; a lost
// blast game prints "lost <level>", and the end of a blast game "top row <R>": the topmost row any
// element reached (0 when the rows reached the top). A won blast game prints, beside its result,
// "game time <G> ms": the time the game ran.
//   --headless         no window, no audio device
//   --keys LIST        chords sent to the main window, one every 10 updates from update 10
//   --dump-frames DIR  every presented frame written to DIR as frame-NNNNNN.png
//   --sounds           every sound the game asks the player for on stderr: "sound <update> <id>",
//                      and every loop it starts or stops: "loop <update> start|stop <id>"
//   --screenshot-at UPDATE FILE   (repeatable) the screen as first drawn once UPDATE updates have run
//   --draw-only-shots  draw only in the 20 updates before each --screenshot-at and before the end
//                      (the bot's end too):
//                      long runs that check events and a few pictures cost far less; the
//                      pictures are the same, since every widget marked dirty meanwhile is drawn
//   --no-draw          the same run update for update (as with --draw-only-shots), but the screen
//                      is drawn and presented only at the last update and at the updates
//                      --screenshot-at names: the cheapest way to play a level to its end. The HUD
//                      bars ease toward their values once per drawn frame, so in its pictures they
//                      can lag behind those of a run that draws more
// It builds the game's application object, loads the start-up groups as the game does (on the
// main thread), reads the level file with its tutorial steps, loads the level's own group and its
// episode's, and starts the level through the application. It runs from a folder that holds the
// game's content (the source tree, say).
#include "app/GameApp.h"

#include "BotWay.h"

#include "dialogs/BlastDlg.h"
#include "dialogs/DialogManager.h"
#include "dialogs/ItemInfoDlg.h"
#include "dialogs/TutorialDlg.h"
#include "tavro/XmlDialogManager.h"

#include "game/Game.h"
#include "game/BaseElement.h"
#include "game/LevelBoard.h"
#include "game/LevelData.h"
#include "game/items/Animal.h"
#include "game/LevelResult.h"
#include "game/blast/BlastBot.h"
#include "game/blast/BlastField.h"
#include "game/items/buildings/Building.h"
#include "game/managers/AnimalsManager.h"
#include "game/Resources.h"
#include "game/managers/UnitsManager.h"
#include "game/NPlayer.h"
#include "game/road/RoadSection.h"

#include "duzeze/appframework/app/AppMain.h"
#include "duzeze/appframework/resources/ResourceManager.h"
#include "duzeze/appframework/widgets/WidgetManager.h"
#include "platform/sys/Clock.h"
#include "tavro/CompleteEvent.h"
#include "tavro/EventCode.h"
#include "tavro/EventListener.h"
#include "tavro/EventsManager.h"
#include "platform/sys/Clock.h"
#include "platform/win/Window.h"
#include "platform/win/WindowMessage.h"
#include "tavro/TagEvent.h"

#include "ToolHelp.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace {

struct RunOptions
{
    int level = 1;
    int frames = 300;
    bool clickStart = false;
    bool cheatWin = false;
    bool events = false;
    bool fast = false;
    bool closePopups = false;
    bool bot = false;
    bool humanPace = false;
    long long seed = -1;
    std::string screenshot;
    bool sounds = false;
    std::vector<std::pair<int, std::string>> screenshotsAt; // (update, file)
    bool drawOnlyShots = false;
    bool noDraw = false;
};

int gExitCode = 0;
const int* gSoundUpdate = nullptr; // the demo's update count, for the sound log

void LogSound(const char* what, const std::string& name)
{
    const int update = gSoundUpdate ? *gSoundUpdate : 0;
    if (std::string(what) == "play")
        std::fprintf(stderr, "sound %d %s\n", update, name.c_str());
    else
        std::fprintf(stderr, "loop %d %s %s\n", update, what, name.c_str());
}

// Where the manual clock of --fast starts without --seed: 1000 s, the same in every run, so that
// two runs draw the same random numbers.
constexpr uint64_t kFastClockStartMicros = 1000000000ull;

// Writes every delivered event to stderr.
class EventLog : public Kit::EventListener
{
public:
    const int* updateCount = nullptr;
    bool details = false; // the first parameter and the text of tagged and complete events too
    // Codes seen since the counter was last reset (the bot's check of its orders).
    int ordersSeen = 0;
    void OnEvent(Kit::Event* event) override
    {
        const char* name = Kit::EventCodeName(event->type);
        if (event->type == Kit::EventCode::FirstClick || event->type == Kit::EventCode::RoadWorkerSent)
            ++ordersSeen;
        if (!details) {
            std::fprintf(stderr, "event %d %d %s\n", updateCount ? *updateCount : 0, int(event->type),
                         name ? name : "?");
            return;
        }
        std::string text;
        if (auto* complete = dynamic_cast<Kit::CompleteEvent*>(event))
            text = " " + complete->text;
        else if (auto* tagged = dynamic_cast<Kit::TagEvent*>(event))
            text = " " + tagged->text;
        std::fprintf(stderr, "event %d %d %s %ld%s\n", updateCount ? *updateCount : 0, int(event->type),
                     name ? name : "?", long(event->param1), text.c_str());
    }
};

class LevelDemoApp : public Kit::GameApp
{
public:
    explicit LevelDemoApp(const RunOptions& options) : mOptions(options)
    {
        mEventLog.updateCount = &mUpdateCount;
        mEventLog.details = options.bot;
        // Drawn frames pace smooth updates; with most frames left out, every update keeps the
        // fixed step, so the few frames drawn for the shots do not move the run's events.
        if (options.drawOnlyShots || options.noDraw) mSmoothUpdates = false;
        if (options.sounds) {
            gSoundUpdate = &mUpdateCount;
            Kit::NPlayer::Instance()->mSoundObserver = &LogSound;
        }
    }
    ~LevelDemoApp() override
    {
        if (mOptions.sounds) {
            Kit::NPlayer::Instance()->mSoundObserver = nullptr;
            gSoundUpdate = nullptr;
        }
    }

    // A tutorial popup asked for by the level: "popup <update> tutorial <text id>" with --events.
    void ShowTutorial(const std::string& imageId, const std::string& textId) override
    {
        if (mOptions.events) std::fprintf(stderr, "popup %d tutorial %s\n", mUpdateCount, textId.c_str());
        Kit::GameApp::ShowTutorial(imageId, textId);
    }

    // The shots asked for with --screenshot-at: the screen as drawn once their update has run.
    bool DrawFrame() override
    {
        if ((mOptions.drawOnlyShots || mOptions.noDraw) && !ShotComing()) {
            // As a frame the screensaver holds back: nothing drawn, the loop waits for the next update.
            mUpdatedSinceDraw = false;
            mLastDrawSkipped = true;
            return false;
        }
        const bool drawn = Kit::GameApp::DrawFrame();
        for (auto& [update, file] : mOptions.screenshotsAt) {
            if (file.empty() || mUpdateCount < update) continue;
            if (!SaveScreenImage(file)) {
                std::fprintf(stderr, "could not write %s\n", file.c_str());
                gExitCode = 1;
            }
            file.clear();
        }
        return drawn;
    }

    // Without smooth updates the widgets get no frame fractions, but the screen fade (the change to
    // the blast screen) still steps with the fixed updates, as in the game once its smooth updates
    // have dropped.
    void UpdateFrameFraction(float fraction) override
    {
        Kit::GameApp::UpdateFrameFraction(fraction);
        if (!mSmoothUpdates && mWidgetManager) mWidgetManager->mFadeTweener.Step(int(fraction * 10.0f));
    }

    // With --draw-only-shots: within 20 updates of a shot still to take or of the end; with
    // --no-draw: at the shot's update or later, and at the end.
    bool ShotComing() const
    {
        const int lead = mOptions.noDraw ? 0 : 20;
        if (mEnded && mOptions.noDraw) return true;
        if (mUpdateCount + lead >= mOptions.frames) return true;
        if (mOptions.bot && mOverAt > 0 && mUpdateCount + lead >= mOverAt + 600) return true;
        for (const auto& [update, file] : mOptions.screenshotsAt)
            if (!file.empty() && mUpdateCount + lead >= update) return true;
        return false;
    }

    bool OnChangeDirectory(const std::string&) override
    {
        std::error_code error;
        return std::filesystem::is_regular_file("res/xml/resources.xml", error);
    }

    // The framework, the manifest and the start-up groups; no logo, no loading thread, no menu.
    void InitApplication() override
    {
        if (!InitWithoutMenu()) return;
        if (mCustomCursors) SetCursorImage();
        StartDemoLevel();
    }

    void UpdateFrames() override
    {
        GameApp::UpdateFrames();
        if (mEnded) return;
        Kit::LevelBoard* board = mLevelScreen ? mLevelScreen->board.Get() : nullptr;
        if (board && (mOptions.clickStart || mOptions.bot) && !mClicked &&
            board->HasChild(board->clickWidget.get())) {
            // A press in the middle of the overlay, through the widget tree as the mouse gives it.
            const Kit::Rect area = board->GetBounds();
            const int x = area.mX + area.mWidth / 2;
            const int y = area.mY + area.mHeight / 2;
            mWidgetManager->OnMouseMove(x, y);
            mWidgetManager->OnMouseDown(x, y, 1);
            mWidgetManager->OnMouseUp(x, y, 1);
            mClicked = true;
        }
        if (IsBlastLevel())
            UpdateBlast();
        if (mOptions.closePopups || mOptions.bot) ClosePopups();
        if (board && mOptions.bot) PlayBot(*board);
        if (board && mOptions.cheatWin && !mCheated && board->running) {
            // Straight to the board: a popup of the level (the tutorial's) may hold the focus.
            SetDeveloperMode(true);
            board->OnChar(L'V');
            mCheated = true;
        }
        if (mUpdateCount >= mOptions.frames || (mOptions.bot && mOverAt > 0 && mUpdateCount >= mOverAt + 600))
            End(0);
    }

    void StoreBlastResult(int32_t levelIndex, int32_t state, int32_t score, int32_t gems, int32_t bombs,
                          int32_t gameTimeMs) override
    {
        std::printf("result %d state %d score %d\n", int(levelIndex), int(state), int(score));
        std::printf("game time %d ms\n", int(gameTimeMs));
        std::fflush(stdout);
        GameApp::StoreBlastResult(levelIndex, state, score, gems, bombs, gameTimeMs);
        if (state == 2) BlastGameOver();
    }

    void ShowTimeOutMini(Kit::IDialogResult* result) override
    {
        std::printf("lost %d\n", mOptions.level);
        std::fflush(stdout);
        BlastGameOver();
        GameApp::ShowTimeOutMini(result);
    }

    void StoreLevelResult(int32_t levelIndex, const Kit::LevelResult& result) override
    {
        std::printf("result %d state %d score %d\n", int(levelIndex), int(result.state), int(result.score));
        if (Kit::LevelBoard* board = mLevelScreen ? mLevelScreen->board.Get() : nullptr)
            if (const Kit::SharedPtr<Kit::LevelManager> clock = board->GetLevelManager())
                std::printf("time left %d of %d ms\n", int(clock->remainingMs), int(clock->totalMs));
        if (mOptions.bot)
            std::printf("bot: level %d won, score %d, time played %d ms, %d updates\n", int(levelIndex),
                        int(result.score), int(result.levelTimeMs), mUpdateCount);
        std::fflush(stdout);
        GameApp::StoreLevelResult(levelIndex, result);
    }

    void ShowStatistics(int32_t levelIndex) override
    {
        std::printf("statistics %d\n", int(levelIndex));
        std::fflush(stdout);
    }

private:
    // The topmost tutorial or item-info popup in the widget tree gets a press at the centre of its
    // continue button, through the widget manager as the mouse gives it. A popup is pressed once;
    // should it still be open 10 updates later, once more. No other popup is touched.
    void ClosePopups()
    {
        Kit::DialogManager* router = Kit::DialogManager::Instance();
        if (!router) return;
        for (size_t i = router->GetStackSize(); i-- > 0;) {
            Kit::NDialog* dialog = router->GetStackDialog(i);
            if (!dialog || !mWidgetManager->HasChild(dialog)) continue;
            if (!dynamic_cast<Kit::TutorialDlg*>(dialog) && !dynamic_cast<Kit::ItemInfoDlg*>(dialog))
                return; // another popup lies on top
            if (dialog == mPressedPopup && mUpdateCount - mPressedAt < 10) return;
            Kit::SharedPtr<Kit::NControl> button = dialog->FindControl("idContinueBtn");
            Kit::Widget* widget = button ? button->GetControlWidget() : nullptr;
            if (!widget) return;
            const Kit::Rect area = widget->GetBounds();
            const int x = area.mX + area.mWidth / 2;
            const int y = area.mY + area.mHeight / 2;
            mWidgetManager->OnMouseMove(x, y);
            mWidgetManager->OnMouseDown(x, y, 1);
            mWidgetManager->OnMouseUp(x, y, 1);
            if (mOptions.events)
                std::fprintf(stderr, "popup %d pressed %s\n", mUpdateCount,
                             dynamic_cast<Kit::TutorialDlg*>(dialog) ? "tutorial" : "item-info");
            mPressedPopup = dialog;
            mPressedAt = mUpdateCount;
            return;
        }
    }

    // ----- the scripted player -----

    // A popup of the router lies in the widget tree.
    bool PopupOpen() const
    {
        Kit::DialogManager* router = Kit::DialogManager::Instance();
        if (!router) return false;
        for (size_t i = 0; i < router->GetStackSize(); ++i) {
            const Kit::DialogKind kind = router->GetStackKind(i);
            Kit::NDialog* dialog = router->GetStackDialog(i);
            if ((kind == Kit::DialogKind::Popup || kind == Kit::DialogKind::MessagePopup) && dialog &&
                mWidgetManager->HasChild(dialog))
                return true;
        }
        return false;
    }

    // Moves the mouse to the board point, then presses and releases the left button there.
    void PressAt(Kit::LevelBoard& board, int x, int y)
    {
        const Kit::Rect area = board.GetBounds();
        const int sx = area.mX + x, sy = area.mY + y;
        mWidgetManager->OnMouseMove(sx, sy);
        mWidgetManager->OnMouseDown(sx, sy, 1);
        mWidgetManager->OnMouseUp(sx, sy, 1);
    }

    // Presses the item at its centre; an item whose centre lies off the board or on its edge (a
    // tall tree on the top rows) is pressed at the nearest point well inside the board within its
    // picture, or else on its centre cell, as a player would click its visible part.
    void PressItem(Kit::LevelBoard& board, const Kit::BaseElement& item)
    {
        // Clear of the panel's shadow over the board's top edge.
        constexpr int kEdge = 8;
        const Kit::Rect area = board.GetBounds();
        int x = item.centerX, y = item.centerY;
        if (x < kEdge || y < kEdge || x >= area.mWidth - kEdge || y >= area.mHeight - kEdge) {
            x = std::clamp(x, kEdge, area.mWidth - 1 - kEdge);
            y = std::clamp(y, kEdge, area.mHeight - 1 - kEdge);
            if (!item.HitTest(x, y)) {
                x = item.centreColumn * 16 + 8;
                y = item.centreRow * 16 + 8;
            }
        }
        PressAt(board, x, y);
    }

    // What the bot would press: an item (at its visible part) or a board point; nothing when `what`
    // is empty.
    struct Choice
    {
        enum class What { Nothing, Item, Point } what = What::Nothing;
        const Kit::BaseElement* item = nullptr;
        int x = 0, y = 0;
        static Choice Of(const Kit::BaseElement& element) { return {What::Item, &element, 0, 0}; }
        static Choice At(int x, int y) { return {What::Point, nullptr, x, y}; }
        bool operator==(const Choice& other) const
        {
            return what == other.what && item == other.item && x == other.x && y == other.y;
        }
    };

    void Press(Kit::LevelBoard& board, const Choice& choice)
    {
        if (choice.what == Choice::What::Item) PressItem(board, *choice.item);
        else if (choice.what == Choice::What::Point) PressAt(board, choice.x, choice.y);
    }

    // The available item giving the resource (0 food, 1 wood, 2 gold, 3 stones) whose path from
    // the workers' start cell is shortest; ties go to the earlier item.
    Kit::SharedPtr<Kit::LevelItem> NearestSource(Kit::LevelBoard& board, int resource)
    {
        Kit::SharedPtr<Kit::LevelItem> best;
        size_t bestLength = 0;
        const Kit::SharedPtr<Kit::UnitsManager> units = board.GetUnitsManager();
        for (const auto& item : board.items) {
            if (!item) continue;
            const int gives[4] = {item->gives.food, item->gives.wood, item->gives.gold, item->gives.stones};
            if (gives[resource] <= 0 || !board.IsItemAvailable(item)) continue;
            const size_t length = board
                                      .FindPath(false, item->centreRow, item->centreColumn, units->startRow,
                                                units->startColumn, item)
                                      .size();
            if (length == 0) continue;
            if (!best || length < bestLength) {
                best = item;
                bestLength = length;
            }
        }
        return best;
    }

    // The first resource the stock lacks for the amounts (food, wood, gold, stones), or -1.
    static int FirstMissing(int food, int wood, int gold, int stones)
    {
        int32_t miss[4] = {0, 0, 0, 0};
        Kit::GetResources()->GetMissing(food, wood, gold, stones, miss[0], miss[1], miss[2], miss[3]);
        for (int i = 0; i < 4; ++i)
            if (miss[i] > 0) return i;
        return -1;
    }

    void PlayBot(Kit::LevelBoard& board)
    {
        const Kit::SharedPtr<Kit::LevelManager> level = board.GetLevelManager();
        if (mOverAt == 0 && level && (board.finished || level->timeOver)) mOverAt = mUpdateCount;
        if (!board.running || board.winPending || PopupOpen() || !level) return;
        // Animals: while one is on the board it is pressed at its centre, at most once every 10
        // updates (at a person's pace: from 2 s after it came, once every 25 updates); no other
        // order meanwhile (the board refuses them), and no free worker needed.
        if (board.IsAnimalOnMap()) {
            const auto& animal = board.GetAnimalsManager()->currentAnimal;
            if (animal.Get() != mAnimalSeen) {
                mAnimalSeen = animal.Get();
                mNextKickAt = std::max(mNextKickAt, mUpdateCount + (mOptions.humanPace ? kAnimalNoticed : 0));
            }
            if (mUpdateCount >= mNextKickAt) {
                PressItem(board, *animal);
                mNextKickAt = mUpdateCount + (mOptions.humanPace ? 25 : 10);
            }
            // The board the bot sees again once the animal has left is a changed one.
            mSeen = Choice();
            return;
        }
        mAnimalSeen = nullptr;
        if (mUpdateCount < mNextActAt) return;
        const Kit::SharedPtr<Kit::UnitsManager> units = board.GetUnitsManager();
        const bool free = units && units->HasFreeUnit();
        if (!mOptions.humanPace) {
            if (!free) return;
            // A press that started no order waits 10 updates (the pacing gives that already).
            mNextActAt = mUpdateCount + 10;
            Press(board, Decide(board, *level));
            return;
        }
        // A person's pace: the choice is looked at every 10 updates; a new one (the board changed)
        // is pressed once it has stood kReaction updates, and kOrderGap updates after the last order.
        mNextActAt = mUpdateCount + 10;
        const Choice choice = free ? Decide(board, *level) : Choice();
        if (!(choice == mSeen)) {
            mSeen = choice;
            mSeenSince = mUpdateCount;
        }
        if (choice.what == Choice::What::Nothing || mUpdateCount < mSeenSince + kReaction ||
            (mLastOrderAt >= 0 && mUpdateCount < mLastOrderAt + kOrderGap))
            return;
        Press(board, choice);
        mLastOrderAt = mUpdateCount;
    }

    // The bot's next press, on a board with a free worker and no animal.
    Choice Decide(Kit::LevelBoard& board, const Kit::LevelManager& levelManager)
    {
        const Kit::LevelManager* level = &levelManager;
        // Repairs: the first broken building that can be ordered now.
        for (const auto& item : board.items) {
            const auto* building = dynamic_cast<const Kit::Building*>(item.Get());
            if (building && building->status == Kit::BuildingBroken && board.IsItemAvailable(item)) {
                return Choice::Of(*item);
            }
        }

        // 1. Task items: the cheapest available item of an open counting task.
        Kit::SharedPtr<Kit::LevelItem> refusedByStock;
        // A broken building that only the stock refuses comes first in rule 3.
        for (const auto& item : board.items) {
            const auto* building = dynamic_cast<const Kit::Building*>(item.Get());
            if (building && building->status == Kit::BuildingBroken && RefusedByStockOnly(*item)) {
                refusedByStock = item;
                break;
            }
        }
        const bool refusedIsBroken = bool(refusedByStock);
        Kit::SharedPtr<Kit::LevelItem> choice;
        int choiceCost = 0;
        for (const auto& task : level->tasks) {
            if (task->done || task->tag.rfind("resource_", 0) == 0) continue;
            for (const auto& item : board.items) {
                if (!item || item->tag != task->tag) continue;
                const int cost = item->needs.food + item->needs.wood + item->needs.gold + item->needs.stones;
                if (board.IsItemAvailable(item)) {
                    if (!choice || cost < choiceCost) {
                        choice = item;
                        choiceCost = cost;
                    }
                } else if (!refusedByStock && RefusedByStockOnly(*item)) {
                    refusedByStock = item;
                }
            }
        }
        if (choice) {
            return Choice::Of(*choice);
        }
        // 2. The next road section, when it can be ordered now.
        const Kit::SharedPtr<Kit::RoadSection> next = board.road.GetNextSection();
        const int nextState = next ? board.GetRoadSectionState(next) : -1;
        if (next && nextState == 0) {
            return Choice::At(int(next->center.x), int(next->center.y));
        }
        // Clearing the way: the first blocker on the cheapest way to a wanted target.
        switch (ClearTheWay(board, *level, next, nextState)) {
        case Clearing::Pressed:
            return Choice::Of(*mClearingOrder);
        case Clearing::Wait:
            return Choice();
        case Clearing::RefusedByStock:
            // Rule 3's next order; a broken building the stock refuses still comes first.
            if (!refusedIsBroken) refusedByStock = mClearingOrder;
            break;
        case Clearing::Nothing:
            break;
        }
        mClearingOrder = Kit::SharedPtr<Kit::LevelItem>();
        // Bonuses: the first available bonus item.
        for (const auto& item : board.items)
            if (item && item->kind == "BONUS" && board.IsItemAvailable(item)) {
                return Choice::Of(*item);
            }
        // 3. Gather what the next order lacks.
        int missing = -1;
        if (refusedByStock)
            missing = FirstMissing(refusedByStock->needs.food, refusedByStock->needs.wood,
                                   refusedByStock->needs.gold, refusedByStock->needs.stones);
        else if (next && nextState == 1)
            missing = FirstMissing(board.GetSettingInt("road_food"), board.GetSettingInt("road_wood"),
                                   board.GetSettingInt("road_gold"), board.GetSettingInt("road_stones"));
        // 4. Gather for an open resource task.
        if (missing < 0)
            for (const auto& task : level->tasks) {
                if (task->done || task->tag.rfind("resource_", 0) != 0) continue;
                const int amount = task->requiredCount;
                const int resource = TaskResource(task->tag);
                if (resource < 0) continue;
                int needs[4] = {0, 0, 0, 0};
                needs[resource] = amount;
                if (FirstMissing(needs[0], needs[1], needs[2], needs[3]) >= 0) {
                    missing = resource;
                    break;
                }
            }
        // Upgrades: with nothing else to do, the first available producing building that can
        // still be upgraded.
        if (missing < 0)
            for (const auto& item : board.items) {
                const auto* building = dynamic_cast<const Kit::Building*>(item.Get());
                if (building && building->status == Kit::BuildingNormal && building->CanOrderWork() &&
                    !building->resources.empty() && board.IsItemAvailable(item)) {
                    return Choice::Of(*item);
                }
            }
        if (missing < 0) return Choice(); // 5. Wait.
        if (const Kit::SharedPtr<Kit::LevelItem> source = NearestSource(board, missing))
            return Choice::Of(*source);
        return Choice();
    }

    // Active, reachable, and only the stock lacks what ordering it takes.
    static bool RefusedByStockOnly(const Kit::LevelItem& item)
    {
        return item.IsActive() && item.IsAccessible() && !Kit::Resources::HasEnoughForItem(&item);
    }

    // The resource (0 food, 1 wood, 2 gold, 3 stones) of a "resource_" task's tag, or -1.
    static int TaskResource(const std::string& tag)
    {
        return tag == "resource_food"     ? 0
               : tag == "resource_wood"   ? 1
               : tag == "resource_gold"   ? 2
               : tag == "resource_stones" ? 3
                                          : -1;
    }

    static int Gives(const Kit::LevelItem& item, int resource)
    {
        const int gives[4] = {item.gives.food, item.gives.wood, item.gives.gold, item.gives.stones};
        return gives[resource];
    }

    // A place the bot wants to reach: an item (its centre cell), or a road section's cell.
    struct WantedTarget
    {
        const Kit::LevelItem* item = nullptr;
        int row = 0;
        int column = 0;
    };

    // The wanted targets, in order: the unreachable items of open counting tasks; the next road
    // section while it is unreachable, or covered by an item; the items that give a resource an
    // open resource task lacks, when no available item gives it.
    std::vector<WantedTarget> WantedTargets(Kit::LevelBoard& board, const Kit::LevelManager& level,
                                            const Kit::SharedPtr<Kit::RoadSection>& next, int nextState)
    {
        std::vector<WantedTarget> wanted;
        for (const auto& task : level.tasks) {
            if (task->done || task->tag.rfind("resource_", 0) == 0) continue;
            for (const auto& item : board.items)
                if (item && item->tag == task->tag && item->IsActive() && !item->IsAccessible())
                    wanted.push_back({item.Get(), item->centreRow, item->centreColumn});
        }
        if (next) {
            const Kit::SharedPtr<BoardCell> cell = board.GetCell(next->column, next->row);
            const bool covered = cell && cell->item;
            if ((nextState == 3 && !board.IsAnimalOnMap()) || (nextState == 5 && covered))
                wanted.push_back({nullptr, next->row, next->column});
        }
        for (const auto& task : level.tasks) {
            if (task->done) continue;
            const int resource = TaskResource(task->tag);
            if (resource < 0) continue;
            int needs[4] = {0, 0, 0, 0};
            needs[resource] = task->requiredCount;
            if (FirstMissing(needs[0], needs[1], needs[2], needs[3]) < 0) continue;
            bool available = false;
            for (const auto& item : board.items)
                if (item && Gives(*item, resource) > 0 && board.IsItemAvailable(item)) available = true;
            if (available) continue;
            for (const auto& item : board.items)
                if (item && Gives(*item, resource) > 0)
                    wanted.push_back({item.Get(), item->centreRow, item->centreColumn});
        }
        return wanted;
    }

    enum class Clearing
    {
        Nothing,        // no wanted target has a way across a blocker
        Pressed,        // the first blocker can be ordered now: mClearingOrder
        RefusedByStock, // only the stock refuses it: mClearingOrder is rule 3's next order
        Wait            // it cannot be ordered now
    };

    Clearing ClearTheWay(Kit::LevelBoard& board, const Kit::LevelManager& level,
                         const Kit::SharedPtr<Kit::RoadSection>& next, int nextState)
    {
        for (const WantedTarget& target : WantedTargets(board, level, next, nextState)) {
            const Kit::SharedPtr<Kit::LevelItem> blocker =
                botway::FirstBlockerOnWay(board, target.item, target.row, target.column);
            if (!blocker) continue; // no way, or nothing in the way: the next target
            if (board.IsItemAvailable(blocker)) {
                mClearingOrder = blocker;
                return Clearing::Pressed;
            }
            if (RefusedByStockOnly(*blocker)) {
                mClearingOrder = blocker;
                return Clearing::RefusedByStock;
            }
            return Clearing::Wait;
        }
        return Clearing::Nothing;
    }

    // A person's pace: the gap between two orders, the time a new choice stands before it is
    // pressed, and the time an animal stands before the first press (in 10 ms updates).
    static constexpr int kOrderGap = 150;
    static constexpr int kReaction = 50;
    static constexpr int kAnimalNoticed = 200;
    int mNextActAt = 0;
    int mNextKickAt = 0;
    Choice mSeen;
    int mSeenSince = 0;
    int mLastOrderAt = -1;
    const Kit::LevelItem* mAnimalSeen = nullptr;
    int mOverAt = 0;
    Kit::SharedPtr<Kit::LevelItem> mClearingOrder;


    bool IsBlastLevel() const { return mOptions.level % 10 == 0; }

    Kit::BlastField* CurrentBlastField()
    {
        auto* blast = dynamic_cast<Kit::BlastDlg*>(mDialogManager->GetCurrentScreen());
        return blast ? blast->GetField() : nullptr;
    }

    // The bot's clicks, the developer key, and the end of the run after the game.
    void UpdateBlast()
    {
        Kit::BlastField* field = CurrentBlastField();
        if (!field)
            return;
        if (mOptions.cheatWin && !mCheated && field->running) {
            SetDeveloperMode(true);
            mMainWindow->PostMessage(plat::WM_CHAR, uint32_t(L'E'), 0);
            mCheated = true;
        }
        if (mOptions.bot && mGameOverAt < 0)
            mBot.Update(*field);
        if (mGameOverAt < 0 && field->ended && !mTopRowPrinted) {
            std::printf("top row %d\n", int(field->GetTopRowReached() > 13 ? 14 : field->GetTopRowReached()));
            std::fflush(stdout);
            mTopRowPrinted = true;
        }
        if (mOptions.bot && mGameOverAt >= 0 && mUpdateCount >= mGameOverAt + 600)
            End(0);
    }

    void BlastGameOver()
    {
        if (!mTopRowPrinted)
            if (Kit::BlastField* field = CurrentBlastField()) {
                std::printf("top row %d\n", int(field->GetTopRowReached() > 13 ? 14 : field->GetTopRowReached()));
                std::fflush(stdout);
                mTopRowPrinted = true;
            }
        if (mGameOverAt < 0)
            mGameOverAt = mUpdateCount;
    }

    void StartDemoLevel()
    {
        if (IsBlastLevel()) {
            mDialogManager->ShowBlast(mOptions.level);
            return;
        }
        char name[8];
        std::snprintf(name, sizeof name, "%02d", mOptions.level);
        // A level the program needs and cannot read ends it as every load error does: the file
        // and the reason on stderr, exit code 3.
        if (!LoadLevelData(*mLevelData, mOptions.level, name))
            EndWithLoadError(mLevelData->error.empty() ? std::string("level ") + name + " does not load"
                                                       : mLevelData->error);
        for (const std::string& group : {mLevelData->resSection, mLevelData->episodeSection})
            if (!group.empty() && !mResourceManager->LoadResources(group))
                EndWithLoadError(mResourceManager->GetErrorText());
        StartLevel(mOptions.level);
        // The level start empties the queue's listeners: the log listens again.
        if (mOptions.events)
            Kit::GetEventsManager()->AddListener(&mEventLog);
    }

    void End(int code)
    {
        mEnded = true;
        // The end's frame: with --no-draw the first one drawn since the last shot.
        if (mOptions.noDraw) DrawFrame();
        if (mOptions.bot) std::printf("bot: developer mode %s\n", IsDeveloperMode() ? "on" : "off");
        gExitCode = code;
        if (!mOptions.screenshot.empty() && !SaveScreenImage(mOptions.screenshot)) {
            std::fprintf(stderr, "could not write %s\n", mOptions.screenshot.c_str());
            gExitCode = 1;
        }
        Shutdown();
    }

    RunOptions mOptions;
    EventLog mEventLog;
    bool mClicked = false;
    bool mCheated = false;
    bool mEnded = false;
    Kit::BlastBot mBot;
    int mGameOverAt = -1;
    bool mTopRowPrinted = false;
    const Kit::NDialog* mPressedPopup = nullptr;
    int mPressedAt = 0;
};

const char kUsage[] =
    "usage: leveldemo [--headless] [--level N] [--frames N] [--click-start] [--cheat-win] "
    "[--screenshot FILE] [--events] [--fast] [--seed N] [--close-popups] [--bot] [--human-pace] [--keys LIST] "
    "[--dump-frames DIR] [--sounds] [--screenshot-at UPDATE FILE]... [--draw-only-shots] [--no-draw]\n";

int Usage() { return tools::ShowUsageError(kUsage); }

// A level number: 1 to 40.
bool ReadLevel(const std::string& text, int& level)
{
    int n = 0;
    if (!Kit::ParseFrameCount(text, n) || n > 40) return false;
    level = n;
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (tools::ShowHelpWhenAsked(argc, argv, kUsage)) return 0;
    std::vector<std::string> args = Kit::TakePlatformOptions(argc, argv, kUsage);
    RunOptions options;
    std::vector<std::string> rest;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--level") {
            if (i + 1 >= args.size() || !ReadLevel(args[++i], options.level)) return Usage();
        } else if (arg == "--frames") {
            if (i + 1 >= args.size() || !Kit::ParseFrameCount(args[++i], options.frames)) return Usage();
        } else if (arg == "--click-start") {
            options.clickStart = true;
        } else if (arg == "--cheat-win") {
            options.cheatWin = true;
        } else if (arg == "--events") {
            options.events = true;
        } else if (arg == "--fast") {
            options.fast = true;
        } else if (arg == "--bot") {
            options.bot = true;
        } else if (arg == "--human-pace") {
            options.humanPace = true;
        } else if (arg == "--seed") {
            int seed = 0;
            if (i + 1 >= args.size() || !Kit::ParseFrameCount(args[++i], seed))
                return Usage();
            options.seed = seed;
        } else if (arg == "--close-popups") {
            options.closePopups = true;
        } else if (arg == "--screenshot") {
            if (i + 1 >= args.size()) return Usage();
            options.screenshot = args[++i];
        } else if (arg == "--sounds") {
            options.sounds = true;
        } else if (arg == "--draw-only-shots") {
            options.drawOnlyShots = true;
        } else if (arg == "--no-draw") {
            options.noDraw = true;
        } else if (arg == "--screenshot-at") {
            int update = 0;
            if (i + 2 >= args.size() || !Kit::ParseFrameCount(args[i + 1], update) || args[i + 2].empty())
                return Usage();
            options.screenshotsAt.emplace_back(update, args[i + 2]);
            i += 2;
        } else if (Kit::IsApplicationOption(arg)) {
            rest.push_back(arg);
        } else {
            return Usage();
        }
    }
    // Installed before the application starts, so that every part of it reads the same time.
    // Only the main loop's waits move the clock: the cursor thread's polling sleeps for real.
    if (options.fast)
        plat::InstallManualClockForThisThread(options.seed >= 0 ? uint64_t(options.seed) * 1000 : kFastClockStartMicros);
    const int code = Kit::AppMain([options] { return new LevelDemoApp(options); }, rest);
    return code != 0 ? code : gExitCode;
}
