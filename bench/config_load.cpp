// Reading "config.ini": the settings of a start (ten keys looked up by name) from files of 1,000
// to 200,000 keys, through the application object, beside the same lookups in a std::map.
#include "duzeze/appframework/app/AppBase.h"
#include "duzeze/appframework/core/Common.h"

#include "platform/sys/Files.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <map>
#include <string>
#include <unistd.h>

namespace {

// Two benchmarks look up the same ten keys in the same generated text. The first writes the text
// to a temporary folder, points the application data folder there and reads through a new
// application object in each iteration, so the object's set-up and teardown are timed too. The
// second parses the text from memory into a std::map, so its figure holds no file access.
const char* const kKeys[] = {"MusicVolume", "SfxVolume", "Muted", "ScreenMode", "MouseSensitivity",
                             "AspectCorrection", "PreferredX", "PreferredY", "CustomCursors", "UserName"};

// The ten wanted keys follow the numbered ones, so a front-to-back scan passes every filler line
// first; 1000 gives 1,010 lines.
std::string ConfigText(int64_t keys)
{
    std::string text;
    for (int64_t i = 0; i < keys; ++i)
        text += "Key" + std::to_string(i) + "=" + std::to_string(i) + "\r\n";
    for (const char* key : kKeys)
        text += std::string(key) + "=1\r\n";
    return text;
}

void BM_ConfigStartReads(benchmark::State& state)
{
    char tmpl[] = "/tmp/quorvale_bench_config_XXXXXX";
    if (!mkdtemp(tmpl)) {
        state.SkipWithError("no temporary folder");
        return;
    }
    const std::string folder = std::string(tmpl) + "/";
    plat::WriteFileAtomic(folder + "config.ini", ConfigText(state.range(0)));
    SetAppDataFolder(folder);
    for (auto _ : state) {
        Kit::AppBase app; // a fresh object reads the file afresh
        int32_t value = 0;
        for (const char* key : kKeys)
            benchmark::DoNotOptimize(app.ConfigReadInt(key, value));
    }
    SetAppDataFolder("");
    plat::RemoveTree(tmpl);
}
BENCHMARK(BM_ConfigStartReads)->Arg(1000)->Arg(10000)->Arg(200000)->Unit(benchmark::kMillisecond);

void BM_StdMapReference(benchmark::State& state)
{
    const std::string text = ConfigText(state.range(0));
    for (auto _ : state) {
        std::map<std::string, std::string> table;
        size_t start = 0;
        while (start < text.size()) {
            // For "Key7=7\r\n" at start 0, eq is 4 and end is 6: the value is 6 - 4 - 1 = 1
            // character long and the next line starts at 8.
            const size_t end = text.find("\r\n", start);
            const size_t eq = text.find('=', start);
            table.emplace(text.substr(start, eq - start), text.substr(eq + 1, end - eq - 1));
            start = end + 2;
        }
        for (const char* key : kKeys)
            benchmark::DoNotOptimize(table.find(key));
    }
}
BENCHMARK(BM_StdMapReference)->Arg(1000)->Arg(10000)->Arg(200000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
