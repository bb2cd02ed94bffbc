#include "platform/sys/PixelMemory.h"

#include <sys/mman.h>

namespace plat {

void* AllocatePixels(size_t bytes)
{
    if (bytes < kHugePageBytes) return std::malloc(bytes ? bytes : 1);
    void* block = nullptr;
    if (posix_memalign(&block, kHugePageBytes, bytes) != 0) return nullptr;
#ifdef MADV_HUGEPAGE
    // Only the whole huge pages inside the block: the advice reaches no memory of anything else.
    // Refused advice (no huge pages on this system) leaves small pages.
    madvise(block, bytes & ~(kHugePageBytes - 1), MADV_HUGEPAGE);
#endif
    return block;
}

} // namespace plat
