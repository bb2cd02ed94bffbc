// soundgen: makes the sound effects of res/sounds from recipes.txt.
//   soundgen [recipes.txt] [output folder]
// Defaults: the recipes beside this source and res/sounds of the source tree. The same recipes
// always give the same bytes.
#include "SoundEncoders.h"
#include "SoundRecipe.h"
#include "SoundSynth.h"

#include "ToolHelp.h"

#include <cstdint>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>

int main(int argc, char** argv)
{
    const char usage[] = "usage: soundgen [RECIPES_FILE [OUT_FOLDER]]\n";
    if (tools::ShowHelpWhenAsked(argc, argv, usage)) return 0;
    // An option it does not know is no folder to write into.
    if (argc > 3 || tools::HasOptionAmong(argc, argv)) return tools::ShowUsageError(usage);
    const std::string recipes = argc > 1 ? argv[1] : SOUNDGEN_SOURCE_DIR "/recipes.txt";
    const std::string outDir = argc > 2 ? argv[2] : SOUNDGEN_ROOT_DIR "/res/sounds";
    try {
        std::filesystem::create_directories(outDir);
        const auto list = soundgen::ReadRecipes(recipes);
        for (const auto& r : list) {
            const auto samples = soundgen::Synthesize(r);
            const std::string path = outDir + "/" + r.FileName();
            // A fixed serial per sound, from its id.
            uint32_t serial = 2166136261u;
            for (unsigned char c : r.id)
                serial = (serial ^ c) * 16777619u;
            const bool ok = r.format == "wav"
                                ? soundgen::WriteWav(path, samples, soundgen::kSampleRate)
                                : soundgen::WriteOgg(path, samples, soundgen::kSampleRate, int(serial & 0x7FFFFFFF), 0.1f);
            if (!ok) {
                std::fprintf(stderr, "soundgen: cannot write %s\n", path.c_str());
                return 1;
            }
        }
        std::printf("soundgen: %zu sounds in %s\n", list.size(), outDir.c_str());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "soundgen: %s\n", e.what());
        return 1;
    }
    return 0;
}
