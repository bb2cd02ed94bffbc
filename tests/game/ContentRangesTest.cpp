// Numbers of a level file are checked where the file is read: times in milliseconds whole numbers
// within 0 .. 2^31-1, the stock's amounts and a road section's costs whole numbers within
// 0 .. 1000000, item cells within the board's grid; a file that fails names itself, the key and
// the value (at most 80 characters of it); so does a number of the templates file outside its
// range, and a road that cannot be laid names the file and its point count. A picture the
// level names that its resources lack names the file too. The clock length made of a
// level time never leaves the clock's range (run under UBSan).
#include "game/Game.h"
#include "game/LevelData.h"

#include "ContentRoot.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace {

using testing_content::ContentRoot;

const char* const kTemplates = R"(<root><templates><different><template name="tree" type="tree"/></different></templates></root>)";

// Loads a level file made of the settings attributes and one item's attributes.
struct Loaded
{
    bool ok = false;
    std::string error;
};

Loaded LoadLevel(const std::string& settings, const std::string& item)
{
    ContentRoot::Write("res/xml/levels/templates.xml", kTemplates);
    ContentRoot::Write("res/xml/levels/level31.xml", "<root><settings bgimage_id=\"IMAGE_BG\" " + settings +
                                                         "/><items><item name=\"tree\" " + item + "/></items></root>");
    LevelData data;
    Loaded result;
    result.ok = data.Load("level31");
    result.error = data.error;
    return result;
}

TEST(ContentRanges, LevelNumbersOutsideTheirRangeAreRefusedWithFileKeyAndValue)
{
    ContentRoot root(ContentRoot::Fresh());
    const std::string file = "res/xml/levels/level31.xml: ";
    const struct
    {
        std::string settings;
        const char* item;
        std::string error; // empty: the level loads
    } cases[] = {
        {"leveltime_ms=\"120000\"", "x=\"4\" y=\"12\"", ""},
        // The stock at the start and a road section's cost: amounts within 0 .. 1000000.
        {"food=\"0\" wood=\"1000000\" gold=\"60\" stones=\"5\" road_food=\"10\" road_wood=\"0\" "
         "road_gold=\"1000000\" "
         "road_stones=\"5\" min_time_worker_in_building=\"500\"",
         "x=\"4\" y=\"12\"", ""},
        {"food=\"-50\"", "x=\"4\" y=\"12\"",
         file + "settings \"food\" = \"-50\" is out of range (0 .. 1000000)"},
        {"wood=\"1000001\"", "x=\"4\" y=\"12\"",
         file + "settings \"wood\" = \"1000001\" is out of range (0 .. 1000000)"},
        // Read as the board reads them: "0x" hexadecimal, a leading 0 octal, nothing as none.
        {"gold=\"0xF4241\"", "x=\"4\" y=\"12\"",
         file + "settings \"gold\" = \"0xF4241\" is out of range (0 .. 1000000)"},
        {"gold=\"0xF4240\" food=\"-0\" wood=\"0100\" stones=\"+5\"", "x=\"4\" y=\"12\"", ""},
        {"road_food=\"-1\"", "x=\"4\" y=\"12\"",
         file + "settings \"road_food\" = \"-1\" is out of range (0 .. 1000000)"},
        {"road_wood=\"99999999999999999999\"", "x=\"4\" y=\"12\"",
         file + "settings \"road_wood\" = \"99999999999999999999\" is out of range (0 .. 1000000)"},
        {"road_gold=\"-0x1\"", "x=\"4\" y=\"12\"",
         file + "settings \"road_gold\" = \"-0x1\" is out of range (0 .. 1000000)"},
        {"road_stones=\"-2147483648\"", "x=\"4\" y=\"12\"",
         file + "settings \"road_stones\" = \"-2147483648\" is out of range (0 .. 1000000)"},
        {"min_time_worker_in_building=\"-500\"", "x=\"4\" y=\"12\"",
         file + "settings \"min_time_worker_in_building\" = \"-500\" is out of range (0 .. 2147483647 ms)"},
        // A value is quoted up to 80 characters, then the code page's ellipsis.
        {"leveltime_ms=\"" + std::string(5000, '9') + "\"", "x=\"4\" y=\"12\"",
         file + "settings \"leveltime_ms\" = \"" + std::string(80, '9') +
             "\x85\" is out of range (0 .. 2147483647 ms)"},
        {"leveltime_ms=\"2147483647\"", "x=\"63\" y=\"43\"", ""},
        {"leveltime_ms=\"0\" hourtime_ms=\"0\"", "x=\"0\" y=\"0\"", ""},
        {"leveltime_ms=\"99999999999999\"", "x=\"4\" y=\"12\"",
         "res/xml/levels/level31.xml: settings \"leveltime_ms\" = \"99999999999999\" is out of range (0 .. "
         "2147483647 ms)"},
        {"leveltime_ms=\"2147483648\"", "x=\"4\" y=\"12\"",
         "res/xml/levels/level31.xml: settings \"leveltime_ms\" = \"2147483648\" is out of range (0 .. "
         "2147483647 ms)"},
        {"hourtime_ms=\"-1\"", "x=\"4\" y=\"12\"",
         "res/xml/levels/level31.xml: settings \"hourtime_ms\" = \"-1\" is out of range (0 .. 2147483647 "
         "ms)"},
        {"bonustime_ms=\"12abc\"", "x=\"4\" y=\"12\"",
         "res/xml/levels/level31.xml: settings \"bonustime_ms\" = \"12abc\" is not a whole number (0 .. "
         "2147483647 ms)"},
        {"leveltime_ms=\"1000\"", "x=\"2147483647\" y=\"12\"",
         "res/xml/levels/level31.xml: item \"tree\" x = \"2147483647\" is outside the board's grid (0 .. "
         "63)"},
        {"leveltime_ms=\"1000\"", "x=\"64\" y=\"12\"",
         "res/xml/levels/level31.xml: item \"tree\" x = \"64\" is outside the board's grid (0 .. 63)"},
        {"leveltime_ms=\"1000\"", "x=\"-1\" y=\"12\"",
         "res/xml/levels/level31.xml: item \"tree\" x = \"-1\" is outside the board's grid (0 .. 63)"},
        {"leveltime_ms=\"1000\"", "x=\"3\" y=\"44\"",
         "res/xml/levels/level31.xml: item \"tree\" y = \"44\" is outside the board's grid (0 .. 43)"},
        {"leveltime_ms=\"1000\"", "x=\"3\" y=\"-2147483648\"",
         "res/xml/levels/level31.xml: item \"tree\" y = \"-2147483648\" is outside the board's grid (0 .. "
         "43)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.settings.substr(0, 100) + " " + c.item);
        const Loaded loaded = LoadLevel(c.settings, c.item);
        EXPECT_EQ(loaded.ok, c.error.empty());
        EXPECT_EQ(loaded.error, c.error);
    }
}

// Every number the board reads from a level's settings (the stock, a road section's cost, the
// times) goes through one check, as the board reads it: a text with no digit, or with anything
// but blanks after its digits, is refused with the file, the key and the value; blanks around the
// number, a sign, "0x" hexadecimal and a leading 0 (octal) are the board's notation and load.
TEST(ContentRanges, SettingsThatAreNoWholeNumberAreRefused)
{
    ContentRoot root(ContentRoot::Fresh());
    const char* const amounts[] = {"food",      "wood",      "gold",      "stones",
                                   "road_food", "road_wood", "road_gold", "road_stones"};
    const char* const times[] = {"leveltime_ms",         "hourtime_ms",
                                 "bootstime_ms",         "bonustime_ms",
                                 "road_build_ms",        "weather_latency_ms",
                                 "weather_duration_ms",  "weather_pause_min_ms",
                                 "weather_pause_max_ms", "min_time_worker_in_building"};
    const char* const refused[] = {"abc",  "5abc", "",    " ",   "-",   "+", "0x",
                                   "0x1G", "09",   "5 5", "5.0", "1e3", "Â¹"};
    const char* const loaded[] = {"5", " 5", "5 ", "+5", "010", "0x10", "0X1f", "-0"};
    std::vector<std::pair<const char*, bool>> keys;
    for (const char* key : amounts)
        keys.emplace_back(key, false);
    for (const char* key : times)
        keys.emplace_back(key, true);
    for (const auto& [key, time] : keys) {
        for (const char* value : refused) {
            SCOPED_TRACE(std::string(key) + " = \"" + value + "\"");
            const Loaded result = LoadLevel(std::string(key) + "=\"" + value + "\"", "x=\"4\" y=\"12\"");
            EXPECT_FALSE(result.ok);
            EXPECT_EQ(result.error, std::string("res/xml/levels/level31.xml: settings \"") + key + "\" = \"" +
                                        value + "\" is not a whole number (0 .. " +
                                        (time ? "2147483647 ms)" : "1000000)"));
        }
        for (const char* value : loaded) {
            SCOPED_TRACE(std::string(key) + " = \"" + value + "\"");
            const Loaded result = LoadLevel(std::string(key) + "=\"" + value + "\"", "x=\"4\" y=\"12\"");
            EXPECT_TRUE(result.ok) << result.error;
        }
    }
    // Keys the board does not read as numbers stay as they are.
    EXPECT_TRUE(LoadLevel("worker_speed=\"fast\" pretext=\"5abc\" show_tiles=\"\"", "x=\"4\" y=\"12\"").ok);
}

// A road that cannot be laid is refused where the level file is read, naming the file and why:
// more points than a road can have, or points its curve never meets (a road too long for the
// curve's samples); the road the board lays from a file that loads always fits.
TEST(ContentRanges, ARoadThatCannotBeLaidIsRefusedWithTheFile)
{
    ContentRoot root(ContentRoot::Fresh());
    ContentRoot::Write("res/xml/levels/templates.xml", kTemplates);
    // Points `step` pixels apart, 60 to a row, rows 100 pixels apart.
    const auto road = [](int count, int step) {
        std::string text = "<road tag=\"r\">";
        for (int i = 0; i < count; ++i)
            text += "<point x=\"" + std::to_string(10 + step * (i % 60)) + "\" y=\"" +
                    std::to_string(40 + 100 * (i / 60)) + "\" type=\"empty\"/>";
        return text + "</road>";
    };
    const std::string file = "res/xml/levels/level31.xml: ";
    const struct
    {
        const char* what;
        std::string road;
        std::string error; // its start; empty: the level loads
    } cases[] = {
        {"a road of 20 points", road(20, 32), ""},
        {"10003 points", road(10003, 12),
         file + "the road has 10003 points, more than a road can have (at most 226)"},
        {"227 points", road(227, 12),
         file + "the road has 227 points, more than a road can have (at most 226)"},
        {"31 points 100 pixels apart", road(31, 100),
         file + "the road's curve (a sample every 6 pixels, 451 at most) meets only "},
        {"two points 10 pixels apart", road(2, 10),
         file +
             "the road's curve (a sample every 6 pixels, 451 at most) meets only 0 of its 2 points: the road "
             "is too long or its points lie too close together"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ContentRoot::Write("res/xml/levels/level31.xml",
                           "<root><settings bgimage_id=\"IMAGE_BG\"/>" + c.road + "</root>");
        LevelData data;
        EXPECT_EQ(data.Load("level31"), c.error.empty());
        EXPECT_EQ(data.error.substr(0, c.error.size()), c.error);
        EXPECT_EQ(data.error.empty(), c.error.empty());
    }
}

TEST(ContentRanges, TheClockLengthStaysWithinTheClock)
{
    const struct
    {
        int64_t levelTimeMs;
        int32_t clock;
    } cases[] = {
        {0, 0},
        {700, 1000}, // 700 / 0.7f widened: 1000.00002
        {120000, 171428},
        {1000000000, 1428571452},
        {1503238500, 2147483607},  // still fits
        {1503238552, INT32_MAX},   // 2147483682.3 would not fit: the clock's limit
        {2147483647, INT32_MAX},
        {99999999999999, INT32_MAX},
        {INT64_MAX, INT32_MAX},
        {-1, 0},
        {INT64_MIN, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.levelTimeMs);
        const int32_t clock = Kit::detail::ClockLength(c.levelTimeMs);
        EXPECT_GE(clock, 0);
        EXPECT_EQ(clock, c.clock);
    }
}

// ----- the templates file's numbers: offsets, cels, amounts, counts, times and cells -----

TEST(ContentRanges, TemplateNumbersOutsideTheirRangeAreRefusedWithTemplateKeyAndValue)
{
    ContentRoot root(ContentRoot::Fresh());
    ContentRoot::Write("res/xml/levels/level31.xml",
                       "<root><settings bgimage_id=\"IMAGE_BG\"/><items><item name=\"tree\" x=\"4\" y=\"12\"/></items></root>");
    const std::string prefix = "res/xml/levels/templates.xml: template \"tree\" ";
    const struct
    {
        const char* attributes; // of the template element
        const char* children;   // inside it
        std::string error;      // empty: the level loads
    } cases[] = {
        // Offsets in pixels, either way, up to 4096.
        {"anim_x=\"4096\" anim_y=\"-4096\" sel_x=\"0\"", "", ""},
        {"anim_x=\"4097\"", "", prefix + "anim_x = \"4097\" is not a whole number within -4096 .. 4096"},
        {"floor_y=\"-4097\"", "", prefix + "floor_y = \"-4097\" is not a whole number within -4096 .. 4096"},
        {"", "<bounds x=\"-4096\" w=\"4096\" h=\"0\"/>", ""},
        {"", "<bounds h=\"4097\"/>", prefix + "bounds h = \"4097\" is not a whole number within 0 .. 4096"},
        {"", "<bounds w=\"-1\"/>", prefix + "bounds w = \"-1\" is not a whole number within 0 .. 4096"},
        // A cel of a picture: up to 1000.
        {"frame=\"1000\"", "<gamevalues dialog_frame=\"1000\"/>", ""},
        {"frame2=\"1001\"", "", prefix + "frame2 = \"1001\" is not a whole number within 0 .. 1000"},
        {"", "<gamevalues sframe2=\"1001\"/>", prefix + "sframe2 = \"1001\" is not a whole number within 0 .. 1000"},
        // Resources given or asked: up to a million.
        {"", "<gamevalues add_value=\"1000000\" need_gold=\"0\"/>", ""},
        {"", "<gamevalues gives_wood=\"1000001\"/>",
         prefix + "gives_wood = \"1000001\" is not a whole number within 0 .. 1000000"},
        // Units, levels and repeats: up to 1000.
        {"", "<gamevalues units=\"1000\" max_level=\"1000\"/>", ""},
        {"", "<gamevalues units=\"1001\"/>", prefix + "units = \"1001\" is not a whole number within 0 .. 1000"},
        {"", "<gamevalues repeat_count2=\"12x\"/>",
         prefix + "repeat_count2 = \"12x\" is not a whole number within 0 .. 1000"},
        // Times, named or ending in "_ms", within the clock's range.
        {"", "<gamevalues gen_time=\"2147483647\" grow_ms=\"0\"/>", ""},
        {"", "<gamevalues grow_ms=\"2147483648\"/>",
         prefix + "grow_ms = \"2147483648\" is not a whole number within 0 .. 2147483647"},
        // Cells from the building's own, within the grid either way.
        {"", "<gamevalues start_x=\"-64\" start_y=\"44\"/><tiles><tile sx=\"64\" sy=\"-44\"/></tiles>", ""},
        {"", "<gamevalues start_y=\"45\"/>", prefix + "start_y = \"45\" is not a whole number within -44 .. 44"},
        {"", "<tiles><tile sx=\"0\" sy=\"0\"/><tile sx=\"65\"/></tiles>",
         prefix + "tile sx = \"65\" is not a whole number within -64 .. 64"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.attributes) + " " + c.children);
        ContentRoot::Write("res/xml/levels/templates.xml", std::string("<root><templates><different><template "
                                                                       "name=\"tree\" type=\"tree\" ") +
                                                               c.attributes + ">" + c.children +
                                                               "</template></different></templates></root>");
        LevelData data;
        EXPECT_EQ(data.Load("level31"), c.error.empty());
        EXPECT_EQ(data.error, c.error);
    }
}

// ----- a level file that does not load names itself and the parser's message -----

TEST(LoadErrors, ALevelFileThatFailsNamesTheFileAndTheReason)
{
    ContentRoot root(ContentRoot::Fresh());
    ContentRoot::Write("res/xml/levels/templates.xml", kTemplates);
    ContentRoot::Write("res/xml/levels/level32.xml", "<root><settings/><items/></root>");
    ContentRoot::Write("res/xml/levels/level33.xml", "<root><settings bgimage_id=\"X\"><items></root>");
    const struct
    {
        const char* name;
        const char* error;
    } cases[] = {
        {"level32", "res/xml/levels/level32.xml: the <settings> element is empty"},
        {"level33", "res/xml/levels/level33.xml: Start-end tags mismatch at byte 40"},
        {"level34", "res/xml/levels/level34.xml: file not found"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LevelData data;
        EXPECT_FALSE(data.Load(c.name));
        EXPECT_EQ(data.error, c.error);
    }
    // A broken templates file is named as well.
    ContentRoot::Write("res/xml/levels/templates.xml", "<root><templates></root>");
    ContentRoot::Write("res/xml/levels/level35.xml", "<root><settings bgimage_id=\"X\"/></root>");
    LevelData data;
    EXPECT_FALSE(data.Load("level35"));
    EXPECT_EQ(data.error.rfind("res/xml/levels/templates.xml: ", 0), 0u) << data.error;
}

// The pictures a level file names (the background; the road's textures when it has a road) that
// its loaded resources lack: the first is named with the file and its id.
TEST(LoadErrors, APictureTheLevelNamesThatIsNotThereNamesTheFileAndTheId)
{
    ContentRoot root(ContentRoot::Fresh());
    ContentRoot::Write("res/xml/levels/templates.xml", kTemplates);
    const std::string road = "<road tag=\"r\" texture_empty=\"IMG_EMPTY\" texture_normal=\"IMG_NORMAL\" "
                             "texture_delim=\"IMG_DELIM\" texture_height=\"IMG_HEIGHT\">";
    const std::string twoPoints = "<point x=\"8\" y=\"40\"/><point x=\"40\" y=\"40\"/></road>";
    const std::string file = "res/xml/levels/level31.xml: ";
    const struct
    {
        const char* what;
        std::string level; // inside <root>
        std::string error; // empty: every picture is there
    } cases[] = {
        {"every picture known", "<settings bgimage_id=\"IMG_BG\"/>" + road + twoPoints, ""},
        {"a background that is not there", "<settings bgimage_id=\"NO_SUCH_IMAGE\"/>",
         file + "the <settings> element's bgimage_id \"NO_SUCH_IMAGE\" names no picture of the level's "
                "resources"},
        {"a road texture that is not there",
         "<settings bgimage_id=\"IMG_BG\"/><road tag=\"r\" texture_empty=\"IMG_EMPTY\" "
         "texture_normal=\"IMG_NONE\" "
         "texture_delim=\"IMG_DELIM\">" +
             twoPoints,
         file + "the <road> element's texture_normal \"IMG_NONE\" names no picture of the level's resources"},
        {"a road of one point draws no texture",
         "<settings bgimage_id=\"IMG_BG\"/><road tag=\"r\"><point x=\"1\" y=\"1\"/></road>", ""},
        {"a long id is quoted in part", "<settings bgimage_id=\"" + std::string(300, 'I') + "\"/>",
         file + "the <settings> element's bgimage_id \"" + std::string(80, 'I') +
             "\x85\" names no picture of the level's resources"},
    };
    const auto known = [](const std::string& id) {
        return id == "IMG_BG" || id == "IMG_EMPTY" || id == "IMG_NORMAL" || id == "IMG_DELIM" ||
               id == "IMG_HEIGHT";
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ContentRoot::Write("res/xml/levels/level31.xml", "<root>" + c.level + "</root>");
        LevelData data;
        ASSERT_TRUE(data.Load("level31")) << data.error;
        EXPECT_EQ(data.MissingPictures("level31", known), c.error);
    }
}

} // namespace
