// What the frame benchmarks share: a memory image's pixels premultiplied for pixman, a console
// reporter that keeps each case's wall and CPU time in ms (the median of the repetitions when there
// are some) for the table printed after the runs, and level 1's data and resources loaded as the
// level screen loads them.
#pragma once

#include "game/LevelData.h"

#include "duzeze/appframework/graphics/MemoryImage.h"
#include "duzeze/appframework/resources/ResourceManager.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace benchsupport {

inline std::vector<uint32_t> Premultiplied(const uint32_t* px, size_t count)
{
    std::vector<uint32_t> out(count);
    for (size_t i = 0; i < out.size(); ++i) {
        const uint32_t p = px[i], a = p >> 24;
        const uint32_t r = ((p >> 16) & 0xFF) * a / 255, gr = ((p >> 8) & 0xFF) * a / 255,
                       b = (p & 0xFF) * a / 255;
        out[i] = (a << 24) | (r << 16) | (gr << 8) | b;
    }
    return out;
}
inline std::vector<uint32_t> Premultiplied(const std::vector<uint32_t>& px)
{
    return Premultiplied(px.data(), px.size());
}
inline std::vector<uint32_t> Premultiplied(Kit::MemoryImage& image)
{
    return Premultiplied(image.GetPixels(), size_t(image.mWidth) * size_t(image.mHeight));
}

class FrameTimes : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs) {
            if (r.iterations <= 0)
                continue;
            const double unit = r.time_unit == benchmark::kMillisecond   ? 1.0
                                : r.time_unit == benchmark::kMicrosecond ? 1e-3
                                                                         : 1e-6;
            const std::string name = r.run_name.str();
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median") {
                medians.insert(name);
                wallMs[name] = r.GetAdjustedRealTime() * unit;
                cpuMs[name] = r.GetAdjustedCPUTime() * unit;
            } else if (r.run_type == Run::RT_Iteration && !medians.count(name)) {
                wallMs[name] = r.GetAdjustedRealTime() * unit;
                cpuMs[name] = r.GetAdjustedCPUTime() * unit;
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    std::map<std::string, double> wallMs, cpuMs;

private:
    std::set<std::string> medians;
};

// Reads the manifest and level 1's file, and loads the groups the level screen needs.
inline bool LoadLevelOne(Kit::ResourceManager& rm, LevelData& data)
{
    if (!rm.ParseManifestFile("res\\xml\\resources.xml") || !LoadLevelData(data, 1, "01"))
        return false;
    for (const std::string& group : {std::string("INGAME_INTERFACE"), std::string("LEVELS_SHARED"),
                                     std::string("TUTORIAL"), data.episodeSection, data.resSection})
        if (!rm.LoadResources(group))
            return false;
    return true;
}

} // namespace benchsupport
