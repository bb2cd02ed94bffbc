// musicgen: makes the game's songs in res/music from the score files in scores/.
//   musicgen [scores folder] [output folder]
// Each "<name>.txt" score becomes "<name>.ogg"; the same scores always give the same bytes.
#include "Score.h"
#include "SongSynth.h"
#include "VorbisWriter.h"

#include "ToolHelp.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    namespace fs = std::filesystem;
    const char usage[] = "usage: musicgen [SCORES_FOLDER [OUT_FOLDER]]\n";
    if (tools::ShowHelpWhenAsked(argc, argv, usage)) return 0;
    // An option it does not know is no folder to write into.
    if (argc > 3 || tools::HasOptionAmong(argc, argv)) return tools::ShowUsageError(usage);
    const std::string scores = argc > 1 ? argv[1] : MUSICGEN_SOURCE_DIR "/scores";
    const std::string outDir = argc > 2 ? argv[2] : MUSICGEN_ROOT_DIR "/res/music";
    try {
        fs::create_directories(outDir);
        std::vector<fs::path> files;
        for (const auto& entry : fs::directory_iterator(scores))
            if (entry.path().extension() == ".txt")
                files.push_back(entry.path());
        std::sort(files.begin(), files.end());
        for (const fs::path& file : files) {
            const musicgen::Score score = musicgen::ReadScore(file.string());
            const std::vector<int16_t> samples = musicgen::RenderSong(score);
            const std::string name = file.stem().string();
            // A fixed serial per song, from its name.
            uint32_t serial = 2166136261u;
            for (unsigned char c : name)
                serial = (serial ^ c) * 16777619u;
            const std::string path = outDir + "/" + name + ".ogg";
            if (!vorbiswriter::WriteVorbisFile(path, samples, 2, musicgen::kRate, int(serial & 0x7FFFFFFF), 0.0f,
                                               "musicgen")) {
                std::fprintf(stderr, "musicgen: cannot write %s\n", path.c_str());
                return 1;
            }
            std::printf("musicgen: %s, %.1f s\n", path.c_str(), double(samples.size() / 2) / musicgen::kRate);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "musicgen: %s\n", e.what());
        return 1;
    }
    return 0;
}
