// The widget that plays the blast game: a grid of 12 columns by 15 rows of 32-pixel cells below
// which a new row builds up; groups of three or more of one colour are clicked away, elements of
// the level's colour fly into the bar, and a full bar wins.
#pragma once

#include "game/ActiveItemsArray.h"
#include "game/IDialogResult.h"
#include "game/MultiEffects.h"
#include "game/blast/BlastContainers.h"
#include "game/blast/BlastLevel.h"
#include "game/blast/BottomRow.h"
#include "game/blast/Checker.h"
#include "game/blast/Element.h"
#include "game/blast/FallController.h"
#include "game/blast/ResultRow.h"

#include "effects/CrossEffect.h"
#include "effects/FloatingUpResEffect.h"
#include "game/interface/MoveableItemsArray.h"
#include "effects/NPyroEffect.h"
#include "game/interface/TargetParticle.h"
#include "effects/WinEffect.h"

#include "duzeze/appframework/widgets/Widget.h"
#include "platform/tween/Tweener.h"
#include "platform/tween/TweenerParam.h"
#include "tavro/EventListener.h"
#include "tavro/ISignalsGeneratorListener.h"
#include "tavro/IStatesReceiver.h"
#include "tavro/NControl.h"
#include "tavro/NSignalsGenerator.h"
#include "tavro/NStateMachine.h"
#include "tavro/effects/xml/IXmlEffectListener.h"
#include "tavro/effects/xml/XmlEffect.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Kit {

class Graphics;
class IDialog;
class Image;

// The field's pool: a released element leaves the grid and forgets its cell.
class ElementsPool : public ObjectsPool<Element>
{
public:
    ElementsPool() { CreateObjects(); }
    void OnRelease(Element* element) override;
};

class BlastField : public Widget,
                   public NControl,
                   public EventListener,
                   public IStatesReceiver,
                   public IXmlEffectListener,
                   public ISignalsGeneratorListener,
                   public tween::TweenerListener,
                   public IDialogResult
{
public:
    static constexpr int32_t kColumns = 12;
    static constexpr int32_t kRows = 15;
    static constexpr int32_t kCell = 32;
    static constexpr int32_t kOriginX = 373; // the grid's top-left on the screen
    static constexpr int32_t kOriginY = 149;
    static constexpr int32_t kFallDelayMs = 150;
    static constexpr int32_t kFadeStepMs = 45;
    static constexpr int32_t kWinLengthPrize = 6500;
    static constexpr int32_t kWinLengthPlain = 4500;
    static constexpr int32_t kFireworks = 10;
    static constexpr int32_t kBarX = 269;
    static constexpr int32_t kBarY = 151;

    BlastField(IDialog* parent, const std::string& controlName);
    ~BlastField() override;
    BlastField(const BlastField&) = delete;
    BlastField& operator=(const BlastField&) = delete;

    // ----- set-up (once per screen) -----
    void Reset();
    void ClearGame();
    void StartLevel(const BlastLevel& newLevel);
    void FillStartRows();

    // ----- the widget tree -----
    void OnUpdate() override;
    void OnDraw(Graphics* g) override;
    void OnChar(wchar_t ch) override;
    void OnMouseMove(int32_t x, int32_t y) override;
    using Widget::OnMouseDown;
    void OnMouseDown(int32_t x, int32_t y, int32_t clickCode) override;

    // ----- listeners -----
    void OnEvent(Event* event) override;
    void OnStateEnter(NState*) override {}
    void OnStateFinished(NState* state) override;
    bool CanChangeState(NState*, NState*) override { return true; }
    void OnEffectComplete(std::string effectName, std::string onComplete, std::string actionId) override;
    void OnSignal(std::string generatorName, std::string signalName) override;
    void OnTweenComplete(const tween::TweenerParam& param) override;
    void OnDialogResult(NDialog* sender, std::string purpose, std::string result) override;

    // ----- play -----
    void UpdateHover(int32_t ox, int32_t oy);
    void RefreshHover();
    void OnClick(int32_t x, int32_t y);
    void ShowScoreText(int32_t ox, int32_t oy, int32_t points);
    void PlayBombExplosion(float x, float y);
    void RemoveGroup();
    void LaunchComet(Image* image, float targetX, float targetY, float startX, float startY);
    void RequestRise();
    void OnMoveLinesUpDone(const std::string& effectName);
    void OnGoalReached();
    void BurstAllElements();
    void LaunchBurstParticle(Image* image, float centreX, float centreY);
    void RestartBlink();
    void FinishWin();
    void StoreResult(bool skipped);
    void OnTopReached();
    bool IsTopRowOccupied() const;
    static bool IsInBottomRowStrip(int32_t x, int32_t y);
    // The bottom row's elements into the grid row, on field.
    void PlaceBottomRow(int32_t row);
    // Places an element at rest in its cell (its effect moves along).
    static void SetElementRow(Element* element, int32_t row, int32_t column);
    // Whether the field takes a click now (running, not ended, not paused, nothing falling, no
    // rise pending).
    bool AcceptsClicks() const;
    // The topmost row any element has reached in this game (15 before any).
    int32_t GetTopRowReached() const { return topRowReached; }

    // Advances an element's bomb effect, if any, by one update, its sparks starting on the stone.
    static void StepBombEffect(Element* element);

    // ----- drawing -----
    void DrawElements(Graphics* g);
    void DrawBottomRow(Graphics* g);
    void DrawElementImage(Image* image, Graphics* g, float x, float y, NPyroEffect* effect, bool gridFlag);
    void DrawResultBar(Graphics* g);

    // ----- members -----
    FallController fall;
    Checker checker;
    BlastLevel level;
    NStateMachine machine;
    std::unique_ptr<XmlEffect> startRise;
    std::vector<std::unique_ptr<NPyroEffect>> fireworks;
    NSignalsGenerator endSignals;
    MultiEffects<FloatingUpResEffect> scoreTexts;
    NSignalsGenerator blinkSignals;
    bool blinking = false;
    float blinkPhase = 0.0f;
    Image* barLight = nullptr;
    ActiveItemsArray<NPyroEffect> explosions;
    ActiveItemsArray<TargetParticle> comets;
    MultiEffects<CrossEffect> crosses;
    MoveableItemsArray movingItems;
    tween::Tweener tweens;
    tween::TweenerParam dimmingTween;
    float dimFactor = 0.0f;
    bool dimmingStarted = false;
    bool paused = false;
    int32_t score = 0;
    int32_t gems = 0;
    int32_t bombs = 0;
    int32_t gameTime = 0;
    int32_t winTime = 0;
    int32_t winLength = kWinLengthPrize;
    WinEffect winEffect;
    bool hoverGroup = false;
    float startOffset = 0.0f;
    float riseOffset = 0.0f;
    bool running = false;
    float bottomRowY = 0.0f;
    Field2D<Element*> grid;
    FieldRemoving2D<sRemovedElement> removalFades;
    std::unique_ptr<ElementsPool> pool;
    BottomRow bottomRow;
    std::unique_ptr<ResultRow> resultRow;
    int32_t lastPlayableRow = 13;
    int32_t lastRow = 14;
    bool ended = false;
    bool gameOver = false;
    bool won = false;
    bool risePending = false;
    int32_t fadeClock = 0;
    int32_t mouseOffsetX = 0;
    int32_t mouseOffsetY = 0;
    // The level number the blast screen was opened with (the statistics are shown for it).
    int32_t screenLevel = 0;
    // The finished-level count the blast screen stored when it opened.
    int32_t storedFinishedCount = 0;
    std::vector<std::string> fireworkNames;
    int32_t topRowReached = 15;

private:
    void NoteTopRow();
};

} // namespace Kit
