// Fuzzes the blast levels reader: any bytes, the indices 0, 10 and 40; a level that is not found
// leaves the caller's record exactly as it was.
#include "game/blast/BlastLevel.h"

#include <cstddef>
#include <cstdint>

namespace {

bool Same(const Kit::BlastLevel& a, const Kit::BlastLevel& b)
{
    return a.stepTime == b.stepTime && a.needCount == b.needCount && a.startLines == b.startLines &&
           a.index == b.index && a.forcedBonusKind == b.forcedBonusKind && a.collectKind == b.collectKind &&
           a.taskTextId == b.taskTextId && a.plainKinds.values == b.plainKinds.values &&
           a.plainKinds.weights == b.plainKinds.weights && a.bonusKinds.values == b.bonusKinds.values &&
           a.bonusKinds.weights == b.bonusKinds.weights;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    for (int32_t index : {0, 10, 40}) {
        Kit::BlastLevel marked;
        marked.stepTime = 7;
        marked.taskTextId = "KEEP";
        marked.plainKinds.Set({3}, {9});
        const Kit::BlastLevel before = marked;
        if (Kit::ReadBlastLevelFromBytes(data, size, index, marked)) {
            // A found level's weights are never negative and sum to its total.
            int64_t sum = 0;
            for (int32_t w : marked.plainKinds.weights) {
                if (w < 0) __builtin_trap();
                sum += w;
            }
            if (sum != marked.plainKinds.total) __builtin_trap();
            if (marked.plainKinds.values.size() != marked.plainKinds.weights.size()) __builtin_trap();
        } else if (!Same(before, marked)) {
            __builtin_trap();
        }
    }
    return 0;
}
