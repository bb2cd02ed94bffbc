// Live-tweakable constants: reparsing a source file into the holders of its registered records.
#include "duzeze/appframework/app/ModVals.h"

#include "platform/sys/Files.h"
#include "platform/win/MessageBox.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <string>
#include <vector>

// Last: the one-letter macros must not meet the names of other headers.
#include "duzeze/appframework/app/ModValMacros.h"

namespace {

// The tweakable expression of TweakedThree, on the line named by kTweakedThreeLine.
int TweakedThree()
{
    // The constant below finds this line as its own line number minus two, so nothing may be
    // inserted between this return and that constant. Otherwise
    // ARealExpressionReadsItsHolderOnceChanged looks for its record on the wrong line.
    return M(3);
}
constexpr int kTweakedThreeLine = __LINE__ - 2;

class ModVal : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Kit::detail::ResetModVals();
        // The handler captures this fixture and stores each box as "caption|text", so a test can
        // compare both in one string. TearDown has to take it out again before the fixture is
        // destroyed.
        plat::SetMessageBoxHandler([this](const std::string& caption, const std::string& text, unsigned flags) {
            boxes.push_back(caption + "|" + text);
            lastFlags = flags;
            return plat::IDOK;
        });
        // mkdtemp writes the final name over the X characters, so this must be a writable array
        // and not a pointer to a literal.
        char tmpl[] = QUORVALE_BINARY_DIR "/modval_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        mRoot = tmpl;
    }
    void TearDown() override
    {
        // Runs while the records member still exists, because registration handed out the
        // addresses of its elements.
        Kit::detail::ResetModVals();
        plat::SetMessageBoxHandler(nullptr);
        plat::RemoveTree(mRoot);
    }

    // Writes the source (lines joined by '\n'), dated an hour after the test program, and
    // registers one record for each listed line (ids in line order). The file is active.
    std::string WriteSource(const std::string& name, const std::vector<std::string>& lines,
                            const std::vector<int>& recordLines)
    {
        std::string text;
        for (const std::string& line : lines)
            text += line + "\n";
        // Records are given this string's c_str(), so it must stay where it is. A deque keeps its
        // elements in place on push_back, while a vector could move them and leave earlier records
        // with dangling pointers.
        files.push_back(mRoot + "/" + name);
        const std::string& path = files.back();
        EXPECT_TRUE(plat::WriteFileAtomic(path, text));
        const auto exeTime = std::filesystem::last_write_time("/proc/self/exe");
        // Has to follow the write, which would set the date back to the current time.
        std::filesystem::last_write_time(path, exeTime + std::chrono::hours(1));
        int id = 100;
        for (int line : recordLines) {
            // Each record starts unbound and without a holder; the tests look at both after a
            // reparse.
            records.push_back(Kit::ModValRecord{false, nullptr, path.c_str(), id++, line});
            Kit::ModValRegister(&records.back());
        }
        Kit::GetModValFiles()[path].active = true;
        return path;
    }
    Kit::ModValRecord& RecordOnLine(const std::string& path, int line)
    {
        for (Kit::ModValRecord& record : records)
            if (record.file == path && record.line == line)
                return record;
        // This failure doesn't end the test and a reference must still be returned, so at least
        // one record has to exist when this is called.
        ADD_FAILURE() << "no record on line " << line;
        return records.front();
    }

    std::vector<std::string> boxes;
    unsigned lastFlags = 0;
    std::deque<std::string> files;
    std::deque<Kit::ModValRecord> records;
    std::string mRoot;
};

TEST_F(ModVal, LiteralsOfTheTweakableExpressions)
{
    Kit::GetModValTables().constants["kAnswer"] = 42;
    const std::vector<std::string> lines = {
        "int a = _M(0x1F);",       // 1
        "b = 1+M1(-5);",           // 2
        "c = (M(1.5f));",          // 3
        "d = M(\"a\\tb\");",       // 4
        "e = M(kAnswer);",         // 5
        "s = \"a\\\\\"; t = _M(5);", // 6
        "int g = M(7), h = M(8);", // 7
        "x = 1; // M(99)",         // 8
        "y = \"M(98)\";",          // 9
        "z = SM(97);",             // 10
        "M(96);",                  // 11
        "w = 9M(-0x10);",          // 12
    };
    const std::string path = WriteSource("tweaks.cpp", lines, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
    EXPECT_TRUE(Kit::ReparseModVals());
    EXPECT_TRUE(boxes.empty()) << boxes.front();

    struct Case
    {
        int line;
        int32_t intValue;
        double doubleValue;
        const char* text;
    };
    // Only the field of the literal's own kind is filled and the others stay zero or empty: 0x1F
    // gives intValue 31, and 1.5f gives doubleValue 1.5 with intValue 0.
    const Case cases[] = {{1, 31, 0.0, ""}, {2, -5, 0.0, ""},     {3, 0, 1.5, ""},   {4, 0, 0.0, "a\tb"},
                          {5, 42, 0.0, ""}, {6, 5, 0.0, ""},      {7, 7, 0.0, ""},   {12, -16, 0.0, ""}};
    for (const Case& c : cases) {
        const Kit::ModValRecord& record = RecordOnLine(path, c.line);
        ASSERT_TRUE(record.bound) << c.line;
        ASSERT_NE(record.holder, nullptr);
        EXPECT_TRUE(record.holder->changed) << c.line;
        EXPECT_EQ(record.holder->intValue, c.intValue) << c.line;
        EXPECT_DOUBLE_EQ(record.holder->doubleValue, c.doubleValue) << c.line;
        EXPECT_EQ(record.holder->textValue, c.text) << c.line;
    }
    // An ignored expression may leave its record unbound, without a holder or with an unchanged
    // one; any of these passes.
    for (int line : {8, 9, 10, 11}) {
        const Kit::ModValRecord& record = RecordOnLine(path, line);
        EXPECT_FALSE(record.bound && record.holder && record.holder->changed) << line;
    }

    // Nothing changed since: the warning names the parsed file.
    EXPECT_FALSE(Kit::ReparseModVals());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "MODVAL WARNING!|WARNING: No file changes detected.  Files parsed: \r\n  " + path);
    EXPECT_EQ(lastFlags, plat::MB_ICONWARNING);
}

TEST_F(ModVal, ErrorsNameTheFileAndLineAndKeepEarlierValues)
{
    struct Case
    {
        std::vector<std::string> lines;
        std::vector<int> recordLines;
        std::string message; // after "ERROR in <file> on line "
    };
    const Case cases[] = {
        {{"a = M(1);", "x = M(abc);"}, {1, 2}, "2.  Parsing Error."},
        {{"a = M(1);", "x = 1;", "s = \"open;"}, {1}, "3: Error parsing quotes"},
        {{"a = M(1);", "/* open", "x = M(2);"}, {1, 3}, "3: Error parsing c comment"},
        {{"a = M(1);", "s = \"go on \\", "M(5)\"; y = 0;", "x = M(\"\\q\");"}, {1, 3, 4}, "4.  Parsing Error."},
    };
    int n = 0;
    for (const Case& c : cases) {
        // The reset comes before records.clear(), which destroys the records whose addresses were
        // registered.
        Kit::detail::ResetModVals();
        boxes.clear();
        records.clear();
        const std::string path = WriteSource("error" + std::to_string(n++) + ".cpp", c.lines, c.recordLines);
        EXPECT_FALSE(Kit::ReparseModVals()) << c.message;
        ASSERT_EQ(boxes.size(), 1u) << c.message;
        EXPECT_EQ(boxes[0], "MODVAL ERROR|ERROR in " + path + " on line " + c.message);
        EXPECT_EQ(lastFlags, plat::MB_ICONERROR);
        const Kit::ModValRecord& first = RecordOnLine(path, 1);
        ASSERT_TRUE(first.bound && first.holder) << c.message;
        EXPECT_TRUE(first.holder->changed);
        EXPECT_EQ(first.holder->intValue, 1);
    }
}

TEST_F(ModVal, UnreadableFileEndsTheRequest)
{
    const std::string path = mRoot + "/missing.cpp";
    // Marks the path active without any record or file behind it, so the reparse gets as far as
    // opening it.
    Kit::GetModValFiles()[path].active = true;
    EXPECT_FALSE(Kit::ReparseModVals());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "MODVAL ERROR!|ERROR: Unable to open " + path + " for reparsing.");
    EXPECT_EQ(lastFlags, plat::MB_ICONERROR);
}

TEST_F(ModVal, ARealExpressionReadsItsHolderOnceChanged)
{
    EXPECT_EQ(TweakedThree(), 3);
    Kit::ModValCollectRecords();
    const auto& files = Kit::GetModValFiles();
    // The table is keyed by the file name as the macro recorded it, so the lookup uses __FILE__
    // from the same source.
    auto file = files.find(__FILE__);
    ASSERT_NE(file, files.end());
    EXPECT_TRUE(file->second.active);
    Kit::ModValRecord* record = nullptr;
    for (const auto& [id, entry] : file->second.entries)
        if (entry.line == kTweakedThreeLine)
            record = entry.record;
    ASSERT_NE(record, nullptr);
    ASSERT_TRUE(record->bound);
    // A new value alone has no effect: the expression keeps returning its literal 3 until changed
    // is set.
    record->holder->intValue = 11;
    EXPECT_EQ(TweakedThree(), 3);
    record->holder->changed = true;
    EXPECT_EQ(TweakedThree(), 11);
}

TEST(ModValParse, LiteralReaders)
{
    struct IntCase
    {
        const char* text;
        bool ok;
        int32_t value;
    };
    // The closing parenthesis must follow the digits directly, so "12 )" fails. Hex covers all 32
    // bits, and 0xFFFFFFFF comes out as -1.
    const IntCase ints[] = {{"0x1F)", true, 31},   {"-5)", true, -5},    {"12);", true, 12}, {"0XfF)", true, 255},
                            {"-0x10)", true, -16}, {"12 )", false, 0},   {"0x)", false, 0},  {"-)", false, 0},
                            {"1.5f)", false, 0},   {"00x1)", false, 0},  {"abc)", false, 0}, {"0xFFFFFFFF)", true, -1}};
    for (const IntCase& c : ints) {
        // Starting from 99 shows that a failed read sets the value to 0 and doesn't leave it
        // alone.
        int32_t value = 99;
        EXPECT_EQ(Kit::ModValParseInt(c.text, value), c.ok) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
    }
    struct DoubleCase
    {
        const char* text;
        bool ok;
        double value;
    };
    // One trailing f is allowed, but a second f, an exponent or a space before the parenthesis
    // makes the read fail.
    const DoubleCase doubles[] = {{"1.5f)", true, 1.5}, {"-2.25)", true, -2.25}, {"3)", true, 3.0},
                                  {"7.)", true, 7.0},   {"1.5 )", false, 0.0},   {"1e5)", false, 0.0},
                                  {"-)", false, 0.0},   {"1.5ff)", false, 0.0}};
    for (const DoubleCase& c : doubles) {
        double value = 99.0;
        EXPECT_EQ(Kit::ModValParseDouble(c.text, value), c.ok) << c.text;
        EXPECT_DOUBLE_EQ(value, c.value) << c.text;
    }
    struct TextCase
    {
        const char* text;
        bool ok;
        const char* value;
    };
    // Reading stops at the closing quote, so the junk after it is ignored and no parenthesis is
    // needed. An unknown escape, a missing opening quote or an unclosed string fails and empties
    // the old value.
    const TextCase texts[] = {{"\"a\\tb\")", true, "a\tb"}, {"\"q\\\"\\\\\\n\" junk", true, "q\"\\\n"},
                              {"\"open", false, ""},        {"\"\\x\")", false, ""},
                              {"x\"a\")", false, ""}};
    for (const TextCase& c : texts) {
        std::string value = "old";
        EXPECT_EQ(Kit::ModValParseString(c.text, value), c.ok) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
    }
}

} // namespace
