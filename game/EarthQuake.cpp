/*
 * Shakes the picture of the board by drawing a still snapshot at offsets that jump with each
 * update. Start takes the snapshot and arms the timer, Update moves the offsets until the time is
 * up, and Draw paints the snapshot wherever the last update left it. The image and its drawing
 * context are made once and reused by later shakes.
 */
#include "game/EarthQuake.h"

#include "game/LevelBoard.h"
#include "game/NPlayer.h"
#include "effects/RenderTarget.h"

#include "duzeze/appframework/core/Color.h"
#include "duzeze/appframework/graphics/Graphics.h"
#include "tavro/EventCode.h"
#include "tavro/EventsManager.h"

#include <cmath>

namespace Kit {

EarthQuake::EarthQuake()
{
    snapshot = detail::MakeDisplayImage(kSnapshotWidth, kSnapshotHeight);
    snapshot->ForceAlphaFlags(false, false);
    snapshotGraphics.reset(snapshot->CreateGraphics());
}

EarthQuake::~EarthQuake()
{
    // The context draws into the image, so it goes first.
    snapshotGraphics.reset();
    snapshot.Reset();
}

void EarthQuake::Reset()
{
    offsetX = 0.0f;
    offsetY = 0.0f;
    durationMs = 0;
    strength = 0.0f;
    elapsedMs = 0;
    active = false;
}

void EarthQuake::Start(LevelBoard* board, float shakeStrength)
{
    Reset();
    // The scene's water background covers the whole snapshot.
    if (board) board->DrawSnapshot(snapshotGraphics.get());
    strength = shakeStrength;
    durationMs = kDurationMs;
    offsetX = 0.0f;
    offsetY = 0.0f;
    elapsedMs = 0;
    active = true;
    NPlayer::Instance()->PlaySound("SND_EARTHQUAKE");
}

void EarthQuake::Update(int32_t ms)
{
    if (!active) return;
    // Tested before the time is added: with 100 ms updates the fifteenth reaches 1500 and still
    // shakes, and the sixteenth ends it.
    if (elapsedMs >= durationMs) {
        // Idle before the event goes out, so a listener that calls Start again does not have its
        // new shake wiped.
        Reset();
        GetEventsManager()->Send(int32_t(EventCode::EarthquakeEnded), this, 0, 0);
        return;
    }
    elapsedMs += ms;
    // Whole-number arguments in radians; the sines narrowed to float before the strength applies.
    offsetX = float(std::sin(double(80 * elapsedMs))) * strength;
    offsetY = float(std::sin(double(45 * elapsedMs))) * strength;
}

void EarthQuake::Draw(Graphics* g)
{
    g->PushState();
    g->SetColorizeImages(true);
    g->SetColor(Color(255, 255, 255, 128));
    g->DrawImageF(snapshot.Get(), offsetX, offsetY);
    g->PopState();
}

} // namespace Kit
