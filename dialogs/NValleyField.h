// The valley: a showcase board between levels that nobody plays. Every finished level has
// replaced, completed or uncovered some of its items; every expert result of an episode adds a
// stage to that episode's sculpture; the legate shows the valley score; workers, fish and birds
// go about their business. After a level the new things are revealed one after another.
#pragma once

#include "game/AnimObject.h"
#include "game/LevelBoard.h"
#include "game/interface/MoveableItemsArray.h"
#include "game/interface/Tooltip.h"

#include "duzeze/appframework/core/Rect.h"
#include "tavro/FPoint.h"
#include "tavro/NControl.h"
#include "tavro/NSignalsGenerator.h"
#include "tavro/SharedPtr.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class LevelData;

namespace Kit {

class NDialog;
class NPyroEffect;
class ValleysDlg;

// Where an item of the level file stood when the valley was built.
struct StartingCell
{
    std::string name;
    int32_t column = 0;
    int32_t row = 0;
};

// What replaces a base item: the name of the template of its replacement ("" unlocks nothing).
using ValleyUnlock = std::string;

// Per sculpture a list of points for its frames 1 to 9, relative to the sculpture's image
// position (its pixel position plus its image offset).
struct StageTable
{
    static constexpr int32_t kSculptures = 4;
    std::array<std::vector<FPoint>, kSculptures> points;

    void Clear();
    // The point for the frame, or null when the sculpture or the frame has none (frames 1 to 9).
    const FPoint* At(int32_t sculpture, int32_t frame) const;
};

class NValleyField : public LevelBoard, public NControl
{
public:
    static constexpr int32_t kColumns = 64;
    static constexpr int32_t kRows = 44;
    static constexpr int32_t kTop = 54;
    static constexpr int32_t kWidth = 1024;
    static constexpr int32_t kHeight = 714;
    // The width of the screen's frame at its left and right edges, which ribbons keep off.
    static constexpr int32_t kRibbonSideMargin = 14;
    static constexpr int32_t kTaskPeriodMs = 700;
    static constexpr int32_t kLastStage = 10;
    // The level file the valley is built from ("level_valley": "res/xml/levels/level_valley.xml").
    static constexpr const char* kLevelName = "level_valley";
    static constexpr const char* kLevelPath = "res/xml/levels/level_valley.xml";

    // Builds the whole valley (newLevels: opened after a level; expert: that level was won in
    // expert time). The parent is the valleys screen.
    NValleyField(bool newLevels, bool expert, NDialog* parent, const std::string& id);
    ~NValleyField() override;

    // ----- unlocks (the valley's items) -----
    // A new item of the template, on the starting cell of the base, not interactive. An unknown
    // template and a template that makes no item are fatal data errors.
    SharedPtr<LevelItem> CreateValleyItem(const std::string& templateName, const std::string& baseName);
    // The item that now stands for the base: its replacement when it has one, else the base itself.
    SharedPtr<LevelItem> FindCurrentItem(const std::string& baseName);
    void SetupLayout();
    // Applies the achievement lists of the finished levels; after a level, collects those of the
    // level just finished for the reveal.
    void ApplyUnlocks(int32_t finishedCount, bool newLevels);

    // ----- sculptures and the reveal -----
    void SetupSculptures();
    void FillStageTables();
    void AddWorkerSpot(int32_t sculpture, int32_t x, int32_t y);
    void AddEffectOffset(int32_t sculpture, int32_t x, int32_t y);
    // Empties the board's generator and queues the sequence of the mode.
    void QueueSequence();
    void RevealItems(std::vector<SharedPtr<LevelItem>>& revealed, std::vector<SharedPtr<LevelItem>>& replaced,
                     bool isNew);
    void RevealNewItems();
    void RevealUpdatedItems();
    // A ribbon with the text at (x, y), owned by the moving items.
    void ShowRibbon(int32_t x, int32_t y, const std::wstring& text);

    // ----- texts and tooltips -----
    void PrepareItems();
    void SetLegateTooltip(const SharedPtr<LevelItem>& legate);
    // The topmost enabled item whose hit area holds the point (the board's GetItemAt is the
    // wave check's lookup by cell).
    SharedPtr<LevelItem> GetItemAtPoint(int32_t atX, int32_t atY);
    void ShowItemTooltip(const SharedPtr<LevelItem>& item);
    void HideTooltip();
    void ShowTooltip(const Rect& area, bool red, const std::wstring& text);

    // The sculpture item of an episode (0 to 3), or empty.
    SharedPtr<LevelItem> GetSculpture(int32_t index);
    // The four sculptures' frames (0 for a missing one).
    std::array<int32_t, 4> GetSculptureFrames();

    // ----- the widget -----
    // Only the plain widget update: the level's step never runs here.
    void OnUpdate() override;
    void OnUpdateFraction(float fraction) override;
    void OnDraw(Graphics* g) override;
    void OnMouseEnter() override {}
    void OnMouseLeave() override {}
    void OnMouseMove(int32_t atX, int32_t atY) override;
    using LevelBoard::OnMouseDown;
    void OnMouseDown(int32_t atX, int32_t atY, int32_t button, int32_t clickCount) override;
    void OnEvent(Event* event) override;
    void OnSignal(std::string generatorName, std::string signalName) override;
    // The reveal sequence's signals (the board's generator "default").
    void OnSequenceSignal(const std::string& signalName);

    // One step of dt milliseconds (the fractional update's body after dt is known).
    void Step(int32_t dt);
    // The field is frozen: hidden, or the valley tutorial page is open.
    bool IsFrozen() const;

    // ----- fields -----
    SharedPtr<LevelData> valleyData;
    std::map<std::string, StartingCell> startingCells;
    std::map<std::string, ValleyUnlock> replacements;
    std::map<std::string, ValleyUnlock> newUnlocks;
    std::map<std::string, ValleyUnlock> updateUnlocks;
    std::vector<SharedPtr<LevelItem>> newItems;
    std::vector<SharedPtr<LevelItem>> updatedItems;
    std::vector<SharedPtr<LevelItem>> replacedByUpdates;
    std::vector<SharedPtr<LevelItem>> replacedByNew;
    std::vector<SharedPtr<LevelItem>> workerTasks;
    StageTable effectOffsets;
    StageTable workerSpots;
    SharedPtr<AnimObject> worker;
    MoveableItemsArray movingItems;
    Tooltip valleyTooltip;
    std::wstring tooltipText;
    SharedPtr<LevelItem> tooltipItem;
    bool newLevels = false;
    bool expert = false;
    ValleysDlg* dialog = nullptr; // the owner
    std::array<int32_t, 4> currentExpertCounts{};
    int32_t currentSculpture = -1;
    int32_t valleyUpdates = 0; // frame steps taken
    std::unique_ptr<NPyroEffect> statueEffect;
    std::unique_ptr<NSignalsGenerator> taskSignals;
    // The sculptures' frames and the current sculpture as the field was built (the run's report).
    std::array<int32_t, 4> builtFrames{};
    int32_t builtSculpture = -1;

private:
    // The worker's two looks; the position is spot [sculpture][frame] + the sculpture's image
    // position (no move when there is no spot).
    void WorkerBuilding();
    void WorkerHappy();
    void MoveWorker(int32_t sculpture, int32_t frame);
    // The Next button of the owner (null without one).
    void ShowNext(bool shown);
    // Collects the unlocks of one table for the reveal (building: a replacement; bridge,
    // artefakt: the item itself).
    void CollectReveal(const std::map<std::string, ValleyUnlock>& unlocks, std::vector<SharedPtr<LevelItem>>& revealed,
                       std::vector<SharedPtr<LevelItem>>& replaced);
};

// A stored or current expert count as a stage: 0 to 9.
int32_t ClampExpertCount(uint32_t count);

} // namespace Kit
