// Loading the content: the pictures of the groups the loading screen loads, each through the game's
// own loader (AppBase::LoadImageFile and the alpha scan the resource manager does after it: the
// file read through the pak layer, the decode into the image's pixels, the image made), beside a
// plain libpng decode of the same files with the same transforms into one buffer, the floor the
// decoding itself sets. Each picture is loaded both ways in turn; of 9 rounds over all of them the
// median round of each way is printed with the median of the rounds' ratios (goal: within 1.2),
// the fastest round of each, and the thread's CPU time of each way (which a busy machine
// disturbs less than the wall time).
// Then the whole program, headless, from the loading screen's start to the main menu shown (as
// `frames` times it), with the loading thread's wall and CPU time inside it, beside the plain
// decode of the pictures of those groups from the same run (goal: the menu within 1 s on a quiet
// machine); and entering level 1 as `frames` does (the start-up groups loaded first): the level's
// data and pictures, the board made and its first frame drawn, in wall and main-thread CPU time.
// Each program run is a child process. `loading WORD N`: only the parts whose names ("pictures",
// "menu", "level") contain WORD, N program runs of each (default 5).
// Run it from any folder; it reads the content of the source tree. The machine is shared: read the
// figures with its load.
#include "app/GameApp.h"
#include "bench/BenchMain.h"
#include "bench/Clocks.h"

#include "dialogs/DialogManager.h"
#include "dialogs/MainMenuDlg.h"
#include "game/Game.h"
#include "game/LevelBoard.h"
#include "game/LevelData.h"
#include "tavro/XmlDialogManager.h"

#include "duzeze/appframework/app/AppBase.h"
#include "duzeze/appframework/app/AppMain.h"
#include "duzeze/appframework/graphics/MemoryImage.h"
#include "duzeze/appframework/resources/ResourceManager.h"
#include "duzeze/appframework/widgets/WidgetManager.h"

#include <png.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using benchsupport::Now;
using benchsupport::ThreadCpu;

double Median(std::vector<double> v)
{
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// ----- the pictures -----

struct Picture
{
    std::string path;     // as the manifest names it, for the game's loader
    std::string file;     // the file on disk, for the plain decode
    uint32_t alphaColor = 0xFFFFFF;
};

// The file a manifest path names: as written, else with the extensions the loader tries.
std::string FileOf(std::string path)
{
    std::replace(path.begin(), path.end(), '\\', '/');
    std::error_code error;
    for (const char* ext : {"", ".png", ".jpg"})
        if (std::filesystem::is_regular_file(path + ext, error)) return path + ext;
    return std::string();
}

// Every picture of the loading screen's groups, once each (the manifest's order).
std::vector<Picture> LoadingPictures(Kit::ResourceManager& manager)
{
    std::vector<Picture> pictures;
    std::vector<std::string> seen;
    for (const std::string& group : Kit::GameApp::LoadingGroups())
        for (const auto& [id, record] : manager.GetImageMap()) {
            if (record->mGroup != group || record->mProgramSupplied) continue;
            const auto& image = static_cast<const Kit::ResourceManager::ImageRes&>(*record);
            if (std::find(seen.begin(), seen.end(), image.mPath) != seen.end()) continue;
            seen.push_back(image.mPath);
            pictures.push_back({image.mPath, FileOf(image.mPath), image.mAlphaColor});
        }
    return pictures;
}

// ----- the plain decode -----

struct PlainDecoder
{
    std::vector<uint8_t> bytes;
    std::vector<uint32_t> pixels; // one buffer for every picture, grown to the largest
    std::vector<png_bytep> rows;
    png_uint_32 width = 0, height = 0;

    struct Source
    {
        const uint8_t* data;
        size_t size, at;
    };

    static void Read(png_structp png, png_bytep out, png_size_t length)
    {
        auto* source = static_cast<Source*>(png_get_io_ptr(png));
        if (source->size - source->at < length) png_error(png, "short file");
        std::memcpy(out, source->data + source->at, length);
        source->at += length;
    }

    // The whole file read, then decoded as B, G, R, A bytes; false when it is no PNG.
    bool Decode(const std::string& file)
    {
        FILE* f = std::fopen(file.c_str(), "rb");
        if (!f) return false;
        std::fseek(f, 0, SEEK_END);
        bytes.resize(size_t(std::ftell(f)));
        std::fseek(f, 0, SEEK_SET);
        const bool read = std::fread(bytes.data(), 1, bytes.size(), f) == bytes.size();
        std::fclose(f);
        if (!read || bytes.size() < 8 || png_sig_cmp(bytes.data(), 0, 8) != 0) return false;
        png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        Source source{bytes.data(), bytes.size(), 0};
        if (setjmp(png_jmpbuf(png))) {
            png_destroy_read_struct(&png, &info, nullptr);
            return false;
        }
        png_set_read_fn(png, &source, Read);
        png_read_info(png, info);
        width = png_get_image_width(png, info);
        height = png_get_image_height(png, info);
        png_set_expand(png);
        png_set_strip_16(png);
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
        png_set_gray_to_rgb(png);
        png_set_bgr(png);
        png_set_interlace_handling(png);
        png_read_update_info(png, info);
        if (pixels.size() < size_t(width) * height) pixels.resize(size_t(width) * height);
        rows.resize(height);
        for (png_uint_32 y = 0; y < height; ++y) rows[y] = reinterpret_cast<png_bytep>(pixels.data() + size_t(y) * width);
        png_read_image(png, rows.data());
        png_read_end(png, nullptr);
        png_destroy_read_struct(&png, &info, nullptr);
        return true;
    }
};

// ----- the pictures, both ways -----

struct PictureFigures
{
    double game = 0, plain = 0; // the median round of each
    double fastestGame = 0, fastestPlain = 0;
    double ratio = 0; // the median of the rounds' ratios
    double gameCpu = 0, plainCpu = 0; // the thread's CPU time, median rounds
    int pictures = 0, plainPictures = 0;
    double megapixels = 0;
};

PictureFigures TimePictures(int rounds)
{
    Kit::AppBase app;
    if (!app.mResourceManager->ParseManifestFile("res/xml/resources.xml")) {
        std::fprintf(stderr, "the manifest does not parse\n");
        std::exit(1);
    }
    const std::vector<Picture> pictures = LoadingPictures(*app.mResourceManager);
    PictureFigures figures;
    figures.pictures = int(pictures.size());
    PlainDecoder plain;
    // Each picture is loaded both ways in turn, so that the two see the same moments of a shared
    // machine; a round's ratio is that of its two sums.
    std::vector<double> gameTimes, plainTimes, ratios, gameCpus, plainCpus;
    for (int round = 0; round < rounds; ++round) {
        double game = 0, plainTime = 0, megapixels = 0, gameCpu = 0, plainCpu = 0;
        // The pictures stay loaded to the end of the round, as the game keeps them: each takes
        // memory of its own, as in the game.
        std::vector<std::unique_ptr<Kit::MemoryImage>> kept;
        int decoded = 0;
        for (const Picture& picture : pictures) {
            double start = Now(), cpu = ThreadCpu();
            std::unique_ptr<Kit::MemoryImage> image(app.LoadImageFile(picture.path, false, picture.alphaColor));
            if (!image) {
                std::fprintf(stderr, "%s does not load\n", picture.path.c_str());
                std::exit(1);
            }
            image->RescanAlpha();
            game += Now() - start;
            kept.push_back(std::move(image));
            gameCpu += ThreadCpu() - cpu;
            start = Now();
            cpu = ThreadCpu();
            decoded += !picture.file.empty() && plain.Decode(picture.file);
            plainTime += Now() - start;
            plainCpu += ThreadCpu() - cpu;
            megapixels += double(plain.width) * plain.height * 1e-6;
        }
        gameTimes.push_back(game);
        plainTimes.push_back(plainTime);
        ratios.push_back(game / plainTime);
        gameCpus.push_back(gameCpu);
        plainCpus.push_back(plainCpu);
        figures.megapixels = megapixels;
        figures.plainPictures = decoded;
    }
    figures.ratio = Median(ratios);
    figures.gameCpu = Median(gameCpus);
    figures.plainCpu = Median(plainCpus);
    figures.fastestGame = *std::min_element(gameTimes.begin(), gameTimes.end());
    figures.fastestPlain = *std::min_element(plainTimes.begin(), plainTimes.end());
    figures.game = Median(gameTimes);
    figures.plain = Median(plainTimes);
    return figures;
}

// ----- the program from the loading screen to the menu -----

struct RunFigures
{
    double toMenu = -1;     // the loading screen's start to the menu shown, faded in
    double loadingWall = 0; // the loading thread's work
    double loadingCpu = 0;
    double level = -1;      // entering the level: its data and pictures, the board, the first frame
    double levelCpu = 0;
};

class LoadingApp : public Kit::GameApp
{
public:
    LoadingApp(int pipe, bool level) : mPipe(pipe), mLevel(level) {}

    // The level run sets up as `frames` does: the start-up groups on the main thread, no logo, no
    // menu; then level 1 is entered, timed up to its first frame drawn.
    void InitApplication() override
    {
        if (!mLevel) {
            GameApp::InitApplication();
            return;
        }
        if (!InitWithoutMenu()) return;
        mLevelStart = Now();
        mLevelCpuStart = ThreadCpu();
        if (!LoadLevelData(*mLevelData, 1, "01")) {
            std::fprintf(stderr, "level 01 does not load\n");
            Shutdown();
            return;
        }
        for (const std::string& group : {mLevelData->resSection, mLevelData->episodeSection})
            if (!group.empty()) mResourceManager->LoadResources(group);
        StartLevel(1);
    }

    bool DrawFrame() override
    {
        const bool presented = GameApp::DrawFrame();
        if (mLevel && !mDone && presented && mLevelStart >= 0) {
            mFigures.level = Now() - mLevelStart;
            mFigures.levelCpu = ThreadCpu() - mLevelCpuStart;
            Report();
        }
        return presented;
    }

    bool OnChangeDirectory(const std::string&) override
    {
        std::error_code error;
        return std::filesystem::is_regular_file("res/xml/resources.xml", error);
    }

    void LoadContent() override
    {
        const double start = Now(), cpu = ThreadCpu();
        GameApp::LoadContent();
        mFigures.loadingWall = Now() - start;
        mFigures.loadingCpu = ThreadCpu() - cpu;
    }

    void UpdateFrames() override
    {
        GameApp::UpdateFrames();
        if (mDone || mLevel) return;
        if (mLoadingScreen && mLoadingStart < 0) mLoadingStart = Now();
        Kit::DialogManager* router = mDialogManager.Get();
        auto* menu = router ? dynamic_cast<Kit::MainMenuDlg*>(router->GetCurrentScreen()) : nullptr;
        if (menu && mWidgetManager->mFadeAlpha == 0.0f && mWidgetManager->mFadeTweener.GetTweenCount() == 0) {
            mFigures.toMenu = mLoadingStart >= 0 ? Now() - mLoadingStart : -1;
            Report();
        } else if (mUpdateCount > 20000) {
            std::fprintf(stderr, "the main menu was not reached\n");
            mDone = true;
            Shutdown();
        }
    }

private:
    void Report()
    {
        if (write(mPipe, &mFigures, sizeof mFigures) != ssize_t(sizeof mFigures)) std::perror("write");
        mDone = true;
        Shutdown();
    }

    int mPipe;
    bool mLevel;
    bool mDone = false;
    double mLoadingStart = -1;
    double mLevelStart = -1, mLevelCpuStart = 0;
    RunFigures mFigures;
};

bool RunProgram(bool level, RunFigures& figures)
{
    int ends[2];
    if (pipe(ends) != 0) return false;
    const pid_t child = fork();
    if (child == 0) {
        close(ends[0]);
        setenv("QUORVALE_HEADLESS", "1", 1);
        // Settings and player files of the run stay out of the user's own; a folder of its own
        // for the single-instance lock.
        const std::filesystem::path data = std::filesystem::temp_directory_path() / "quorvale-loading-bench";
        const std::filesystem::path runtime = data / ("runtime-" + std::to_string(getpid()));
        std::filesystem::create_directories(runtime);
        std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
        setenv("XDG_DATA_HOME", data.c_str(), 1);
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        const int pipeEnd = ends[1];
        const int result = Kit::AppMain([pipeEnd, level] { return new LoadingApp(pipeEnd, level); }, {});
        std::error_code ignored;
        std::filesystem::remove_all(runtime, ignored);
        _exit(result);
    }
    close(ends[1]);
    const bool got = read(ends[0], &figures, sizeof figures) == ssize_t(sizeof figures);
    close(ends[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return got && (level ? figures.level >= 0 : figures.toMenu >= 0);
}

} // namespace

int main(int argc, char** argv)
{
    std::filesystem::current_path(QUORVALE_SOURCE_DIR);
    const std::string word = argc > 1 ? argv[1] : "";
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    auto picked = [&word](const char* part) { return std::string(part).find(word) != std::string::npos; };
    if (!picked("pictures") && !picked("menu") && !picked("level"))
        benchsupport::NothingMatched(benchsupport::ProgramName(argv), word);
    int failed = 0;

    // The program runs first, from a parent that has made no application yet.
    std::vector<double> toMenu, wall, cpu, level, levelCpu;
    for (int run = 0; picked("menu") && run < runs; ++run) {
        RunFigures figures;
        if (!RunProgram(false, figures)) {
            ++failed;
            continue;
        }
        toMenu.push_back(figures.toMenu);
        wall.push_back(figures.loadingWall);
        cpu.push_back(figures.loadingCpu);
    }
    for (int run = 0; picked("level") && run < runs; ++run) {
        RunFigures figures;
        if (!RunProgram(true, figures)) {
            ++failed;
            continue;
        }
        level.push_back(figures.level);
        levelCpu.push_back(figures.levelCpu);
    }

    PictureFigures pictures;
    if (picked("pictures") || !toMenu.empty()) pictures = TimePictures(9);
    if (picked("pictures")) {
        std::printf("pictures of the loading groups: %d (%.1f megapixels), %d of them PNG files for the plain "
                    "decode\n",
                    pictures.pictures, pictures.megapixels, pictures.plainPictures);
        std::printf("%-44s %10s %10s %7s\n", "", "ours ms", "libpng ms", "ratio");
        std::printf("%-44s %10.1f %10.1f %7.2f\n", "every picture, median round (round's ratio)", pictures.game * 1e3,
                    pictures.plain * 1e3, pictures.ratio);
        std::printf("%-44s %10.1f %10.1f %7.2f\n", "every picture, fastest round of each", pictures.fastestGame * 1e3,
                    pictures.fastestPlain * 1e3, pictures.fastestGame / pictures.fastestPlain);
        std::printf("%-44s %10.1f %10.1f %7.2f\n", "every picture, CPU time, median round", pictures.gameCpu * 1e3,
                    pictures.plainCpu * 1e3, pictures.gameCpu / pictures.plainCpu);
    }
    if (!toMenu.empty()) {
        std::printf("%-44s %10s %10s %10s %10s\n", "program, headless (median of runs)", "to menu s", "thread s",
                    "thread CPU", "libpng s");
        std::printf("%-44s %10.2f %10.2f %10.2f %10.2f   (%zu runs, fastest to menu %.2f s)\n",
                    "loading screen to main menu", Median(toMenu), Median(wall), Median(cpu), pictures.plain,
                    toMenu.size(), *std::min_element(toMenu.begin(), toMenu.end()));
    }
    if (!level.empty())
        std::printf("%-44s %10s %10.2f %10.2f   (%zu runs; wall, main thread CPU)\n", "entering level 1, to its first frame", "",
                    Median(level), Median(levelCpu), level.size());
    std::printf("goals: the game loader within 1.2 times the plain decode; the menu within 1 s of the loading "
                "screen on a quiet machine\n");
    return failed ? 1 : 0;
}
