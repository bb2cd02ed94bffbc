// The widget on which one level is played: the cell grid, the items, the road, the managers, the
// path search and the accessibility flood, and the rule queries of the level simulation.
#pragma once

#include "game/ActiveItemsArray.h"
#include "game/BoardCell.h"
#include "game/EarthQuake.h"
#include "game/LevelData.h"
#include "game/MultiEffects.h"
#include "game/ResourceAmounts.h"
#include "game/WaterBG.h"
#include "game/interface/ClickWidget.h"
#include "game/interface/EffectsLayer.h"
#include "game/interface/RibbonTip.h"
#include "game/interface/Tooltip.h"
#include "game/items/ItemsContainer.h"
#include "game/items/LevelItem.h"
#include "game/managers/AnimalsManager.h"
#include "game/managers/BirdManager.h"
#include "game/managers/BonusManager.h"
#include "game/managers/BrokeManager.h"
#include "game/managers/BuildingsManager.h"
#include "game/managers/FishManager.h"
#include "game/managers/HelpManager.h"
#include "game/managers/InteractionManager.h"
#include "game/managers/LevelManager.h"
#include "game/managers/ResourcesManager.h"
#include "game/managers/TutorialsManager.h"
#include "game/managers/UnitsManager.h"
#include "game/other/weather/Weather.h"
#include "game/road/Road.h"

#include "duzeze/appframework/widgets/Widget.h"
#include "effects/CrossEffect.h"
#include "effects/NPyroEffect.h"
#include "effects/WinEffect.h"
#include "platform/pathfind/Graph.h"
#include "platform/pathfind/PathSolver.h"
#include "platform/tween/Tweener.h"
#include "tavro/EventListener.h"
#include "tavro/FPoint.h"
#include "tavro/ISignalsGeneratorListener.h"
#include "tavro/IWaveBoard.h"
#include "tavro/NSignalsGenerator.h"
#include "tavro/SharedPtr.h"
#include "tavro/WaveChecker.h"
#include "tavro/effects/SignEffect.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Kit {

class BaseUnit;
class Font;
class Image;
class MemoryImage;

class LevelBoard : public Widget,
                   public micropather::Graph,
                   public EventListener,
                   public tween::TweenerListener,
                   public IWaveBoard,
                   public ISignalsGeneratorListener
{
public:
    using Cell = std::pair<int32_t, int32_t>; // (row, column)

    // An empty board without a grid; needs the application's resources (signs, road points).
    LevelBoard();
    ~LevelBoard() override;
    LevelBoard(const LevelBoard&) = delete;
    LevelBoard& operator=(const LevelBoard&) = delete;

    // ----- set-up and teardown -----
    // Empties the board and builds it again from the level record (which must be present).
    void Init(int32_t columnCount, int32_t rowCount, int32_t level, SharedPtr<LevelData> data);
    // Empties the board for a new level and for destruction; managers, road and water stay.
    void Clear();
    // Hands the record's road tag, points and textures to the road (no height image when its id
    // is empty; no texture is looked up for a road of fewer than two points).
    void InitRoad(LevelData& data, Road& levelRoad);
    // Hands the record's wild-animal settings to the manager (an empty one throws); an animal kind
    // that names no template of the level is a fatal data error.
    void InitAnimals(LevelData& data, const SharedPtr<AnimalsManager>& manager);
    // The developer tile view: every cell of free ground, an item or a station (not blocked
    // ground) marked in an image of the board's size; built once per level.
    void BuildTileView();
    // Weather kind of an episode: "EP01" and "EP03" 1, "EP02" 2, "EP04" 3, any other 0.
    static int32_t WeatherKindByEpisode(const std::string& episodeName);
    // Background sound of an episode: "SND_FON_SNOW", "SND_FON_MOUNTAINS", "SND_FON_DESERT" or "SND_FON".
    static std::string BackgroundSoundByEpisode(const std::string& episodeName);

    // ----- the cell grid -----
    // count new cells of free ground; the draw lists get one list per row; the solver forgets.
    void CreateGrid(int32_t count);
    // The cell, or empty when the column or the row lies outside the grid.
    SharedPtr<BoardCell> GetCell(int32_t column, int32_t row) const;
    // Free or blocked ground from the record's passability rows; a wrong count is a fatal data error.
    void ReadPassabilities(LevelData& data);
    // Marks the item's footprint as occupied (nothing for an item whose action has completed).
    void OccupyCells(const SharedPtr<LevelItem>& item);
    // Frees the footprint without telling anyone.
    void FreeItemCells(const SharedPtr<LevelItem>& item);
    // Marks the footprint again after a building changed; event 38 and a new flood follow.
    void MarkItemCells(bool reoccupy, int32_t kind, const SharedPtr<LevelItem>& item);
    // The item on a cell inside the grid (a cell outside throws yasper::NullPointerException).
    virtual SharedPtr<LevelItem> GetCellItem(int32_t row, int32_t column);
    // The cell's kind is the given one; false outside the grid.
    virtual bool IsCellKind(int32_t row, int32_t column, int32_t kind);
    bool IsCellOfItem(int32_t row, int32_t column, const SharedPtr<LevelItem>& item);
    // No worker stands on the cell (asks the units manager, row first).
    bool IsCellFreeOfUnits(int32_t row, int32_t column);
    // Tests by cell index (row * columns + column), no range check.
    bool IsCellWalkable(int32_t index) const
    {
        const BoardCell& cell = *cells[size_t(index)].Get();
        if (cell.kind == CellFree || cell.kind == CellStation) return true;
        return pathTarget && cell.item == pathTarget;
    }
    bool IsCellBlocked(int32_t index) const { return !IsCellWalkable(index); }
    bool IsCellOpenGround(int32_t index) const
    {
        return passAnyGround && !BoardCell::IsBlockedGround(cells[size_t(index)].Get()->kind);
    }
    bool IsCellPassableByFlags(int32_t index) const;

    // ----- items -----
    void CreateItems(const SharedPtr<LevelData>& data);
    // A new item of the template, not placed (no level loaded throws yasper::NullPointerException).
    SharedPtr<LevelItem> CreateLevelItem(const std::string& templateName);
    void PlaceItem(const SharedPtr<LevelItem>& item);
    // Queues the item for placement at the next flush and occupies its cells now.
    void QueueNewItem(const SharedPtr<LevelItem>& item);
    // Queues the board's pointer to the item for removal (once; nothing for an item not on the board).
    void QueueItemRemoval(LevelItem* item);
    SharedPtr<LevelItem> GetItemPtr(const LevelItem* item) const;
    void FlushNewItems();
    void FlushItemRemovals();
    // Removes the item at once: draw lists by its remove method, item list, cells; event 38 and a
    // new flood follow.
    void RemoveItem(const SharedPtr<LevelItem>& item);
    // Sorts the items by draw row; items of one row keep their order.
    void SortItemsByDrawRow();
    static bool CompareByDrawRow(const SharedPtr<LevelItem>& a, const SharedPtr<LevelItem>& b);
    // Registers a worker in the draw lists.
    void AddUnit(const SharedPtr<BaseElement>& unit);

    // ----- paths and accessibility -----
    float LeastCostEstimate(std::uintptr_t stateStart, std::uintptr_t stateEnd) override;
    void AdjacentCost(std::uintptr_t state, std::vector<micropather::StateCost>* adjacent) override;
    void PrintStateInfo(std::uintptr_t) override {}
    // The step test of the search: from (row, column) by (dc, dr) to (toRow, toColumn).
    bool IsPassable(int32_t row, int32_t column, int32_t dc, int32_t dr, int32_t toRow, int32_t toColumn);
    // The path from (fromRow, fromColumn) to (toRow, toColumn) as (row, column) cells, start
    // first; empty when there is none, when both cells are the same or when one lies off the grid.
    const std::vector<Cell>& FindPath(bool crossResources, int32_t toRow, int32_t toColumn, int32_t fromRow,
                                      int32_t fromColumn, const SharedPtr<LevelItem>& target);
    // From the worker's cell to the item's centre cell, cut after the first cell of the item.
    const std::vector<Cell>& FindPathToItem(bool crossResources, const SharedPtr<BaseElement>& unit,
                                            const SharedPtr<LevelItem>& item);
    // What clearing and building the way from the castle's start cell to the item takes.
    ResourceAmounts GetStationCostOnPath(const SharedPtr<LevelItem>& item);
    void GetStartCell(int& row, int& column) override;
    bool IsPassable(int row, int column) override;
    bool IsBlocked(int row, int column) override;
    IWaveItem* GetItemAt(int row, int column) override;
    // Every item unreachable, then a flood from the start cell.
    void RecomputeAccessibility();

    // ----- settings and rules -----
    int32_t GetSettingInt(const std::string& key) const;
    bool GetSettingBool(const std::string& key) const;
    float GetSettingFloat(const std::string& key) const;
    std::string GetSettingString(const std::string& key) const;
    // 0 orderable now, 1 too expensive, 2 no free worker, 3 unreachable or an animal about,
    // 4 not the next section or a road worker out, 5 not on free ground.
    int32_t GetRoadSectionState(const SharedPtr<RoadSection>& section);
    float GetWorkerSpeed(bool isRunning);
    float GetSpeedBonus(bool isRunning);
    float GetTimeScale();
    int32_t GetGainBonus();
    std::wstring FormatResourceAmounts(int32_t food, int32_t wood, int32_t gold, int32_t stones,
                                       const std::wstring& prefix);
    std::wstring AppendResourceAmounts(int32_t food, int32_t wood, int32_t gold, int32_t stones,
                                       const std::wstring& prefix);
    std::wstring FormatNeededResources(int32_t food, int32_t wood, int32_t gold, int32_t stones,
                                       const std::wstring& prefix);
    bool IsHoveredItem(const SharedPtr<LevelItem>& item) const;
    SharedPtr<LevelItem> GetHoveredItem() const { return hoveredItem; }
    void SetHoveredItem(const SharedPtr<LevelItem>& item) { hoveredItem = item; }
    bool IsItemAvailable(const SharedPtr<LevelItem>& item);
    SharedPtr<LevelItem> FindItemByTag(const std::string& itemTag);
    SharedPtr<LevelItem> FindItemByName(const std::string& itemName);
    SharedPtr<LevelItem> FindItemOfType(const std::string& type, const std::string& subtype);
    SharedPtr<LevelItem> FindAccessibleItemOfType(const std::string& type, const std::string& subtype);
    SharedPtr<LevelItem> FindNearestItem(const std::string& type, const std::string& subtype);
    SharedPtr<LevelItem> FindNearestSourceOf(int32_t kind);
    void BlinkResourceSources(int32_t food, int32_t wood, int32_t gold, int32_t stones);
    // The first item of subtype "castle", cached.
    SharedPtr<LevelItem> GetCastle();
    FPoint GetCastleCenter();
    void SumObstacleYields(ResourceAmounts& givesOut, ResourceAmounts& needsOut);
    ResourceAmounts SumResourceYields();
    ResourceAmounts GetLargestNeeds();
    int32_t SumBushFood();
    bool HasWorkingFoodBuilding();
    bool HasWorkingSawmill();
    bool HasWorkingStonepit();
    bool HasWorkingGoldmine();
    bool IsAnimalOnMap();
    void ShowCross(int32_t atX, int32_t atY);
    bool IsEpisode4() const { return episode == "EP04"; }
    void StartTaskComet(const std::string& cometName, FPoint from, FPoint to);

    // ----- accessors of the level simulation -----
    SharedPtr<UnitsManager> GetUnitsManager() const { return unitsManager; }
    SharedPtr<AnimalsManager> GetAnimalsManager() const { return animalsManager; }
    // The template of that name in the running level's table, or empty.
    SharedPtr<ItemTemplate> GetTemplate(const std::string& templateName) const;

    // ----- drawing -----
    // One frame of the level: water, road, items, markers, effects and overlays, in that order.
    void OnDraw(Graphics* g) override;
    // The markers of the empty road sections: the first after built road always, later ones
    // only when selected and not busy.
    void DrawRoadSectionMarker(Graphics* g);
    // The build sign at the next road section (arrow when it can be ordered, attention when the
    // stock lacks the cost).
    void DrawRoadPreview(Graphics* g);
    // The selection image under the hovered item, or under the hovered road section.
    void DrawSelection(Graphics* g);
    // A still copy of the scene (the earthquake's snapshot).
    void DrawSnapshot(Graphics* g);

    // ----- listeners (the level's run) -----
    void OnEvent(Event* event) override;
    void OnTweenComplete(const tween::TweenerParam& param) override;
    void OnSignal(std::string generatorName, std::string signalName) override;

    // ----- the level's run -----
    // One step of the level: events, effects, water, shake, items, and while the clock runs the
    // ten managers and the item queues; a paused board only asks to be redrawn.
    void OnUpdate() override;
    void OnUpdateFraction(float fraction) override;
    // Declares the win (event 66) when it is pending and every worker is idle.
    void CheckWinCelebration();
    // Ends the win effect and opens the statistics of the level.
    void ShowStatistics();
    // Writes the won level's result into the player's profile.
    void StoreLevelResult();
    // More than 0.3 of the level time is left.
    bool IsExpertTime();

    // ----- input and the interaction manager's services -----
    using Widget::OnMouseDown;
    using Widget::OnMouseUp;
    void OnMouseDown(int32_t x, int32_t y, int32_t button, int32_t clickCount) override;
    void OnMouseUp(int32_t x, int32_t y, int32_t button, int32_t clickCount) override;
    void OnMouseMove(int32_t x, int32_t y) override;
    // Escape opens the pause menu.
    void OnKeyDown(int32_t key) override;
    // The developer keys (capital letters, cheat mode only).
    void OnChar(wchar_t ch) override;
    void SetHoveredRoadSection(bool show, SharedPtr<RoadSection> section);
    // Both show nothing while the board is paused (a popup lies over it).
    void ShowTooltipAtRect(Rect* rect, int32_t kind, std::wstring text);
    void ShowTooltipAt(int32_t x, int32_t y, int32_t kind, std::wstring text);
    // Pauses or resumes the board. A popup over the level pauses it, and the tooltip goes at once
    // (it would stay frozen on the board, away from the cursor, behind the popup); the next move
    // of the cursor after the resume shows the tooltip under it again.
    void SetPaused(bool paused);
    // Orders the next road section; true when the units manager placed the order.
    bool BuildRoad();
    SharedPtr<LevelManager> GetLevelManager() const { return levelManager; }

    // ----- fields, in order -----
    std::unique_ptr<WaterBG> water;
    std::unique_ptr<EarthQuake> earthQuake;
    std::unique_ptr<Weather> weather;
    EffectsLayer* effectsLayer = nullptr; // not owned
    bool valleyMode = false;
    Font* defaultFont = nullptr;
    std::vector<SharedPtr<BoardCell>> cells;
    int32_t columns = 0;
    int32_t rows = 0;
    int32_t levelIndex = 0;
    std::vector<Cell> path;
    std::vector<std::uintptr_t> solverPath;
    std::unique_ptr<micropather::PathSolver> pathSolver;
    float workerSpeed = 0.0f;
    tween::Tweener tweener;
    std::unique_ptr<tween::TweenerParam> eveningTween;
    std::unique_ptr<tween::TweenerParam> finishTween;
    float darkness = 0.0f;
    std::vector<SharedPtr<LevelItem>> remains;
    std::vector<SharedPtr<LevelItem>> fishAnimations;
    std::vector<SharedPtr<LevelItem>> items;
    std::vector<SharedPtr<LevelItem>> removalQueue;
    std::vector<SharedPtr<LevelItem>> newItemQueue;
    Road road;
    Image* backgroundImage = nullptr;
    Image* backgroundAlphaImage = nullptr;
    SharedPtr<MemoryImage> tileView;
    std::vector<NPyroEffect*> fireworks; // owned
    std::unique_ptr<NSignalsGenerator> signals;
    ActiveItemsArray<NPyroEffect> itemEffects;
    int32_t pendingMs = 0;
    bool showTiles = false;
    bool showReachable = false;
    bool showBounds = false;
    bool drawItems = false;
    bool running = false;
    bool finished = false;
    bool inputLocked = false;
    bool winPending = false;
    bool passResources = false;
    bool passAnyGround = false;
    std::string pretext;
    WaveChecker waveChecker;
    Tooltip tooltip;
    RibbonTip ribbon;
    SharedPtr<InteractionManager> interactionManager;
    SharedPtr<BuildingsManager> buildingsManager;
    SharedPtr<UnitsManager> unitsManager;
    SharedPtr<LevelManager> levelManager;
    SharedPtr<ResourcesManager> resourcesManager;
    SharedPtr<AnimalsManager> animalsManager;
    SharedPtr<HelpManager> helpManager;
    SharedPtr<BonusManager> bonusManager;
    SharedPtr<TutorialsManager> tutorialsManager;
    SharedPtr<BrokeManager> brokeManager;
    SharedPtr<FishManager> fishManager;
    SharedPtr<BirdManager> birdManager;
    LevelData* levelData = nullptr; // not owned
    SharedPtr<LevelData> levelDataHold;
    ItemsContainer itemsContainer;
    SharedPtr<LevelItem> pathTarget;
    SharedPtr<LevelItem> hoveredItem;
    SharedPtr<RoadSection> hoveredRoadSection;
    bool showHoveredRoadSection = false;
    bool eveningStarted = false;
    std::unique_ptr<SignEffect> attentionSign;
    std::unique_ptr<SignEffect> arrowSign;
    Image* selectionSmall = nullptr;
    Image* selectionMiddle = nullptr;
    Image* selectionBig = nullptr;
    std::unique_ptr<ClickWidget> clickWidget;
    std::unique_ptr<WinEffect> winEffect;
    MultiEffects<CrossEffect> crossEffects;
    SharedPtr<LevelItem> castle;
    uint32_t lastUpdateTick = 0;
    uint32_t lastInvalidateTick = 0;
    std::string episode;
    Image* tileImage = nullptr;
    Image* tileRedImage = nullptr;

private:
    // The cells of the item's footprint; those off the grid are left out (and logged).
    std::vector<SharedPtr<BoardCell>> FootprintCells(const LevelItem& item) const;
    bool InGrid(int32_t row, int32_t column) const { return row >= 0 && row < rows && column >= 0 && column < columns; }
    const LevelData& Record() const;
};

} // namespace Kit

// The board being played (set by the level screen and the valley screen).
extern Kit::LevelBoard* gCurrentBoard;
