// The real program's players popup as a player uses it: Rename with a file already under the new
// name's profile, and a player removed by another copy of the game while this one plays it.
#include "dialogs/ProfileBlock.h"
#include "dialogs/ProfileManager.h"

#include "RunCommand.h"
#include "RunRows.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

const fs::path kProgram = fs::path(QUORVALE_BINARY_DIR) / "app" / "quorvale";

using testrun::ReadText;

// What stands under a name: "none", "folder", "dangling" (a link to nothing), "link", or "file"
// with its bytes.
std::string Entry(const fs::path& path)
{
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0)
        return "none";
    if (S_ISLNK(info.st_mode))
        return fs::exists(path) ? "link" : "dangling";
    if (S_ISDIR(info.st_mode))
        return "folder";
    return "file " + ReadText(path);
}

// A profile with level 1 won for 1234 points, past the opening comics.
std::string Profile()
{
    Kit::ProfileBlock block;
    block.comicsSeen = 1;
    Kit::LevelRecord record;
    record.SetState(1);
    record.SetScore(1234);
    block.SetRecord(1, record);
    return std::string(1, char(Kit::ProfileManager::kFileVersion)) + std::string(block.mBytes.begin(), block.mBytes.end());
}

// A data folder with the players ABC (chosen, with a profile) and XYZ, and the program run over a
// steps file from the source tree.
class PlayersRun : public ::testing::Test
{
protected:
    fs::path folder = fs::path(QUORVALE_BINARY_DIR) / "test_content" / ("PlayersRun_" + std::to_string(::getpid()));
    fs::path data = folder / "data";
    fs::path runtime = folder / "runtime";
    fs::path log = folder / "stderr.txt";
    fs::path player = data / "Quorvale";

    PlayersRun()
    {
        fs::remove_all(folder);
        fs::create_directories(player);
        fs::create_directories(runtime);
        fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
        Write(player / "users.dat", Kit::ProfileManager::FormatUserList({"ABC", "XYZ"}));
        Write(player / "profile_ABC.dat", Profile());
        Write(player / "config.ini", "UserName=ABC\r\n");
    }
    ~PlayersRun() override { fs::remove_all(folder); }

    static void Write(const fs::path& path, const std::string& bytes)
    {
        std::ofstream(path, std::ios::binary) << bytes;
    }

    // Runs the program headless over the steps; its exit code. `fast`: on the manual clock.
    int Run(const std::string& steps, bool fast)
    {
        std::ofstream(folder / "run.steps") << steps;
        const std::string cmd = "cd '" + std::string(QUORVALE_SOURCE_DIR) + "' && QUORVALE_HEADLESS=1 XDG_DATA_HOME='" +
                                data.string() + "' XDG_RUNTIME_DIR='" + runtime.string() + "' '" + kProgram.string() +
                                "' " + (fast ? "--fast " : "") + "--frames 8000 --steps '" +
                                (folder / "run.steps").string() + "' 2>'" + log.string() + "'";
        const int status = std::system(cmd.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string Log() { return ReadText(log); }
};

// A rename through the players popup, and what stands under "profile_NEW.dat" before it.
struct RenameRow
{
    const char* what;
    const char* kind;
    const char* inTheWay; // "none", "file", "folder", "dangling"
};

class RenameRun : public PlayersRun, public ::testing::WithParamInterface<RenameRow>
{
};

// Main menu -> Players -> Rename ABC -> NEW. Anything under "profile_NEW.dat" (a profile no listed
// player owns, a folder, a link to nothing) refuses the rename: a message names the file, ABC
// keeps its name, its progress and its place in the list, and the file in the way stays as it
// was. With nothing there the rename goes through and NEW is greeted.
TEST_P(RenameRun, ThroughThePlayersPopup)
{
    const RenameRow& row = GetParam();
    const std::string inTheWay = row.inTheWay;
    const fs::path leftover = player / "profile_NEW.dat";
    if (inTheWay == "file")
        Write(leftover, std::string(1, char(Kit::ProfileManager::kFileVersion)) + "\x09");
    else if (inTheWay == "folder")
        fs::create_directory(leftover);
    else if (inTheWay == "dangling")
        fs::create_symlink(folder / "missing.dat", leftover);
    const std::string leftoverBefore = Entry(leftover);
    const bool refused = inTheWay != "none";
    const std::string steps = "screen MainMenu\nclick idChangePlayer\npopup ProfilesMenu\nclick idEditBtn\n"
                              "popup EnterNameMenu\nkeys Backspace,Backspace,Backspace,Backspace,N,E,W,Enter\n" +
                              std::string(refused ? "popup MessageMenu\nclick idOkBtn\n" : "") +
                              "popup ProfilesMenu\nclick idOkBtn\nscreen MainMenu\n";
    ASSERT_EQ(Run(steps, true), 0) << Log();
    const std::string text = Log();
    EXPECT_NE(text.find("name: NEW"), std::string::npos) << text;
    if (refused) {
        EXPECT_NE(text.find("message: The file profile_NEW.dat is in the way: the player was not renamed.\n"),
                  std::string::npos)
            << text;
        EXPECT_NE(text.find("profile_NEW.dat is in the way (no player in the list owns it)"), std::string::npos) << text;
        EXPECT_EQ(text.find("greeting: Welcome, NEW!"), std::string::npos) << text;
        EXPECT_EQ(ReadText(player / "users.dat"), Kit::ProfileManager::FormatUserList({"ABC", "XYZ"}));
        EXPECT_EQ(ReadText(player / "profile_ABC.dat"), Profile());
        EXPECT_EQ(Entry(leftover), leftoverBefore);
        EXPECT_NE(ReadText(player / "config.ini").find("UserName=ABC\r\n"), std::string::npos);
    } else {
        EXPECT_EQ(text.find("message: "), std::string::npos) << text;
        EXPECT_NE(text.find("greeting: Welcome, NEW!"), std::string::npos) << text;
        EXPECT_EQ(ReadText(player / "users.dat"), Kit::ProfileManager::FormatUserList({"NEW", "XYZ"}));
        EXPECT_FALSE(fs::exists(player / "profile_ABC.dat"));
        EXPECT_EQ(ReadText(leftover), Profile());
        EXPECT_NE(ReadText(player / "config.ini").find("UserName=NEW\r\n"), std::string::npos);
    }
}

INSTANTIATE_TEST_SUITE_P(PlayersRun, RenameRun,
                         ::testing::ValuesIn(testrun::RowsOfThisBuild(std::vector<RenameRow>{
                             {"a leftover profile", "refused", "file"},
                             {"a folder", "refused", "folder"},
                             {"a link to nothing", "refused", "dangling"},
                             {"nothing in the way", "renamed", "none"},
                         })),
                         testrun::RowName<RenameRow>);

// What a rename (ABC to NEW) or a removal (of ABC) stopped midway leaves on disk, and who the next
// start must greet. (Every step of each, before and after the list's write, is stopped in the
// players popup's tests; these rows are the start of the real program.)
struct LeftoverRow
{
    const char* what;
    const char* kind;
    std::vector<std::string> listed;
    const char* secondName; // "ABC": NEW's profile under ABC as well (or none)
    bool removing;          // ABC's profile under its removal name
    const char* greeted;
    const char* gone; // the file the start removes
};

class LeftoverRun : public PlayersRun, public ::testing::WithParamInterface<LeftoverRow>
{
};

// The program starts (config.ini naming ABC) over what the change left once the list was written,
// and opens the map: it greets a listed player (NEW with ABC's progress, or XYZ), leaves no profile that no
// listed player owns, puts nobody back in the list and shows no message.
TEST_P(LeftoverRun, TheNextStartPlaysAListedPlayerAndTellsNothing)
{
    const LeftoverRow& row = GetParam();
    const std::string second = row.secondName ? row.secondName : "";
    Write(player / "users.dat", Kit::ProfileManager::FormatUserList(row.listed));
    // XYZ past the opening comics too, so that the map opens at once whoever is greeted.
    Write(player / "profile_XYZ.dat", Profile());
    if (second == "ABC") {
        fs::rename(player / "profile_ABC.dat", player / "profile_NEW.dat");
        fs::create_hard_link(player / "profile_NEW.dat", player / "profile_ABC.dat");
    }
    if (row.removing) fs::rename(player / "profile_ABC.dat", player / "profile_ABC.dat.removed");
    ASSERT_EQ(Run("screen MainMenu\nclick idStartGame\nscreen MapMenu\n", true), 0) << Log();
    const std::string text = Log();
    EXPECT_NE(text.find(std::string("greeting: Welcome, ") + row.greeted + "!"), std::string::npos) << text;
    EXPECT_EQ(text.find("message"), std::string::npos) << text;
    EXPECT_EQ(text.find("[Player files]"), std::string::npos) << text;
    EXPECT_EQ(ReadText(player / "users.dat"), Kit::ProfileManager::FormatUserList(row.listed));
    EXPECT_FALSE(fs::exists(fs::symlink_status(player / row.gone))) << row.gone;
    EXPECT_NE(ReadText(player / "config.ini").find(std::string("UserName=") + row.greeted + "\r\n"),
              std::string::npos);
    // ABC's progress (level 1 won for 1234 points) is with its new name.
    if (std::string(row.greeted) == "NEW") {
        const std::string kept = ReadText(player / "profile_NEW.dat");
        ASSERT_EQ(kept.size(), Kit::ProfileManager::kProfileFileSize);
        Kit::ProfileBlock block;
        std::copy(kept.begin() + 1, kept.end(), block.mBytes.begin());
        EXPECT_EQ(block.GetRecord(1).GetScore(), 1234);
    }
}

INSTANTIATE_TEST_SUITE_P(PlayersRun, LeftoverRun,
                         ::testing::ValuesIn(testrun::RowsOfThisBuild(std::vector<LeftoverRow>{
                             {"a rename stopped after the list was written",
                              "rename_after_list",
                              {"NEW", "XYZ"},
                              "ABC",
                              false,
                              "NEW",
                              "profile_ABC.dat"},
                             {"a removal stopped after the list was written",
                              "removal_after_list",
                              {"XYZ"},
                              nullptr,
                              true,
                              "XYZ",
                              "profile_ABC.dat.removed"},
                         })),
                         testrun::RowName<LeftoverRow>);

// ABC is played (the main menu greets it) while another copy removes it: the list no longer names
// it and its profile is gone. Opening the map saves the profile this copy holds (read again from
// disk on the way, so a new one): the profile is written, the name goes back in the list beside
// it, and a box says so; no profile is left that no list names.
TEST_F(PlayersRun, APlayerRemovedElsewhereWhilePlayedIsListedAgainAtTheNextSave)
{
    int code = -1;
    std::thread run([&] { code = Run("screen MainMenu\nwait 500\nclick idStartGame\nscreen MapMenu\n", false); });
    // The other copy's removal, once this one shows the main menu (500 updates, five seconds,
    // before it opens the map).
    bool removed = false;
    for (int waited = 0; waited < 60000 && !removed; waited += 10) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (Log().find("greeting: Welcome, ABC!") == std::string::npos)
            continue;
        Write(player / "users.tmp", Kit::ProfileManager::FormatUserList({"XYZ"}));
        fs::rename(player / "users.tmp", player / "users.dat");
        fs::remove(player / "profile_ABC.dat");
        removed = true;
    }
    run.join();
    ASSERT_TRUE(removed) << Log();
    ASSERT_EQ(code, 0) << Log();
    const std::string text = Log();
    const size_t told = text.find("[Player files] The player ABC is not in the list of players ");
    ASSERT_NE(told, std::string::npos) << text;
    EXPECT_NE(text.find("the name was put back in the list.", told), std::string::npos) << text;
    // The profile read again holds no level won: no progress is claimed.
    EXPECT_NE(text.find("; its profile (no level won yet) was saved in ", told), std::string::npos) << text;
    EXPECT_EQ(text.find("its progress was saved"), std::string::npos) << text;
    EXPECT_EQ(ReadText(player / "users.dat"), Kit::ProfileManager::FormatUserList({"XYZ", "ABC"}));
    EXPECT_EQ(ReadText(player / "profile_ABC.dat").size(), Kit::ProfileManager::kProfileFileSize);
}

} // namespace
