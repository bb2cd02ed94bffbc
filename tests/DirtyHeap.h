#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

// Leaves freed heap blocks of this size full of a pattern, for the next block of that size: memory
// that is handed out and not written then shows the pattern rather than the zero of fresh memory.
inline void DirtyTheHeap(size_t bytes)
{
    for (int i = 0; i < 4; ++i) {
        void* block = std::malloc(bytes);
        ASSERT_NE(block, nullptr);
        std::memset(block, 0xA5, bytes);
        std::free(block);
    }
}
