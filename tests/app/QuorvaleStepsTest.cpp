// The steps file of quorvale's --steps: every kind of step, the lines it refuses (with the file
// and line), and the program's answers to a file it refuses, to a step it never reaches and to a
// click by id.
#include "app/QuorvaleSteps.h"

#include "RunCommand.h"
#include "RunRows.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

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
    const std::string ellipsis = "\xE2\x80\xA6";
    const std::pair<std::string, std::string> cases[] = {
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
        // A control character is no part of a step: the line is refused, not waited for.
        {std::string("screen MainMenu\0junk", 20),
         "the line holds a control character (\\x00): screen MainMenu\\x00junk"},
        {"screen Main\x1B[2JMenu", "the line holds a control character (\\x1B): screen Main\\x1B[2JMenu"},
        {"wait 5\rwait 6", "the line holds a control character (\\r): wait 5\\rwait 6"},
        // What a fault quotes of the line is cut after 80 characters.
        {std::string(800000, 'z'), "unknown step '" + std::string(80, 'z') + ellipsis + "'"},
        {"keys " + std::string(100000, 'q'), "keys: unknown key \"" + std::string(80, 'q') + ellipsis + "\""},
        {"\xFF\xFE"
         "click 1 2",
         "unknown step '\\xFF\\xFE"
         "click'"},
    };
    for (const auto& [line, fault] : cases) {
        SCOPED_TRACE(line.substr(0, 40));
        std::vector<Kit::RunStep> steps;
        std::string error;
        EXPECT_FALSE(Kit::ReadRunSteps("screen MainMenu\n\n" + line + "\nwait 1\n", "x.steps", steps, error));
        EXPECT_EQ(error.rfind("x.steps:3: " + fault, 0), 0u) << error.substr(0, 300);
        EXPECT_LT(error.size(), 300u);
        EXPECT_TRUE(steps.empty());
    }
}

// A steps file is read only when it is a regular file of at most kStepsFileLimit bytes; anything
// else is refused at once with the file named. A FIFO is opened without waiting for a writer (a
// watchdog opens one after a while, so that a reader that waited would end and fail instead of
// hanging the suite).
TEST(QuorvaleSteps, FilesThatAreNotStepsAreRefusedAtOnce)
{
    const fs::path folder =
        fs::temp_directory_path() / ("quorvale_steps_files_" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder / "a_folder");
    ASSERT_EQ(::mkfifo((folder / "a_fifo").c_str(), 0600), 0);
    std::ofstream(folder / "empty.steps").close();
    std::ofstream(folder / "comments.steps") << "# nothing\n\n";
    std::ofstream(folder / "good.steps") << "wait 1\n";
    // The limit is 1 MiB: a file of that size is read, one byte more is not.
    const size_t limit = 1 << 20;
    std::ofstream(folder / "limit.steps", std::ios::binary) << std::string(limit - 7, '#') << "\nwait 1";
    std::ofstream(folder / "big.steps", std::ios::binary) << std::string(limit - 7, '#') << "\nwait 12";
    fs::create_symlink(folder / "good.steps", folder / "link.steps");
    fs::create_symlink("/dev/zero", folder / "zero.steps");
    const std::string big = "the file cannot be read: it holds more than 1048576 bytes, the most such a file may hold";
    const struct
    {
        std::string file;
        std::string fault; // after "FILE:0: "; empty: read
    } cases[] = {
        {"a_folder", "the file cannot be read: it is a folder, not a regular file"},
        {"a_fifo", "the file cannot be read: it is a FIFO, not a regular file"},
        {"zero.steps", "the file cannot be read: it is a character device, not a regular file"},
        {"/dev/zero", "the file cannot be read: it is a character device, not a regular file"},
        {"missing.steps", "the file cannot be read: No such file or directory"},
        {"empty.steps", "no steps"},
        {"comments.steps", "no steps"},
        {"big.steps", big},
        {"limit.steps", ""},
        {"link.steps", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = c.file[0] == '/' ? c.file : (folder / c.file).string();
        std::atomic<bool> done{false};
        bool waitedForAWriter = false;
        std::thread watchdog([&] {
            for (int waited = 0; waited < 20000 && !done.load(); waited += 10)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            if (!done.load())
                if (const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK); fd >= 0) {
                    waitedForAWriter = true;
                    ::close(fd);
                }
        });
        std::vector<Kit::RunStep> steps;
        std::string error;
        const bool read = Kit::ReadRunStepsFile(path, steps, error);
        done.store(true);
        watchdog.join();
        EXPECT_FALSE(waitedForAWriter);
        EXPECT_EQ(read, c.fault.empty()) << error;
        EXPECT_EQ(error, c.fault.empty() ? std::string() : path + ":0: " + c.fault);
        EXPECT_EQ(steps.size(), c.fault.empty() ? 1u : 0u);
    }
    fs::remove_all(folder);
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
    // Runs the program over the steps, written to s.steps, or over the file `stepsFile` when it is
    // given: that one is refused before the start, and a run that has not ended within a minute
    // (a file that blocks its reader) is killed.
    int Run(const std::string& steps, int frames, std::string& log, const std::string& stepsFile = "")
    {
        std::ofstream(folder / "s.steps") << steps;
        const fs::path err = folder / "stderr.txt";
        const std::string cmd =
            "cd '" + std::string(QUORVALE_SOURCE_DIR) + "' && QUORVALE_HEADLESS=1 XDG_DATA_HOME='" +
            (folder / "data").string() + "' XDG_RUNTIME_DIR='" + (folder / "run").string() +
            "' " + (stepsFile.empty() ? "" : "timeout -k 5 60 ") + "'" +
            (fs::path(QUORVALE_BINARY_DIR) / "app" / "quorvale").string() + "' --fast --frames " +
            std::to_string(frames) + " --steps '" + (stepsFile.empty() ? (folder / "s.steps").string() : stepsFile) +
            "' 2>'" + err.string() + "'";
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
    std::string said;    // on stderr (after the steps file's path when `file` names one of the test's)
    const char* notSaid; // not on stderr (may be null)
    const char* file;    // the steps file: "" s.steps, "@folder" the test's folder, "@fifo" a FIFO in
                         // it, else that path
};

// From the first start (the name popup's offer kept) to the first level and its pause menu.
const std::string kToPauseMenu = "screen MainMenu\npopup EnterNameMenu\nclick idOkBtn\nwait 50\n"
                                 "click idStartGame\nscreen ComicsMenu\nclick idSkipBtn\nscreen MapMenu\n"
                                 "click idStartGame\nscreen LoadLevelMenu\nwait 400\nkeys Enter\nscreen level\n"
                                 "wait 150\nclick 985 24\npopup GameMenu\n";

// A step never reached ends the run with its line (quoted up to 80 characters); a file that is not
// steps (a line that is not a step, one with a NUL; a folder, a FIFO, a device in its place) is
// refused before the start; a click by id reaches its control (a button of the pause menu's column
// among them) or fails at once naming the id.
class StepsRunEnds : public QuorvaleStepsRun, public ::testing::WithParamInterface<StepsRow>
{
};

TEST_P(StepsRunEnds, WithItsCodeAndMessage)
{
    const StepsRow& c = GetParam();
    std::string file = c.file;
    if (file == "@folder") {
        file = folder.string();
    } else if (file == "@fifo") {
        file = (folder / "a_fifo").string();
        ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
    }
    std::string log;
    EXPECT_EQ(Run(c.steps, c.frames, log, file), c.code) << log;
    EXPECT_NE(log.find((c.file[0] == '@' ? file : std::string()) + c.said), std::string::npos) << log;
    if (c.notSaid) {
        EXPECT_EQ(log.find(c.notSaid), std::string::npos) << log;
    }
}

INSTANTIATE_TEST_SUITE_P(
    QuorvaleStepsRun, StepsRunEnds,
    ::testing::ValuesIn(testrun::RowsOfThisBuild(std::vector<StepsRow>{
        {"a screen never shown", "never reached", "wait 5\nscreen NoSuchMenu" + std::string(200, 'X') + "\n", 300, 1,
         "step 2 not reached: screen NoSuchMenu" + std::string(63, 'X') + "\xE2\x80\xA6\n", nullptr, ""},
        {"a file that is not steps", "refused", "wait 5\nclik 3 4\n", 300, 2, "s.steps:2: unknown step 'clik'",
         "screen: splash", ""},
        {"a NUL inside a line", "refused", std::string("wait 5\nscreen MainMenu\0junk\n", 28), 300, 2,
         "s.steps:2: the line holds a control character (\\x00): screen MainMenu\\x00junk", "screen: splash", ""},
        {"a folder", "not a regular file", "", 300, 2, ":0: the file cannot be read: it is a folder, not a regular file",
         "screen: splash", "@folder"},
        {"a FIFO", "not a regular file", "", 300, 2, ":0: the file cannot be read: it is a FIFO, not a regular file", "screen: splash",
         "@fifo"},
        {"dev zero", "not a regular file", "", 300, 2, "/dev/zero:0: the file cannot be read: it is a character device, not a regular file",
         "screen: splash", "/dev/zero"},
        {"a click by an id the dialog lacks", "click by id",
         "screen MainMenu\npopup EnterNameMenu\nclick idNoSuchBtn\nwait 5\n", 3000, 1,
         "step 3 failed: click idNoSuchBtn: the dialog EnterNameMenu has no control idNoSuchBtn", nullptr, ""},
        {"a click by id on a button of the pause menu's column", "pause menu",
         kToPauseMenu + "click idSettingsBtn\npopup OptionsDlg\n", 30000, 0, "popup: OptionsDlg", "not reached", ""},
    })),
    testrun::RowName<StepsRow>);

} // namespace
