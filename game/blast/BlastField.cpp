// The blast field: construction, the set-up of a game and the work of one update.
#include "game/blast/BlastField.h"

#include "game/blast/BlastRandom.h"

#include "duzeze/appframework/app/AppBase.h"
#include "duzeze/appframework/core/Trace.h"
#include "duzeze/appframework/resources/ResourceManager.h"
#include "tavro/EventCode.h"
#include "tavro/EventsManager.h"
#include "tavro/NState.h"

#include <cstdlib>
#include <utility>

namespace Kit {

// Row and column -1 mean no cell. The grid itself is not touched here, so whoever releases an
// element must also clear the cell that points to it.
void ElementsPool::OnRelease(Element* element)
{
    element->x = 0.0f;
    element->y = 0.0f;
    element->row = -1;
    element->column = -1;
    element->onField = false;
}

BlastField::BlastField(IDialog* parent, const std::string& controlName)
{
    mParentDialog = parent;
    mName = controlName;
    grid.Resize(kColumns, kRows);
    removalFades.Resize(kColumns, kRows);
    ResetBlastElementImages();
    EventsManager* events = GetEventsManager();
    events->Clear();
    events->AddListener(this);
    pool = std::make_unique<ElementsPool>();
    resultRow = std::make_unique<ResultRow>(this);
    barLight = gApp && gApp->mResourceManager ? gApp->mResourceManager->GetImageThrow("IMG_B_RESULT_BAR_LIGHT").GetImage()
                                              : nullptr;
    startRise = std::make_unique<XmlEffect>();
    startRise->listener = this;
    startRise->Load("blast_move_lines_up");
    machine.SetReceiver(this);
    bottomRow.field = this;
    // The tween works on dimFactor, a member of this object, which is why the destructor removes
    // all tweens.
    dimmingTween = tween::TweenerParam(3000.0f, tween::SINE, tween::EASE_OUT);
    dimmingTween.name = "blast_dimming";
    dimmingTween.AddProperty(&dimFactor, 1.0f);
    tweens.AddListener(this);
    for (int32_t i = 0; i < kFireworks; ++i)
        fireworks.push_back(std::make_unique<NPyroEffect>());
    endSignals.Setup("default", 0, 0);
    endSignals.listener = this;
    blinkSignals.Setup("blink", 0, 0);
    blinkSignals.listener = this;
    winEffect.Stop();
    // Comes last because Reset indexes all ten fireworks and uses the signal generators set up
    // above.
    Reset();
}

BlastField::~BlastField()
{
    // GetEventsManager may throw, and an exception that leaves a destructor ends the program; a
    // failure therefore counts as no manager, and the removal is skipped.
    if (EventsManager* events = [] {
            try {
                return GetEventsManager();
            } catch (...) {
                return static_cast<EventsManager*>(nullptr);
            }
        }()) {
        events->RemoveListener(this);
        events->RemoveListener(resultRow.get());
    }
    tweens.RemoveAllTweens();
    tweens.RemoveListener(this);
    // Elements go before the pool that owns them; the effect arrays clear themselves.
    grid.Fill(nullptr);
    bottomRow.elements.fill(nullptr);
}

void BlastField::Reset()
{
    SetBounds(0, 0, 1024, 768);
    mClip = false;
    gameOver = false;
    fireworkNames = {"SaluteVictoryBlue", "SaluteVictoryGreen", "SaluteVictoryRed", "SaluteVictoryVIolette",
                     "SaluteVictoryYello"};
    // Each name swaps with one at its own or an earlier place. With ten fireworks and i % 5 below,
    // each of the five names is used twice, in a new order.
    for (size_t i = 1; i < fireworkNames.size(); ++i)
        std::swap(fireworkNames[i], fireworkNames[size_t(std::rand()) % (i + 1)]);
    endSignals.Clear();
    endSignals.AddSignal("win_effect", 10);
    for (int32_t i = 0; i < kFireworks; ++i) {
        // The bases are the centres of ten equal strips of the 1024-pixel width, from 51.2 to
        // 972.8. The random shift can carry a firework into a neighbouring strip or past the edge.
        const float x = 51.2f + 102.4f * float(i) + float(BlastRandomInt(-120, 120));
        const float y = 350.0f + float(BlastRandomInt(-300, 300));
        fireworks[size_t(i)]->Init(fireworkNames[size_t(i % 5)], x, y);
        endSignals.AddSignal(std::to_string(i), 200 + BlastRandomInt(-100, 100));
    }
    // Shuffled after placing, so the index that names a signal no longer follows the order from
    // left to right.
    for (size_t i = 1; i < fireworks.size(); ++i)
        std::swap(fireworks[i], fireworks[size_t(std::rand()) % (i + 1)]);
    blinking = false;
    blinkPhase = 0.0f;
    blinkSignals.Clear();
    blinkSignals.AddSignal("blink_now", 3000);
    blinkSignals.Start();
    tweens.RemoveAllTweens();
    dimmingStarted = false;
    dimFactor = 0.0f;
    BlastPlaySound("SND_BLAST_NEW_GAME");
}

void BlastField::ClearGame()
{
    score = gems = bombs = gameTime = winTime = 0;
    machine.Stop();
    machine.Clear();
    gameOver = false;
    grid.ReleaseAll([](Element* element) {
        element->onField = false;
        element->OnRelease();
    });
    checker.ClearHighlight();
    removalFades.Fill(sRemovedElement{});
    // Frees every element of the pool, including those outside the grid, such as the ones waiting
    // in the bottom row. That row has to be refilled before it is used again, as StartLevel does
    // through FillStartRows.
    pool->ReleaseAll();
    fall.busy = false;
    bottomRow.generator.plainPicks = 0;
    risePending = false;
    fall.moving = false;
    explosions.Clear();
    comets.Clear();
    movingItems.Clear();
    riseOffset = 0.0f;
    running = false;
    // One past the last row, so the first occupied row found is smaller and replaces it.
    topRowReached = 15;
}

// Order matters here: the helpers get their pointers to the field and grid first, the old game is
// cleared, the level is stored and clamped, and only then are the rows filled from it.
void BlastField::StartLevel(const BlastLevel& newLevel)
{
    paused = false;
    fall.field = this;
    fall.grid = &grid;
    checker.field = this;
    checker.grid = &grid;
    bottomRow.field = this;
    bottomRowY = 480.0f;
    resultRow->Setup(GetBlastElementImage(newLevel.collectKind), newLevel.collectKind, newLevel.needCount);
    grid.Fill(nullptr);
    ClearGame();
    level = newLevel;
    // FillStartRows puts the first line in row 14 - n, so 15 lines would begin at row -1, outside
    // the grid. The clamp changes the field's own copy of the level, not the caller's.
    if (level.startLines < 0 || level.startLines > 14) {
        TraceToFile("Blast level " + std::to_string(level.index) + ": start lines " +
                    std::to_string(level.startLines) + " clamped to 0..14");
        level.startLines = level.startLines < 0 ? 0 : 14;
    }
    const int32_t prize = level.index == 20 ? 1 : level.index == 30 ? 2 : level.index == 40 ? 3 : 0;
    winEffect.SetContent("IMG_B_MINIGAME_NECKLACE", prize, LookupString("GAME_WIN_TEXT_MG"));
    ClearGame();
    bottomRow.stepCount = 0;
    bottomRow.pool = pool.get();
    bottomRow.generator.SetLevel(level);
    bottomRow.machine.SetPaused(false);
    bottomRow.machine.SetState(0, -1);
    FillStartRows();
    // Started after FillStartRows, which sets the startOffset that OnUpdate multiplies by the
    // effect's y.
    startRise->Start();
}

// Sets grid pixels, not screen ones: row 13, column 2 gives x = 64, y = 416. The grid cell is not
// written; PlaceBottomRow does that for new rows.
void BlastField::SetElementRow(Element* element, int32_t row, int32_t column)
{
    element->row = row;
    element->column = column;
    element->x = float(column * kCell);
    element->y = float(row * kCell);
    element->SyncEffect();
}

// Copies the pointers only, so until the next Refill the bottom row and the grid share these
// elements. A missing element leaves the grid cell as it was.
void BlastField::PlaceBottomRow(int32_t row)
{
    for (int32_t c = 0; c < kColumns; ++c) {
        Element* element = bottomRow.elements[size_t(c)];
        if (!element) continue;
        grid.At(row, c) = element;
        element->onField = true;
    }
}

void BlastField::FillStartRows()
{
    const int32_t n = level.startLines;
    // Three start lines give an offset of 96 pixels and fill rows 11, 12 and 13, from the top
    // down.
    startOffset = riseOffset = float(32 * n);
    bottomRow.generator.bonusSwitch = false;
    for (int32_t k = 0; k < n; ++k) {
        bottomRow.Refill();
        const int32_t row = 14 - n + k;
        // SetElementRow does not test for null, so Refill must have filled all twelve columns.
        for (int32_t c = 0; c < kColumns; ++c)
            SetElementRow(bottomRow.elements[size_t(c)], row, c);
        PlaceBottomRow(row);
    }
    // One more row is made to wait below the grid, still with bonusSwitch off; it goes on only for
    // the rows made after it.
    bottomRow.Refill();
    bottomRow.generator.bonusSwitch = true;
    checker.ClearHighlight();
    NoteTopRow();
}

// Stops at the first occupied row from the top. The stored value only gets smaller during a game,
// so it keeps the highest row reached even after the stack has shrunk. Row 14 is not looked at.
void BlastField::NoteTopRow()
{
    for (int32_t r = 0; r <= lastPlayableRow; ++r)
        for (int32_t c = 0; c < kColumns; ++c)
            if (grid.At(r, c)) {
                if (r < topRowReached) topRowReached = r;
                return;
            }
}

void BlastField::StepBombEffect(Element* element)
{
    if (!element || !element->effect) return;
    // The effect is drawn translated to where its stone is drawn, so it steps at that origin: the
    // sparks it makes start on the stone also in an update that moved the stone (the fall and the
    // slides move the effect to the stone's place on the grid).
    element->effect->x = 0.0f;
    element->effect->y = 0.0f;
    element->effect->Step(10.0f);
}

// Each call counts as 10 ms, whatever the real time between calls, so the game's clocks follow the
// number of updates.
void BlastField::OnUpdate()
{
    Widget::OnUpdate();
    if (paused) {
        // Nothing moves, but the field is drawn again (the pause shade shows at once).
        Invalidate();
        return;
    }
    winEffect.Update(10);
    if (won) {
        tweens.Step(10);
        winTime += 10;
        // The win ends only when the comets have landed, no end signal is queued and the length
        // has passed; 4500 ms takes at least 450 updates.
        if (!comets.AnyActive() && !endSignals.HasQueuedSignals() && winTime >= winLength) FinishWin();
    }
    if (blinking) {
        blinkPhase += 0.01f;
        if (blinkPhase >= 1.0f) RestartBlink();
    }
    for (auto& firework : fireworks)
        firework->Step(10.0f);
    endSignals.Update(10);
    blinkSignals.Update(10);
    GetEventsManager()->Update();
    if (startRise->mRunning) {
        startRise->Update(10);
        // Recomputed from the effect on each update rather than added up: with startOffset 96, an
        // effect y of 0.5 gives a rise of 48 pixels.
        riseOffset = startRise->y * startOffset;
    }
    machine.Update(10);
    bottomRow.Update(10);
    fall.machine.Update(10);
    resultRow->Update(10);
    for (Element* element : grid.cells)
        StepBombEffect(element);
    for (Element* element : bottomRow.elements)
        StepBombEffect(element);
    explosions.Update(10);
    comets.Update(10);
    crosses.Update(10);
    movingItems.Update(10);
    scoreTexts.Update(10);
    fadeClock += 10;
    gameTime += 10;
    if (fadeClock >= kFadeStepMs) {
        // Subtracting keeps the remainder. From 0 the clock passes 45 at 50 and keeps 5, so the
        // next step comes after four updates instead of five, and the average stays at 45 ms.
        fadeClock -= kFadeStepMs;
        removalFades.Step();
    }
    Invalidate();
}

void BlastField::OnEvent(Event* event)
{
    if (!event) return;
    if (event->type == EventCode::BlastLineReady)
        RequestRise();
    else if (event->type == EventCode::BlastGoalReached)
        OnGoalReached();
}

} // namespace Kit
