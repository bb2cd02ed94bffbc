// The bird that flies over a level from time to time, with its shadow on the ground, along one of
// four diagonal routes across the board.
#pragma once

#include "game/managers/BaseManager.h"

#include <cstdint>
#include <memory>

namespace Kit {

class Image;
class MultiAnimObject;

// One of the bird's four routes: where it starts, which way it flies and which row of its strip
// it shows. Routes 0 and 1 start in the upper half and fly down, 2 and 3 start in the lower half
// and fly up; the even ones come from the left.
struct BirdRoute
{
    bool fromLeft = true;     // starts at x -w (else 1024 + w)
    bool startsHigh = true;   // starts at a y of 0 to 359 (else 359 to 718)
    float velocityX = 0.0f;   // pixels per second
    float velocityY = 0.0f;
    int32_t imageRow = 0;

    // The route's entry (0 to 3; others are taken modulo 4).
    static BirdRoute Of(int32_t route);
};

class BirdManager : public BaseManager
{
public:
    // The shadow lies this far left of and below the bird.
    static constexpr float kShadowDx = -53.0f;
    static constexpr float kShadowDy = 153.0f;

    BirdManager();
    ~BirdManager() override;

    // Reads the "bird" template and waits its start latency; a level without the template has no
    // bird (one trace line says so). Registers for events.
    void Init(LevelBoard* owner) override;
    // Waits, or moves the flying bird until it has left the board.
    void Update(int32_t elapsedMs) override;
    // Takes off on the route: its start, velocity and strip row, gliding and flapping in turn.
    void Launch(int32_t newRoute);
    // Lands the bird out of sight and draws the wait until the next flight.
    void EndFlight();
    // The bird and its shadow; nothing before the first flight.
    void Draw(Graphics& g) override;

    // The bird's cel and its position, as drawn.
    float BirdX() const;
    float BirdY() const;

    bool idle = true; // no "bird" template: nothing flies
    int32_t waitMin = 0;
    int32_t waitMax = 0;
    int32_t wait = 0;
    int32_t waited = 0;
    int32_t startLatency = 0;
    Image* birdImage = nullptr;
    bool flying = false;
    bool launched = false; // a flight has started
    int32_t route = 0;
    float velocityX = 0.0f;
    float velocityY = 0.0f;
    std::unique_ptr<MultiAnimObject> animation;
    Image* shadowImage = nullptr;
};

} // namespace Kit
