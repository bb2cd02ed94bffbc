// Player data is never destroyed by a read: a high-score table or profile that cannot be read, or
// the settings file, is kept as ".bad" (or the next free name, whatever stands at that name left
// as it is) before the next one is written, damaged "users.dat" entries are dropped (not
// padded), two copies adding players at once lose none, and a player that cannot be stored is
// named to the player.
#include "dialogs/ProfileManager.h"

#include "platform/sys/Files.h"

#include "tests/WithoutPermissionOverride.h"
#include "tests/dialogs/PlayerTestSupport.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

using playertest::Bytes;
using playertest::DataFolder;
using playertest::Fixture;
using playertest::ReadBytes;
using playertest::RecordingApp;
using playertest::WriteBytes;

class PlayerFilesKept : public ::testing::Test
{
protected:
    DataFolder folder;
    RecordingApp app;
};

// A table that cannot be read, or one cut short anywhere (even to the version byte alone), is told
// (a short one with the bytes read and expected, and where the next save keeps it), play goes on
// with the built-in table, and the next save keeps the old bytes as ".bad" before it writes the
// built-in table, never a table padded with blank rows.
TEST_F(PlayerFilesKept, AScoresFileThatCannotBeReadIsKeptAsBadBeforeTheNextTable)
{
    const Bytes good = Fixture("scores_latin.dat");
    const Bytes builtIn = good; // the table of a first start
    Bytes wrongVersion = good;
    wrongVersion[0] = 7;
    const std::string path = (folder / "scores.dat").string();
    const std::string cutShort = ": the high-score table is cut short (";
    const std::string keptAs = " bytes) and was not read; the next save keeps it as " + apptest::QuotedPath(path + ".bad");
    const struct
    {
        const char* what;
        Bytes bytes;
        std::string message; // after the path
    } cases[] = {
        {"empty", {}, ": the file is empty"},
        {"wrong version", wrongVersion, ": Save file version is not equal to current one"},
        {"version 1, truncated", Bytes{1, 'A', 0}, ": Save file version is not equal to current one"},
        {"huge header byte", Bytes{0xFF, 0xFF, 0xFF, 0xFF},
         ": Save file version is not equal to current one"},
        {"cut at 500 bytes", Bytes(good.begin(), good.begin() + 500), cutShort + "500 of 1721" + keptAs},
        {"cut one byte short", Bytes(good.begin(), good.end() - 1), cutShort + "1720 of 1721" + keptAs},
        {"the version byte alone", Bytes{2}, cutShort + "1 of 1721" + keptAs},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(folder / "scores.dat.bad");
        WriteBytes(folder / "scores.dat", c.bytes);
        app.boxes.boxes.clear();
        {
            Kit::ProfileManager profiles;
            for (size_t k = 0; k < profiles.mScores.size(); ++k) {
                SCOPED_TRACE(k);
                EXPECT_EQ(profiles.mScores[k].GetDefaultFlag(), 1); // the built-in rows, none blank
                EXPECT_NE(profiles.mScores[k].GetName(), L"");
            }
            EXPECT_EQ(ReadBytes(folder / "scores.dat"), c.bytes); // untouched until the save
        }
        EXPECT_EQ(app.Texts(), std::vector<std::string>{apptest::QuotedPath(path) + c.message}); // told once
        ASSERT_TRUE(std::filesystem::exists(folder / "scores.dat.bad"));
        EXPECT_EQ(ReadBytes(folder / "scores.dat.bad"), c.bytes);
        EXPECT_EQ(ReadBytes(folder / "scores.dat"), builtIn);
        // The next run reads the new table and keeps the kept file as it is.
        app.boxes.boxes.clear();
        {
            Kit::ProfileManager profiles;
        }
        EXPECT_TRUE(app.boxes.boxes.empty());
        EXPECT_EQ(ReadBytes(folder / "scores.dat.bad"), c.bytes);
    }
}

TEST_F(PlayerFilesKept, AnUnreadableScoresFileIsMovedAsideWhole)
{
    // A folder in the file's place cannot be read (by root either).
    std::filesystem::create_directories(folder / "scores.dat" / "inner");
    {
        Kit::ProfileManager profiles;
    }
    EXPECT_EQ(app.Texts(), std::vector<std::string>{"Could not read contents of " +
                                                    apptest::QuotedPath((folder / "scores.dat").string()) +
                                                    ": it is a folder, not a regular file"});
    EXPECT_TRUE(std::filesystem::is_directory(folder / "scores.dat.bad" / "inner"));
    EXPECT_EQ(ReadBytes(folder / "scores.dat").size(), 1721u);
}

TEST_F(PlayerFilesKept, GoodScoresAreWrittenBackByteForByte)
{
    const Bytes good = Fixture("scores_latin.dat");
    WriteBytes(folder / "scores.dat", good);
    {
        Kit::ProfileManager profiles;
    }
    EXPECT_EQ(ReadBytes(folder / "scores.dat"), good);
    EXPECT_FALSE(std::filesystem::exists(folder / "scores.dat.bad"));
    EXPECT_TRUE(app.boxes.boxes.empty());
}

TEST_F(PlayerFilesKept, DamagedUserEntriesAreDroppedNotPadded)
{
    const struct
    {
        const char* what;
        std::string bytes;
        std::vector<std::string> names;
        size_t dropped;
    } cases[] = {
        {"good", std::string("\x03\x00" "ABC\x02\x00" "XY", 9), {"ABC", "XY"}, 0},
        {"negative length", std::string("\x00\x80\x02\x00XY", 6), {"XY"}, 1},
        {"cut short", std::string("\x02\x00XY\x05\x00" "AB", 8), {"XY"}, 1},
        {"half a length", std::string("\x02\x00XY\x03", 5), {"XY"}, 1},
        {"a huge length", std::string("\xFF\x7F" "ABCDEFGHIJKL", 14), {}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        size_t dropped = 99;
        EXPECT_EQ(Kit::ProfileManager::ParseUserList(c.bytes, &dropped), c.names);
        EXPECT_EQ(dropped, c.dropped);
    }
    // Twelve damaged bytes on disk: the list written back holds only what was whole.
    WriteBytes(folder / "users.dat", {2, 0, 'X', 'Y', 0xFF, 0x7F, 'A', 'B', 'C', 'D', 'E', 'F'});
    Kit::ProfileManager profiles;
    ASSERT_TRUE(profiles.AddUser(L"QRS"));
    EXPECT_EQ(ReadBytes(folder / "users.dat"), (Bytes{2, 0, 'X', 'Y', 3, 0, 'Q', 'R', 'S'}));
}

TEST_F(PlayerFilesKept, SaveFailureOfANewPlayerKeepsTheListAndSaysSo)
{
    WriteBytes(folder / "users.dat", {3, 0, 'A', 'B', 'C'});
    WriteBytes(folder / "users.dat.lock", {});
    Kit::ProfileManager profiles;
    std::vector<std::string> names;
    ASSERT_TRUE(profiles.ReadUserFile(names));
    // The list can be locked and read but not written: nothing can be made in the data folder
    // (for root as well, without its permission override).
    const std::filesystem::path data = folder.Data();
    std::filesystem::permissions(data, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec,
                                 std::filesystem::perm_options::replace);
    {
        const testsupport::WithoutPermissionOverride asOwner;
        ASSERT_TRUE(asOwner.Ok());
        EXPECT_FALSE(profiles.AddUser(L"XYZ"));
    }
    std::filesystem::permissions(data, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace);
    EXPECT_EQ(ReadBytes(folder / "users.dat"), (Bytes{3, 0, 'A', 'B', 'C'}));
    ASSERT_FALSE(app.boxes.boxes.empty());
    EXPECT_NE(app.boxes.boxes[0].find("Could not save " + apptest::QuotedPath((data / "users.dat").string()) +
                                      ": Permission denied"),
              std::string::npos)
        << app.boxes.boxes[0];
}

// ----- whatever stands at the ".bad" name is kept too -----

// Every entry below a folder, by its path there: "file:<bytes>", "link:<target>" or "folder".
std::map<std::string, std::string> Snapshot(const std::filesystem::path& root)
{
    std::map<std::string, std::string> entries;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        const std::string name = std::filesystem::relative(entry.path(), root).string();
        if (entry.is_symlink()) {
            entries[name] = "link:" + std::filesystem::read_symlink(entry.path()).string();
        } else if (entry.is_directory()) {
            entries[name] = "folder";
        } else {
            const Bytes bytes = ReadBytes(entry.path());
            entries[name] = "file:" + std::string(bytes.begin(), bytes.end());
        }
    }
    return entries;
}

// An unreadable file of each kind, how a run reads and then saves it, and what it tells.
struct UnreadableFile
{
    const char* name;
    Bytes bytes;
    std::function<void(RecordingApp&)> readAndSave;
    Bytes written; // the new file
    // What is told, from the file's path, where it was kept (empty: it could not be moved aside)
    // and the first name it could have had, each as the messages quote it.
    std::function<std::vector<std::string>(const std::string& path, const std::string& kept,
                                           const std::string& bad)>
        told;
};

std::vector<UnreadableFile> UnreadableFiles()
{
    const Bytes scores = Fixture("scores_latin.dat");
    const std::string settings("UserName=ABC\r\n\0\x01", 16);
    const auto failedSave = [](const std::string& path) {
        return "Could not save " + path + ": File exists. The file on disk was left as it was.";
    };
    return {
        {"scores.dat", Bytes(scores.begin(), scores.begin() + 500),
         [](RecordingApp&) { Kit::ProfileManager profiles; }, scores,
         [failedSave](const std::string& path, const std::string& kept, const std::string&) {
             const std::string cut =
                 path + ": the high-score table is cut short (500 of 1721 bytes) and was not read";
             if (kept.empty()) return std::vector<std::string>{cut, failedSave(path)};
             return std::vector<std::string>{cut + "; the next save keeps it as " + kept};
         }},
        {"profile_ABC.dat",
         {},
         [](RecordingApp&) {
             Kit::ProfileManager profiles;
             profiles.mUserName = L"ABC";
             profiles.LoadProfile();
             profiles.SaveProfile();
         },
         Fixture("new_profile.dat"),
         [failedSave](const std::string& path, const std::string& kept, const std::string& bad) {
             std::vector<std::string> texts{path + ": the file is empty"};
             if (kept.empty())
                 texts.push_back(failedSave(path));
             else if (kept != bad)
                 texts.push_back(path + ": the file that could not be read was kept as " + kept + ", since " +
                                 bad + " was taken");
             return texts;
         }},
        {"config.ini", Bytes(settings.begin(), settings.end()),
         [](RecordingApp& app) {
             std::string name;
             EXPECT_FALSE(app.app.ConfigReadString("UserName", name));
             app.app.ConfigWriteString("UserName", "NEW");
         },
         Bytes{'U', 's', 'e', 'r', 'N', 'a', 'm', 'e', '=', 'N', 'E', 'W', '\r', '\n'},
         [failedSave](const std::string& path, const std::string& kept, const std::string&) {
             // Kept nowhere: the one message says that it was not read, why, what is used
             // instead, and that nothing is saved over it.
             if (kept.empty())
                 return std::vector<std::string>{"The settings file " + path +
                                                 " could not be read (it holds a NUL byte); the built-in settings "
                                                 "are used for this run. " +
                                                 failedSave(path)};
             return std::vector<std::string>{"The settings file " + path +
                                             " could not be read (it holds a NUL byte); it was kept as " +
                                             kept + " and the default settings are used."};
         }},
    };
}

class KeptAside : public ::testing::Test
{
protected:
    DataFolder folder;
};

// A player file or the settings file that cannot be read goes aside under the first free name:
// whatever stands at "<file>.bad" (a folder with its contents, a file, a link) is left as it was,
// nothing the program did not write is removed, and the old bytes are under the name told.
TEST_F(KeptAside, WhateverStandsAtTheBadNameIsLeftAndTheNextFreeNameTaken)
{
    const std::filesystem::path root = folder.Root();
    const struct
    {
        const char* what;
        std::function<void(const std::filesystem::path& bad)> make;
        const char* keptAs; // after the ".bad" name
    } kinds[] = {
        {"nothing", [](const std::filesystem::path&) {}, ""},
        {"a file",
         [](const std::filesystem::path& bad) {
             WriteBytes(bad, {'o', 'l', 'd'});
         },
         ".1"},
        {"a folder with content",
         [](const std::filesystem::path& bad) { WriteBytes(bad / "sub" / "keep.txt", {'k'}); }, ".1"},
        {"a link to a file outside",
         [](const std::filesystem::path& bad) { std::filesystem::create_symlink("../sentinel.dat", bad); },
         ".1"},
        {"a link to nothing",
         [](const std::filesystem::path& bad) { std::filesystem::create_symlink("nowhere", bad); }, ".1"},
        {"a file, and a folder at .1",
         [](const std::filesystem::path& bad) {
             WriteBytes(bad, {'o', 'l', 'd'});
             WriteBytes(std::filesystem::path(bad.string() + ".1") / "keep.txt", {'k'});
         },
         ".2"},
    };
    for (const UnreadableFile& file : UnreadableFiles()) {
        SCOPED_TRACE(file.name);
        for (const auto& kind : kinds) {
            SCOPED_TRACE(kind.what);
            std::filesystem::remove_all(folder.Data());
            const std::filesystem::path path = folder / file.name;
            const std::string bad = path.string() + ".bad";
            WriteBytes(folder / "users.dat", {3, 0, 'A', 'B', 'C'}); // the profile's player is listed
            WriteBytes(path, file.bytes);
            kind.make(bad);
            const std::map<std::string, std::string> before = Snapshot(root);
            std::vector<std::string> texts;
            {
                RecordingApp app;
                file.readAndSave(app);
                texts = app.Texts();
            }
            const std::string kept = bad + kind.keptAs;
            EXPECT_EQ(texts, file.told(apptest::QuotedPath(path.string()), apptest::QuotedPath(kept),
                                        apptest::QuotedPath(bad)));
            const std::map<std::string, std::string> after = Snapshot(root);
            for (const auto& [name, entry] : before) {
                if (name != std::filesystem::relative(path, root).string()) {
                    EXPECT_EQ(after.count(name) ? after.at(name) : "(gone)", entry) << name;
                }
            }
            EXPECT_EQ(ReadBytes(kept), file.bytes);
            EXPECT_EQ(ReadBytes(path), file.written);
        }
    }
}

// When every name it could go aside under is taken, the unreadable file stays where it is,
// nothing is written over it, and that is told as a failed save.
TEST_F(KeptAside, WithEveryNameTakenTheFileStaysAndNothingIsWrittenOverIt)
{
    for (const UnreadableFile& file : UnreadableFiles()) {
        SCOPED_TRACE(file.name);
        std::filesystem::remove_all(folder.Data());
        const std::filesystem::path path = folder / file.name;
        WriteBytes(path, file.bytes);
        const std::string bad = path.string() + ".bad";
        WriteBytes(bad, {'0'});
        for (int n = 1; n < plat::kAsideNames; ++n)
            WriteBytes(bad + "." + std::to_string(n), {'n'});
        const std::map<std::string, std::string> before = Snapshot(folder.Data());
        std::vector<std::string> texts;
        {
            RecordingApp app;
            file.readAndSave(app);
            texts = app.Texts();
        }
        EXPECT_EQ(texts, file.told(apptest::QuotedPath(path.string()), "", apptest::QuotedPath(bad)));
        std::map<std::string, std::string> after = Snapshot(folder.Data());
        if (std::string(file.name) != "scores.dat")
            after.erase("scores.dat"); // the profile's save writes the table beside it
        after.erase("users.dat.lock"); // and takes the players list's lock (an empty file)
        EXPECT_EQ(after, before);
    }
}

// ----- two copies at once -----

TEST_F(PlayerFilesKept, UsersDatLockTwoCopiesAddingAtOnceLoseNoPlayer)
{
    // Six processes, each adding five players of its own as fast as it can, several rounds.
    constexpr int kCopies = 6;
    constexpr int kNames = 5;
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        std::filesystem::remove(folder / "users.dat");
        std::vector<pid_t> children;
        for (int copy = 0; copy < kCopies; ++copy) {
            const pid_t child = ::fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                Kit::ProfileManager profiles;
                // Six copies adding at full speed on a busy machine may wait their turn longer
                // than the game's short wait; here each must get it.
                profiles.mUserListLockWait = std::chrono::seconds(60);
                bool ok = true;
                for (int n = 0; n < kNames; ++n)
                    ok = profiles.AddUser(std::wstring(1, wchar_t(L'A' + copy)) + std::wstring(1, wchar_t(L'A' + n))) && ok;
                ::_exit(ok ? 0 : 1);
            }
            children.push_back(child);
        }
        for (pid_t child : children) {
            int status = 0;
            ::waitpid(child, &status, 0);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        }
        std::string bytes;
        for (uint8_t b : ReadBytes(folder / "users.dat"))
            bytes += char(b);
        std::vector<std::string> names = Kit::ProfileManager::ParseUserList(bytes);
        std::sort(names.begin(), names.end());
        std::vector<std::string> expected;
        for (int copy = 0; copy < kCopies; ++copy)
            for (int n = 0; n < kNames; ++n)
                expected.push_back(std::string(1, char('A' + copy)) + char('A' + n));
        EXPECT_EQ(names, expected);
    }
}

TEST_F(PlayerFilesKept, UsersDatLockAWholeListWriteKeepsNamesAnotherCopyAdded)
{
    Kit::ProfileManager mine;
    Kit::ProfileManager other;
    ASSERT_TRUE(mine.AddUser(L"ABC"));
    std::vector<std::string> seen;
    ASSERT_TRUE(mine.ReadUserFile(seen));
    ASSERT_TRUE(other.AddUser(L"NEW")); // the other copy, after this one read the list
    // This copy renames ABC (a whole-list write): NEW stays, ABC goes.
    ASSERT_TRUE(mine.WriteUserFile({"ABD"}));
    std::string bytes;
    for (uint8_t b : ReadBytes(folder / "users.dat"))
        bytes += char(b);
    EXPECT_EQ(Kit::ProfileManager::ParseUserList(bytes), (std::vector<std::string>{"ABD", "NEW"}));
}

// Files of this process may hold no more than 100 bytes while it lives (a stand-in for a full disk
// that the rename of a file aside still passes): a longer write fails with "File too large".
class SmallFileLimit
{
public:
    SmallFileLimit()
    {
        ::getrlimit(RLIMIT_FSIZE, &mOld);
        mOldSignal = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = mOld;
        small.rlim_cur = 100;
        ::setrlimit(RLIMIT_FSIZE, &small);
    }
    ~SmallFileLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &mOld);
        std::signal(SIGXFSZ, mOldSignal);
    }

private:
    rlimit mOld{};
    void (*mOldSignal)(int) = SIG_DFL;
};

// A player file that could not be read went aside as ".bad", and the new one could not be
// written: the message says so and where the old bytes are, not that the file was left as it was.
TEST_F(PlayerFilesKept, AFailedSaveAfterTheUnreadableFileWentAsideSaysWhereItsBytesAre)
{
    const struct
    {
        const char* file;
        std::function<void(Kit::ProfileManager&)> save;
    } cases[] = {
        // A failed save is told once per file and run: the profile's save writes the scores too.
        {"scores.dat", [](Kit::ProfileManager& p) { EXPECT_FALSE(p.SaveScores()); }},
        {"profile_ABC.dat", [](Kit::ProfileManager& p) { EXPECT_FALSE(p.SaveProfile()); }},
    };
    const Bytes old = {7, 'o', 'l', 'd'};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        std::filesystem::remove_all(folder.Data());
        WriteBytes(folder / c.file, old);
        {
            Kit::ProfileManager profiles;
            profiles.mUserName = L"ABC";
            profiles.LoadProfile();
            app.boxes.boxes.clear();
            {
                SmallFileLimit full;
                c.save(profiles);
            }
            const std::string path = apptest::QuotedPath((folder / c.file).string());
            const std::string keptAs = apptest::QuotedPath((folder / c.file).string() + ".bad");
            const std::vector<std::string> texts = app.Texts();
            const auto told = std::find_if(texts.begin(), texts.end(), [&](const std::string& text) {
                return text.rfind("Could not save " + path + ":", 0) == 0;
            });
            ASSERT_NE(told, texts.end()) << ::testing::PrintToString(texts);
            EXPECT_EQ(*told, "Could not save " + path +
                                 ": File too large. The file that was there could not be read; "
                                 "its bytes are kept in " +
                                 keptAs + ", and " + path + " is not there now.");
            EXPECT_EQ(ReadBytes(folder / (std::string(c.file) + ".bad")), old);
            EXPECT_FALSE(std::filesystem::exists(folder / c.file));
        }
    }
}

} // namespace
