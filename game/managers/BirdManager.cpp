// The bird over the level.
#include "game/managers/BirdManager.h"

#include "game/AnimObject.h"
#include "game/ItemTemplate.h"
#include "game/LevelBoard.h"
#include "game/MultiAnimObject.h"

#include "duzeze/appframework/app/AppBase.h"
#include "duzeze/appframework/core/Random.h"
#include "duzeze/appframework/core/Trace.h"
#include "duzeze/appframework/graphics/Image.h"
#include "tavro/EventsManager.h"

namespace Kit {

namespace detail {
namespace {

// The board's extent the routes are laid out on: the bird starts a cel beyond the left or right
// edge and is gone once it has passed these rows.
constexpr int32_t kRouteRight = 1024;
constexpr int32_t kRouteMiddle = 359;
constexpr int32_t kRouteBottom = 718;
// Speeds in pixels per second, 60 across and 40 up or down. A bird that starts at y 359 and flies
// down needs about 9 seconds to reach 718 and covers about 540 pixels sideways meanwhile.
constexpr float kSpeedX = 3.0f * 20.0f;
constexpr float kSpeedY = 2.0f * 20.0f;

// The glide between the flaps.
constexpr int32_t kGlideFrame = 2;
constexpr int32_t kGlideMinMs = 2000;
constexpr int32_t kGlideMaxMs = 4000;
constexpr int32_t kFlapsPerGlide = 3;

int32_t ValueInt(const ItemTemplate& t, const char* key)
{
    return StringToInt(t.GetGameValue(key));
}

// A draw from the range; a range written the wrong way round gives its lower end.
int32_t DrawFrom(int32_t low, int32_t high)
{
    return high < low ? low : RandomInt(low, high);
}

} // namespace
} // namespace detail

BirdRoute BirdRoute::Of(int32_t route)
{
    BirdRoute r;
    // The double modulo also brings negative numbers into 0 to 3: -1 % 4 is -1, plus 4 is 3. The
    // strip row, last in each entry, is not the route number: routes 0 and 1 show rows 1 and 0.
    switch (((route % 4) + 4) % 4) {
    case 0: r = {true, true, detail::kSpeedX, detail::kSpeedY, 1}; break;
    case 1: r = {false, true, -detail::kSpeedX, detail::kSpeedY, 0}; break;
    case 2: r = {true, false, detail::kSpeedX, -detail::kSpeedY, 2}; break;
    default: r = {false, false, -detail::kSpeedX, -detail::kSpeedY, 3}; break;
    }
    return r;
}

// The animation exists from construction on, so BirdX and BirdY can be read before the first
// flight.
BirdManager::BirdManager() : animation(std::make_unique<MultiAnimObject>()) {}

BirdManager::~BirdManager() = default;

void BirdManager::Init(LevelBoard* owner)
{
    BaseManager::Init(owner);
    flying = false;
    launched = false;
    waited = 0;
    animation->Reset();
    SharedPtr<ItemTemplate> found = board ? board->GetTemplate("bird") : SharedPtr<ItemTemplate>();
    idle = !found;
    if (idle) {
        TraceToFile("BirdManager: the level's templates lack \"bird\"; no bird flies");
    } else {
        const ItemTemplate& t = *found;
        startLatency = detail::ValueInt(t, "start_latency");
        waitMin = detail::ValueInt(t, "no_anim_time_min");
        waitMax = detail::ValueInt(t, "no_anim_time_max");
        birdImage = LookupImage(t.GetAttribute("image"), true);
        shadowImage = LookupImage(t.GetAttribute("image_shadow"), true);
        // Only the first wait is the fixed latency; EndFlight draws the later ones from waitMin
        // and waitMax.
        wait = startLatency;
    }
    GetEventsManager()->AddListener(this);
}

void BirdManager::Update(int32_t elapsedMs)
{
    if (idle) return;
    if (!flying) {
        // The launch comes one update after the wait is filled: with a wait of 1000 and steps of
        // 200 ms, five updates fill it and the sixth launches.
        if (waited < wait)
            waited += elapsedMs;
        else
            Launch(RandomInt(0, 3));
        return;
    }
    animation->Update(elapsedMs);
    // Scaling by the elapsed time keeps the speed independent of the update rate: a step of 50 ms
    // moves the bird 3 pixels across and 2 up or down.
    const double dt = double(elapsedMs) / 1000.0;
    animation->x += float(double(velocityX) * dt);
    animation->y += float(double(velocityY) * dt);
    // Going down, the flight ends one cel height below 718. Going up, it needs 153 pixels more,
    // the distance of the shadow below the bird, so the shadow has left the top as well: with a
    // cel 100 high, the limit is -253.
    const int32_t h = birdImage ? birdImage->GetCelHeight() : 0;
    // Only the height ends a flight: the routes are steep enough to leave the sides first.
    if (route < 2 ? animation->y > float(detail::kRouteBottom + h) : animation->y < float(-153 - h))
        EndFlight();
}

// The launched flag stays set, so Draw goes on drawing the bird and its shadow at their last
// position, out of sight, until the next Launch moves them.
void BirdManager::EndFlight()
{
    flying = false;
    wait = detail::DrawFrom(waitMin, waitMax);
    waited = 0;
}

void BirdManager::Launch(int32_t newRoute)
{
    const BirdRoute r = BirdRoute::Of(newRoute);
    // Stored in the range 0 to 3, because Update takes a route below 2 as flying down.
    route = ((newRoute % 4) + 4) % 4;
    velocityX = r.velocityX;
    velocityY = r.velocityY;

    AnimPartDesc glide(birdImage, -1, -1);
    glide.sequence = r.imageRow;
    glide.startFrame = detail::kGlideFrame;
    glide.startDelayMin = detail::kGlideMinMs;
    glide.startDelayMax = detail::kGlideMaxMs;
    glide.still = true;
    AnimPartDesc flap(birdImage, -1, -1);
    flap.sequence = r.imageRow;

    flying = true;
    launched = true;
    const int32_t w = birdImage ? birdImage->GetCelWidth() : 0;
    // A full cel width outside the board, so the bird does not pop into view: a cel 100 wide
    // starts at -100 or 1124.
    const int32_t startX = r.fromLeft ? -w : detail::kRouteRight + w;
    const int32_t startY = r.startsHigh ? RandomInt(0, detail::kRouteMiddle)
                                        : RandomInt(detail::kRouteMiddle, detail::kRouteBottom);
    // Reset precedes the new position and parts, as each launch pushes its own four parts, one
    // glide and three flaps. Start follows once they are in place.
    animation->Reset();
    animation->x = float(startX);
    animation->y = float(startY);
    animation->parts.push_back(glide);
    for (int32_t i = 0; i < detail::kFlapsPerGlide; ++i)
        animation->parts.push_back(flap);
    animation->Start();
}

void BirdManager::Draw(Graphics& g)
{
    // Before its first flight the bird is nowhere, and neither is its shadow.
    if (idle || !launched) return;
    animation->Draw(&g);
    // The shadow takes the row and frame of the bird, so both beat their wings together. A bird at
    // (500, 300) has its shadow at (447, 453).
    detail::DrawAnimCel(&g, shadowImage, animation->frameCount, animation->current.sequence,
                        animation->GetFrame(), animation->x + kShadowDx, animation->y + kShadowDy);
}

float BirdManager::BirdX() const { return animation->x; }

float BirdManager::BirdY() const { return animation->y; }

} // namespace Kit
