// Effects: loading and starting a scripted effect from the kept script beside pugixml parsing the
// same file afresh, and one update of 1000 effects playing two tweens each (time per effect and heap
// allocations per update, which should be none).
#include "tavro/effects/BaseEffect.h"
#include "tavro/effects/xml/XmlEffect.h"

#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

// Every heap block of the process passes here: the count is what a step costs in allocations.
namespace {
std::atomic<long> gAllocations{0};
}
extern "C" void* __libc_malloc(size_t size);
extern "C" void* __libc_calloc(size_t count, size_t size);
extern "C" void* __libc_realloc(void* block, size_t size);
extern "C" void* malloc(size_t size)
{
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_malloc(size);
}
extern "C" void* calloc(size_t count, size_t size)
{
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_calloc(count, size);
}
extern "C" void* realloc(void* block, size_t size)
{
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_realloc(block, size);
}

namespace {

// The scripts are read from the source tree's res/.
void EnterSourceTree()
{
    static bool done = false;
    if (!done) std::filesystem::current_path(QUORVALE_SOURCE_DIR);
    done = true;
}

void BM_XmlEffectLoadAndStartFromCache(benchmark::State& state)
{
    EnterSourceTree();
    Kit::XmlEffect effect;
    effect.Load("res_in"); // the first load reads the file; the timed ones use the kept script
    for (auto _ : state) {
        effect.Load("res_in");
        effect.Start();
        benchmark::DoNotOptimize(effect.alpha);
    }
}
BENCHMARK(BM_XmlEffectLoadAndStartFromCache);

void BM_PugixmlParseOfTheSameFile(benchmark::State& state)
{
    EnterSourceTree();
    for (auto _ : state) {
        pugi::xml_document doc;
        pugi::xml_parse_result result = doc.load_file("res/animations/res_in.xml");
        benchmark::DoNotOptimize(result.status);
    }
}
BENCHMARK(BM_PugixmlParseOfTheSameFile);

void BM_BaseEffectUpdate1000Effects(benchmark::State& state)
{
    constexpr int kEffects = 1000;
    std::vector<std::unique_ptr<Kit::BaseEffect>> effects;
    std::vector<tween::TweenerParam> tweens;
    for (int i = 0; i < kEffects; ++i) {
        auto e = std::make_unique<Kit::BaseEffect>();
        tween::TweenerParam move(1e9f, tween::SINE, tween::EASE_IN_OUT);
        move.AddProperty(&e->mOffset.x, 500.0f);
        tween::TweenerParam fade(1e9f, tween::QUAD, tween::EASE_OUT);
        fade.AddProperty(&e->mAlpha, 0.0f);
        e->mTweener.AddTween(move);
        e->mTweener.AddTween(fade);
        e->Start();
        e->Update(10); // first steps: the start notices and the step lists' first growth
        effects.push_back(std::move(e));
    }
    long allocations = 0;
    long steps = 0;
    for (auto _ : state) {
        const long before = gAllocations.load(std::memory_order_relaxed);
        for (auto& e : effects)
            e->Update(10);
        allocations += gAllocations.load(std::memory_order_relaxed) - before;
        ++steps;
    }
    state.counters["ns_per_effect"] = benchmark::Counter(
        double(kEffects), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["allocs_per_step"] = steps ? double(allocations) / double(steps) : 0.0;
}
BENCHMARK(BM_BaseEffectUpdate1000Effects);

} // namespace

BENCHMARK_MAIN();
