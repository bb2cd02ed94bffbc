// The fish of a level.
#include "game/managers/FishManager.h"

#include "game/ItemTemplate.h"
#include "game/LevelBoard.h"
#include "game/items/Animation.h"

#include "duzeze/appframework/core/Random.h"
#include "duzeze/appframework/core/Trace.h"
#include "tavro/EventsManager.h"

namespace Kit {

namespace detail {
namespace {

// A draw from the range; a range written the wrong way round gives its lower end.
int32_t IntervalFrom(int32_t low, int32_t high)
{
    return high < low ? low : RandomInt(low, high);
}

} // namespace
} // namespace detail

FishManager::~FishManager() = default;

void FishManager::Init(LevelBoard* owner)
{
    BaseManager::Init(owner);
    fish.clear();
    if (board) {
        for (const SharedPtr<LevelItem>& item : board->fishAnimations) {
            SharedPtr<Animation> animation = item.DynamicCast<Animation>();
            // Entries that are not animations are skipped, so Update can use the list without
            // checking for null.
            if (!animation) continue;
            // Frozen, its pause counted as done: released, it jumps at once.
            animation->singleShot = true;
            animation->pauseTime = animation->pauseLength;
            animation->running = false;
            fish.push_back(animation);
        }
    }
    waited = 0;
    SharedPtr<ItemTemplate> found = board ? board->GetTemplate("fishes1") : SharedPtr<ItemTemplate>();
    idle = !found;
    if (idle) {
        TraceToFile("FishManager: the level's templates lack \"fishes1\"; the fish stay still");
    } else {
        intervalMin = StringToInt(found->GetGameValue("no_anim_time_min"));
        intervalMax = StringToInt(found->GetGameValue("no_anim_time_max"));
        // The first interval is drawn here, so even the first jump comes at a random time.
        interval = detail::IntervalFrom(intervalMin, intervalMax);
    }
    GetEventsManager()->AddListener(this);
}

void FishManager::Update(int32_t elapsedMs)
{
    if (idle) return;
    // The jump comes one update after the interval is filled: with an interval of 500 and steps of
    // 200 ms, three updates reach 600 and the fourth starts the jump.
    if (waited < interval) {
        waited += elapsedMs;
        return;
    }
    // Must come before the draw below, which needs at least one fish.
    if (fish.empty()) return;
    interval = detail::IntervalFrom(intervalMin, intervalMax);
    // Time beyond the interval is dropped, not carried over. The draw below ignores earlier ones,
    // so the same fish may jump twice running.
    waited = 0;
    Animation& chosen = *fish[size_t(RandomInt(0, int32_t(fish.size()) - 1))];
    // With the pause set to its full length, the fish starts without waiting; singleShot keeps it
    // to one jump.
    chosen.pauseTime = chosen.pauseLength;
    chosen.singleShot = true;
    chosen.running = true;
}

} // namespace Kit
