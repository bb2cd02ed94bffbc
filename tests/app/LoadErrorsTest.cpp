// The real program over damaged content and player files, headless, each run with a content
// folder of its own (links to the files of res/, one of them replaced by a damaged copy), an empty
// per-user folder and its own runtime folder: a file the program needs ends the run with one
// message naming it and exit code 3 (never a crash report); a file it can do without is left out
// with a trace line; a player file that cannot be read is kept aside; a data folder that cannot be
// made or used ends the start, naming it.
#include "tests/RunCommand.h"
#include "tests/RunRows.h"

#include "dialogs/ProfileBlock.h"
#include "dialogs/ProfileManager.h"
#include "duzeze/appframework/files/PakArchive.h"
#include "duzeze/appframework/files/PakInterface.h"

#include "platform/sys/Excerpt.h"
#include "platform/sys/TextCodec.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

const fs::path kProgram = fs::path(QUORVALE_BINARY_DIR) / "app" / "quorvale";

// A path as the messages quote it (on stderr, in UTF-8).
std::string Quoted(const fs::path& path)
{
    return plat::Cp1251ToUtf8(plat::ExcerptPathCp1251(path.string()));
}

// Writes a file of its own (a link into the shipped content is replaced, never written through).
void WriteText(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    fs::remove(path);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

// Replaces the first occurrence of `from` in the file; false when it is not there.
bool ReplaceInFile(const fs::path& path, const std::string& from, const std::string& to)
{
    std::string text = testrun::ReadText(path);
    const size_t at = text.find(from);
    if (at == std::string::npos)
        return false;
    text.replace(at, from.size(), to);
    WriteText(path, text);
    return true;
}

void Truncate(const fs::path& path, size_t size)
{
    const std::string text = testrun::ReadText(path);
    WriteText(path, text.substr(0, std::min(size, text.size())));
}

// UTF-8 text (of the Basic Multilingual Plane) as UTF-16LE, with a byte-order mark.
std::string ToUtf16(const std::string& utf8)
{
    std::string out = "\xFF\xFE";
    for (size_t i = 0; i < utf8.size();) {
        const unsigned char lead = static_cast<unsigned char>(utf8[i]);
        const size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : 3;
        unsigned code = length == 1 ? lead : length == 2 ? lead & 0x1Fu : lead & 0x0Fu;
        for (size_t k = 1; k < length && i + k < utf8.size(); ++k)
            code = code << 6 | (static_cast<unsigned char>(utf8[i + k]) & 0x3Fu);
        if (code != 0xFEFF) {
            out += char(code & 0xFF);
            out += char(code >> 8);
        }
        i += length;
    }
    return out;
}

// The shipped res/ folder as folders of links to its files: a content folder the program reads as
// the real one, which a case damages file by file (WriteText replaces a link by a file).
void LinkContent(const fs::path& to)
{
    const fs::path from = fs::absolute(fs::path(QUORVALE_SOURCE_DIR) / "res");
    fs::remove_all(to);
    fs::create_directories(to);
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(from)) {
        const fs::path target = to / fs::relative(entry.path(), from);
        if (entry.is_directory())
            fs::create_directories(target);
        else
            fs::create_symlink(entry.path(), target);
    }
}

// A PNG whose header claims 16000 x 16000 pixels, with a few bytes of data after it.
std::string HugePngHeader()
{
    const unsigned char bytes[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13, 'I', 'H', 'D', 'R',
                                   0, 0, 0x3E, 0x80, 0, 0, 0x3E, 0x80, 8, 6, 0, 0, 0, 0x5C, 0x6D, 0x4E, 0x42,
                                   0, 0, 0, 4, 'I', 'D', 'A', 'T', 0x78, 0x9C, 0x03, 0x00, 0, 0, 0, 0};
    return std::string(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

// An archive as stored (scrambled) whose directory lists `files` files of no bytes, with empty names.
std::string ArchiveListing(size_t files)
{
    std::string plain;
    const auto put32 = [&plain](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            plain += char(v >> (8 * i));
    };
    put32(PakArchive::kMagic);
    put32(PakArchive::kVersion);
    for (size_t i = 0; i < files; ++i) {
        plain += '\0';     // flags
        plain += '\0';     // name length
        put32(0);          // size
        put32(0), put32(0); // time
    }
    plain += char(PakArchive::kEndOfDirectory);
    for (char& c : plain)
        c = char(c ^ PakArchive::kScrambleByte);
    return plain;
}

class ContentRun : public ::testing::Test
{
protected:
    // The test's suite and name (a row's included), as one folder name.
    static std::string TestName()
    {
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "." + info->name();
        std::replace(name.begin(), name.end(), '/', '_');
        return name;
    }

    // Below the system's temporary folder, whose parents every user may pass.
    fs::path folder = fs::temp_directory_path() / ("quorvale_" + TestName() + "_" + std::to_string(::getpid()));
    fs::path program = kProgram;
    fs::path content = folder / "content";
    fs::path data = folder / "data";
    fs::path player = data / "Quorvale";
    fs::path runtime = folder / "runtime";
    fs::path log = folder / "stderr.txt";

    ContentRun()
    {
        fs::remove_all(folder);
        fs::create_directories(content);
        fs::create_directories(data);
        fs::create_directories(runtime);
        fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
        LinkContent(content / "res");
    }
    ~ContentRun() override
    {
        // A folder made read-only for a test is opened again so that it can go.
        std::error_code ignored;
        fs::permissions(player, fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::remove_all(folder);
    }

    // Runs the program in the content folder (up to the main menu at most); its exit code.
    int Run(const std::string& prefix = "", const std::string& until = "MainMenu")
    {
        const std::string cmd = "cd '" + content.string() + "' && QUORVALE_HEADLESS=1 XDG_DATA_HOME='" + data.string() +
                                "' XDG_RUNTIME_DIR='" + runtime.string() + "' " + prefix + "'" + program.string() +
                                "' --frames 6000 --run-until " + until + " 2>'" + log.string() + "' >/dev/null";
        const int status = std::system(cmd.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    // Runs the program in the content folder through a steps file of tests/data/app; its exit code.
    int RunSteps(const std::string& steps)
    {
        const std::string cmd = "cd '" + content.string() + "' && QUORVALE_HEADLESS=1 XDG_DATA_HOME='" + data.string() +
                                "' XDG_RUNTIME_DIR='" + runtime.string() + "' '" + program.string() +
                                "' --frames 30000 --steps '" + (fs::path(QUORVALE_TEST_DATA) / "app" / steps).string() +
                                "' 2>'" + log.string() + "' >/dev/null";
        const int status = std::system(cmd.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    // The player ABC, chosen, who has not seen the opening comics: where the main road starts.
    void MakePlayer()
    {
        fs::create_directories(player);
        WriteText(player / "users.dat", Kit::ProfileManager::FormatUserList({"ABC"}));
        Kit::ProfileBlock block;
        block.comicsSeen = 0;
        std::string profile(1, char(Kit::ProfileManager::kFileVersion));
        profile.append(reinterpret_cast<const char*>(block.mBytes.data()), block.mBytes.size());
        WriteText(player / "profile_ABC.dat", profile);
        WriteText(player / "config.ini", "UserName=ABC\r\n");
    }
    // What the per-user data folder holds besides the program's own folder.
    std::vector<std::string> StrayEntries() const
    {
        std::vector<std::string> names;
        for (const fs::directory_entry& entry : fs::directory_iterator(data))
            if (entry.path() != player)
                names.push_back(entry.path().filename().string());
        return names;
    }
    std::string Log() const { return testrun::ReadText(log); }
    // The trace files the run wrote (in the content folder, or the data folder when that fails).
    std::string Trace() const
    {
        std::string text;
        for (const fs::path& dir : {content, player})
            for (const char* name : {"trace1.txt", "trace2.txt"})
                text += testrun::ReadText(dir / name);
        return text;
    }
    bool CrashReportWritten() const
    {
        return fs::exists(content / "crash.txt") || fs::exists(player / "crash.txt");
    }
};

// ----- files the program needs: one message naming the file, exit code 3 -----

// A damaged file and what stderr must name; rows of one kind take one way through the program.
struct DamageRow
{
    const char* what;
    const char* kind;
    std::function<bool(const fs::path&)> damage;
    std::string named; // on stderr
};

template <class Row>
class ContentRunOf : public ContentRun, public ::testing::WithParamInterface<Row>
{
};

using NeededFileAtTheStart = ContentRunOf<DamageRow>;

std::vector<DamageRow> NeededFileAtTheStartRows()
{
    return {
        {"a truncated menu picture", "picture",
         [](const fs::path& c) { Truncate(c / "res/images/main_front.png", 60); return true; },
         "res/images/main_front.png"},
        {"a picture whose header claims 16000 x 16000", "picture",
         [](const fs::path& c) { WriteText(c / "res/images/main_front.png", HugePngHeader()); return true; },
         "res/images/main_front.png"},
        {"a font ascent far out of range", "font",
         [](const fs::path& c) { return ReplaceInFile(c / "res/fonts/main.txt", "LayerSetAscent Main 14;", "LayerSetAscent Main 2147483647;"); },
         "Failed to load font: res/fonts/main.txt"},
        {"a dialogs.xml without the main menu", "dialogs",
         [](const fs::path& c) { return ReplaceInFile(c / "res/xml/dialogs.xml", "<dialog id=\"MainMenu\"", "<dialog id=\"MainMenuX\""); },
         "res/xml/dialogs.xml: the dialog 'MainMenu' is missing"},
        {"a truncated dialogs.xml", "dialogs", [](const fs::path& c) { Truncate(c / "res/xml/dialogs.xml", 300); return true; },
         "res/xml/dialogs.xml: "},
        {"a truncated resources.xml", "resources", [](const fs::path& c) { Truncate(c / "res/xml/resources.xml", 400); return true; },
         "resources.xml"},
        // Files that are no regular files are refused unopened: a FIFO would never end.
        {"a string.xml that is a FIFO", "not a file",
         [](const fs::path& c) {
             fs::remove(c / "res/xml/string.xml");
             return ::mkfifo((c / "res/xml/string.xml").c_str(), 0644) == 0;
         },
         "Unable to open properties file res\\xml\\string.xml: it is a FIFO, not a regular file"},
        {"a resources.xml that is a link to /dev/zero", "not a file",
         [](const fs::path& c) {
             fs::remove(c / "res/xml/resources.xml");
             fs::create_symlink("/dev/zero", c / "res/xml/resources.xml");
             return true;
         },
         "res/xml/resources.xml: it is a character device, not a regular file"},
        // Its reading would take gigabytes at a count within its size limit: refused before.
        {"a main.pak listing one file more than an archive may", "archive",
         [](const fs::path& c) {
             WriteText(c / "main.pak", ArchiveListing(PakInterface::kMaxArchiveEntries + 1));
             return true;
         },
         "main.pak: the archive's directory lists 65537 files, more than an archive may list (65536)"},
    };
}

TEST_P(NeededFileAtTheStart, EndsTheRunWithTheFileNamedAndCodeThree)
{
    const DamageRow& c = GetParam();
    ASSERT_TRUE(c.damage(content));
    // Bounded: a read that waited would end the run here.
    EXPECT_EQ(Run("timeout -s KILL 150 "), 3) << Log();
    const std::string log = Log();
    // Said once.
    const size_t first = log.find(c.named);
    EXPECT_NE(first, std::string::npos) << log;
    EXPECT_EQ(log.find(c.named, first + 1), std::string::npos) << log;
    EXPECT_EQ(log.find("std::exception"), std::string::npos) << log;
    EXPECT_EQ(log.find("Fatal Error!"), std::string::npos) << log;
    EXPECT_FALSE(CrashReportWritten());
}

INSTANTIATE_TEST_SUITE_P(ContentRun, NeededFileAtTheStart,
                         ::testing::ValuesIn(testrun::RowsOfThisBuild(NeededFileAtTheStartRows())),
                         testrun::RowName<DamageRow>);

// ----- a main.pak that is there but cannot be used -----

// An archive (unscrambled) of files given by name and bytes.
std::string PlainArchive(const std::vector<std::pair<std::string, std::string>>& files)
{
    std::string plain;
    const auto put32 = [&plain](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            plain += char(v >> (8 * i));
    };
    put32(PakArchive::kMagic);
    put32(PakArchive::kVersion);
    for (const auto& [name, bytes] : files) {
        plain += '\0';
        plain += char(name.size());
        plain += name;
        put32(uint32_t(bytes.size()));
        put32(0), put32(0);
    }
    plain += char(PakArchive::kEndOfDirectory);
    for (const auto& file : files)
        plain += file.second;
    return plain;
}

std::string Scrambled(std::string plain)
{
    for (char& c : plain)
        c = char(c ^ PakArchive::kScrambleByte);
    return plain;
}

// A main.pak beside the program that cannot be used, and why: set up in the content folder, the
// cause returned (empty when the set-up failed). Without res/ (a folder holding the program and an
// archive made by pakbuild) the strings are the first needed file not found; with res/ but its
// manifest, the manifest.
struct ArchiveRow
{
    const char* what;
    const char* kind;
    std::function<std::string(const fs::path&)> setUp;
    std::string missing; // the start of the fatal message, before " (main.pak was left out: ...)"
};

using ArchiveLeftOut = ContentRunOf<ArchiveRow>;

std::vector<ArchiveRow> ArchiveLeftOutRows()
{
    const std::string strings = "Unable to open properties file res\\xml\\string.xml";
    // The archive holds string.xml (at offset 41: header 8, its entry 32, the end mark 1); `damage`
    // changes it before it is written in place of res/.
    const auto archive = [](std::function<std::string(std::string&, size_t)> damage) {
        return [damage](const fs::path& c) {
            const std::string text = testrun::ReadText(c / "res/xml/string.xml");
            fs::remove_all(c / "res");
            std::string plain = PlainArchive({{"res\\xml\\string.xml", text}});
            const std::string cause = damage(plain, text.size());
            WriteText(c / "main.pak", Scrambled(plain));
            return text.empty() ? std::string() : cause;
        };
    };
    return {
        {"a main.pak cut short", "damaged", archive([](std::string& plain, size_t size) {
             plain.resize(plain.size() - 100);
             return "it is cut short, its file 'res\\xml\\string.xml' of " + std::to_string(size) +
                    " bytes running 100 bytes past its end";
         }),
         strings},
        {"a main.pak cut within its header", "damaged", archive([](std::string& plain, size_t) {
             plain.resize(5);
             return std::string("it is cut short within its header, at 5 of its 8 bytes");
         }),
         strings},
        {"a main.pak with a name running past its end", "damaged", archive([](std::string& plain, size_t) {
             plain[9] = char(200); // the name's length
             plain.resize(40);
             return std::string("the name of its file 1 runs past its end");
         }),
         strings},
        {"a main.pak with a size past its end", "damaged", archive([](std::string& plain, size_t size) {
             const uint32_t wrong = uint32_t(size) + 5000;
             for (int i = 0; i < 4; ++i)
                 plain[28 + i] = char(wrong >> (8 * i));
             return "it is cut short, its file 'res\\xml\\string.xml' of " + std::to_string(wrong) +
                    " bytes running 5000 bytes past its end";
         }),
         strings},
        {"a main.pak without its end mark", "damaged", archive([](std::string& plain, size_t) {
             plain.resize(40);
             return std::string("its directory has no end mark");
         }),
         strings},
        {"a main.pak that is a FIFO", "not usable",
         [](const fs::path& c) {
             fs::remove_all(c / "res");
             return ::mkfifo((c / "main.pak").c_str(), 0644) == 0
                        ? std::string("it is a FIFO, not a regular file")
                        : std::string();
         },
         strings},
        {"a main.pak larger than an archive may be", "not usable",
         [](const fs::path& c) {
             fs::remove_all(c / "res");
             WriteText(c / "main.pak", "");
             fs::resize_file(c / "main.pak", PakInterface::kMaxArchiveBytes + 1); // sparse
             return "it holds more than " + std::to_string(PakInterface::kMaxArchiveBytes) +
                    " bytes, the most such a file may hold";
         },
         strings},
        // The strings on disk, the manifest not: it is the file named.
        {"a main.pak without its end mark beside res without its manifest", "manifest",
         [](const fs::path& c) {
             fs::remove(c / "res/xml/resources.xml");
             std::string plain = PlainArchive({{"res\\xml\\resources.xml", "<ResourceManifest/>"}});
             plain.resize(8);
             WriteText(c / "main.pak", Scrambled(plain));
             return std::string("its directory has no end mark");
         },
         "Resource file not found: res\\xml\\resources.xml"},
    };
}

// The archive is named once with the cause (on stderr and in the trace), and the needed file then
// not found says that it was left out and why; exit code 3.
TEST_P(ArchiveLeftOut, IsNamedWithWhyAndTheFileNotFoundSaysIt)
{
    const ArchiveRow& c = GetParam();
    const std::string cause = c.setUp(content);
    ASSERT_FALSE(cause.empty());
    // The program beside the archive: without a manifest in the folder it starts from, it changes
    // to its own folder.
    fs::copy_file(kProgram, content / "quorvale");
    program = content / "quorvale";
    EXPECT_EQ(Run("timeout -s KILL 150 "), 3) << Log();
    const std::string log = Log();
    const std::string told = "main.pak: " + cause + "; the archive is left out";
    const size_t first = log.find(told);
    EXPECT_NE(first, std::string::npos) << log;
    EXPECT_EQ(log.find(told, first + 1), std::string::npos) << log;
    EXPECT_NE(Trace().find(told), std::string::npos) << Trace();
    const std::string fatal = c.missing + " (main.pak was left out: " + cause + ")";
    EXPECT_NE(log.find(fatal), std::string::npos) << log;
    EXPECT_FALSE(CrashReportWritten());
}

INSTANTIATE_TEST_SUITE_P(ContentRun, ArchiveLeftOut,
                         ::testing::ValuesIn(testrun::RowsOfThisBuild(ArchiveLeftOutRows())),
                         testrun::RowName<ArchiveRow>);

// The main road (tests/data/app/main_road.steps) over a damaged copy of a file it needs: the
// strings that name the folder of the player's files (read at the start, so those runs need no
// road), the world map, level 1 (one naming a background picture that is not there among them)
// and its picture, the templates, the valley's level.
// The run ends with exit code 3 and the file named once, and nothing is written beside the
// program's own folder in the per-user data folder.
using NeededFileOnTheMainRoad = ContentRunOf<DamageRow>;

std::vector<DamageRow> NeededFileOnTheMainRoadRows()
{
    const std::string key = "<String id=\"PROFILE_PATH_NAME\">Quorvale</String>";
    const auto setKey = [key](const std::string& value) {
        return [key, value](const fs::path& c) {
            return ReplaceInFile(c / "res/xml/string.xml", key, "<String id=\"PROFILE_PATH_NAME\">" + value + "</String>");
        };
    };
    const auto half = [](const char* file) {
        return [file](const fs::path& c) {
            Truncate(c / file, testrun::ReadText(c / file).size() / 2);
            return true;
        };
    };
    return {
        {"string.xml without the key", "strings",
         [key](const fs::path& c) { return ReplaceInFile(c / "res/xml/string.xml", key, ""); },
         "res/xml/string.xml: the key PROFILE_PATH_NAME is missing or empty"},
        {"string.xml with an empty key", "strings", setKey(""), "res/xml/string.xml: the key PROFILE_PATH_NAME is missing or empty"},
        {"string.xml with a blank key", "strings", setKey("  "), "res/xml/string.xml: the key PROFILE_PATH_NAME is missing or empty"},
        {"string.xml naming the parent folder", "strings", setKey(".."), "res/xml/string.xml: the key PROFILE_PATH_NAME ('..')"},
        {"string.xml naming a folder below another", "strings", setKey("a/b"),
         "res/xml/string.xml: the key PROFILE_PATH_NAME ('a/b')"},
        {"string.xml naming a folder longer than a folder name may be", "strings", setKey(std::string(300, 'q')),
         "res/xml/string.xml: the key PROFILE_PATH_NAME is 300 bytes long, longer than a folder name may be (255 bytes)"},
        {"string.xml saved as UTF-16", "strings",
         [](const fs::path& c) {
             WriteText(c / "res/xml/string.xml", ToUtf16(testrun::ReadText(c / "res/xml/string.xml")));
             return true;
         },
         "res/xml/string.xml: the file could not be read as text (it starts with a UTF-16 byte-order mark)"},
        {"string.xml that does not parse", "strings",
         [](const fs::path& c) { return ReplaceInFile(c / "res/xml/string.xml", "<Properties>", "<Properties><Bad>"); },
         "res/xml/string.xml: Invalid Section 'Bad'"},
        {"map.xml without its points", "map",
         [](const fs::path& c) {
             const std::string text = testrun::ReadText(c / "res/xml/levels/map.xml");
             const size_t from = text.find("<dots>"), to = text.find("</dots>");
             if (from == std::string::npos || to == std::string::npos)
                 return false;
             WriteText(c / "res/xml/levels/map.xml", text.substr(0, from) + text.substr(to + 7));
             return true;
         },
         "res/xml/levels/map.xml: the map has 0 points"},
        {"map.xml without its last point", "map",
         [](const fs::path& c) {
             const std::string text = testrun::ReadText(c / "res/xml/levels/map.xml");
             const size_t end = text.find("</dots>");
             const size_t last = text.rfind("<point", end);
             if (end == std::string::npos || last == std::string::npos)
                 return false;
             WriteText(c / "res/xml/levels/map.xml", text.substr(0, last) + text.substr(end));
             return true;
         },
         "res/xml/levels/map.xml: the map has 39 points"},
        {"map.xml cut in half", "map", half("res/xml/levels/map.xml"), "res/xml/levels/map.xml: "},
        {"level01.xml cut in half", "level", half("res/xml/levels/level01.xml"), "res/xml/levels/level01.xml: "},
        // Files that parse but hold no level: each says what it lacks.
        {"level01.xml holding <level/>", "level",
         [](const fs::path& c) { WriteText(c / "res/xml/levels/level01.xml", "<level/>"); return true; },
         "res/xml/levels/level01.xml: the file holds no level: its document element is <level>, not <root>"},
        {"level01.xml with its level one element down", "level",
         [](const fs::path& c) {
             return ReplaceInFile(c / "res/xml/levels/level01.xml", "<root>", "<root><a>") &&
                    ReplaceInFile(c / "res/xml/levels/level01.xml", "</root>", "</a></root>");
         },
         "res/xml/levels/level01.xml: the file holds no level: <root> has no <settings> element"},
        {"level01.xml naming a background picture that is not there", "level's picture not there",
         [](const fs::path& c) {
             return ReplaceInFile(c / "res/xml/levels/level01.xml", "bgimage_id=\"IMAGE_LEVEL01_BG\"",
                                  "bgimage_id=\"NO_SUCH_IMAGE\"");
         },
         "res/xml/levels/level01.xml: the <settings> element's bgimage_id \"NO_SUCH_IMAGE\" names no picture of the "
         "level's resources"},
        {"level01.xml with a stock of food that is no number", "level",
         [](const fs::path& c) {
             return ReplaceInFile(c / "res/xml/levels/level01.xml", "food=\"10\"", "food=\"5abc\"");
         },
         "res/xml/levels/level01.xml: settings \"food\" = \"5abc\" is not a whole number (0 .. 1000000)"},
        {"level01.xml with a road of 10003 points", "level",
         [](const fs::path& c) {
             std::string more;
             for (int i = 0; i < 9998; ++i)
                 more += "<point x=\"" + std::to_string(600 + i % 40 * 12) + "\" y=\"" +
                         std::to_string(40 + i / 40 % 40 * 16) + "\" type=\"empty\"/>";
             return ReplaceInFile(c / "res/xml/levels/level01.xml", "</road>", more + "</road>");
         },
         "res/xml/levels/level01.xml: the road has 10003 points, more than a road can have (at most 226)"},
        {"level01.xml without its background picture", "level",
         [](const fs::path& c) {
             return ReplaceInFile(c / "res/xml/levels/level01.xml", "bgimage_id=\"IMAGE_LEVEL01_BG\"", "");
         },
         "res/xml/levels/level01.xml: the <settings> element has no bgimage_id"},
        {"templates.xml with a number that is not one", "templates",
         [](const fs::path& c) {
             return ReplaceInFile(c / "res/xml/levels/templates.xml", "image=\"IMAGE_EP01_CASTLE\" image_sx=\"0\"",
                                  "image=\"IMAGE_EP01_CASTLE\" image_sx=\"abc\"");
         },
         "res/xml/levels/templates.xml: template \"castle\" image_sx = \"abc\""},
        {"templates.xml with a huge number", "templates",
         [](const fs::path& c) {
             return ReplaceInFile(c / "res/xml/levels/templates.xml",
                                  "<gamevalues status=\"normal\" level=\"1\" units=\"1\" start_x=\"1\" start_y=\"4\"/>",
                                  "<gamevalues status=\"normal\" level=\"1\" units=\"99999999999999999999\" start_x=\"1\" start_y=\"4\"/>");
         },
         "res/xml/levels/templates.xml: template \"castle\" units = \"99999999999999999999\""},
        {"level_valley.xml holding <a/>", "valley",
         [](const fs::path& c) { WriteText(c / "res/xml/levels/level_valley.xml", "<a/>"); return true; },
         "res/xml/levels/level_valley.xml: the file holds no level: its document element is <a>, not <root>"},
        {"level 1's background picture cut short", "level picture",
         [](const fs::path& c) { Truncate(c / "res/images/levels/level01_bg.png", 60); return true; },
         "res/images/levels/level01_bg.png"},
    };
}

TEST_P(NeededFileOnTheMainRoad, EndsTheRunWithTheFileNamedAndCodeThree)
{
    const DamageRow& c = GetParam();
    MakePlayer();
    ASSERT_TRUE(c.damage(content));
    // The strings are read at the start: their fault ends the run before the main menu.
    const int code = std::string(c.kind) == "strings" ? Run() : RunSteps("main_road.steps");
    EXPECT_EQ(code, 3) << Log();
    const std::string log = Log();
    // Said once.
    const size_t first = log.find(c.named);
    EXPECT_NE(first, std::string::npos) << log;
    EXPECT_EQ(log.find(c.named, first + 1), std::string::npos) << log;
    EXPECT_EQ(StrayEntries(), std::vector<std::string>{});
    EXPECT_FALSE(CrashReportWritten());
}

INSTANTIATE_TEST_SUITE_P(ContentRun, NeededFileOnTheMainRoad,
                         ::testing::ValuesIn(testrun::RowsOfThisBuild(NeededFileOnTheMainRoadRows())),
                         testrun::RowName<DamageRow>);

// ----- files the program can do without: a trace line naming the file, and the run goes on -----

// The main road over a damaged copy of a file it can do without (the breakdowns, read at each
// level's start, and the world map's volcano effect): the road is driven to its end, and the file
// is named once on stderr and in the trace, by no message that calls itself fatal.
// A file the program can do without, cut short, and what stderr and the trace must name.
struct OptionalRow
{
    const char* what; // the file
    const char* kind;
    const char* named;
};

// The main road over a damaged copy of a file it can do without (the breakdowns, read at each
// level's start, and the world map's volcano effect): the road is driven to its end, and the file
// is named once on stderr and in the trace, by no message that calls itself fatal.
using OptionalFileOnTheMainRoad = ContentRunOf<OptionalRow>;

TEST_P(OptionalFileOnTheMainRoad, GoesOnWithOneMessageNamingIt)
{
    const OptionalRow& c = GetParam();
    MakePlayer();
    Truncate(content / c.what, testrun::ReadText(content / c.what).size() / 2);
    EXPECT_EQ(RunSteps("main_road.steps"), 0) << Log();
    const std::string log = Log();
    const size_t first = log.find(c.named);
    EXPECT_NE(first, std::string::npos) << log;
    EXPECT_EQ(log.find(c.named, first + 1), std::string::npos) << log;
    for (const char* fatal : {"FATAL", "Fatal", "fatal"})
        EXPECT_EQ(log.find(fatal), std::string::npos) << log;
    EXPECT_NE(Trace().find(c.named), std::string::npos) << Trace();
    EXPECT_FALSE(CrashReportWritten());
}

INSTANTIATE_TEST_SUITE_P(ContentRun, OptionalFileOnTheMainRoad,
                         ::testing::ValuesIn(testrun::RowsOfThisBuild(std::vector<OptionalRow>{
                             {"res/xml/broken.xml", "breakdowns", "res/xml/broken.xml: "},
                             {"res/fx/Volcano.pyro", "effect", "res/fx/Volcano.pyro"},
                         })),
                         testrun::RowName<OptionalRow>);

// Files read at the start that the program can do without, cut short: the trace names the file and
// the run reaches the main menu.
using OptionalFileAtTheStart = ContentRunOf<OptionalRow>;

TEST_P(OptionalFileAtTheStart, LeavesATraceLineAndTheRunGoesOn)
{
    const OptionalRow& c = GetParam();
    Truncate(content / c.what, 40);
    EXPECT_EQ(Run(), 0) << Log();
    EXPECT_NE(Trace().find(c.named), std::string::npos) << Trace();
    EXPECT_FALSE(CrashReportWritten());
}

INSTANTIATE_TEST_SUITE_P(ContentRun, OptionalFileAtTheStart,
                         ::testing::ValuesIn(testrun::RowsOfThisBuild(std::vector<OptionalRow>{
                             {"res/splash.xml", "splash", "res/splash.xml: "},
                             {"res/xml/levels/achievements.xml", "achievements", "res/xml/levels/achievements.xml: "},
                             {"res/xml/levels/load_level.xml", "briefing layout", "res/xml/levels/load_level.xml: "},
                         })),
                         testrun::RowName<OptionalRow>);

// A song that does not load is not played; the run goes on and the trace names the file. A song
// cut short and one that is not there at all. Without an audio device (here an output file that
// cannot be made) the run says so once, with the output's reason, and names a song only when its
// own file fails.
struct SongRow
{
    const char* what;
    const char* kind;
    bool cut;        // the song cut short, or else removed (when with a device) or whole
    bool withDevice;
    bool named;      // the damaged song
};

using SongThatDoesNotLoad = ContentRunOf<SongRow>;

TEST_P(SongThatDoesNotLoad, LeavesATraceLineAndTheRunGoesOn)
{
    const SongRow& c = GetParam();
    const fs::path noOutput = folder / "no-such-folder" / "mix.raw";
    const std::string noDevice = "QUORVALE_AUDIO_FILE='" + noOutput.string() + "' ";
    const std::string deviceMissing = "No audio device (the file output could not be opened: " + noOutput.string() +
                                      ": No such file or directory); sound and music are off\n";
    const fs::path song = content / "res/music/game02.ogg";
    if (c.cut)
        Truncate(song, 30);
    else if (c.withDevice)
        fs::remove(song);
    EXPECT_EQ(Run(c.withDevice ? "" : noDevice), 0) << Log();
    const std::string log = Log();
    EXPECT_EQ(Trace().find("The song res/music/game02.ogg did not load") != std::string::npos, c.named) << Trace();
    EXPECT_EQ(log.find("The song res/music/game02.ogg did not load") != std::string::npos, c.named) << log;
    for (const char* whole : {"menu", "game01", "game03", "game04"})
        EXPECT_EQ(log.find(std::string("The song res/music/") + whole), std::string::npos) << log;
    const size_t said = log.find(deviceMissing);
    EXPECT_EQ(said != std::string::npos, !c.withDevice) << log;
    if (said != std::string::npos) {
        EXPECT_EQ(log.find(deviceMissing, said + 1), std::string::npos) << log;
    }
    EXPECT_FALSE(CrashReportWritten());
}

INSTANTIATE_TEST_SUITE_P(ContentRun, SongThatDoesNotLoad,
                         ::testing::ValuesIn(testrun::RowsOfThisBuild(std::vector<SongRow>{
                             {"truncated", "cut", true, true, true},
                             {"missing", "missing", false, true, true},
                             {"whole, without an audio device", "no device", false, false, false},
                             {"truncated, without an audio device", "cut without a device", true, false, true},
                         })),
                         testrun::RowName<SongRow>);

// ----- player files: kept aside, never lost -----

// Player files that cannot be read (the high-score table and the profile, damaged together in each
// run) are named by messages that do not call themselves fatal (the run goes on), and their bytes
// are kept: the table's as ".bad" once the next table is written at exit, the profile's where they
// are until its next save.
// A folder in a file's place: it cannot be read.
const std::string kUnreadable(1, '\0');

struct PlayerFilesRow
{
    const char* what;
    const char* kind;
    std::string scoresBytes;
    std::function<std::string(const fs::path& scores)> scoresTold;
    std::string profileBytes;
    std::function<std::string(const fs::path& profile)> profileTold;
};

using UnreadablePlayerFiles = ContentRunOf<PlayerFilesRow>;

TEST_P(UnreadablePlayerFiles, AreToldAndKept)
{
    const PlayerFilesRow& c = GetParam();
    const fs::path scores = player / "scores.dat";
    const fs::path profile = player / "profile_ABC.dat";
    const auto place = [](const fs::path& file, const std::string& bytes) {
        fs::remove(file);
        if (bytes == kUnreadable)
            fs::create_directories(file / "inner");
        else
            WriteText(file, bytes);
    };
    MakePlayer();
    place(scores, c.scoresBytes);
    place(profile, c.profileBytes);
    EXPECT_EQ(Run(), 0) << Log();
    const std::string log = Log();
    // Each is told once: the table read once, the profile at the start and again by the screens
    // that open.
    for (const std::string& told : {c.scoresTold(scores), c.profileTold(profile)}) {
        const size_t first = log.find(told);
        EXPECT_NE(first, std::string::npos) << log;
        EXPECT_EQ(log.find(told, first + 1), std::string::npos) << log;
    }
    for (const char* fatal : {"FATAL", "Fatal", "fatal"})
        EXPECT_EQ(log.find(fatal), std::string::npos) << log;
    if (c.scoresBytes == kUnreadable)
        EXPECT_TRUE(fs::is_directory(player / "scores.dat.bad" / "inner"));
    else
        EXPECT_EQ(testrun::ReadText(player / "scores.dat.bad"), c.scoresBytes);
    EXPECT_EQ(testrun::ReadText(scores).size(), 1721u);
    const fs::path kept = fs::exists(player / "profile_ABC.dat.bad") ? player / "profile_ABC.dat.bad" : profile;
    if (c.profileBytes == kUnreadable)
        EXPECT_TRUE(fs::is_directory(kept / "inner"));
    else
        EXPECT_EQ(testrun::ReadText(kept), c.profileBytes);
    EXPECT_FALSE(CrashReportWritten());
}

INSTANTIATE_TEST_SUITE_P(
    ContentRun, UnreadablePlayerFiles,
    ::testing::ValuesIn(testrun::RowsOfThisBuild(std::vector<PlayerFilesRow>{
        {"scores of another version, a profile cut short", "version, cut",
         std::string("\x07"
                     "not a table of this version",
                     28),
         [](const fs::path& scores) {
             return Quoted(scores) + ": Save file version is not equal to current one";
         },
         std::string(400, '\x02'),
         [](const fs::path& profile) {
             return Quoted(profile) +
                    ": the profile is cut short (400 of 5273 bytes) and was not read; the next save "
                    "keeps it as " +
                    Quoted(profile.string() + ".bad");
         }},
        {"empty scores, an unreadable profile", "empty, unreadable", "",
         [](const fs::path& scores) { return Quoted(scores) + ": the file is empty"; }, kUnreadable,
         [](const fs::path& profile) {
             return "Could not read contents of user profile " + Quoted(profile);
         }},
        {"unreadable scores, a profile of another version", "unreadable, version", kUnreadable,
         [](const fs::path& scores) { return "Could not read contents of " + Quoted(scores); }, "\x03",
         [](const fs::path& profile) {
             return Quoted(profile) + ": Save file version is not equal to current one";
         }},
    })),
    testrun::RowName<PlayerFilesRow>);

// A per-user folder whose name holds an escape sequence: the message about a player file quotes
// its path with the escape written out, and no control byte reaches stderr.
TEST_F(ContentRun, APlayerFilesPathIsQuotedWithItsControlCharactersWrittenOut)
{
    data = folder / "da\x1B[2Jta";
    player = data / "Quorvale";
    MakePlayer();
    fs::remove(player / "profile_ABC.dat");
    fs::create_directories(player / "profile_ABC.dat" / "inner");
    EXPECT_EQ(Run(), 0) << Log();
    const std::string log = Log();
    const std::string quoted = Quoted(player / "profile_ABC.dat");
    EXPECT_NE(quoted.find("/da\\x1B[2Jta/Quorvale/profile_ABC.dat"), std::string::npos) << quoted;
    EXPECT_NE(log.find("[Player files] Could not read contents of user profile " + quoted + ": "),
              std::string::npos)
        << log;
    EXPECT_EQ(log.find('\x1B'), std::string::npos) << log;
}

// ----- a data folder that cannot be made or used -----

// A per-user data folder that cannot be made, or the program's own folder there when this user may
// not enter, list or write in it, ends the start with exit code 3 and a message naming the folder
// and the reason; nothing is written into the current folder in its place, and the folder is left
// as it was (a player and progress it holds are not taken for gone).
struct DataFolderRow
{
    const char* what;
    const char* kind;
    // Put before the program (its environment), given the test's folder; and what it is told,
    // given the test's folder and the program's own folder.
    std::function<std::string(const fs::path& folder)> prefix;
    std::function<std::string(const fs::path& folder, const fs::path& player)> told;
    // The program's own folder is there, holding a player, with these permissions (none: a file
    // stands in its place).
    fs::perms mode = fs::perms::none;
};

using DataFolderThatCannotBeMade = ContentRunOf<DataFolderRow>;

TEST_P(DataFolderThatCannotBeMade, EndsTheRunWithTheFolderNamedAndCodeThree)
{
    const DataFolderRow& c = GetParam();
    if (c.mode == fs::perms::none) {
        WriteText(player, "a file");
    } else {
        MakePlayer();
        fs::permissions(player, c.mode, fs::perm_options::replace);
    }
    WriteText(folder / "a_file", "a file");
    std::vector<std::string> before;
    for (const fs::directory_entry& entry : fs::directory_iterator(content))
        before.push_back(entry.path().filename().string());
    EXPECT_EQ(Run(c.prefix(folder)), 3) << Log();
    const std::string log = Log();
    EXPECT_NE(log.find(c.told(folder, player)), std::string::npos) << log;
    EXPECT_EQ(log.find('\x1B'), std::string::npos) << log;
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);)
        EXPECT_LT(line.size(), 400u) << line;
    std::vector<std::string> after;
    for (const fs::directory_entry& entry : fs::directory_iterator(content))
        after.push_back(entry.path().filename().string());
    std::sort(before.begin(), before.end());
    std::sort(after.begin(), after.end());
    EXPECT_EQ(after, before); // no config.ini, users.dat or anything else
    if (c.mode == fs::perms::none) {
        EXPECT_EQ(testrun::ReadText(player), "a file");
    } else {
        fs::permissions(player, fs::perms::owner_all, fs::perm_options::add);
        std::vector<std::string> held;
        for (const fs::directory_entry& entry : fs::directory_iterator(player))
            held.push_back(entry.path().filename().string());
        std::sort(held.begin(), held.end());
        EXPECT_EQ(held, (std::vector<std::string>{"config.ini", "profile_ABC.dat", "users.dat"}));
    }
    EXPECT_EQ(StrayEntries(), std::vector<std::string>{});
    EXPECT_FALSE(CrashReportWritten());
}

// Root passes permission bits by its capabilities to override them: it runs the program without
// those (setpriv, from util-linux), so the folder stops it as it stops its owner.
std::string AsOwner(const fs::path&)
{
    return ::geteuid() == 0 ? "setpriv --bounding-set -dac_override,-dac_read_search,-fowner -- " : "";
}

// Below the test's folder, a folder whose name is 5,300 characters long and ends in an escape
// sequence, and a folder in it.
fs::path LongDataHome(const fs::path& folder)
{
    return folder / (std::string(5296, 'x') + "\x1B[2J") / "data";
}

std::string CannotUse(const fs::path&, const fs::path& player)
{
    return "The folder of the settings and the player's files " + Quoted(player) +
           " cannot be entered, read or written (Permission denied)";
}

constexpr fs::perms kReadable = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
constexpr fs::perms kEnterable = fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
constexpr fs::perms kWritable = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;

INSTANTIATE_TEST_SUITE_P(
    ContentRun, DataFolderThatCannotBeMade,
    ::testing::ValuesIn(testrun::RowsOfThisBuild(std::vector<DataFolderRow>{
        {"XDG_DATA_HOME names a file", "data home",
         [](const fs::path& folder) { return "XDG_DATA_HOME='" + (folder / "a_file").string() + "' "; },
         [](const fs::path& folder, const fs::path&) {
             return "The per-user data folder " + Quoted(folder / "a_file") +
                    " could not be made (Not a directory)";
         }},
        // The folder that stopped the making is named, with its own reason.
        {"no XDG_DATA_HOME, and a home that cannot be made", "home",
         [](const fs::path& folder) {
             return "env -u XDG_DATA_HOME HOME='" + (folder / "a_file/home").string() + "' ";
         },
         [](const fs::path& folder, const fs::path&) {
             return "The per-user data folder " + Quoted(folder / "a_file/home/.local/share") +
                    " could not be made (" + Quoted(folder / "a_file") +
                    " could not be made: Not a directory)";
         }},
        {"no XDG_DATA_HOME, and a home that cannot be written (0555)", "read-only home",
         [](const fs::path& folder) {
             fs::create_directories(folder / "home");
             fs::permissions(folder / "home", kReadable | kEnterable, fs::perm_options::replace);
             return AsOwner(folder) + "env -u XDG_DATA_HOME HOME='" + (folder / "home").string() + "' ";
         },
         [](const fs::path& folder, const fs::path&) {
             return "The per-user data folder " + Quoted(folder / "home/.local/share") +
                    " could not be made (" + Quoted(folder / "home/.local") +
                    " could not be made: Permission denied)";
         }},
        // A folder name of thousands of characters, the last ones an escape sequence: both paths are
        // quoted short, with the escape written out, and end as they do.
        {"XDG_DATA_HOME of 5,300 characters with an escape", "long data home",
         [](const fs::path& folder) { return "XDG_DATA_HOME='" + LongDataHome(folder).string() + "' "; },
         [](const fs::path& folder, const fs::path&) {
             return "The per-user data folder " + Quoted(LongDataHome(folder)) + " could not be made (" +
                    Quoted(LongDataHome(folder).parent_path()) + " could not be made: File name too long)";
         }},
        {"a file in place of the program's folder", "own folder",
         [](const fs::path&) { return std::string(); },
         [](const fs::path&, const fs::path& player) {
             return "The folder of the settings and the player's files " + Quoted(player) +
                    " could not be made (Not a directory)";
         }},
        {"a folder that cannot be entered (0444)", "permissions", AsOwner, CannotUse, kReadable},
        {"a folder that cannot be written (0555)", "permissions", AsOwner, CannotUse, kReadable | kEnterable},
        {"a folder that cannot be listed (0333)", "permissions", AsOwner, CannotUse, kEnterable | kWritable},
    })),
    testrun::RowName<DataFolderRow>);

} // namespace
