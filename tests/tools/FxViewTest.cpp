// fxview plays every shipped effect file and the three weathers and writes their sheets: one-shots
// show pixels early and none at the end; endless effects and weathers run until their emitting is
// cleared, then die out; rain darkens the board, snow brightens it.
#include "RunCommand.h"

#include "duzeze/appframework/files/ImageLib.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// "cell K frame F lit P" lines: cell -> lit pixels.
std::map<int, int> LitCells(const std::string& out)
{
    // Reads word by word and acts only on "cell", so the brightness part and other output pass by
    // unread. "cell 3 frame 80 lit 412" gives lit[3] = 412; a cell printed twice keeps its last
    // count.
    std::map<int, int> lit;
    std::istringstream in(out);
    std::string word;
    while (in >> word) {
        if (word != "cell")
            continue;
        int cell = 0, frame = 0, pixels = 0;
        std::string f, l;
        in >> cell >> f >> frame >> l >> pixels;
        lit[cell] = pixels;
    }
    return lit;
}

// "cell K frame F lit P brightness B" lines: cell -> mean channel sum; -1 for "background".
std::map<int, double> Brightness(const std::string& out)
{
    // sscanf returns how many values it filled, so a cell line without a brightness gives 3 and is
    // not stored. The key -1 keeps the background apart from the cells, which the tests look up by
    // positive numbers.
    std::map<int, double> result;
    std::istringstream in(out);
    std::string line;
    while (std::getline(in, line)) {
        int cell = 0, frame = 0, pixels = 0;
        double b = 0.0;
        if (std::sscanf(line.c_str(), "cell %d frame %d lit %d brightness %lf", &cell, &frame, &pixels, &b) == 4)
            result[cell] = b;
        else if (std::sscanf(line.c_str(), "background brightness %lf", &b) == 1)
            result[-1] = b;
    }
    return result;
}

// Only the presence of a name is tested, the value is not read. An effect file not listed here is
// played as a one-shot and must have ended by frame 300; a new endless effect therefore needs an
// entry.
const std::map<std::string, bool> kEndless = {
    {"CometTask", true},     {"CometBonus", true},   {"CometBlast", true},    {"Volcano", true},
    {"MG_Bomb_Static", true}, {"BuildProgress", true}, {"BrockenFlash", true}, {"BrockenSmoke", true},
    {"DustStonepit", true}};

} // namespace

// Each sheet goes through the same steps: run the tool, parse its printed cells, check early and
// last cells, then the picture. Effects and weathers share one temporary folder, removed at the
// end.
TEST(FxView, EverySheet)
{
    const fs::path tool = fs::path(QUORVALE_BINARY_DIR) / "tools/fxview";
    const fs::path dir = fs::temp_directory_path() / ("quorvale_fxview_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    int effects = 0;
    for (const auto& entry : fs::directory_iterator(fs::path(QUORVALE_SOURCE_DIR) / "res/fx")) {
        if (entry.path().extension() != ".pyro")
            continue;
        ++effects;
        const std::string name = entry.path().stem().string();
        SCOPED_TRACE(name);
        const bool endless = kEndless.count(name) != 0;
        const fs::path sheet = dir / (name + ".png");
        // One-shots get 300 frames in all. Endless effects emit until 300 and then have 700 more
        // frames for their remaining particles to finish.
        std::string cmd = tool.string() + " --root " + QUORVALE_SOURCE_DIR + " --effect " + name + " --sheet " +
                          sheet.string() + (endless ? " --frames 1000 --stop-emitting-at 300" : " --frames 300");
        int status = 0;
        const std::string out = testrun::RunCommand(cmd, status);
        ASSERT_EQ(status, 0) << cmd << "\n" << out;
        const std::map<int, int> lit = LitCells(out);
        // The map is keyed by cell, so 16 entries mean 16 different cells. Checked as an ASSERT
        // because lit.at below throws for a missing cell.
        ASSERT_EQ(lit.size(), 16u) << out;
        EXPECT_GT(lit.at(1), 0) << "pixels in the early frames";
        EXPECT_GT(lit.at(2), 0);
        EXPECT_EQ(lit.at(15), 0) << "none in the last";
        // The empty last cell only shows that nothing is visible; this line of the tool's output
        // is checked as well, so both the picture and the reported state must agree.
        EXPECT_NE(out.find("ended at the end"), std::string::npos) << out;
        if (endless) {
            EXPECT_GT(lit.at(4), 0) << "still running before emitting was cleared";
        }
        // The whole file is read into a string, which may hold zero bytes, and decoded from memory
        // by its size.
        const std::string png = testrun::ReadText(sheet);
        const ImageLib::ImagePtr image =
            ImageLib::DecodePNGImage(reinterpret_cast<const uint8_t*>(png.data()), png.size());
        ASSERT_TRUE(image);
        EXPECT_EQ(image->mWidth, 1024);
        EXPECT_EQ(image->mHeight, 712);
    }
    // Keeps the test from passing on an empty folder, where the loop would check nothing. A lower
    // bound lets effects be added without a change here.
    EXPECT_GE(effects, 15);

    // The weathers: a period emits for 3 s from the first update, then its last particles finish.
    // Rain's tint darkens the board, snow's brightens it; sand has no tint.
    for (const char* weather : {"rain", "snow", "sand"}) {
        SCOPED_TRACE(weather);
        // The prefix keeps these sheets apart from the effects' sheets in the same folder.
        const fs::path sheet = dir / (std::string("weather_") + weather + ".png");
        // Emitting is cleared at 300 of 1200 frames, which leaves 900 for the last particles to
        // finish.
        const std::string cmd = tool.string() + " --root " + QUORVALE_SOURCE_DIR + " --weather " + weather +
                                " --sheet " + sheet.string() + " --frames 1200 --stop-emitting-at 300";
        int status = 0;
        const std::string out = testrun::RunCommand(cmd, status);
        ASSERT_EQ(status, 0) << cmd << "\n" << out;
        const std::map<int, int> lit = LitCells(out);
        ASSERT_EQ(lit.size(), 16u) << out;
        EXPECT_GT(lit.at(1), 0) << "falling while emitting";
        EXPECT_GT(lit.at(3), 0);
        EXPECT_EQ(lit.at(15), 0) << "all gone at the end";
        EXPECT_NE(out.find("ended at the end"), std::string::npos) << out;
        const std::map<int, double> brightness = Brightness(out);
        // The background line must have been printed, since brightness.at(-1) below throws without
        // it.
        ASSERT_EQ(brightness.count(-1), 1u) << out;
        // Both cells are compared strictly with the background: if that is 300, rain at 299 passes
        // and at 300 fails, and snow needs more than 300. Sand takes neither branch.
        for (int cell : {2, 3}) {
            if (std::string(weather) == "rain") {
                EXPECT_LT(brightness.at(cell), brightness.at(-1)) << "cell " << cell << " darker\n" << out;
            } else if (std::string(weather) == "snow") {
                EXPECT_GT(brightness.at(cell), brightness.at(-1)) << "cell " << cell << " brighter\n" << out;
            }
        }
        EXPECT_TRUE(fs::exists(sheet));
    }
    fs::remove_all(dir);
}

// Five calls that must each end with a non-zero status: an unknown effect, a name with path parts,
// no arguments, an unknown weather, and an effect together with a weather. The tool's error output
// is dropped, as failure is expected here.
TEST(FxView, RefusesAMissingOrUnsafeEffectName)
{
    const fs::path tool = fs::path(QUORVALE_BINARY_DIR) / "tools/fxview";
    // Starts at 0, the value that fails the check, so the first call can pass only if a non-zero
    // status was written.
    int status = 0;
    testrun::RunCommand(tool.string() + " --root " + QUORVALE_SOURCE_DIR + " --effect NoSuchEffect 2>/dev/null", status);
    EXPECT_NE(status, 0);
    testrun::RunCommand(tool.string() + " --effect ../../etc/passwd 2>/dev/null", status);
    EXPECT_NE(status, 0);
    testrun::RunCommand(tool.string() + " 2>/dev/null", status);
    EXPECT_NE(status, 0);
    testrun::RunCommand(tool.string() + " --root " + QUORVALE_SOURCE_DIR + " --weather fog 2>/dev/null", status);
    EXPECT_NE(status, 0);
    testrun::RunCommand(tool.string() + " --effect Volcano --weather rain 2>/dev/null", status);
    EXPECT_NE(status, 0);
}
