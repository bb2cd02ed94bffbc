// The real program from its start to the main menu, headless and in a window on a virtual X
// server; and on the road through the world map to level 1 and back. Each run has an empty per-user folder and its own runtime folder (the single-instance
// guard).
#include "dialogs/ProfileBlock.h"
#include "dialogs/ProfileManager.h"

#include "duzeze/appframework/files/ImageLib.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <pugixml.hpp>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <filesystem>
#include <initializer_list>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

const fs::path kProgram = fs::path(QUORVALE_BINARY_DIR) / "app" / "quorvale";
// Put before a command: runs it on a virtual X server of its own.
const std::string kOnVirtualX = "'" + (fs::path(QUORVALE_SOURCE_DIR) / "tests" / "xvfb-run.sh").string() + "' ";

class QuorvaleRun : public ::testing::Test
{
protected:
    fs::path folder = fs::path(QUORVALE_BINARY_DIR) / "test_content" /
                      (std::string(::testing::UnitTest::GetInstance()->current_test_info()->test_suite_name()) + "_" +
                       std::to_string(::getpid()));
    fs::path data = folder / "data";
    fs::path runtime = folder / "runtime";
    fs::path shot = folder / "menu.png";
    fs::path log = folder / "stderr.txt";

    QuorvaleRun()
    {
        fs::remove_all(folder);
        fs::create_directories(data);
        fs::create_directories(runtime);
        fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
    }
    ~QuorvaleRun() override { fs::remove_all(folder); }

    // Runs the program from the source tree; its exit code.
    int Run(const std::string& prefix, bool headless)
    {
        const std::string cmd = "cd '" + std::string(QUORVALE_SOURCE_DIR) + "' && QUORVALE_HEADLESS=" +
                                (headless ? "1" : "0") +
                                // The desktop's sound and X libraries keep blocks in modules unloaded before the leak check.
                                (headless ? "" : " ASAN_OPTIONS=\"$ASAN_OPTIONS:detect_leaks=0\"") + " XDG_DATA_HOME='" + data.string() + "' XDG_RUNTIME_DIR='" +
                                runtime.string() + "' " + prefix + "'" + kProgram.string() +
                                "' --frames 10000 --run-until MainMenu --screenshot '" + shot.string() + "' 2>'" +
                                log.string() + "'";
        const int status = std::system(cmd.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // Runs the program headless from the source tree through a step file of tests/data/app (the
    // program's --steps); its exit code.
    int RunSteps(const std::string& steps)
    {
        const std::string cmd = "cd '" + std::string(QUORVALE_SOURCE_DIR) + "' && QUORVALE_HEADLESS=1 XDG_DATA_HOME='" +
                                data.string() + "' XDG_RUNTIME_DIR='" + runtime.string() + "' '" + kProgram.string() +
                                "' --frames 30000 --steps '" + (fs::path(QUORVALE_TEST_DATA) / "app" / steps).string() +
                                "' 2>'" + log.string() + "'";
        const int status = std::system(cmd.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string Log()
    {
        std::ifstream in(log);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // The screen image is neither one colour nor black.
    void CheckPicture()
    {
        ImageLib::ImagePtr picture = ImageLib::ReadPNGImage(shot.string());
        ASSERT_TRUE(picture);
        EXPECT_EQ(picture->mWidth, 1024);
        EXPECT_EQ(picture->mHeight, 768);
        const auto& bits = picture->mBits;
        const uint32_t first = bits[0] & 0x00FFFFFFu;
        EXPECT_TRUE(std::any_of(bits.begin(), bits.end(), [first](uint32_t p) { return (p & 0x00FFFFFFu) != first; }))
            << "uniform";
        EXPECT_TRUE(std::any_of(bits.begin(), bits.end(), [](uint32_t p) { return (p & 0x00FFFFFFu) != 0; }))
            << "black";
    }
};

// The longer roads (the map's picture, the comics played through, the blast game lost, the valley)
// run once, in the release build; the sanitizer build keeps the start, the main road and the blast
// game won.
class QuorvaleWholeRun : public QuorvaleRun
{};

TEST_F(QuorvaleRun, e2e_startup)
{
    ASSERT_EQ(Run("", true), 0) << Log();
    const std::string log = Log();
    const size_t splash = log.find("screen: splash");
    const size_t loading = log.find("screen: loading");
    const size_t menu = log.find("screen: MainMenu");
    EXPECT_NE(splash, std::string::npos) << log;
    EXPECT_NE(loading, std::string::npos) << log;
    ASSERT_NE(menu, std::string::npos) << log;
    EXPECT_LT(splash, loading);
    EXPECT_LT(loading, menu);
    CheckPicture();
}

TEST_F(QuorvaleRun, e2e_startup_xvfb)
{
    ASSERT_EQ(std::system("command -v Xvfb xauth >/dev/null 2>&1"), 0)
        << "Xvfb or xauth is not installed (scripts/deps.sh installs them)";
    fs::create_directories(data / "Quorvale");
    std::ofstream(data / "Quorvale" / "config.ini") << "ScreenMode=0\r\n";
    ASSERT_EQ(Run(kOnVirtualX, false), 0) << Log();
    EXPECT_NE(Log().find("screen: MainMenu"), std::string::npos) << Log();
    CheckPicture();
}

TEST_F(QuorvaleRun, AScreenThatIsNeverReachedEndsTheRunWithAnError)
{
    const std::string cmd = "cd '" + std::string(QUORVALE_SOURCE_DIR) + "' && QUORVALE_HEADLESS=1 XDG_DATA_HOME='" +
                            data.string() + "' XDG_RUNTIME_DIR='" + runtime.string() + "' '" + kProgram.string() +
                            "' --frames 30 --run-until MapMenu 2>'" + log.string() + "'";
    const int status = std::system(cmd.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_NE(WEXITSTATUS(status), 0);
    EXPECT_NE(Log().find("screen MapMenu not reached"), std::string::npos) << Log();
}

// The debugger output (among it how the display was set up) stays off stderr unless
// QUORVALE_DEBUG_OUTPUT asks for it, and then each line comes once.
TEST_F(QuorvaleRun, TheDebuggerOutputReachesStderrOnlyWhenAskedFor)
{
    const struct
    {
        const char* environment;
        size_t times;
    } cases[] = {{"env -u QUORVALE_DEBUG_OUTPUT ", 0},
                 {"QUORVALE_DEBUG_OUTPUT=0 ", 0},
                 {"QUORVALE_DEBUG_OUTPUT=1 ", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.environment);
        const std::string cmd = "cd '" + std::string(QUORVALE_SOURCE_DIR) +
                                "' && QUORVALE_HEADLESS=1 XDG_DATA_HOME='" + data.string() +
                                "' XDG_RUNTIME_DIR='" + runtime.string() + "' " + c.environment + "'" +
                                kProgram.string() + "' --frames 20 2>'" + log.string() + "'";
        const int status = std::system(cmd.c_str());
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << Log();
        const std::string text = Log();
        size_t times = 0;
        for (size_t at = text.find("Application requests "); at != std::string::npos;
             at = text.find("Application requests ", at + 1))
            ++times;
        EXPECT_EQ(times, c.times) << text;
    }
}

// ----- the road through the world map -----

const fs::path kExpectedMap = fs::path(QUORVALE_SOURCE_DIR) / "tests" / "data" / "app" / "map_expected.png";
const char* const kToTheMap = "screen MainMenu\nclick idStartGame\nscreen MapMenu\nwait 300\n";

using Boxes = std::vector<std::array<int, 4>>;

bool InBox(const Boxes& boxes, int x, int y)
{
    return std::any_of(boxes.begin(), boxes.end(),
                       [&](const std::array<int, 4>& r) { return x >= r[0] && x < r[2] && y >= r[1] && y < r[3]; });
}

// Pixels whose channels differ by more than 8 in any of the three colours, and the number of
// pixels compared: those inside the rectangles (x0, y0, x1, y1) of `within` (all when it is
// empty) and outside those of `leftOut`.
std::pair<size_t, size_t> DifferingPixels(const ImageLib::Image& a, const ImageLib::Image& b, const Boxes& leftOut,
                                          const Boxes& within = {})
{
    size_t differing = 0, compared = 0;
    for (int y = 0; y < a.mHeight; ++y)
        for (int x = 0; x < a.mWidth; ++x) {
            if (InBox(leftOut, x, y) || (!within.empty() && !InBox(within, x, y)))
                continue;
            ++compared;
            const uint32_t p = a.mBits[size_t(y * a.mWidth + x)], q = b.mBits[size_t(y * b.mWidth + x)];
            for (int shift : {0, 8, 16})
                if (std::abs(int((p >> shift) & 0xFF) - int((q >> shift) & 0xFF)) > 8) {
                    ++differing;
                    break;
                }
        }
    return {differing, compared};
}

// The differing pixels as a share of those compared.
double DifferingShare(const ImageLib::Image& a, const ImageLib::Image& b, const Boxes& leftOut)
{
    const auto [differing, compared] = DifferingPixels(a, b, leftOut);
    return compared ? double(differing) / double(compared) : 1.0;
}

// A player ABC, chosen, in the run's data folder (by default past the opening comics); and the
// program run with a steps file.
struct Road
{
    fs::path folder, data, runtime, log;

    Road(const fs::path& runFolder, const fs::path& dataFolder, const fs::path& runtimeFolder, const fs::path& logFile,
         bool comicsSeen = true)
        : folder(runFolder), data(dataFolder), runtime(runtimeFolder), log(logFile)
    {
        const fs::path player = data / "Quorvale";
        fs::create_directories(player);
        std::ofstream(player / "users.dat", std::ios::binary) << Kit::ProfileManager::FormatUserList({"ABC"});
        Kit::ProfileBlock block;
        block.comicsSeen = comicsSeen ? 1 : 0;
        std::ofstream profile(player / "profile_ABC.dat", std::ios::binary);
        profile.put(char(Kit::ProfileManager::kFileVersion));
        profile.write(reinterpret_cast<const char*>(block.mBytes.data()), std::streamsize(block.mBytes.size()));
        profile.close();
        std::ofstream(player / "config.ini", std::ios::binary) << "UserName=ABC\r\n";
    }

    int Run(const std::string& steps, const std::string& options, bool headless = true) const
    {
        std::ofstream(folder / "run.steps") << steps;
        const std::string env = headless ? "QUORVALE_HEADLESS=1 " : "QUORVALE_HEADLESS=0 ASAN_OPTIONS=\"$ASAN_OPTIONS:detect_leaks=0\" ";
        const std::string xvfb = headless ? "" : kOnVirtualX;
        const std::string cmd = "cd '" + std::string(QUORVALE_SOURCE_DIR) + "' && " + env + "XDG_DATA_HOME='" +
                                data.string() + "' XDG_RUNTIME_DIR='" + runtime.string() + "' " + xvfb + "'" +
                                kProgram.string() + "' --frames 30000 --steps '" + (folder / "run.steps").string() +
                                "' " + options + " 2>'" + log.string() + "'";
        const int status = std::system(cmd.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // Runs the steps file of tests/data/app.
    int RunFile(const std::string& name, const std::string& options, bool headless = true) const
    {
        std::ifstream file(fs::path(QUORVALE_SOURCE_DIR) / "tests" / "data" / "app" / name);
        std::stringstream steps;
        steps << file.rdbuf();
        if (steps.str().empty())
            return -1;
        return Run(steps.str(), options, headless);
    }

    // The player's saved profile; false when it is missing or of the wrong size.
    bool ReadProfile(Kit::ProfileBlock& block) const
    {
        std::ifstream saved(data / "Quorvale" / "profile_ABC.dat", std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(saved)), std::istreambuf_iterator<char>());
        if (bytes.size() != 1 + Kit::ProfileBlock::kSize)
            return false;
        std::memcpy(block.mBytes.data(), bytes.data() + 1, Kit::ProfileBlock::kSize);
        return true;
    }

    // The map is run on the manual clock of --fast: every update drawn and in step, and the
    // random numbers seeded from the clock's fixed start, so the swaying trees, the water and the
    // fades come out the same in every run, however busy the machine is. Only the volcanoes'
    // effects are left out.
    static void ExpectMapPicture(const fs::path& shot)
    {
        ImageLib::ImagePtr picture = ImageLib::ReadPNGImage(shot.string());
        ImageLib::ImagePtr kept = ImageLib::ReadPNGImage(kExpectedMap.string());
        ASSERT_TRUE(picture && kept);
        ASSERT_EQ(picture->mWidth, kept->mWidth);
        ASSERT_EQ(picture->mHeight, kept->mHeight);
        // The volcanoes' effects play at (865, 519) and (890, 554).
        const Boxes leftOut = {{800, 440, 960, 640}};
        EXPECT_LT(DifferingShare(*picture, *kept, leftOut), 0.005);
        // The points and the trees are compared exactly: a point drawn a few pixels off, in
        // another cel, or drawn while locked, or a tree swaying out of step, changes far fewer
        // pixels than the share above lets pass.
        const Boxes points = PointBoxes();
        ASSERT_EQ(points.size(), 40u);
        EXPECT_EQ(DifferingPixels(*picture, *kept, leftOut, points).first, 0u);
        const Boxes trees = TreeBoxes();
        ASSERT_FALSE(trees.empty());
        EXPECT_EQ(DifferingPixels(*picture, *kept, leftOut, trees).first, 0u);
    }
    // Around each point of the shipped map, 54 pixels lower on the screen: its check-mark
    // picture (from 57 pixels left of the point and 48 above it), its hover ring and the arrow.
    static Boxes PointBoxes()
    {
        pugi::xml_document map;
        EXPECT_TRUE(map.load_file((fs::path(QUORVALE_SOURCE_DIR) / "res/xml/levels/map.xml").c_str()));
        Boxes boxes;
        for (pugi::xml_node point : map.child("map").child("dots").children("point")) {
            const int x = int(point.attribute("x").as_float()), y = int(point.attribute("y").as_float()) + 54;
            boxes.push_back({x - 60, y - 52, x + 40, y + 24});
        }
        return boxes;
    }
    // Around each decoration of the shipped map whose template is a tree: its half-size picture
    // on its cell, 54 pixels lower, with room for the sway.
    static Boxes TreeBoxes()
    {
        const fs::path root(QUORVALE_SOURCE_DIR);
        pugi::xml_document templates, map;
        EXPECT_TRUE(templates.load_file((root / "res/xml/levels/templates.xml").c_str()));
        EXPECT_TRUE(map.load_file((root / "res/xml/levels/map.xml").c_str()));
        std::set<std::string> treeNames;
        for (pugi::xpath_node node : templates.select_nodes("//template[@type='tree']"))
            treeNames.insert(node.node().attribute("name").value());
        Boxes boxes;
        for (pugi::xml_node item : map.child("map").child("items").children())
            if (treeNames.count(item.attribute("name").value())) {
                const int x = item.attribute("x").as_int() * 16, y = item.attribute("y").as_int() * 16 + 54;
                boxes.push_back({x - 12, y - 40, x + 24, y + 16});
            }
        return boxes;
    }
};

// Main menu, the opening comics skipped, map, the typed code, the briefing of level 1, the level
// with its start overlay and tutorial, the developer key's win, the statistics, the valley with its
// tutorial and the map with level 2 open; the result and the flags stay in the player's profile.
TEST_F(QuorvaleRun, e2e_main_road)
{
    const Road road(folder, data, runtime, log, false);
    std::ifstream file(fs::path(QUORVALE_SOURCE_DIR) / "tests" / "data" / "app" / "main_road.steps");
    std::stringstream steps;
    steps << file.rdbuf();
    ASSERT_FALSE(steps.str().empty());
    // Every frame drawn only where it differs from the last one is also drawn whole, and the two
    // must not differ anywhere on the road; nor may what a present shows differ from the screen
    // when only the parts drawn since the last present were compared.
    ::setenv("QUORVALE_CHECK_KEPT_FRAMES", "1", 1);
    const int status = road.Run(steps.str(), "");
    ::unsetenv("QUORVALE_CHECK_KEPT_FRAMES");
    ASSERT_EQ(status, 0) << Log();
    const std::string text = Log();
    EXPECT_EQ(text.find("differs from the whole draw"), std::string::npos) << text;
    EXPECT_EQ(text.find("presented frame differs"), std::string::npos) << text;
    long long partial = 0, whole = 0;
    const size_t kept = text.find("kept frames: ");
    ASSERT_NE(kept, std::string::npos) << text;
    ASSERT_EQ(std::sscanf(text.c_str() + kept, "kept frames: %lld drawn in part, %lld whole", &partial, &whole), 2);
    EXPECT_GT(partial, 100) << text;
    size_t at = 0;
    for (const char* line : {"screen: ComicsMenu", "screen: MapMenu", "map: level 1 open 1", "screen: LoadLevelMenu",
                             "screen: level 1", "popup: StatisticsMenu", "screen: ValleysMenu",
                             "valley: frames 0 0 0 0 current 0", "popup: ValleyTutorialMenu", "screen: MapMenu",
                             "map: level 2 open 2"}) {
        const size_t found = text.find(line, at);
        ASSERT_NE(found, std::string::npos) << line << " after " << at << "\n" << text;
        at = found + 1;
    }
    Kit::ProfileBlock block;
    ASSERT_TRUE(road.ReadProfile(block));
    EXPECT_EQ(block.GetRecord(1).GetState(), 1);
    EXPECT_EQ(block.GetRecord(1).GetScore(), 300);
    EXPECT_EQ(block.GetRecord(2).GetState(), 0);
    EXPECT_EQ(uint8_t(block.comicsSeen), 1);
    EXPECT_EQ(uint8_t(block.valleyFlag), 1);
}

// The world map as the player first sees it, against the kept picture.
TEST_F(QuorvaleWholeRun, e2e_map)
{
    const Road road(folder, data, runtime, log);
    const fs::path map = folder / "map.png";
    ASSERT_EQ(road.Run(kToTheMap, "--fast --screenshot '" + map.string() + "'"), 0) << Log();
    EXPECT_NE(Log().find("map: level 1 open 1"), std::string::npos) << Log();
    Road::ExpectMapPicture(map);
}

// The same in a window on a virtual X server.
TEST_F(QuorvaleWholeRun, e2e_map_xvfb)
{
    ASSERT_EQ(std::system("command -v Xvfb xauth >/dev/null 2>&1"), 0)
        << "Xvfb or xauth is not installed (scripts/deps.sh installs them)";
    const Road road(folder, data, runtime, log);
    const fs::path map = folder / "map.png";
    ASSERT_EQ(road.Run(kToTheMap, "--fast --screenshot '" + map.string() + "'", false), 0) << Log();
    Road::ExpectMapPicture(map);
}

// A fresh player's Play brings the opening comics, which plays through its pages without a click
// and hands over to the world map; the next start of the program goes from Play to the map.
TEST_F(QuorvaleWholeRun, e2e_first_start_comics)
{
    ASSERT_EQ(RunSteps("first_start_comics.steps"), 0) << Log();
    const std::string first = Log();
    const size_t comics = first.find("screen: ComicsMenu");
    const size_t map = first.find("screen: MapMenu");
    ASSERT_NE(comics, std::string::npos) << first;
    ASSERT_NE(map, std::string::npos) << "the map follows the last page: " << first;
    EXPECT_LT(comics, map);
    EXPECT_EQ(first.find("screen: ComicsMenu", comics + 1), std::string::npos) << "one comics";
    std::ifstream in(data / "Quorvale" / "profile_ABC.dat", std::ios::binary);
    const std::string profile((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(profile.size(), 1173u);
    EXPECT_EQ(profile[1173], 1) << "the comics-seen flag";

    ASSERT_EQ(RunSteps("second_start.steps"), 0) << Log();
    const std::string second = Log();
    EXPECT_EQ(second.find("screen: ComicsMenu"), std::string::npos) << second;
    EXPECT_NE(second.find("screen: MapMenu"), std::string::npos) << second;
}

// The log holds the lines in this order.
void ExpectInOrder(const std::string& text, std::initializer_list<const char*> lines)
{
    size_t at = 0;
    for (const char* line : lines) {
        const size_t found = text.find(line, at);
        ASSERT_NE(found, std::string::npos) << line << " after " << at << "\n" << text;
        at = found + 1;
    }
}

// Level 10's blast game from the map, won with the developer key: the result stays in the
// player's profile as a won level and the comics after the first episode lead back to the map.
TEST_F(QuorvaleRun, e2e_blast)
{
    const Road road(folder, data, runtime, log);
    ASSERT_EQ(road.RunFile("blast.steps", ""), 0) << Log();
    ExpectInOrder(Log(), {"screen: MapMenu", "screen: LoadLevelMenu", "popup: BlastBeforeMenu", "screen: BlastMenu",
                          "popup: StatisticsMenu", "screen: ComicsMenu", "screen: MapMenu"});
    Kit::ProfileBlock block;
    ASSERT_TRUE(road.ReadProfile(block)) << Log();
    EXPECT_EQ(block.GetRecord(10).GetState(), 2);
}

// The same blast game left alone: the rows reach the top, the time-out popup comes, and its Skip
// passes the level with the lowest result. On the manual clock: the rows' minute of rising passes
// as fast as the game can draw it.
TEST_F(QuorvaleWholeRun, e2e_blast_loss)
{
    const Road road(folder, data, runtime, log);
    ASSERT_EQ(road.RunFile("blast_loss.steps", "--fast"), 0) << Log();
    ExpectInOrder(Log(), {"screen: BlastMenu", "popup: TimeOutMiniMenu", "screen: ComicsMenu", "screen: MapMenu"});
    Kit::ProfileBlock block;
    ASSERT_TRUE(road.ReadProfile(block)) << Log();
    EXPECT_EQ(block.GetRecord(10).GetState(), 1);
}

// Where the sculpture worker stands in the screen image when the valley shows sculpture 1 at
// frame 6: the worker spot (178, 142) of that frame from the sculpture's image position (its cell
// times 16 plus the template's image offset), the field lying 54 pixels down the screen.
std::array<int, 2> SculptureOneWorkerSpot()
{
    const fs::path root(QUORVALE_SOURCE_DIR);
    pugi::xml_document templates, valley;
    EXPECT_TRUE(templates.load_file((root / "res/xml/levels/templates.xml").c_str()));
    EXPECT_TRUE(valley.load_file((root / "res/xml/levels/level_valley.xml").c_str()));
    const pugi::xml_node item = valley.select_node("//items/item[@name='sculpture_1']").node();
    const pugi::xml_node sculpture = templates.select_node("//template[@name='sculpture_1']").node();
    EXPECT_TRUE(item && sculpture);
    return {item.attribute("x").as_int() * 16 + sculpture.attribute("image_sx").as_int() + 178,
            item.attribute("y").as_int() * 16 + sculpture.attribute("image_sy").as_int() + 142 + 54};
}

// How well the screen image shows the sculpture worker, in its building strip (row 5 of its
// picture), centred on (x, y): the share of the cel's opaque inner pixels that the screen shows,
// for the cel that fits best. The worker is drawn centred at a float position, so a cel may land
// on half pixels and come out as the mean of its neighbours: both placements are tried, within a
// pixel of the centre.
double WorkerCelMatch(const ImageLib::Image& screen, int x, int y)
{
    ImageLib::ImagePtr worker =
        ImageLib::ReadPNGImage((fs::path(QUORVALE_SOURCE_DIR) / "res/images/shared/pers_worker_build.png").string());
    EXPECT_TRUE(worker);
    if (!worker)
        return 0.0;
    const int celWidth = worker->mWidth / 20, celHeight = worker->mHeight / 8;
    auto channel = [](uint32_t p, int shift) { return int((p >> shift) & 0xFF); };
    double best = 0.0;
    for (int cel = 0; cel < 20; ++cel)
        for (int half = 0; half < 2; ++half)
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int left = x - celWidth / 2 + dx, top = y - celHeight / 2 + dy;
                    auto celPixel = [&](int cx, int cy) {
                        return worker->mBits[size_t((5 * celHeight + cy) * worker->mWidth + cel * celWidth + cx)];
                    };
                    size_t opaque = 0, same = 0;
                    for (int cy = 1; cy < celHeight; ++cy)
                        for (int cx = 1; cx < celWidth; ++cx) {
                            const uint32_t p[4] = {celPixel(cx, cy), celPixel(cx - 1, cy), celPixel(cx, cy - 1),
                                                   celPixel(cx - 1, cy - 1)};
                            const int used = half ? 4 : 1;
                            if (std::any_of(p, p + used, [](uint32_t q) { return (q >> 24) != 0xFF; }))
                                continue;
                            const int sx = left + cx, sy = top + cy;
                            if (sx < 0 || sy < 0 || sx >= screen.mWidth || sy >= screen.mHeight)
                                continue;
                            ++opaque;
                            const uint32_t q = screen.mBits[size_t(sy * screen.mWidth + sx)];
                            bool close = true;
                            for (int shift : {0, 8, 16}) {
                                int sum = 0;
                                for (int k = 0; k < used; ++k)
                                    sum += channel(p[k], shift);
                                close = close && std::abs(sum / used - channel(q, shift)) <= 12;
                            }
                            same += close ? 1 : 0;
                        }
                    if (opaque > 20)
                        best = std::max(best, double(same) / double(opaque));
                }
    return best;
}

// The valley browsed from the map after five expert results (tests/data/app/valley.steps): the
// unlocks of levels 1 to 5 in place, sculpture 1 at its sixth stage with the building worker at
// its spot. Headless, and in a window on a virtual X server.
void ExpectValleyRun(int exitCode, const std::string& log, const fs::path& shot)
{
    ASSERT_EQ(exitCode, 0) << log;
    ExpectInOrder(log, {"screen: MapMenu", "screen: MainMenu", "screen: MapMenu", "screen: ValleysMenu",
                        "valley: frames 6 0 0 0 current 0", "popup: ValleyTutorialMenu"});
    ImageLib::ImagePtr picture = ImageLib::ReadPNGImage(shot.string());
    ASSERT_TRUE(picture);
    const std::array<int, 2> spot = SculptureOneWorkerSpot();
    EXPECT_GT(WorkerCelMatch(*picture, spot[0], spot[1]), 0.9) << "the worker at " << spot[0] << ", " << spot[1];
}

TEST_F(QuorvaleWholeRun, e2e_valley)
{
    const Road road(folder, data, runtime, log, false);
    const fs::path shot = folder / "valley.png";
    const int code = road.RunFile("valley.steps", "--fast --screenshot '" + shot.string() + "'");
    ExpectValleyRun(code, Log(), shot);
}

TEST_F(QuorvaleWholeRun, e2e_valley_xvfb)
{
    ASSERT_EQ(std::system("command -v Xvfb xauth >/dev/null 2>&1"), 0)
        << "Xvfb or xauth is not installed (scripts/deps.sh installs them)";
    const Road road(folder, data, runtime, log, false);
    const fs::path shot = folder / "valley.png";
    const int code = road.RunFile("valley.steps", "--fast --screenshot '" + shot.string() + "'", false);
    ExpectValleyRun(code, Log(), shot);
}

} // namespace
