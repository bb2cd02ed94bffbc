// The board's shake before a breakdown: a still snapshot of the scene drawn half transparent at a
// jittering offset for 1500 ms, then event 48.
#pragma once

#include "tavro/SharedPtr.h"

#include <cstdint>
#include <memory>

namespace Kit {

class Graphics;
class LevelBoard;
class MemoryImage;

class EarthQuake
{
public:
    static constexpr int32_t kSnapshotWidth = 1024;
    static constexpr int32_t kSnapshotHeight = 718;
    static constexpr int32_t kDurationMs = 1500;

    // Idle; makes the 1024 x 718 snapshot (no transparency, no alpha) and its drawing context.
    EarthQuake();
    virtual ~EarthQuake();
    EarthQuake(const EarthQuake&) = delete;
    EarthQuake& operator=(const EarthQuake&) = delete;

    // Takes a fresh snapshot of the board's scene and shakes for 1500 ms with the strength
    // (pixels); plays "SND_EARTHQUAKE". A start during a shake restarts it.
    void Start(LevelBoard* board, float shakeStrength);
    // Nothing while idle. The update after the last shaking one ends the shake and sends event 48.
    void Update(int32_t elapsedMs);
    // The snapshot colourised white at alpha 128, at the offsets.
    void Draw(Graphics* g);
    // No shake running; offsets, strength and timers zero.
    void Reset();

    SharedPtr<MemoryImage> snapshot;
    std::unique_ptr<Graphics> snapshotGraphics;
    int32_t durationMs = 0;
    int32_t elapsedMs = 0;
    float strength = 0.0f;
    float offsetX = 0.0f;
    float offsetY = 0.0f;
    bool active = false;
};

} // namespace Kit
