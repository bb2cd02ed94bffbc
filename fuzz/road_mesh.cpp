// Feeds arbitrary road points (any float, kinds of every value) to the level road: the spline
// fit and sampling, the band, the matching of the points, the sections, the relief over a height
// texture of arbitrary heights, and the drawing of every section.
#include "game/RoadPoint.h"
#include "game/road/Road.h"

#include "duzeze/appframework/app/AppBase.h"
#include "duzeze/appframework/files/ImageLib.h"
#include "duzeze/appframework/graphics/Graphics.h"
#include "duzeze/appframework/graphics/MemoryImage.h"
#include "duzeze/appframework/raster/TriangleFill.h"
#include "duzeze/appframework/resources/ResourceManager.h"
#include "tavro/FatalDataError.h"

#include "FuzzFile.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

struct Fixture
{
    Kit::AppBase app;
    std::unique_ptr<Kit::Road> road;
    Kit::MemoryImage empty, normal, delimiter;
    Kit::MemoryImage canvas;

    Fixture()
    {
        // The road looks its marker image up in the application's resources.
        const auto folder = std::filesystem::path(FuzzScratchFolder()) / "road";
        std::filesystem::create_directories(folder);
        ImageLib::Image dot(4, 4);
        dot.mBits.assign(16, 0xFF808080u);
        ImageLib::WritePNGImage((folder / "dot.png").string(), dot);
        {
            std::ofstream manifest(folder / "manifest.xml", std::ios::binary);
            manifest << "<ResourceManifest><Resources id=\"ROAD\"><SetDefaults path=\"" << folder.string()
                     << "\" idprefix=\"\"/><Image id=\"IMAGE_II_ROAD_POINTS\" path=\"dot.png\" cols=\"4\"/>"
                        "</Resources></ResourceManifest>";
        }
        app.mResourceManager->ParseManifestFile((folder / "manifest.xml").string());
        app.mResourceManager->LoadResources("ROAD");
        Kit::InitTriangleFillTable();
        road = std::make_unique<Kit::Road>();
        Fill(empty, 8, 16, 0xFF20C020u);
        Fill(normal, 8, 16, 0xFFA08050u);
        Fill(delimiter, 8, 16, 0xFFE0D040u);
        Fill(canvas, 96, 64, 0xFF000000u);
        std::filesystem::remove_all(folder);
    }
    static void Fill(Kit::MemoryImage& image, int w, int h, uint32_t argb)
    {
        std::vector<uint32_t> pixels(size_t(w) * size_t(h), argb);
        image.SetPixels(pixels.data(), w, h, true);
    }
};

template <class T> T Take(const uint8_t*& data, size_t& size)
{
    T value{};
    if (size >= sizeof(T)) {
        std::memcpy(&value, data, sizeof(T));
        data += sizeof(T);
        size -= sizeof(T);
    }
    return value;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Fixture* fixture = new Fixture();
    Kit::SetFatalDataErrorHook(&Kit::ThrowFatalDataError);
    // A height texture of arbitrary size (narrower or shorter than the road's) and heights.
    const int heightWidth = 1 + Take<uint8_t>(data, size) % 12;
    const int heightRows = 1 + Take<uint8_t>(data, size) % 20;
    Kit::MemoryImage height;
    std::vector<uint32_t> heights(size_t(heightWidth) * size_t(heightRows));
    for (uint32_t& pixel : heights)
        pixel = Take<uint32_t>(data, size);
    height.SetPixels(heights.data(), heightWidth, heightRows, true);
    const bool withHeight = Take<uint8_t>(data, size) & 1;

    // The points: raw floats (infinite and not-a-number ones included) or small whole numbers.
    const bool raw = Take<uint8_t>(data, size) & 1;
    std::vector<RoadPoint> points;
    while (size > 0 && points.size() < 60) {
        RoadPoint p;
        if (raw) {
            p.x = Take<float>(data, size);
            p.y = Take<float>(data, size);
        } else {
            p.x = float(Take<int16_t>(data, size) % 2048);
            p.y = float(Take<int16_t>(data, size) % 2048);
        }
        p.kind = int32_t(Take<uint8_t>(data, size) % 6);
        points.push_back(p);
    }

    Kit::Road& road = *fixture->road;
    try {
        road.Build("road", points, &fixture->empty, &fixture->normal, &fixture->delimiter,
                   withHeight ? &height : nullptr);
    } catch (const Kit::FatalDataException&) {
        // Points without a sample of their own: the level is broken, the road stays usable.
    }
    road.SelectNextSection();
    for (int32_t i = -1; i <= int32_t(road.sections.size()); ++i) {
        (void)road.GetSectionCenter(i);
        (void)road.FindEmptySectionAt(i * 16, i * 8);
    }
    (void)road.GetBridgeBeforeNextSection();
    (void)road.GetLastBuiltSectionCenter();
    Kit::Graphics g(&fixture->canvas);
    road.Draw(&g, true);
    if (!road.sections.empty()) {
        road.sections[0]->busy = true;
        road.Draw(&g, false);
    }
    return 0;
}
