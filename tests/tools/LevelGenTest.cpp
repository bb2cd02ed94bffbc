// levelgen: the shipped levels are exactly what their descriptions give; a small description
// becomes its level file, breakdown and tutorial entries and the background's and mask's sources
// from the same terrain; a description whose level could not be played is refused with its file
// and line, and nothing is written.
#include "RunCommand.h"
#include "TaskLine.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <set>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

const fs::path kTool = fs::path(QUORVALE_BINARY_DIR) / "tools/levelgen";
const fs::path kSource = QUORVALE_SOURCE_DIR;

struct GenRun
{
    int code = -1;
    std::string out, err;
};

// Templates enough for the small descriptions: a 4 x 4 castle whose workers start below its
// second column, a resource, a clearable heap, a 2 x 2 farm, a boat station with its landing, a
// wolf, a product whose template carries a tag, and a mill whose second stage makes it.
const char* kTemplates = R"(<?xml version="1.0" encoding="utf-8"?>
<root>
  <templates>
    <buildings>
      <template name="castle" type="building" subtype="castle"><tiles>
        <tile sx="0" sy="0" pattern="1111"/><tile sx="0" sy="1" pattern="1111"/>
        <tile sx="0" sy="2" pattern="1111"/><tile sx="0" sy="3" pattern="1111"/></tiles>
        <gamevalues status="normal" start_x="1" start_y="4"/></template>
      <template name="farm" type="building" subtype="farm"><tiles>
        <tile sx="0" sy="0" pattern="11"/><tile sx="0" sy="1" pattern="11"/></tiles>
        <gamevalues status="place"/></template>
      <template name="boat" type="building" subtype="boatstation"><tiles>
        <tile sx="0" sy="0" pattern="111"/><tile sx="0" sy="1" pattern="111"/></tiles>
        <gamevalues status="place" start_x="1" start_y="2"/></template>
      <template name="mill" type="building" subtype="mill"><tiles><tile sx="0" sy="0" pattern="1"/></tiles>
        <gamevalues status="place" next_level="mill_up"/></template>
      <template name="mill_up" type="building" subtype="mill"><tiles><tile sx="0" sy="0" pattern="1"/></tiles>
        <gamevalues status="normal" resources="food, crop"/></template>
    </buildings>
    <resources>
      <template name="food" type="resource" subtype="food"><tiles><tile sx="0" sy="0" pattern="1"/></tiles></template>
      <template name="crop" type="resource" subtype="food" tag="crop"><tiles><tile sx="0" sy="0" pattern="1"/></tiles></template>
    </resources>
    <different>
      <template name="rock" type="obstacle" subtype="stones"><tiles><tile sx="0" sy="0" pattern="1"/></tiles></template>
      <template name="landing" type="destpoint" subtype="destpoint"><tiles><tile sx="0" sy="0" pattern="1"/></tiles></template>
    </different>
    <animals>
      <template name="wolf" type="animal" subtype="wolf"><tiles><tile sx="0" sy="0" pattern="1"/></tiles></template>
    </animals>
  </templates>
  <templates episode="EP02">
    <resources>
      <template name="snowfood" type="resource" subtype="food"><tiles><tile sx="0" sy="0" pattern="1"/></tiles></template>
    </resources>
  </templates>
</root>
)";

// A small level: a castle north of a river (rows 30 to 33), a food pile, a road of two sections
// east from beside the castle, a task on the food and one on the pile.
const std::vector<std::string> kLevel = {
    "level 1",                   // 1
    "episode EP01",              // 2
    "seed 7",                    // 3
    "time 100000",               // 4
    "terrain river 0 30 63 33",  // 5
    "castle castle 4 10",        // 6
    "item food 20 12 food_1",    // 7
    "road road_1",               // 8
    "point 136 200 built",       // 9
    "point 236 200",             // 10
    "point 336 200",             // 11
    "task resource_food 10 T_FOOD", // 12
    "task food_1 1 T_ITEM",      // 13
};

class LevelGen : public testing::Test
{
protected:
    fs::path folder = fs::path(QUORVALE_BINARY_DIR) /
                      ("levelgen_" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" +
                       std::to_string(::getpid()));
    LevelGen() { fs::create_directories(folder); }
    ~LevelGen() override { fs::remove_all(folder); }

    GenRun Start(const std::string& args)
    {
        GenRun run;
        int status = 0;
        run.out = testrun::RunCommand("'" + kTool.string() + "' " + args + " 2>'" + (folder / "err.txt").string() + "'", status);
        run.err = testrun::ReadText(folder / "err.txt");
        run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return run;
    }

    // The lines as tools/levelgen/levels-like folder "desc" with the small templates; the run's
    // output goes to "out".
    GenRun Generate(const std::vector<std::string>& lines, const std::string& name = "level01.txt")
    {
        fs::remove_all(folder / "desc");
        fs::remove_all(folder / "out");
        fs::create_directories(folder / "desc");
        std::ofstream(folder / "templates.xml") << kTemplates;
        std::ofstream file(folder / "desc" / name);
        for (const std::string& line : lines)
            file << line << "\n";
        file.close();
        return Start("--templates '" + (folder / "templates.xml").string() + "' '" + (folder / "desc").string() + "' '" +
                     (folder / "out").string() + "'");
    }

    std::string Out(const std::string& path) { return testrun::ReadText(folder / "out" / path); }
};

// The tiles of each <passabilities> row of a level's <root>, top row first.
std::vector<std::string> PassabilityRows(pugi::xml_node root)
{
    std::vector<std::string> rows;
    for (pugi::xml_node row : root.child("passabilities").children("row"))
        rows.push_back(row.attribute("tiles").value());
    return rows;
}

// The level's lines with line `number` (1-based) replaced, or removed when `text` is empty, and
// `extra` appended.
std::vector<std::string> Changed(int number, const std::string& text, const std::vector<std::string>& extra = {})
{
    std::vector<std::string> lines = kLevel;
    if (number > 0) lines[size_t(number - 1)] = text;
    lines.insert(lines.end(), extra.begin(), extra.end());
    return lines;
}

TEST_F(LevelGen, RegeneratesTheShippedLevels)
{
    const GenRun run = Start("'" + (kSource / "tools/levelgen/levels").string() + "' '" + folder.string() + "'");
    ASSERT_EQ(run.code, 0) << run.err;
    std::set<std::string> made;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file() && entry.path().filename() != "err.txt")
            made.insert(fs::relative(entry.path(), folder).generic_string());
    EXPECT_TRUE(made.count("res/xml/broken.xml"));
    EXPECT_TRUE(made.count("res/xml/tutorial.xml"));
    for (const std::string& file : made)
        EXPECT_EQ(testrun::ReadText(folder / file), testrun::ReadText(kSource / file))
            << file << " is not what tools/levelgen makes from tools/levelgen/levels";
    // Every board level of res/ is made from a description, with its background and mask.
    int levels = 0;
    for (const auto& entry : fs::directory_iterator(kSource / "res/xml/levels")) {
        const std::string stem = entry.path().stem().string();
        if (entry.path().extension() != ".xml" || stem.size() != 7 || stem.compare(0, 5, "level") != 0 ||
            !std::isdigit(static_cast<unsigned char>(stem[5])) || !std::isdigit(static_cast<unsigned char>(stem[6])))
            continue;
        ++levels;
        EXPECT_TRUE(made.count("res/xml/levels/" + stem + ".xml")) << stem << " has no description";
        EXPECT_TRUE(made.count("tools/imagegen/art/images/levels/" + stem + "_bg.svg")) << stem;
        EXPECT_TRUE(made.count("tools/imagegen/art/images/levels/" + stem + "_bg_alpha.svg")) << stem;
    }
    EXPECT_GE(levels, 4);
}

// The small level as written: the settings with their defaults, the items, the road, the tasks,
// the rows from the terrain, the breakdown and tutorial entries, and the same water path in the
// background and the mask. The same description gives the same bytes again.
TEST_F(LevelGen, WritesTheLevelFromItsDescription)
{
    const GenRun run = Generate(Changed(0, "", {"terrain island 30 31 40 32", "item farm 30 4 farm_1", "break farm_1 time 9000",
                                             "break farm_1", "help food_1", "animal wolf 3000 5000 4 1500 tooltip T_WOLF",
                                             "spawn 20 50", "step IMG_A T_A arrow food_1 left arrow2 castle right",
                                             "when on_start", "when resource_food value 5",
                                             "step IMG_B T_B road road_1 bottom", "when first_click tag food_1",
                                             "weather 1000 2000 3000 4000", "scatter rock 5 40 2 60 8 rock"}));
    ASSERT_EQ(run.code, 0) << run.err;
    pugi::xml_document level;
    ASSERT_TRUE(level.load_string(Out("res/xml/levels/level01.xml").c_str()));
    const pugi::xml_node root = level.child("root");
    const pugi::xml_node settings = root.child("settings");
    EXPECT_STREQ("LEVEL01", settings.attribute("res_section").value());
    EXPECT_STREQ("EP01", settings.attribute("episode_section").value());
    EXPECT_STREQ("IMAGE_LEVEL01_BG", settings.attribute("bgimage_id").value());
    EXPECT_STREQ("100000", settings.attribute("leveltime_ms").value());
    EXPECT_STREQ("30000", settings.attribute("hourtime_ms").value());
    EXPECT_STREQ("4000", settings.attribute("weather_pause_max_ms").value());
    EXPECT_STREQ("LEVEL01_PRETEXT", settings.attribute("pretext").value());
    EXPECT_FALSE(settings.attribute("bonustime_ms"));

    const std::vector<std::string> rows = PassabilityRows(root);
    ASSERT_EQ(44u, rows.size());
    for (int r = 0; r < 44; ++r)
        for (int c = 0; c < 64; ++c) {
            const bool water = r >= 30 && r <= 33 && !(r >= 31 && r <= 32 && c >= 30 && c <= 40);
            EXPECT_EQ(water ? '0' : '1', rows[size_t(r)][size_t(c)]) << c << "," << r;
        }
    // The castle first, the items in their order, then the five scattered heaps in the area.
    std::vector<std::string> tags;
    for (pugi::xml_node item : root.child("items").children("item")) {
        tags.push_back(item.attribute("tag").value());
        if (tags.back().rfind("rock_", 0) == 0) {
            EXPECT_GE(item.attribute("x").as_int(), 40);
            EXPECT_LE(item.attribute("x").as_int(), 60);
            EXPECT_GE(item.attribute("y").as_int(), 2);
            EXPECT_LE(item.attribute("y").as_int(), 8);
        }
    }
    EXPECT_EQ((std::vector<std::string>{"castle", "food_1", "farm_1", "rock_1", "rock_2", "rock_3", "rock_4", "rock_5"}), tags);
    std::vector<std::string> points;
    for (pugi::xml_node p : root.child("road").children("point"))
        points.push_back(std::string(p.attribute("x").value()) + "," + p.attribute("y").value() + " " + p.attribute("type").value());
    EXPECT_EQ((std::vector<std::string>{"136,200 builded", "236,200 empty", "336,200 empty"}), points);
    EXPECT_STREQ("IMAGE_EP01_ROAD_EMPTY", root.child("road").attribute("texture_empty").value());
    EXPECT_STREQ("food_1", root.child("taskslist").last_child().attribute("complete_tag").value());
    EXPECT_STREQ("T_WOLF", root.child("animals").attribute("tooltip").value());
    EXPECT_STREQ("50", root.child("animals").child("cell").attribute("column").value());

    // The breakdowns with and without their time, the steps with their arrows and conditions.
    EXPECT_NE(Out("res/xml/broken.xml").find("<level index=\"1\">\n    <b building_tag=\"farm_1\" time_ms=\"9000\"/>\n"
                                             "    <b building_tag=\"farm_1\"/>\n  </level>"),
              std::string::npos)
        << Out("res/xml/broken.xml");
    pugi::xml_document tutorial;
    ASSERT_TRUE(tutorial.load_string(Out("res/xml/tutorial.xml").c_str()));
    const pugi::xml_node first = tutorial.child("tutorials").child("level").child("t");
    EXPECT_STREQ("castle", first.attribute("arrow_tag2").value());
    EXPECT_STREQ("5", first.child("condition").next_sibling().attribute("value").value());
    EXPECT_STREQ("road_1", first.next_sibling().attribute("road_tag").value());
    EXPECT_STREQ("bottom", first.next_sibling().attribute("arrow_side").value());

    // The water the background draws is the mask's white, and it is the river's rows, the island
    // left out.
    const std::string background = Out("tools/imagegen/art/images/levels/level01_bg.svg");
    const std::string mask = Out("tools/imagegen/art/images/levels/level01_bg_alpha.svg");
    const size_t at = mask.find("<path d=\"");
    ASSERT_NE(at, std::string::npos) << mask;
    const std::string path = mask.substr(at + 9, mask.find('"', at + 9) - at - 9);
    EXPECT_NE(background.find("d=\"" + path + "\" fill-rule=\"evenodd\" fill=\"url(#deep)\""), std::string::npos);
    // Two outlines, the river's (past the picture's sides) and the island's hole, every point inside
    // the river's rows 30 to 33.
    std::istringstream outline(path);
    std::string word;
    int outlines = 0;
    float left = 1e9f, right = -1e9f;
    while (outline >> word) {
        if (word == "Z") continue;
        outlines += word[0] == 'M' ? 1 : 0;
        float x = 0, y = 0;
        ASSERT_EQ(2, std::sscanf(word.c_str() + 1, "%f,%f", &x, &y)) << word;
        EXPECT_GE(y, 480.0f) << word;
        EXPECT_LE(y, 544.0f) << word;
        left = std::min(left, x), right = std::max(right, x);
    }
    EXPECT_EQ(2, outlines) << path;
    EXPECT_LT(left, 0.0f);
    EXPECT_GT(right, 1024.0f);
    EXPECT_NE(mask.find("width=\"512\" height=\"357\""), std::string::npos);
    EXPECT_NE(background.find("width=\"1024\" height=\"714\""), std::string::npos);

    const std::string once = Out("res/xml/levels/level01.xml") + background;
    ASSERT_EQ(0, Generate(Changed(0, "", {"terrain island 30 31 40 32", "item farm 30 4 farm_1", "break farm_1 time 9000",
                                          "break farm_1", "help food_1", "animal wolf 3000 5000 4 1500 tooltip T_WOLF",
                                          "spawn 20 50", "step IMG_A T_A arrow food_1 left arrow2 castle right",
                                          "when on_start", "when resource_food value 5",
                                          "step IMG_B T_B road road_1 bottom", "when first_click tag food_1",
                                          "weather 1000 2000 3000 4000", "scatter rock 5 40 2 60 8 rock"}))
                     .code);
    EXPECT_EQ(once, Out("res/xml/levels/level01.xml") + Out("tools/imagegen/art/images/levels/level01_bg.svg"));
}

// A route instead of points: from beside the castle (the column after it, the middle of its rows)
// to the goal cell's centre in sections of about 100 pixels, the first ones built, the bridge
// where it is asked for.
// The outlines ("M" words) of the path the picture fills with `fill`.
int Outlines(const std::string& svg, const std::string& fill)
{
    const size_t end = svg.find("\" fill-rule=\"evenodd\" fill=\"" + fill + "\"");
    if (end == std::string::npos) return -1;
    const size_t start = svg.rfind("d=\"", end);
    std::istringstream path(svg.substr(start + 3, end - start - 3));
    int outlines = 0;
    for (std::string word; path >> word;)
        outlines += word[0] == 'M' ? 1 : 0;
    return outlines;
}

// A boat's lane across the river stays free ground in the rows, and the moving water (the mask)
// leaves it out, but the background draws it as water: the river is one piece there, not two
// halves with a strip of land between them.
TEST_F(LevelGen, ABoatsLaneAcrossTheWaterIsFreeGroundDrawnAsWater)
{
    struct Case
    {
        const char* lane;
        int maskOutlines;
        int backgroundOutlines;
    };
    // The lane across all the river's rows cuts the mask in two; one that stops short of the far
    // shore (a landing in the water) leaves it whole.
    for (const Case& c : {Case{"terrain lane 30 30 30 33", 2, 1}, Case{"terrain lane 30 30 30 32", 1, 1}}) {
        SCOPED_TRACE(c.lane);
        ASSERT_EQ(0, Generate(Changed(0, "", {c.lane})).code);
        pugi::xml_document level;
        ASSERT_TRUE(level.load_string(Out("res/xml/levels/level01.xml").c_str()));
        const std::vector<std::string> rows = PassabilityRows(level.child("root"));
        ASSERT_EQ(44u, rows.size());
        EXPECT_EQ('1', rows[30][30]);
        EXPECT_EQ('1', rows[32][30]);
        EXPECT_EQ('0', rows[32][29]);
        const std::string mask = Out("tools/imagegen/art/images/levels/level01_bg_alpha.svg");
        const std::string background = Out("tools/imagegen/art/images/levels/level01_bg.svg");
        EXPECT_EQ(c.maskOutlines, Outlines(mask, "#FFFFFF"));
        EXPECT_EQ(c.backgroundOutlines, Outlines(background, "url(#deep)"));
    }
}

// A chasm is drawn as a hole, not as its cells: its rim lies inside its cells and wanders along
// every side that does not meet the board's border; it runs past the picture only on the sides
// where its cells meet the border. A balloon's lane across it stays free ground in the rows but
// is drawn as chasm: the hole is one piece there.
TEST_F(LevelGen, AChasmIsAHoleWithAnUnevenRimInsideItsCells)
{
    struct Case
    {
        std::vector<std::string> terrain;
        int c0, r0, c1, r1; // the chasm's cells
        int laneColumn;     // -1 without a lane
    };
    const Case cases[] = {
        {{"terrain chasm 30 18 44 26"}, 30, 18, 44, 26, -1},
        {{"terrain chasm 40 30 63 43"}, 40, 30, 63, 43, -1},
        {{"terrain chasm 0 30 63 36", "terrain lane 30 30 30 36"}, 0, 30, 63, 36, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.terrain.front());
        std::vector<std::string> lines = Changed(5, c.terrain.front(), {c.terrain.begin() + 1, c.terrain.end()});
        ASSERT_EQ(0, Generate(lines).code);
        pugi::xml_document level;
        ASSERT_TRUE(level.load_string(Out("res/xml/levels/level01.xml").c_str()));
        const std::vector<std::string> rows = PassabilityRows(level.child("root"));
        ASSERT_EQ(44u, rows.size());
        for (int r = c.r0; r <= c.r1; ++r)
            for (int col = c.c0; col <= c.c1; ++col)
                ASSERT_EQ(col == c.laneColumn ? '1' : '0', rows[size_t(r)][size_t(col)]) << col << "," << r;

        const std::string background = Out("tools/imagegen/art/images/levels/level01_bg.svg");
        const std::string marker = "<clipPath id=\"hole\"><path d=\"";
        const size_t at = background.find(marker);
        ASSERT_NE(at, std::string::npos) << background;
        const size_t start = at + marker.size();
        std::istringstream path(background.substr(start, background.find('"', start) - start));
        const float x0 = float(c.c0 * 16), y0 = float(c.r0 * 16), x1 = float((c.c1 + 1) * 16), y1 = float((c.r1 + 1) * 16);
        const bool leftBorder = c.c0 == 0, topBorder = c.r0 == 0, rightBorder = c.c1 == 63, bottomBorder = c.r1 == 43;
        int outlines = 0;
        float left = 1e9f, top = 1e9f, right = -1e9f, bottom = -1e9f;
        // Per side off the border: how far in from it the rim lies, at the points near it and
        // away from the corners.
        float nearest[4] = {1e9f, 1e9f, 1e9f, 1e9f}, farthest[4] = {-1e9f, -1e9f, -1e9f, -1e9f};
        for (std::string word; path >> word;) {
            if (word == "Z") continue;
            outlines += word[0] == 'M' ? 1 : 0;
            float x = 0, y = 0;
            ASSERT_EQ(2, std::sscanf(word.c_str() + 1, "%f,%f", &x, &y)) << word;
            left = std::min(left, x), top = std::min(top, y), right = std::max(right, x), bottom = std::max(bottom, y);
            const float in[4] = {y - y0, x1 - x, y1 - y, x - x0}; // top, right, bottom, left
            const bool along[4] = {x > x0 + 48 && x < x1 - 48, y > y0 + 48 && y < y1 - 48, x > x0 + 48 && x < x1 - 48,
                                   y > y0 + 48 && y < y1 - 48};
            for (int side = 0; side < 4; ++side)
                if (along[side] && in[side] < 32.0f) {
                    nearest[side] = std::min(nearest[side], in[side]);
                    farthest[side] = std::max(farthest[side], in[side]);
                }
        }
        EXPECT_EQ(1, outlines) << "one hole";
        // Inside the cells, past the picture exactly where the cells meet the border.
        EXPECT_GE(left, leftBorder ? -20.0f : x0);
        EXPECT_GE(top, topBorder ? -20.0f : y0);
        EXPECT_LE(right, rightBorder ? 1044.0f : x1);
        EXPECT_LE(bottom, bottomBorder ? 734.0f : y1);
        EXPECT_EQ(leftBorder, left < 0.0f);
        EXPECT_EQ(topBorder, top < 0.0f);
        EXPECT_EQ(rightBorder, right > 1024.0f);
        EXPECT_EQ(bottomBorder, bottom > 714.0f);
        const bool border[4] = {topBorder, rightBorder, bottomBorder, leftBorder};
        for (int side = 0; side < 4; ++side) {
            if (border[side]) continue;
            SCOPED_TRACE("side " + std::to_string(side) + " (top, right, bottom, left)");
            ASSERT_LT(nearest[side], 1e8f) << "the rim runs along the side";
            EXPECT_GE(nearest[side], 0.0f);
            EXPECT_GE(farthest[side] - nearest[side], 6.0f) << "the rim wanders, it is no cell's edge";
        }
    }
}

TEST_F(LevelGen, RouteRunsFromBesideTheCastleToItsGoal)
{
    const GenRun run = Generate(Changed(9, "route 40 12 built 1 bridge 2", {}), "level01.txt");
    // The explicit points after the route are refused: a road has one or the other.
    EXPECT_EQ(1, run.code);
    EXPECT_NE(run.err.find("level01.txt:10: a road is given by its points or by a route, not both"), std::string::npos)
        << run.err;
    std::vector<std::string> lines = Changed(9, "route 40 12 built 1 bridge 2");
    lines.erase(lines.begin() + 9, lines.begin() + 11);
    ASSERT_EQ(0, Generate(lines).code);
    pugi::xml_document level;
    ASSERT_TRUE(level.load_string(Out("res/xml/levels/level01.xml").c_str()));
    std::vector<pugi::xml_node> points;
    for (pugi::xml_node p : level.child("root").child("road").children("point"))
        points.push_back(p);
    ASSERT_EQ(6u, points.size()); // 512 pixels from x 136 to x 648
    EXPECT_STREQ("136", points.front().attribute("x").value());
    EXPECT_STREQ("200", points.front().attribute("y").value());
    EXPECT_STREQ("648", points.back().attribute("x").value());
    EXPECT_STREQ("200", points.back().attribute("y").value());
    EXPECT_STREQ("builded", points[0].attribute("type").value());
    EXPECT_STREQ("empty", points[1].attribute("type").value());
    EXPECT_STREQ("bridge", points[2].attribute("type").value());
    for (size_t i = 1; i + 1 < points.size(); ++i)
        EXPECT_NEAR(200, points[i].attribute("y").as_int(), 6) << i;
}

// Each refusal on the small level changed a little: the file and line, the fault, exit code 1 and
// nothing written. The cases without a fault are levels the checks must let through.
TEST_F(LevelGen, RefusesUnplayableDescriptions)
{
    struct Case
    {
        const char* name;
        std::vector<std::string> lines;
        std::string fault; // after "level01.txt:"; empty: generated
        const char* table = nullptr; // the string table a task line's fault names
    };
    const std::vector<Case> cases = {
        {"the small level", kLevel, ""},
        {"item off the grid", Changed(0, "", {"item food 64 12 food_9"}), "14: the item food at (64, 12) leaves the grid"},
        {"item on the river", Changed(0, "", {"item food 20 31 food_9"}), "14: the item food at (20, 31) stands on blocked ground"},
        {"start cell on the river", Changed(6, "castle castle 4 26"), "6: the castle's start cell (5, 30) is on blocked ground"},
        {"start cell under an item", Changed(0, "", {"item food 5 14 food_9"}),
         "6: the castle's start cell (5, 14) is under the item food"},
        {"road of two points", Changed(10, "# no point"), ""},
        {"road of one point", [] {
             std::vector<std::string> lines = kLevel;
             lines[9] = lines[10] = "";
             return lines;
         }(), "8: a road of fewer than two points"},
        {"road over 2700 pixels", Changed(11, "point 1000 210", {"point 100 220", "point 1000 230", "point 200 240"}),
         "8: a road of 3464 pixels, over 2700"},
        {"section on the river", Changed(10, "point 236 500", {}), ""},
        {"section centre on the river", [] {
             std::vector<std::string> lines = Changed(10, "point 236 500");
             lines[10] = "point 336 500";
             return lines;
         }(), "10: road section 1's centre (17, 31) is not on free ground"},
        {"section beyond the river", [] {
             std::vector<std::string> lines = Changed(10, "point 236 600");
             lines[10] = "point 336 600";
             return lines;
         }(), "10: road section 1's centre (17, 37) lies out of the castle's reach"},
        {"section under a farm", Changed(0, "", {"item farm 17 12 farm_1"}),
         "10: road section 1's centre (17, 12) is not on free ground"},
        {"section under a clearable heap", Changed(0, "", {"item rock 17 12 rock_1"}), ""},
        {"zero-padded number", Changed(7, "item food 020 12 food_1"), "7: the number \"020\" is zero-padded"},
        {"zero-padded value", Changed(7, "item food 20 12 food_1 count=07"), "7: the number \"07\" is zero-padded"},
        {"key of a digit first", Changed(7, "item food 20 12 food_1 0o=a"), "7: \"0o\" is no key (a letter or \"_\" first)"},
        {"task item beyond the river", Changed(7, "item food 20 36 food_1"), "13: the task's item food_1 lies out of the castle's reach"},
        {"resource task below the stock", Changed(0, "", {"stock food 9"}), ""},
        {"resource task the stock meets", Changed(0, "", {"stock food 10"}),
         "12: the starting stock already holds the 10 the task resource_food asks for"},
        {"other resource the stock meets", Changed(12, "task resource_gold 5 T_GOLD", {"stock food 20 gold 5"}),
         "12: the starting stock already holds the 5 the task resource_gold asks for"},
        {"task item walled in by water", Changed(0, "", {"terrain lake 19 11 21 11", "terrain lake 19 13 21 13",
                                                          "terrain lake 19 12 19 12", "terrain lake 21 12 21 12"}),
         "13: the task's item food_1 lies out of the castle's reach"},
        {"task item walled in by heaps", Changed(0, "", {"item rock 20 11 r1", "item rock 20 13 r2", "item rock 19 12 r3",
                                                          "item rock 21 12 r4"}),
         ""},
        {"task item walled in by farms", Changed(7, "item food 20 13 food_1", {"item farm 19 11 f1", "item farm 21 12 f2",
                                                                                "item farm 18 13 f3", "item farm 20 14 f4"}),
         "13: the task's item food_1 lies out of the castle's reach"},
        {"task item reached by boat", Changed(7, "item food 20 36 food_1", {"item boat 30 27 boat_1",
                                                                             "item landing 31 34 dest_1 dest_tag=boat_1"}),
         ""},
        {"boat boarding on the water", Changed(7, "item food 20 36 food_1", {"item boat 30 28 boat_1",
                                                                              "item landing 31 34 dest_1 dest_tag=boat_1"}),
         "13: the task's item food_1 lies out of the castle's reach"},
        {"landing of no station", Changed(7, "item food 20 36 food_1", {"item landing 31 34 dest_1 dest_tag=food_1"}),
         "14: the destination point names the station \"food_1\", which is no transport station of the level"},
        {"task on a template's tag", Changed(0, "", {"task crop 3 T_CROP"}), ""},
        {"task on nothing", Changed(0, "", {"task nothing 3 T_X"}),
         "14: the task names \"nothing\", which no item, road or resource of the level has"},
        {"another episode's template", Changed(7, "item snowfood 20 12 food_1"), "7: the template \"snowfood\" is none of EP01's"},
        {"the episode's own template", [] {
             std::vector<std::string> lines = Changed(7, "item snowfood 20 12 food_1");
             lines[1] = "episode EP02";
             return lines;
         }(), ""},
        {"tag twice", Changed(0, "", {"item food 22 12 food_1"}), "14: the tag \"food_1\" is given twice (line 7)"},
        {"help on nothing", Changed(0, "", {"help food_9"}), "14: the help tag \"food_9\" names no item of the level"},
        {"arrow at nothing", Changed(0, "", {"step I T arrow food_9 left", "when on_start"}),
         "14: the step's arrow points at \"food_9\", which names no item of the level"},
        {"arrow at what a building makes", Changed(0, "", {"item mill 40 12 mill_1", "step I T arrow2 crop left", "when on_start"}),
         ""},
        {"arrow at what no building of the level makes", Changed(0, "", {"step I T arrow crop left", "when on_start"}),
         "14: the step's arrow points at \"crop\", which names no item of the level"},
        {"step without condition", Changed(0, "", {"step I T arrow food_1 left"}), "14: the step has no \"when\" line"},
        {"unknown condition", Changed(0, "", {"step I T", "when on_sunrise"}), "15: the condition \"on_sunrise\" is unknown"},
        {"breakdown of no building", Changed(0, "", {"break food_1 count 1"}),
         "14: the breakdown names \"food_1\", which is no building of the level"},
        {"breakdown of a building that cannot break", Changed(0, "", {"break castle time 1000"}),
         "14: the breakdown names \"castle\", whose stage \"castle\" has no broken template"},
        {"breakdown of a site that never stands", Changed(0, "", {"item farm 40 12 farm_1", "break farm_1"}), ""},
        {"spawn cell beyond the river", Changed(0, "", {"animal wolf 1000 2000 3 500", "spawn 40 10"}),
         "15: the spawn cell (row 40, column 10) lies out of the castle's reach"},
        {"unknown keyword", Changed(0, "", {"castles castle 4 10"}), "14: unknown keyword \"castles\""},
        {"no castle", Changed(6, "# none"), "1: no \"castle\" line"},
        {"level number of another file", Changed(1, "level 2"), "1: the level's number 2 is not the file name's"},
        {"mini-game level", Changed(1, "level 10"), "1: level 10 is no board level"},
        {"scatter without room", Changed(0, "", {"scatter food 5 20 31 21 32 f"}), "14: the area has room for 0 of the 5 items"},
        // The task line, measured with the source folder's font and string tables (an id of neither
        // table reads as nothing, as in the game): a short real text fits, a briefing's paragraph
        // runs past the panel's room from its own task on, and six road tasks from the fifth on.
        {"task line within the room", Changed(0, "", {"task food_1 1 LEVEL39_TASK_ROAD"}), ""},
        {"task line past the room", Changed(0, "", {"task food_1 1 LEVEL39_PRETEXT", "task food_1 1 LEVEL39_TASK_ROAD"}),
         "14: the task line is "},
        {"task line past the room at its fifth added task",
         Changed(0, "", {"task food_1 1 LEVEL38_TASK_ROAD", "task food_1 1 LEVEL38_TASK_ROAD", "task food_1 1 LEVEL38_TASK_ROAD",
                         "task food_1 1 LEVEL38_TASK_ROAD", "task food_1 1 LEVEL38_TASK_ROAD", "task food_1 1 LEVEL38_TASK_ROAD"}),
         "18: the task line is ", "res/xml/string.xml"},
        // Five village wells fit in English (some 710 pixels) but not in Russian, from the fourth.
        {"task line past the room in Russian only",
         Changed(0, "", {"task food_1 1 LEVEL24_TASK_WELL", "task food_1 1 LEVEL24_TASK_WELL", "task food_1 1 LEVEL24_TASK_WELL",
                         "task food_1 1 LEVEL24_TASK_WELL", "task food_1 1 LEVEL24_TASK_WELL"}),
         "17: the task line is ", "res/xml/string_rus.xml"},
    };
    for (const Case& c : cases) {
        const GenRun run = Generate(c.lines);
        if (c.fault.empty()) {
            EXPECT_EQ(0, run.code) << c.name << ": " << run.err;
            EXPECT_TRUE(fs::exists(folder / "out/res/xml/levels/level01.xml")) << c.name;
            continue;
        }
        EXPECT_EQ(1, run.code) << c.name;
        const std::string expected = (folder / "desc/level01.txt").string() + ":" + c.fault;
        EXPECT_EQ(0u, run.err.find(expected)) << c.name << "\n" << run.err;
        if (c.table) {
            EXPECT_NE(run.err.find(std::string(" pixels wide with ") + c.table + ", "), std::string::npos) << c.name;
        }
        EXPECT_FALSE(fs::exists(folder / "out")) << c.name << ": nothing is written";
    }
}

// The task line's measure on a small font: a task at its widest (the done icon or the open one
// with the widest count still to go, from count - 1 down to 1), three blanks between tasks, the
// spacing before every character but the first of a task; a line up to the room fits, and a line past
// it is named at its first task that does not fit, with its width and overflow.
TEST(LevelGenTaskLine, MeasuresEachTaskAtItsWidest)
{
    levelgen::TaskLineContent content;
    for (char c = 'a'; c <= 'z'; ++c)
        content.advance[uint8_t(c)] = 5;
    content.advance[' '] = 3;
    content.advance['('] = content.advance[')'] = 2;
    for (char c = '0'; c <= '9'; ++c)
        content.advance[uint8_t(c)] = c == '1' ? 4 : 6;
    content.openIcon = 12;
    content.doneIcon = 14;
    levelgen::TaskLineContent::Table table;
    table.path = "t.xml";
    table.strings = {{"GAME_TASK_X_LEFT", L"(%d left)"}, {"A", L"aaaa"}, {"B", L"bb"}, {"FULL", std::wstring(153, L'a') + L" "},
                     {"OVER", std::wstring(154, L'a')}};
    content.tables = {table};
    auto task = [](const char* text, int count, int line = 0) { return levelgen::TaskEntry{"t", count, text, line}; };
    struct Case
    {
        const char* name;
        std::vector<levelgen::TaskEntry> tasks;
        int width;
    };
    const Case cases[] = {
        {"done icon and text", {task("A", 1)}, 14 + 20},
        {"three blanks to the next task", {task("A", 1), task("B", 1)}, 34 + 9 + 24},
        // 1 to 12 still to go: "10" and "12" (10 pixels) are the widest.
        {"the widest count", {task("B", 13)}, 12 + 10 + 3 + 2 + 10 + 3 + 20 + 2},
        // 1 to 20: "20" (12 pixels), wider than the count "21" itself.
        {"a count below the task's", {task("B", 21)}, 12 + 10 + 3 + 2 + 12 + 3 + 20 + 2},
        {"a text of no table", {task("NONE", 1)}, 14},
        {"exactly the room", {task("FULL", 1)}, levelgen::kTaskLineRoom},
        {"a pixel past the room", {task("OVER", 1)}, levelgen::kTaskLineRoom + 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(levelgen::TaskLineWidth(c.tasks, content, content.tables[0]), c.width) << c.name;
    content.spacing = 1;
    EXPECT_EQ(levelgen::TaskLineWidth({task("A", 1), task("B", 1)}, content, content.tables[0]), (14 + 23) + 3 * (3 + 1) + (14 + 11));
    content.spacing = 0;

    levelgen::Description d;
    d.file = "level01.txt";
    d.tasks = {task("FULL", 1, 12)};
    EXPECT_EQ(levelgen::TaskLineFault(d, content), "");
    // Each task takes 34 pixels and 9 more between: the 19th ends at 808.
    d.tasks.clear();
    for (int i = 0; i < 30; ++i)
        d.tasks.push_back(task("A", 1, 20 + i));
    size_t first = 0;
    EXPECT_EQ(levelgen::TaskLineWidth(d.tasks, content, content.tables[0], &first), 30 * 43 - 9);
    EXPECT_EQ(first, 18u);
    EXPECT_EQ(levelgen::TaskLineFault(d, content),
              "level01.txt:38: the task line is 1281 pixels wide with t.xml, 499 over the 782 it has; this task is the "
              "first that does not fit");
}

} // namespace
