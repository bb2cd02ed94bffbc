#include "duzeze/appframework/core/DataFile.h"

#include "platform/sys/DebugOutput.h"
#include "platform/sys/Files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// A temporary folder for the files, and everything sent to the debugger output.
class DataFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char tmpl[] = QUORVALE_BINARY_DIR "/datafile_test_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        mRoot = tmpl;
        plat::SetDebugOutputSink(
            [](std::string_view text, void* self) {
                static_cast<DataFileTest*>(self)->mReports.emplace_back(text);
            },
            this);
    }
    void TearDown() override
    {
        plat::SetDebugOutputSink(nullptr, nullptr);
        plat::RemoveTree(mRoot);
    }

    std::string Write(const std::string& name, const std::string& content)
    {
        std::string path = mRoot + "/" + name;
        FILE* f = std::fopen(path.c_str(), "wb");
        std::fwrite(content.data(), 1, content.size(), f);
        std::fclose(f);
        return path;
    }

    static std::string Read(const std::string& path)
    {
        std::string content;
        plat::ReadWholeFile(path, content);
        return content;
    }

    // Loads the text as a file, then saves it back and returns what was written.
    std::string RoundTrip(const std::string& content)
    {
        std::string path = Write("rt.ini", content);
        {
            CDataFile file;
            file.SetFileName(path);
            EXPECT_TRUE(file.Load(path));
        }
        return Read(path);
    }

    std::string mRoot;
    std::vector<std::string> mReports;
};

TEST_F(DataFileTest, KeyLines)
{
    struct Case
    {
        const char* line;
        const char* key; // null: nothing stored
        const char* value;
    };
    const Case cases[] = {
        {" a = b", "a", " b"}, // blank before '=' goes with the key, after it stays in the value
        {"a=b:c", "a", "b:c"}, // the first separator splits
        {"a:b=c", "a", "b=c"},
        {"a=b\r", "a", "b"},           // CR LF line end
        {"a=b \r", "a", "b"},          // CR stripped, then the blank trimmed
        {"word   ", nullptr, nullptr}, // no separator: empty value
        {"   ", nullptr, nullptr},
        {"=word", nullptr, nullptr}, // trims to the word alone
        {"a=", nullptr, nullptr},
        {"key==v", "key", "=v"},
        {"k=v ", "k", "v"},   // one trailing blank is trimmed from the whole line
        {"k=v  ", "k", "v "}, // ...but only one
    };
    for (const auto& c : cases) {
        CDataFile file;
        file.LoadFromText(std::string(c.line) + "\n");
        if (!c.key) {
            EXPECT_EQ(file.KeyCount(), 0) << c.line;
            continue;
        }
        ASSERT_EQ(file.KeyCount(), 1) << c.line;
        EXPECT_EQ(file.GetValue(c.key), c.value) << c.line;
        EXPECT_EQ(file.GetKey(c.key)->name, c.key) << c.line;
    }
}

TEST_F(DataFileTest, WrittenBackWithCrLf)
{
    EXPECT_EQ(RoundTrip(" a = b"), "a= b\r\n");
    EXPECT_EQ(RoundTrip("a=b\r\nc=d\r\n"), "a=b\r\nc=d\r\n");
    EXPECT_EQ(RoundTrip("; top comment\n"
                        "a=1\n"
                        "[Video]\n"
                        "# mode\n"
                        "Width = 800\n"
                        "[video]\n"
                        "Height=600\n"
                        "; lost at the end\n"),
              "\r\n; top comment\r\na=1\r\n"
              "\r\n[Video]\r\n"
              "\r\n# mode\r\nWidth= 800\r\n"
              "Height=600\r\n");
    // A section's own comment comes before its header with no extra empty line between.
    EXPECT_EQ(RoundTrip("; about s\n[s]\nk=v\n"), "\r\n; about s\r\n[s]\r\nk=v\r\n");
}

TEST_F(DataFileTest, SectionHeaders)
{
    CDataFile file;
    testing::internal::CaptureStderr();
    file.LoadFromText("[Main]\nx=1\n[MAIN]\ny=2\n[odd]tail\nz=3\n[open\nw=4\n");
    const std::string told = testing::internal::GetCapturedStderr();
    EXPECT_EQ(file.SectionCount(), 4); // unnamed, Main, oddtail, open
    EXPECT_EQ(file.GetValue("y", "main"), "2");
    EXPECT_EQ(file.GetValue("X", "Main"), "1");
    EXPECT_EQ(file.GetValue("z", "oddtail"), "3");
    EXPECT_EQ(file.GetValue("w", "open"), "4");
    EXPECT_EQ(mReports, std::vector<std::string>{});
    EXPECT_EQ(told,
              "settings text: section [Main] repeated 1 time; the repeats were merged into the first\n");
    // A section made by hand that is there already is refused with the store's own report.
    EXPECT_FALSE(file.CreateSection("open", ""));
    ASSERT_EQ(mReports.size(), 1u);
    EXPECT_EQ(mReports[0], "<info> [CDataFile::CreateSection] Section <open> allready exists. Aborting.\n");
}

// Repeated section headers are merged into the first of their name, and the load says so once,
// on stderr only (never on stdout, never per header, never "Aborting"), naming the file, the
// first section repeated (quoted as outside text) and how many repeats were merged.
TEST_F(DataFileTest, RepeatedSectionsAreToldOncePerLoad)
{
    std::string many;
    for (int i = 0; i < 200000; ++i)
        many += "[S]\r\n";
    const struct
    {
        const char* what;
        std::string text;
        std::string told; // after the file's path
    } cases[] = {
        {"no repeat", "[A]\na=1\n[B]\nb=2\n", ""},
        {"200000 headers of one name", many + "k=v\r\n",
         ": section [S] repeated 199999 times; the repeats were merged into the first\n"},
        {"several names", "[A]\n[b]\n[a]\n[B]\n[c]\n[A]\n[C]\n",
         ": section [A] repeated 2 times and 2 more sections repeated (4 repeats in all); the repeats were "
         "merged into the first of each name\n"},
        {"a long name", "[" + std::string(200, 'n') + "]\n[" + std::string(200, 'N') + "]\n",
         ": section [" + std::string(80, 'n') +
             "\u2026] repeated 1 time; the repeats were merged into the first\n"},
        {"a control character in the name", "[a\x01]\n[A\x01]\n",
         ": section [a\\x01] repeated 1 time; the repeats were merged into the first\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = Write("repeats.ini", c.text);
        mReports.clear();
        CDataFile file;
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        ASSERT_TRUE(file.Load(path));
        const std::string told = testing::internal::GetCapturedStderr();
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        EXPECT_EQ(told, c.told.empty() ? "" : path + c.told);
        EXPECT_EQ(mReports, std::vector<std::string>{});
    }
    // The keys of every repeat land in the first section of the name.
    CDataFile merged;
    testing::internal::CaptureStderr();
    merged.LoadFromText("[A]\nx=1\n[B]\ny=2\n[a]\nz=3\nx=4\n");
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(merged.SectionCount(), 3);
    EXPECT_EQ(merged.GetValue("x", "A"), "4");
    EXPECT_EQ(merged.GetValue("z", "A"), "3");
    EXPECT_EQ(merged.GetValue("y", "B"), "2");
}

TEST_F(DataFileTest, LongLinesKeepTheKeysAfterThem)
{
    std::string longValue(600, 'v');
    std::string path = Write("long.ini", "first=1\r\nlong=" + longValue + "\r\nafter=2\r\nlast=3\r\n");
    {
        CDataFile file;
        file.SetFileName(path);
        ASSERT_TRUE(file.Load(path));
        EXPECT_EQ(file.GetValue("long"), longValue);
        EXPECT_EQ(file.GetInt("after"), 2);
        EXPECT_EQ(file.GetInt("last"), 3);
        file.SetInt("first", 5);
    }
    EXPECT_EQ(Read(path), "first=5\r\nlong=" + longValue + "\r\nafter=2\r\nlast=3\r\n");
}

TEST_F(DataFileTest, Numbers)
{
    struct Case
    {
        const char* value;
        int32_t expected;
    };
    const Case cases[] = {{"42", 42},
                          {" -7", -7},
                          {"+3", 3},
                          {"12abc", 12},
                          {"abc", 0},
                          {"-", 0},
                          {"0x10", 0},
                          {"99999999999", INT32_MAX},
                          {"-99999999999", INT32_MIN},
                          {"2147483647", INT32_MAX}};
    CDataFile file;
    for (const auto& c : cases) {
        file.SetValue("n", c.value);
        EXPECT_EQ(file.GetInt("n"), c.expected) << c.value;
    }
    EXPECT_EQ(file.GetInt("missing"), INT32_MIN);
    EXPECT_EQ(file.GetInt("n", "no section"), INT32_MIN);
    file.SetInt("i", -12);
    file.SetBool("t", true);
    file.SetBool("f", false);
    EXPECT_EQ(file.GetString("i"), "-12");
    EXPECT_EQ(file.GetValue("t"), "True");
    EXPECT_EQ(file.GetValue("f"), "False");
}

TEST_F(DataFileTest, EmptyValueDropsTheKeyAtTheNextSave)
{
    std::string path = Write("e.ini", "a=1\r\nb=2\r\n");
    {
        CDataFile file;
        file.SetFileName(path);
        file.Load(path);
        EXPECT_TRUE(file.SetValue("a", ""));
        EXPECT_EQ(file.KeyCount(), 2);
    }
    EXPECT_EQ(Read(path), "b=2\r\n");
    // Setting an empty value on a missing key creates nothing.
    CDataFile file;
    EXPECT_FALSE(file.SetValue("new", ""));
    EXPECT_EQ(file.KeyCount(), 0);
}

TEST_F(DataFileTest, CreationFlags)
{
    CDataFile file;
    EXPECT_EQ(file.GetFlags(), CDataFile::kAutoCreateSections | CDataFile::kAutoCreateKeys);
    EXPECT_TRUE(file.SetValue("k", "v", "", "new section"));
    EXPECT_EQ(file.SectionCount(), 2);
    file.SetFlags(CDataFile::kAutoCreateKeys);
    EXPECT_FALSE(file.SetValue("k", "v", "", "other"));
    file.SetFlags(0);
    EXPECT_FALSE(file.SetValue("k2", "v"));
    EXPECT_TRUE(file.SetValue("k", "w", "", "NEW SECTION")); // existing keys still change
    EXPECT_EQ(file.GetValue("K", "new section"), "w");
    // Loading creates what it needs whatever the flags, and restores them afterwards.
    file.LoadFromText("[third]\nx=1\n");
    EXPECT_EQ(file.GetValue("x", "third"), "1");
    EXPECT_EQ(file.GetFlags(), 0);
}

TEST_F(DataFileTest, ChangedMarkAndSaving)
{
    std::string path = mRoot + "/fresh.ini";
    {
        CDataFile file;
        EXPECT_FALSE(file.IsChanged());
        EXPECT_FALSE(file.Save()); // no file name
        file.SetFileName(path);
        EXPECT_FALSE(file.IsChanged());
        file.SetValue("one", "1", "first key");
        EXPECT_TRUE(file.IsChanged());
    }
    EXPECT_EQ(Read(path), "\r\n; first key\r\none=1\r\n");
    {
        CDataFile file;
        file.SetFileName(path);
        ASSERT_TRUE(file.Load(path));
        EXPECT_EQ(file.GetKey("one")->comment, "\n; first key");
        ASSERT_TRUE(file.Save());
        EXPECT_FALSE(file.IsChanged());
        EXPECT_TRUE(file.DeleteKey("ONE"));
        EXPECT_FALSE(file.IsChanged()); // deleting alone does not mark the store
        EXPECT_FALSE(file.DeleteKey("one"));
        EXPECT_FALSE(file.DeleteKey("one", "nowhere"));
        file.SetFileName(path + ".2");
        EXPECT_TRUE(file.IsChanged());
    }
    EXPECT_EQ(Read(path + ".2"), "");
    mReports.clear();
    CDataFile missing;
    EXPECT_FALSE(missing.Load(mRoot + "/nothing.ini"));
    EXPECT_EQ(missing.KeyCount(), 0);
    ASSERT_FALSE(mReports.empty());
    EXPECT_EQ(mReports.back(), "<info> [CDataFile::Load] Unable to open " + mRoot + "/nothing.ini. Does it exist?\n");
    missing.SetFileName(mRoot + "/no/such/folder/x.ini");
    missing.SetValue("a", "b");
    EXPECT_FALSE(missing.Save());
    EXPECT_EQ(mReports.back(),
              "<error> [CDataFile::Save] Unable to save " + mRoot + "/no/such/folder/x.ini: No such file or directory.\n");
    EXPECT_TRUE(missing.IsChanged());
    missing.Clear(); // nothing to write at destruction
}

// A save that fails again for the same reason is reported once, until a save works or fails for
// another reason; an owner that tells the failure itself hears nothing from the store. Section
// names a report quotes are cut after 80 characters.
TEST_F(DataFileTest, ASaveFailureIsReportedOnce)
{
    const auto failures = [this] {
        return std::count_if(mReports.begin(), mReports.end(), [](const std::string& line) {
            return line.find("[CDataFile::Save] Unable to save") != std::string::npos;
        });
    };
    const std::string folder = mRoot + "/later";
    {
        CDataFile file;
        file.SetFileName(folder + "/x.ini");
        file.SetValue("a", "b");
        mReports.clear();
        EXPECT_FALSE(file.Save());
        EXPECT_FALSE(file.Save());
        EXPECT_EQ(failures(), 1);
        ASSERT_TRUE(plat::CreateFolder(folder));
        EXPECT_TRUE(file.Save());
        ASSERT_TRUE(plat::RemoveFile(folder + "/x.ini"));
        ASSERT_TRUE(plat::RemoveFolder(folder));
        file.SetValue("a", "c");
        EXPECT_FALSE(file.Save());
        EXPECT_EQ(failures(), 2);
        EXPECT_EQ(file.GetLastSaveError(), ENOENT);
        file.Clear();
    }
    {
        CDataFile file;
        file.SetReportSaveFailures(false);
        file.SetFileName(folder + "/y.ini");
        file.SetValue("a", "b");
        mReports.clear();
        EXPECT_FALSE(file.Save());
        EXPECT_EQ(file.GetLastSaveError(), ENOENT);
        EXPECT_EQ(failures(), 0);
        // And at destruction: the store is still changed and tries once more, silently.
    }
    EXPECT_EQ(failures(), 0);
    CDataFile sections;
    sections.SetValue("k", "v", "", std::string(200, 's'));
    EXPECT_FALSE(sections.CreateSection(std::string(200, 'S'), ""));
    ASSERT_FALSE(mReports.empty());
    EXPECT_EQ(mReports.back(), "<info> [CDataFile::CreateSection] Section <" + std::string(80, 'S') +
                                   "\x85> allready exists. Aborting.\n");
    sections.Clear();
}

TEST_F(DataFileTest, HelperFunctions)
{
    struct Case
    {
        const char* in;
        const char* out;
    };
    const Case trims[] = {{"  a  ", "a "}, {"=:a:=", "a:"}, {"   ", "  "},
                          {"", ""},        {"a b", "a b"},  {"\t\r\n", "\t\r"}};
    for (const auto& c : trims) {
        std::string s = c.in;
        DataFileTrim(s);
        EXPECT_EQ(s, c.out) << c.in;
    }
    const Case comments[] = {{"hello", "; hello"},
                             {"# x", "# x"},
                             {"\n;a\n;b", ";a\n;b"},
                             {"", ""},
                             {"  ", ";  "}}; // the trim takes one blank only
    for (const auto& c : comments)
        EXPECT_EQ(DataFileFormatComment(c.in), c.out) << c.in;
    std::string line = " key = value";
    EXPECT_EQ(DataFileNextWord(line), "key");
    EXPECT_EQ(line, " value");
    EXPECT_EQ(DataFileCompareNoCase("\xC0"
                                    "bc",
                                    "\xE0"
                                    "BC"),
              0);

    std::string path = mRoot + "/lines.txt";
    FILE* f = std::fopen(path.c_str(), "wb");
    EXPECT_EQ(DataFileWriteLine(f, "%s=%d", "n", 5), 4);
    std::fclose(f);
    EXPECT_EQ(Read(path), "n=5\n");

    mReports.clear();
    DataFileReport(3, "x %d", 1);
    DataFileReport(9, "plain");
    ASSERT_EQ(mReports.size(), 2u);
    EXPECT_EQ(mReports[0], "<error> x 1\n");
    EXPECT_EQ(mReports[1], "plain\n");
}

} // namespace
