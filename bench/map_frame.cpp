// One frame of the world map (the shipped map: 40 points, the decorations at half size, the water
// with its caustics at alpha 80) drawn by the map field into a 1024 x 768 memory image, and the
// caustic pass alone beside pixman compositing the same tiled frame over the same picture
// (OVER with a solid mask of alpha 80). Prints ms and the ratio.
#include "bench/BenchMain.h"
#include "bench/BenchMapScreen.h"
#include "bench/FrameTimes.h"
#include "game/WaterBG.h"

#include "duzeze/appframework/graphics/Graphics.h"
#include "duzeze/appframework/graphics/MemoryImage.h"

#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using benchmap::kH;
using benchmap::kW;

// The map screen, its field updated for a second so that everything on it has started.
struct Map : benchmap::MapScreen
{
    bool ok = false;

    Map()
    {
        if (!Open()) return;
        for (int i = 0; i < 100; ++i)
            field->OnUpdate();
        ok = true;
    }
};

Map* Ready(benchmark::State& state)
{
    static Map map;
    if (!map.ok)
        state.SkipWithError("the map could not be set up");
    return map.ok ? &map : nullptr;
}

void MapFrame(benchmark::State& state)
{
    Map* map = Ready(state);
    if (!map)
        return;
    Kit::MemoryImage canvas;
    std::vector<uint32_t> black(size_t(kW) * kH, 0xFF000000u);
    canvas.SetPixels(black.data(), kW, kH, true);
    for (auto _ : state) {
        Kit::Graphics g(&canvas);
        map->field->OnDraw(&g);
        benchmark::DoNotOptimize(canvas.GetPixels());
    }
}

// The water's caustic pass as the water draws it: the frame tiled over the picture's rows,
// colourised white at alpha 80.
void CausticsOurs(benchmark::State& state)
{
    Map* map = Ready(state);
    if (!map)
        return;
    Kit::WaterBG& water = *map->field->water;
    Kit::Image* frame = water.causticFrames[0];
    Kit::MemoryImage canvas;
    std::vector<uint32_t> picture(size_t(water.baseWidth) * size_t(water.baseHeight), 0xFF336699u);
    canvas.SetPixels(picture.data(), water.baseWidth, water.baseHeight, true);
    for (auto _ : state) {
        Kit::Graphics g(&canvas);
        g.SetColorizeImages(true);
        g.SetColor(Kit::Color(255, 255, 255, water.causticAlpha));
        for (int32_t y = 0; y < water.baseHeight; y += water.causticHeight)
            for (int32_t x = 0; x < water.baseWidth; x += water.causticWidth)
                g.DrawImage(frame, x, y);
        benchmark::DoNotOptimize(canvas.GetPixels());
    }
}


void CausticsPixman(benchmark::State& state)
{
    Map* map = Ready(state);
    if (!map)
        return;
    Kit::WaterBG& water = *map->field->water;
    auto* frame = dynamic_cast<Kit::MemoryImage*>(water.causticFrames[0]);
    if (!frame) {
        state.SkipWithError("the caustic frame is not a memory image");
        return;
    }
    std::vector<uint32_t> tile = benchsupport::Premultiplied(*frame);
    std::vector<uint32_t> out(size_t(water.baseWidth) * size_t(water.baseHeight), 0xFF336699u);
    pixman_image_t* t = pixman_image_create_bits(PIXMAN_a8r8g8b8, frame->mWidth, frame->mHeight, tile.data(), frame->mWidth * 4);
    pixman_image_set_repeat(t, PIXMAN_REPEAT_NORMAL);
    const pixman_color_t alpha = {0, 0, 0, uint16_t(water.causticAlpha * 257)};
    pixman_image_t* mask = pixman_image_create_solid_fill(&alpha);
    pixman_image_t* dst = pixman_image_create_bits(PIXMAN_x8r8g8b8, water.baseWidth, water.baseHeight, out.data(), water.baseWidth * 4);
    for (auto _ : state) {
        pixman_image_composite32(PIXMAN_OP_OVER, t, mask, dst, 0, 0, 0, 0, 0, 0, water.baseWidth, water.baseHeight);
        benchmark::DoNotOptimize(out.data());
    }
    for (pixman_image_t* image : {t, mask, dst})
        pixman_image_unref(image);
}


} // namespace

int main(int argc, char** argv)
{
    benchmark::RegisterBenchmark("map/frame", MapFrame)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("caustics/ours", CausticsOurs)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("caustics/pixman", CausticsPixman)->Unit(benchmark::kMillisecond);
    benchsupport::Initialize(&argc, argv);
    benchsupport::FrameTimes collector;
    benchsupport::RunSpecified(&collector, argv);
    auto ms = [&](const char* name) {
        auto it = collector.wallMs.find(name);
        return it == collector.wallMs.end() ? std::nan("") : it->second;
    };
    std::printf("\nworld map, %dx%d memory image; wall ms\n", kW, kH);
    std::printf("%-30s %8.3f ms  goal under 8 ms\n", "map frame (NMapField::OnDraw)", ms("map/frame"));
    std::printf("%-30s %8.3f ms  pixman %8.3f ms  ratio ours/pixman %5.2f  goal at most 1\n", "caustic pass, alpha 80",
                ms("caustics/ours"), ms("caustics/pixman"), ms("caustics/ours") / ms("caustics/pixman"));
    return 0;
}
