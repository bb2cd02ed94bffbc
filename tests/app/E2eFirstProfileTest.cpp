// The real program's first start without a player: the name popup over the main menu, a name
// typed through the key script, and the files it leaves; a second start greets that player.
#include "duzeze/appframework/files/ImageLib.h"

#include "RunCommand.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/wait.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// These tests start the built program through a shell command, wait for its exit, and judge it by
// its exit code, the messages it wrote to stderr and the files it left in a private data folder.
// The fixture empties that folder before and after a test, so a test begins without a player. Runs
// within one test share the data unless the test clears it, which is how a second start can find
// the first one's player. A run overwrites the log of the one before, so a test reads the log
// before starting the program again.
const fs::path kProgram = fs::path(QUORVALE_BINARY_DIR) / "app" / "quorvale";

using testrun::ReadText;

// A file that cannot be opened gives an empty vector, the same as an empty file, so a missing file
// shows up as a failed comparison and not as an exception.
std::vector<uint8_t> ReadBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class FirstProfileRun : public ::testing::Test
{
protected:
    // The process id keeps test processes that run side by side out of each other's files. Members
    // are initialised in the order they are declared, so this one has to stay ahead of the paths
    // built from it.
    fs::path folder = fs::path(QUORVALE_BINARY_DIR) / "test_content" / ("FirstProfileRun_" + std::to_string(::getpid()));
    fs::path data = folder / "data";
    fs::path runtime = folder / "runtime";
    fs::path shot = folder / "first.png";
    fs::path log = folder / "stderr.txt";
    // The constructor does not create this folder: the program has to make it on its first start.
    fs::path player = data / "Quorvale";

    FirstProfileRun()
    {
        fs::remove_all(folder);
        fs::create_directories(data);
        fs::create_directories(runtime);
        // The XDG rules ask for a runtime folder that only its owner can enter; `replace` drops
        // the group and other bits that the umask let through.
        fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
    }
    ~FirstProfileRun() override { fs::remove_all(folder); }

    // Runs the program headless from the source tree until 100 updates after the main menu (and
    // after the last key); its exit code.
    int Run(const std::string& options)
    {
        // Paths stand in single quotes so that spaces survive the shell. `options` goes in as it
        // is, so a caller quotes its own values.
        const std::string cmd = "cd '" + std::string(QUORVALE_SOURCE_DIR) + "' && QUORVALE_HEADLESS=1 XDG_DATA_HOME='" +
                                data.string() + "' XDG_RUNTIME_DIR='" + runtime.string() + "' '" + kProgram.string() +
                                "' --frames 30000 --run-until MainMenu " + options + " 2>'" + log.string() + "'";
        const int status = std::system(cmd.c_str());
        // -1 means that the shell did not start or did not exit normally. A program killed by a
        // signal usually comes back from the shell as 128 plus the signal's number (139 for a
        // segmentation fault), so it is not 0 either.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string Log() { return ReadText(log); }
};

TEST_F(FirstProfileRun, e2e_first_profile)
{
    ASSERT_EQ(Run("--keys 'Backspace,Backspace,A,B,C,Enter' --keys-after MainMenu --screenshot '" + shot.string() + "'"), 0)
        << Log();
    const std::string first = Log();
    const size_t menu = first.find("screen: MainMenu");
    const size_t popup = first.find("popup: EnterNameMenu");
    const size_t shown = first.find("name: PLAYER"); // the "DEFAULT_USER_NAME" text
    const size_t typed = first.find("name: ABC");
    const size_t greeted = first.find("greeting: Welcome, ABC!");
    // `npos` is the largest `size_t`, so a missing line would pass as the later one in the order
    // checks below; each position is asserted first.
    ASSERT_NE(menu, std::string::npos) << first;
    ASSERT_NE(popup, std::string::npos) << first;
    ASSERT_NE(shown, std::string::npos) << first;
    ASSERT_NE(typed, std::string::npos) << first;
    ASSERT_NE(greeted, std::string::npos) << first;
    // The popup's line and the first name's line are not ordered against each other; either may be
    // logged first.
    EXPECT_LT(menu, popup);
    EXPECT_LT(shown, typed);
    EXPECT_LT(typed, greeted);

    // The name's length comes first, in two bytes with the low one in front, then its letters: 3,
    // 0 for ABC, as 6, 0 for PLAYER in the display test.
    EXPECT_EQ(ReadBytes(player / "users.dat"), (std::vector<uint8_t>{3, 0, 'A', 'B', 'C'}));
    // The line end belongs to the search: without it a longer name such as ABCD would match too.
    EXPECT_NE(ReadText(player / "config.ini").find("UserName=ABC\r\n"), std::string::npos) << ReadText(player / "config.ini");
    EXPECT_FALSE(fs::exists(player / "profile_ABC.dat"));
    // The default table, written at exit.
    const std::vector<uint8_t> scores = ReadBytes(player / "scores.dat");
    // Two missing files would both read as empty and compare equal; the fixed size rules that out.
    EXPECT_EQ(scores.size(), 1721u);
    EXPECT_EQ(scores, ReadBytes(fs::path(QUORVALE_TEST_DATA) / "player" / "scores_latin.dat"));
    EXPECT_TRUE(ImageLib::ReadPNGImage(shot.string())) << "the picture of the end of the run";

    // The second start knows the player.
    ASSERT_EQ(Run(""), 0) << Log();
    // The log now holds the second run alone, so a popup found here could not be left from the
    // first.
    const std::string second = Log();
    EXPECT_EQ(second.find("popup: EnterNameMenu"), std::string::npos) << second;
    EXPECT_NE(second.find("greeting: Welcome, ABC!"), std::string::npos) << second;
}

// Full screen on displays that are not 1024 x 768 (the first start's form) the program reaches the
// main menu, and a click on the name popup's OK, aimed where the display shows it, closes it.
TEST_F(FirstProfileRun, OnOtherDisplaysTheNamePopupsOkTakesTheClick)
{
    for (const char* display : {"1280x1024", "1920x1080"}) {
        SCOPED_TRACE(display);
        // Without this the second display would start with the player made on the first, and the
        // name popup would not open.
        fs::remove_all(data);
        fs::create_directories(data);
        // The command is built here because `Run` sets no display size and stops by `--run-until`,
        // while this run follows a step file.
        const std::string cmd = "cd '" + std::string(QUORVALE_SOURCE_DIR) + "' && QUORVALE_HEADLESS=1 QUORVALE_DISPLAY_SIZE=" +
                                display + " XDG_DATA_HOME='" + data.string() + "' XDG_RUNTIME_DIR='" + runtime.string() +
                                "' '" + kProgram.string() + "' --frames 30000 --steps '" +
                                (fs::path(QUORVALE_TEST_DATA) / "app" / "name_ok.steps").string() + "' 2>'" + log.string() +
                                "'";
        const int status = std::system(cmd.c_str());
        // A failed assertion leaves the whole test, so the displays after it are not tried; the
        // trace above names the one that failed.
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << Log();
        const std::string text = Log();
        const size_t popup = text.find("popup: EnterNameMenu");
        // No name is typed in this test, so this greeting shows that OK accepted the name the
        // popup offered.
        const size_t greeted = text.find("greeting: Welcome, PLAYER!");
        ASSERT_NE(popup, std::string::npos) << text;
        ASSERT_NE(greeted, std::string::npos) << "the popup took the click: " << text;
        EXPECT_LT(popup, greeted);
        EXPECT_EQ(ReadBytes(player / "users.dat"), (std::vector<uint8_t>{6, 0, 'P', 'L', 'A', 'Y', 'E', 'R'}));
        EXPECT_EQ(ReadText(player / "config.ini").find("ScreenMode=0"), std::string::npos) << "full screen";
    }
}

TEST_F(FirstProfileRun, TheFirstPictureIsTakenWithTheNamePopupOpen)
{
    ASSERT_EQ(Run("--screenshot '" + shot.string() + "'"), 0) << Log();
    // From here on this string hides the fixture's path of the same name.
    const std::string log = Log();
    EXPECT_NE(log.find("popup: EnterNameMenu"), std::string::npos) << log;
    EXPECT_NE(log.find("greeting: Welcome, traveller!"), std::string::npos) << "no player yet: " << log;
    ImageLib::ImagePtr picture = ImageLib::ReadPNGImage(shot.string());
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->mWidth, 1024);
    EXPECT_EQ(picture->mHeight, 768);
    // The popup was never confirmed, so no list of players may be on disk.
    EXPECT_FALSE(fs::exists(player / "users.dat"));
}

} // namespace
