// Numbers of a level file are range-checked where the file is read: times in milliseconds within
// 0 .. 2^31-1, item cells within the board's grid; a file that fails names itself, the key and the
// value. The clock length made of a level time never leaves the clock's range (run under UBSan).
#include "game/Game.h"
#include "game/LevelData.h"

#include "ContentRoot.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>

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
    const struct
    {
        const char* settings;
        const char* item;
        const char* error; // empty: the level loads
    } cases[] = {
        {"leveltime_ms=\"120000\"", "x=\"4\" y=\"12\"", ""},
        {"leveltime_ms=\"2147483647\"", "x=\"63\" y=\"43\"", ""},
        {"leveltime_ms=\"0\" hourtime_ms=\"0\"", "x=\"0\" y=\"0\"", ""},
        {"leveltime_ms=\"99999999999999\"", "x=\"4\" y=\"12\"",
         "res/xml/levels/level31.xml: settings \"leveltime_ms\" = \"99999999999999\" is out of range (0 .. 2147483647 ms)"},
        {"leveltime_ms=\"2147483648\"", "x=\"4\" y=\"12\"",
         "res/xml/levels/level31.xml: settings \"leveltime_ms\" = \"2147483648\" is out of range (0 .. 2147483647 ms)"},
        {"hourtime_ms=\"-1\"", "x=\"4\" y=\"12\"",
         "res/xml/levels/level31.xml: settings \"hourtime_ms\" = \"-1\" is out of range (0 .. 2147483647 ms)"},
        {"bonustime_ms=\"12abc\"", "x=\"4\" y=\"12\"",
         "res/xml/levels/level31.xml: settings \"bonustime_ms\" = \"12abc\" is out of range (0 .. 2147483647 ms)"},
        {"leveltime_ms=\"1000\"", "x=\"2147483647\" y=\"12\"",
         "res/xml/levels/level31.xml: item \"tree\" x = \"2147483647\" is outside the board's grid (0 .. 63)"},
        {"leveltime_ms=\"1000\"", "x=\"64\" y=\"12\"",
         "res/xml/levels/level31.xml: item \"tree\" x = \"64\" is outside the board's grid (0 .. 63)"},
        {"leveltime_ms=\"1000\"", "x=\"-1\" y=\"12\"",
         "res/xml/levels/level31.xml: item \"tree\" x = \"-1\" is outside the board's grid (0 .. 63)"},
        {"leveltime_ms=\"1000\"", "x=\"3\" y=\"44\"",
         "res/xml/levels/level31.xml: item \"tree\" y = \"44\" is outside the board's grid (0 .. 43)"},
        {"leveltime_ms=\"1000\"", "x=\"3\" y=\"-2147483648\"",
         "res/xml/levels/level31.xml: item \"tree\" y = \"-2147483648\" is outside the board's grid (0 .. 43)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.settings) + " " + c.item);
        const Loaded loaded = LoadLevel(c.settings, c.item);
        EXPECT_EQ(loaded.ok, c.error[0] == '\0');
        EXPECT_EQ(loaded.error, c.error);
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

} // namespace
