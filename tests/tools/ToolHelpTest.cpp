// "--help": every tool and the game print their usage on stdout, write nothing and end with 0; the
// game still refuses an option it does not know. Wrong arguments: every tool prints its usage on
// stderr, writes nothing and ends with 2.
#include "RunCommand.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Program
{
    const char* name;
    const char* path; // below the build folder
};

// Every executable under tools/ (one a folder, named as it) and the game.
const Program kPrograms[] = {
    {"anim_player", "tools/anim_player"},   {"dialog_viewer", "tools/dialog_viewer"},
    {"fontgen", "tools/fontgen"},           {"fxview", "tools/fxview"},
    {"imagegen", "tools/imagegen"},         {"interface_demo", "tools/interface_demo"},
    {"kitdemo", "tools/kitdemo"},           {"leveldemo", "tools/leveldemo"},
    {"levelgen", "tools/levelgen"},         {"musicgen", "tools/musicgen"},
    {"pakbuild", "tools/pakbuild"},         {"pakls", "tools/pakls"},
    {"raster_demo", "tools/raster_demo"},   {"sound_demo", "tools/sound_demo"},
    {"soundgen", "tools/soundgen"},         {"splinedemo", "tools/splinedemo"},
    {"textdemo", "tools/textdemo"},         {"quorvale", "app/quorvale"},
};

// A run in an empty folder of its own, with the per-user folder inside it.
class ProgramRun : public ::testing::Test
{
protected:
    fs::path folder = fs::temp_directory_path() / ("quorvale_help_" + std::to_string(::getpid()));
    fs::path work = folder / "work";
    fs::path err = folder / "stderr.txt";

    void SetUp() override
    {
        fs::remove_all(folder);
        fs::create_directories(work);
        fs::create_directories(folder / "runtime");
        fs::permissions(folder / "runtime", fs::perms::owner_all, fs::perm_options::replace);
    }
    void TearDown() override { fs::remove_all(folder); }

    // Runs the program with the arguments from the empty folder; its stdout, its exit code (-1
    // when it did not exit) and its stderr. Ended after a minute should it run on.
    std::string Run(const Program& program, const std::string& arguments, int& code, std::string& errors)
    {
        fs::remove_all(work);
        fs::create_directories(work);
        int status = 0;
        const std::string out = testrun::RunCommand(
            "cd '" + work.string() + "' && XDG_DATA_HOME='" + (folder / "data").string() +
                "' XDG_RUNTIME_DIR='" + (folder / "runtime").string() + "' timeout -s KILL 60 '" +
                (fs::path(QUORVALE_BINARY_DIR) / program.path).string() + "' " + arguments + " 2>'" +
                err.string() + "'",
            status);
        code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        errors = testrun::ReadText(err);
        return out;
    }
    bool WorkIsEmpty() const { return fs::is_empty(work); }
};

TEST_F(ProgramRun, EveryToolAndTheGameAnswerHelpWithTheirUsageOnStdout)
{
    for (const Program& program : kPrograms) {
        SCOPED_TRACE(program.name);
        ASSERT_TRUE(fs::exists(fs::path(QUORVALE_BINARY_DIR) / program.path)) << "not built";
        // Alone, and after another argument (which would otherwise be an output's name).
        for (const std::string arguments : {"--help", "out.png --help"}) {
            SCOPED_TRACE(arguments);
            int code = 0;
            std::string errors;
            const std::string out = Run(program, arguments, code, errors);
            EXPECT_EQ(code, 0) << errors;
            EXPECT_EQ(out.rfind("usage: " + std::string(program.name) + " ", 0), 0u) << out;
            EXPECT_TRUE(!out.empty() && out.back() == '\n') << out;
            EXPECT_EQ(errors, "");
            EXPECT_TRUE(WorkIsEmpty()) << "it wrote files";
        }
    }
}

// Wrong arguments for each tool: an option it does not know, alone and after arguments it takes (in
// the place of a name: an output that would be written under that name), a name where it takes
// none or one too many, a shared option without its value. A folder read is the source tree's
// tools/common; every output named lies in the empty folder the tool runs in.
struct WrongArguments
{
    const char* tool;
    std::vector<std::string> commandLines;
};

std::vector<WrongArguments> WrongArgumentRows()
{
    const std::string folder = "'" + (fs::path(QUORVALE_SOURCE_DIR) / "tools" / "common").string() + "'";
    return {
        {"anim_player", {"--bogus", "NAME stray", "NAME --bogus"}},
        {"dialog_viewer",
         {"--bogus", "MainMenu --screenshot shot.png --bogus", "MainMenu stray --screenshot shot.png",
          "MainMenu --screenshot shot.png --keys"}},
        {"fontgen", {"--bogus", "out --bogus", "--bogus svg"}},
        {"fxview", {"--bogus", "stray", "--weather rain --bogus"}},
        {"imagegen", {"--bogus", "stray", "--sheet --bogus res", "--svg " + folder + " --bogus"}},
        {"interface_demo", {"--bogus", "stray", "--frames 1 --bogus", "--frames 1 --keys"}},
        {"kitdemo", {"--bogus", "stray", "--frames 1 --bogus", "--frames 1 --keys"}},
        {"leveldemo", {"--bogus", "stray", "--frames 1 --bogus", "--frames 1 --keys"}},
        {"levelgen", {"--bogus", "stray", "descriptions.txt --bogus"}},
        {"musicgen", {"--bogus", "scores --bogus"}},
        {"pakbuild", {"--bogus", folder + " --bogus"}},
        {"pakls", {"--bogus", "a.pak --bogus"}},
        {"raster_demo", {"--bogus", "out.png --bogus"}},
        {"sound_demo", {"--bogus", "stray"}},
        {"soundgen", {"--bogus", "recipes.txt --bogus"}},
        {"splinedemo", {"--bogus", "--knots '1,1 50,50' stray"}},
        {"textdemo", {"--bogus", "out.png --bogus"}},
    };
}

TEST_F(ProgramRun, EveryToolAnswersWrongArgumentsWithItsUsageOnStderrAndCodeTwo)
{
    std::set<std::string> covered;
    for (const WrongArguments& row : WrongArgumentRows()) {
        const auto program =
            std::find_if(std::begin(kPrograms), std::end(kPrograms),
                         [&row](const Program& p) { return row.tool == std::string(p.name); });
        ASSERT_NE(program, std::end(kPrograms)) << row.tool;
        covered.insert(row.tool);
        for (const std::string& arguments : row.commandLines) {
            SCOPED_TRACE(std::string(row.tool) + " " + arguments);
            int code = 0;
            std::string errors;
            const std::string out = Run(*program, arguments, code, errors);
            EXPECT_EQ(code, 2) << errors;
            // The usage, after a line saying what was wrong at most.
            const std::string usage = "usage: " + std::string(row.tool) + " ";
            EXPECT_TRUE(errors.rfind(usage, 0) == 0 || errors.find("\n" + usage) != std::string::npos)
                << errors;
            EXPECT_EQ(out, "");
            EXPECT_TRUE(WorkIsEmpty()) << "it wrote files";
        }
    }
    // Every tool has its rows.
    EXPECT_EQ(covered.size(), std::size(kPrograms) - 1);
}

TEST_F(ProgramRun, TheTableNamesEveryTool)
{
    std::set<std::string> listed, built;
    for (const Program& program : kPrograms)
        listed.insert(program.name);
    listed.erase("quorvale");
    const std::regex executable(R"(add_executable\(\s*([A-Za-z0-9_]+)[\s)])");
    for (const auto& entry : fs::directory_iterator(fs::path(QUORVALE_SOURCE_DIR) / "tools")) {
        const std::string text = testrun::ReadText(entry.path() / "CMakeLists.txt");
        for (std::sregex_iterator it(text.begin(), text.end(), executable), end; it != end; ++it)
            if ((*it)[1] == entry.path().filename().string())
                built.insert((*it)[1]);
    }
    EXPECT_EQ(listed, built);
}

// The game's options stay exact: a near miss of "--help" is refused as any unknown option is.
TEST_F(ProgramRun, TheGameRefusesOptionsItDoesNotKnow)
{
    const Program game = kPrograms[std::size(kPrograms) - 1];
    for (const std::string option : {"-help", "--Help", "-h", "-RUS"}) {
        SCOPED_TRACE(option);
        int code = 0;
        std::string errors;
        const std::string out = Run(game, "--headless " + option, code, errors);
        EXPECT_EQ(code, 1);
        EXPECT_NE(errors.find("Invalid command line parameter: " + option), std::string::npos) << errors;
        EXPECT_EQ(out.find("usage:"), std::string::npos) << out;
    }
}

} // namespace
