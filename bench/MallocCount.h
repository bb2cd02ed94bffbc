// Counting every malloc of a benchmark program while counting is on (operator new ends in
// malloc). It replaces malloc itself, so exactly one file of a program includes it.
#pragma once

#include <atomic>
#include <cstddef>

extern "C" void* __libc_malloc(size_t size);
namespace {
std::atomic<bool> gCounting{false};
std::atomic<long> gMallocs{0};
} // namespace
extern "C" void* malloc(size_t size)
{
    if (gCounting.load(std::memory_order_relaxed)) gMallocs.fetch_add(1, std::memory_order_relaxed);
    return __libc_malloc(size);
}
