// The steps file of quorvale's --steps: every kind of step, the lines it refuses (with the file
// and line), and the program's answers to a file it refuses, to a step it never reaches and to a
// click by id.
#include "app/QuorvaleSteps.h"

#include "RunCommand.h"
#include "RunRows.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using Kind = Kit::RunStep::Kind;

TEST(QuorvaleSteps, EveryKindOfStepIsRead)
{
    std::vector<Kit::RunStep> steps;
    std::string error;
    ASSERT_TRUE(Kit::ReadRunSteps("# a comment\r\nscreen MainMenu\r\n\n  popup EnterNameMenu\nwait 400\n"
                                  "keys Backspace,Shift+V, Enter\nclick idStartGame\nclick 512 400\n"
                                  "doubleclick -3 7\nscreen level\n",
                                  "f.steps", steps, error))
        << error;
    ASSERT_EQ(steps.size(), 8u);
    EXPECT_EQ(steps[0].kind, Kind::Screen);
    EXPECT_EQ(steps[0].name, "MainMenu");
    EXPECT_EQ(steps[0].text, "screen MainMenu");
    EXPECT_EQ(steps[1].kind, Kind::Popup);
    EXPECT_EQ(steps[1].name, "EnterNameMenu");
    EXPECT_EQ(steps[1].text, "popup EnterNameMenu");
    EXPECT_EQ(steps[2].kind, Kind::Wait);
    EXPECT_EQ(steps[2].count, 400);
    EXPECT_EQ(steps[3].kind, Kind::Keys);
    ASSERT_EQ(steps[3].chords.size(), 3u);
    EXPECT_TRUE(steps[3].chords[1].shift);
    EXPECT_EQ(steps[4].kind, Kind::ClickControl);
    EXPECT_EQ(steps[4].name, "idStartGame");
    EXPECT_EQ(steps[5].kind, Kind::ClickAt);
    EXPECT_EQ(steps[5].x, 512);
    EXPECT_EQ(steps[5].y, 400);
    EXPECT_EQ(steps[6].kind, Kind::DoubleClickAt);
    EXPECT_EQ(steps[6].x, -3);
    EXPECT_EQ(steps[6].y, 7);
    EXPECT_EQ(steps[7].name, "level");
}

TEST(QuorvaleSteps, LinesThatAreNotStepsAreRefusedWithTheirFileAndLine)
{
    const std::pair<const char*, const char*> cases[] = {
        {"clik 3 4", "unknown step 'clik'"},
        {"wait x", "'wait' takes a number of updates"},
        {"wait -1", "'wait' takes a number of updates"},
        {"wait 99999999999", "'wait' takes a number of updates"},
        {"click 5", "'click' takes a control id or a position X Y"},
        {"click 5 y", "'click' takes a position X Y"},
        {"doubleclick 5", "'doubleclick' takes a position X Y"},
        {"keys A,,B", "keys: "},
        {"keys", "keys: "},
        {"screen", "'screen' takes one name"},
        {"popup A B", "'popup' takes one name"},
    };
    for (const auto& [line, fault] : cases) {
        std::vector<Kit::RunStep> steps;
        std::string error;
        EXPECT_FALSE(Kit::ReadRunSteps("screen MainMenu\n\n" + std::string(line) + "\nwait 1\n", "x.steps", steps, error))
            << line;
        EXPECT_EQ(error.rfind(std::string("x.steps:3: ") + fault, 0), 0u) << line << " -> " << error;
        EXPECT_TRUE(steps.empty());
    }
}

class QuorvaleStepsRun : public ::testing::Test
{
protected:
    fs::path folder = fs::path(QUORVALE_BINARY_DIR) / "test_content" / ("QuorvaleSteps_" + std::to_string(::getpid()));
    QuorvaleStepsRun()
    {
        fs::remove_all(folder);
        fs::create_directories(folder / "data");
        fs::create_directories(folder / "run");
        fs::permissions(folder / "run", fs::perms::owner_all, fs::perm_options::replace);
    }
    ~QuorvaleStepsRun() override { fs::remove_all(folder); }
    int Run(const std::string& steps, int frames, std::string& log)
    {
        std::ofstream(folder / "s.steps") << steps;
        const fs::path err = folder / "stderr.txt";
        const std::string cmd = "cd '" + std::string(QUORVALE_SOURCE_DIR) + "' && QUORVALE_HEADLESS=1 XDG_DATA_HOME='" +
                                (folder / "data").string() + "' XDG_RUNTIME_DIR='" + (folder / "run").string() + "' '" +
                                (fs::path(QUORVALE_BINARY_DIR) / "app" / "quorvale").string() + "' --fast --frames " +
                                std::to_string(frames) + " --steps '" + (folder / "s.steps").string() + "' 2>'" +
                                err.string() + "'";
        const int status = std::system(cmd.c_str());
        log = testrun::ReadText(err);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

// A steps run and what it must end with.
struct StepsRow
{
    const char* what;
    const char* kind;
    std::string steps;
    int frames;
    int code;
    const char* said;    // on stderr
    const char* notSaid; // not on stderr (may be null)
};

// From the first start (the name popup's offer kept) to the first level and its pause menu.
const std::string kToPauseMenu = "screen MainMenu\npopup EnterNameMenu\nclick idOkBtn\nwait 50\n"
                                 "click idStartGame\nscreen ComicsMenu\nclick idSkipBtn\nscreen MapMenu\n"
                                 "click idStartGame\nscreen LoadLevelMenu\nwait 400\nkeys Enter\nscreen level\n"
                                 "wait 150\nclick 985 24\npopup GameMenu\n";

// A step never reached ends the run with its line; a file that is not steps is refused before the
// start; a click by id reaches its control (a button of the pause menu's column among them) or
// fails at once naming the id.
class StepsRunEnds : public QuorvaleStepsRun, public ::testing::WithParamInterface<StepsRow>
{
};

TEST_P(StepsRunEnds, WithItsCodeAndMessage)
{
    const StepsRow& c = GetParam();
    std::string log;
    EXPECT_EQ(Run(c.steps, c.frames, log), c.code) << log;
    EXPECT_NE(log.find(c.said), std::string::npos) << log;
    if (c.notSaid)
        EXPECT_EQ(log.find(c.notSaid), std::string::npos) << log;
}

INSTANTIATE_TEST_SUITE_P(
    QuorvaleStepsRun, StepsRunEnds,
    ::testing::ValuesIn(testrun::RowsOfThisBuild(std::vector<StepsRow>{
        {"a screen never shown", "never reached", "wait 5\nscreen NoSuchMenu\n", 300, 1,
         "step 2 not reached: screen NoSuchMenu", nullptr},
        {"a file that is not steps", "refused", "wait 5\nclik 3 4\n", 300, 2, "s.steps:2: unknown step 'clik'",
         "screen: splash"},
        {"a click by an id the dialog lacks", "click by id", "screen MainMenu\npopup EnterNameMenu\nclick idNoSuchBtn\nwait 5\n",
         3000, 1, "step 3 failed: click idNoSuchBtn: the dialog EnterNameMenu has no control idNoSuchBtn", nullptr},
        {"a click by id on a button of the pause menu's column", "pause menu",
         kToPauseMenu + "click idSettingsBtn\npopup OptionsDlg\n", 30000, 0, "popup: OptionsDlg", "not reached"},
    })),
    testrun::RowName<StepsRow>);

} // namespace
