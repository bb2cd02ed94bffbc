// The rules of the blast game: hover, click, removal with comets, rising rows, win and loss.
#include "game/blast/BlastField.h"

#include "game/IGameApp.h"
#include "game/NPlayer.h"
#include "game/blast/BlastRandom.h"

#include "game/interface/GParticle.h"

#include "duzeze/appframework/core/Trace.h"
#include "platform/sys/Clock.h"
#include "tavro/EventCode.h"
#include "tavro/EventsManager.h"
#include "tavro/NState.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace Kit {

namespace {
constexpr float kPi = 3.14159265358979f;
} // namespace

void BlastField::OnMouseMove(int32_t x, int32_t y)
{
    if (paused) return;
    UpdateHover(x - kOriginX, y - kOriginY);
}

// Stores the position before any test, so that RefreshHover can repeat the check when the grid
// changes under a mouse that has not moved.
void BlastField::UpdateHover(int32_t ox, int32_t oy)
{
    mouseOffsetX = ox;
    mouseOffsetY = oy;
    hoverGroup = false;
    // Negative offsets must go before the division, which rounds towards zero: -5 / 32 is 0 and
    // would pass for the first column.
    if (ox < 0 || oy < 0) return;
    const int32_t column = ox / kCell;
    const int32_t row = oy / kCell;
    if (column > kColumns - 1 || ended || fall.moving || row > lastPlayableRow) return;
    hoverGroup = checker.CheckGroup(row, column);
}

void BlastField::RefreshHover() { UpdateHover(mouseOffsetX, mouseOffsetY); }

void BlastField::OnMouseDown(int32_t x, int32_t y, int32_t /*clickCode*/)
{
    if (won || paused) return;
    OnClick(x, y);
}

// The strip is 384 by 32 pixels, the area where DrawBottomRow puts the twelve waiting elements.
bool BlastField::IsInBottomRowStrip(int32_t x, int32_t y) { return x >= 372 && x < 756 && y >= 691 && y < 723; }

bool BlastField::AcceptsClicks() const
{
    return running && !ended && !paused && !won && !fall.moving && !fall.busy && !risePending;
}

// Handles a click in one of three ways: on the bottom strip it asks for an early rise, on a
// removable group it scores and clears it, and elsewhere in the playable rows it shows a cross
// with the miss sound. Clicks beside the columns, or made while elements fall or a rise is
// pending, are dropped silently.
void BlastField::OnClick(int32_t x, int32_t y)
{
    const int32_t ox = x - kOriginX;
    const int32_t oy = y - kOriginY;
    if (ox < 0 || ox >= kColumns * kCell || ended) return;
    const int32_t column = ox / kCell;
    if (fall.moving || fall.busy || risePending) return;
    if (oy < 0 || oy / kCell > lastRow) {
        if (IsInBottomRowStrip(x, y)) {
            bottomRow.machine.SetPaused(true);
            RequestRise();
            // Undoes the pause made by RequestRise. No step is counted meanwhile, since BottomRow
            // skips Tick while risePending is set.
            bottomRow.machine.SetPaused(false);
        }
        return;
    }
    const int32_t row = oy / kCell;
    const CheckResult result = checker.CollectGroup(row, column);
    if (result.found) {
        score += result.score;
        ShowScoreText(ox, oy, result.score);
        gems += result.count;
        checker.ClearHighlight();
        hoverGroup = false;
        fall.Start();
        if (result.label == "super_bomb") {
            ++bombs;
            // The explosion is centred on the clicked cell: column 3, row 2 gives 112, 80 in field
            // coordinates.
            PlayBombExplosion(float(32 * column + 16), float(32 * row + 16));
        }
        RemoveGroup();
        return;
    }
    BlastPlaySound("SND_BLAST_MISS");
    CrossEffect* cross = crosses.Acquire();
    cross->x = ox;
    cross->y = oy;
    cross->Start();
}

void BlastField::ShowScoreText(int32_t ox, int32_t oy, int32_t points)
{
    FloatingUpResEffect* text = scoreTexts.Acquire();
    text->SetFont("FONT_MG_FLY_21");
    text->startX = float(ox);
    text->startY = float(oy);
    text->SetAmount(points, -1);
    text->Start();
}

void BlastField::PlayBombExplosion(float x, float y)
{
    NPyroEffect* effect = explosions.Acquire();
    effect->Init("MG_Bomb_Explosion", x, y);
    if (!effect->loaded) effect->LoadFile();
    effect->Start();
}

// Sends a comet for each removed element of the kind the level collects; other kinds only score.
// It reads checker.removed, so it has to run after CollectGroup and before another collection.
void BlastField::RemoveGroup()
{
    std::vector<RemovedRecord> kept;
    for (const RemovedRecord& record : checker.removed)
        if (record.kind == level.collectKind) kept.push_back(record);
    // Read once, so all comets of one click share a target. The target climbs as the bar fills: y
    // is 599 at fraction 0, 375 at a half and 151 at 1.
    const float p = resultRow->Fraction();
    for (const RemovedRecord& record : kept)
        LaunchComet(record.image, 285.0f, 599.0f - 448.0f * p, record.x + 16.0f, record.y + 16.0f);
}

// Takes the start in field coordinates and the target in screen coordinates; only the start is
// shifted by the field's origin. The comet comes from a pool and may still carry the effect of its
// last flight.
void BlastField::LaunchComet(Image* image, float targetX, float targetY, float startX, float startY)
{
    TargetParticle* comet = comets.Acquire();
    // The old carried effect is detached and deleted first, as the pointer is overwritten below
    // and the effect would leak.
    delete comet->DetachCarried();
    auto* effect = new NPyroEffect();
    effect->Init("CometBlast", 0.0f, 0.0f);
    if (!effect->loaded) effect->LoadFile();
    effect->Start();
    comet->carried = effect;
    comet->deathListener = resultRow.get();
    comet->startX = startX + float(kOriginX);
    comet->startY = startY + float(kOriginY);
    comet->targetX = targetX;
    comet->targetY = targetY;
    effect->x = comet->startX;
    effect->y = comet->startY;
    const float speed = BlastRandomFloat(10.0f, 15.0f) * 15.0f;
    // The angle lies between -45 and 90 degrees. With y growing downwards, -45 is up and to the
    // right and 90 is straight down, so a comet never starts to the left. The speed is 150 to 225.
    const float angle = -BlastRandomFloat(-90.0f, 45.0f) * kPi / 180.0f;
    comet->startVx = speed * std::cos(angle);
    comet->startVy = speed * std::sin(angle);
    comet->image = image;
    comet->ax = comet->ay = 0.0f;
    comet->attraction = 3000.0f;
    comet->damping = 0.99f;
    comet->startAngle = comet->angularVelocity = 0.0f;
    comet->startScale = 1.0f;
    comet->scaleSpeed = 0.0f;
    comet->fadeInSpeed = 0.0f;
    // The sway runs across the path (a target particle's sway has no phase of its own).
    comet->swayAmplitude = 8.0f;
    comet->swayFrequency = 8.0f;
    comet->swayPhase = BlastRandomFloat(0.0f, 2.0f * kPi);
    comet->Reset();
}

// Does not move the grid itself: the rise happens in OnStateFinished when the short state 2 runs
// out. Until then risePending blocks clicks and the step count.
void BlastField::RequestRise()
{
    machine.SetState(2, 1);
    bottomRow.machine.SetPaused(true);
    risePending = true;
}

bool BlastField::IsTopRowOccupied() const
{
    for (int32_t c = 0; c < kColumns; ++c)
        if (grid.At(0, c)) return true;
    return false;
}

// Carries out a requested rise, or puts it off while elements fall, or ends the game. Only state 2
// matters here.
void BlastField::OnStateFinished(NState* state)
{
    if (!state || state->id != 2) return;
    // A row that was waiting when the game ended never rises: the field is cleared or lost.
    if (ended) {
        risePending = false;
        return;
    }
    if (fall.moving || fall.busy) {
        // Enters state 2 again, so the request is retried until the fall is over.
        machine.SetState(2, 1);
        return;
    }
    // Checked before the shift, since a row already at the top has nowhere to go. Reaching the top
    // is therefore only a warning, with the sound at the end; the next rise loses the game if the
    // row is still occupied.
    if (IsTopRowOccupied()) {
        bottomRow.machine.SetPaused(true);
        OnTopReached();
        return;
    }
    BlastPlaySound("SND_BLAST_LINE_GENERATED");
    // Must come before Refill, which overwrites the twelve pointers of the waiting row.
    PlaceBottomRow(lastRow);
    bottomRow.Refill();
    grid.ShiftUp([](Element* element, int32_t newRow, int32_t newColumn, int32_t, int32_t) {
        SetElementRow(element, newRow, newColumn);
    });
    checker.ClearHighlight();
    bottomRow.machine.SetPaused(false);
    risePending = false;
    // Other elements now lie under the mouse, so the hover group is worked out again after the old
    // highlight is cleared.
    RefreshHover();
    NoteTopRow();
    if (IsTopRowOccupied()) BlastPlaySound("SND_BLAST_TOP_REACHED");
}

void BlastField::OnEffectComplete(std::string effectName, std::string, std::string)
{
    OnMoveLinesUpDone(effectName);
}

// Play begins here: once the opening move is over the offset is dropped, the step timer starts and
// running turns true. Other effect names are ignored.
void BlastField::OnMoveLinesUpDone(const std::string& effectName)
{
    if (effectName != "blast_move_lines_up") return;
    riseOffset = 0.0f;
    bottomRow.machine.SetState(1, level.stepTime);
    running = true;
}

// Ends the game as a win. The gameOver flag makes a second call do nothing, and ended keeps the
// bottom row from starting its timer again.
void BlastField::OnGoalReached()
{
    if (gameOver) return;
    gameOver = true;
    bottomRow.machine.SetPaused(true);
    bottomRow.machine.SetState(0, -1);
    ended = true;
    won = true;
    running = false;
    BurstAllElements();
    endSignals.Start();
    if (!dimmingStarted) {
        dimmingStarted = true;
        tweens.AddTween(dimmingTween);
    }
    NPlayer* player = NPlayer::Instance();
    // The running sounds are stopped before the win sounds start; the other way round they would
    // be cut off too.
    player->StopBackgroundSound();
    player->StopAllSounds();
    BlastPlaySound("SND_HAPPY");
    BlastPlaySound("SND_GAME_WIN");
    player->StopMusic();
}

// Empties the whole grid. Elements on the field leave a flying particle behind, but every element
// is released, and its cell is cleared so that no pointer to a pooled element remains.
void BlastField::BurstAllElements()
{
    for (Element*& element : grid.cells) {
        if (!element) continue;
        if (element->onField)
            LaunchBurstParticle(GetBlastTableImage(element->kind), element->x + 16.0f, element->y + 16.0f);
        element->onField = false;
        element->OnRelease();
        element = nullptr;
    }
}

void BlastField::LaunchBurstParticle(Image* image, float centreX, float centreY)
{
    auto* particle = new GParticle();
    movingItems.Add(particle);
    particle->floorY = 800.0f;
    const float speed = BlastRandomFloat(5.0f, 15.0f) * 20.0f;
    // Particles fan out from the middle: before the random 5 degrees either way, a centre at x 176
    // gives -90, straight up, while 16 gives about -108, leaning left, and 368 about -68, leaning
    // right.
    const float degrees = -(BlastRandomFloat(-5.0f, 5.0f) + 110.0f - 40.0f * centreX / 352.0f);
    const float angle = degrees * kPi / 180.0f;
    particle->startVx = speed * std::cos(angle);
    particle->startVy = speed * std::sin(angle);
    particle->startX = centreX + float(kOriginX);
    particle->startY = centreY + float(kOriginY);
    particle->image = image;
    particle->Reset();
}

// Signals of the "default" generator are either "win_effect" or a number that picks a firework, so
// "3" starts fireworks[3]. Text without leading digits or a number out of range is ignored.
void BlastField::OnSignal(std::string generatorName, std::string signalName)
{
    if (generatorName == "default") {
        if (signalName == "win_effect") {
            // The big win effect is kept for the first level not yet finished: with 6 finished
            // levels that is level 7. A replayed level gets the plain win length instead.
            if (level.index == storedFinishedCount + 1)
                winEffect.Start();
            else
                winLength = kWinLengthPlain;
            return;
        }
        char* end = nullptr;
        const long n = std::strtol(signalName.c_str(), &end, 10);
        if (end == signalName.c_str() || n < 0 || n >= long(fireworks.size())) return;
        NPyroEffect& firework = *fireworks[size_t(n)];
        if (!firework.loaded) firework.LoadFile();
        firework.Start();
        BlastPlaySound("SND_FINAL_FIREWORKS");
        return;
    }
    if (generatorName == "blink") {
        blinking = true;
        blinkPhase = 0.0f;
        // The blink fires once; RestartBlink has to be called to arm it again.
        blinkSignals.Stop();
        blinkSignals.Clear();
    }
}

void BlastField::OnTweenComplete(const tween::TweenerParam& param)
{
    // Sets the exact end value, whatever the last tween step left.
    if (param == dimmingTween) dimFactor = 1.0f;
}

void BlastField::RestartBlink()
{
    blinking = false;
    blinkPhase = 0.0f;
    // Clearing first keeps a second blink from being queued when this is called while one is still
    // waiting.
    blinkSignals.Clear();
    blinkSignals.AddSignal("blink_now", 3000);
    blinkSignals.Start();
}

void BlastField::FinishWin()
{
    winEffect.Stop();
    paused = true;
    StoreResult(false);
    if (IGameApp* app = GetGameApp()) app->ShowStatistics(screenLevel);
}

// Reports 1 for a skipped level and 2 for a won one, together with the counters of this round.
void BlastField::StoreResult(bool skipped)
{
    if (IGameApp* app = GetGameApp())
        app->StoreBlastResult(level.index, skipped ? 1 : 2, score, gems, bombs, gameTime);
}

// Ends the game as a loss. The field is paused before the dialog opens and is passed along;
// OnDialogResult acts on the choice made there.
void BlastField::OnTopReached()
{
    bottomRow.machine.SetPaused(true);
    bottomRow.machine.SetState(0, -1);
    ended = true;
    running = false;
    topRowReached = 0;
    BlastPlaySound("SND_GAME_OVER");
    NPlayer* player = NPlayer::Instance();
    player->StopMusic();
    player->StopBackgroundSound();
    paused = true;
    if (IGameApp* app = GetGameApp()) app->ShowTimeOutMini(this);
}

// Acts on the loss dialog only; other purposes and unknown answers return before the short sleep.
void BlastField::OnDialogResult(NDialog*, std::string purpose, std::string result)
{
    if (purpose != "timeoutmini") return;
    if (result != "to_map" && result != "replay" && result != "skip") return;
    plat::SleepMs(100);
    IGameApp* app = GetGameApp();
    if (!app) return;
    if (result == "to_map") {
        app->ShowMap(true);
    } else if (result == "replay") {
        app->ReplayLevel();
    } else {
        // The result must be stored before the count is compared, because a changed count is what
        // shows that the skip finished a new level. The comics number is the level divided by ten,
        // so level 27 opens "after_episode_comics_2".
        StoreResult(true);
        if (app->GetFinishedLevelCount() != storedFinishedCount) {
            char name[64];
            std::snprintf(name, sizeof name, "after_episode_comics_%d", int(level.index / 10));
            app->ShowComics(name);
        } else {
            app->ShowMap(true);
        }
    }
}

// A developer shortcut: a capital E fills the collection and sends the same goal event with the
// result row as sender.
void BlastField::OnChar(wchar_t ch)
{
    if (ch != L'E') return;
    IGameApp* app = GetGameApp();
    if (!app || !app->IsDeveloperMode()) return;
    resultRow->collected = resultRow->need;
    GetEventsManager()->Send(EventCode::BlastGoalReached, resultRow.get(), 0, 0);
}

} // namespace Kit
