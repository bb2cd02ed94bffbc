// The player files byte for byte: the profile file, "scores.dat" and "users.dat", their golden
// images, what survives a round trip, and how damaged or odd files read.
#include "dialogs/ProfileManager.h"

#include "tests/dialogs/PlayerTestSupport.h"

#include "duzeze/appframework/core/Common.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using playertest::Bytes;
using playertest::DataFolder;
using playertest::Fixture;
using playertest::ReadBytes;
using playertest::RecordingApp;
using playertest::WriteBytes;

const char* const kVersionMessage = "Save file version is not equal to current one";

uint32_t U32At(const Bytes& bytes, size_t at)
{
    return uint32_t(bytes.at(at)) | uint32_t(bytes.at(at + 1)) << 8 | uint32_t(bytes.at(at + 2)) << 16 |
           uint32_t(bytes.at(at + 3)) << 24;
}

class PlayerFilesTest : public ::testing::Test
{
protected:
    DataFolder folder;
    RecordingApp app;
};

// ----- the profile file -----

TEST_F(PlayerFilesTest, NewProfileIsTheGoldenImage)
{
    WriteBytes(folder / "users.dat", {3, 0, 'A', 'B', 'C'}); // a listed player: no word of the list
    Kit::ProfileManager profiles;
    profiles.mUserName = L"ABC";
    ASSERT_TRUE(profiles.LoadProfile());
    ASSERT_TRUE(profiles.SaveProfile());
    const Bytes written = ReadBytes(folder / "profile_ABC.dat");
    ASSERT_EQ(written.size(), 5273u);
    EXPECT_EQ(written, Fixture("new_profile.dat"));
    EXPECT_TRUE(app.boxes.boxes.empty());
}

TEST_F(PlayerFilesTest, RecordsCountsAndFlagsLieAtTheirOffsets)
{
    Kit::ProfileManager profiles;
    profiles.mUserName = L"ABC";
    profiles.LoadProfile();
    Kit::LevelRecord record;
    record.SetState(2);
    record.SetScore(-5);
    record.SetResources(0x01020304);
    record.SetFirstCounter(11);
    record.SetSecondCounter(12);
    record.SetLevelTime(0xA0B0C0D0);
    record.SetFlag(7);
    profiles.mProfile.SetRecord(40, record);
    profiles.mProfile.SetRecord(1, record);
    profiles.mProfile.SetFinishedCount(39);
    for (int e = 0; e < 4; ++e)
        profiles.mProfile.SetExpertCount(e, uint32_t(100 + e));
    profiles.mProfile.comicsSeen = 1;
    profiles.mProfile.valleyFlag = 2;
    profiles.mProfile.miniGameTutorialShown = 3;
    profiles.mProfile.fourthFlag = 4;
    profiles.SaveProfile();

    const Bytes bytes = ReadBytes(folder / "profile_ABC.dat");
    ASSERT_EQ(bytes.size(), 5273u);
    for (size_t at : {size_t(5 + 28 * 1), size_t(1125)}) {
        SCOPED_TRACE(at);
        EXPECT_EQ(U32At(bytes, at + 0), 2u);
        EXPECT_EQ(U32At(bytes, at + 4), 0xFFFFFFFBu);
        EXPECT_EQ(U32At(bytes, at + 8), 0x01020304u);
        EXPECT_EQ(U32At(bytes, at + 12), 11u);
        EXPECT_EQ(U32At(bytes, at + 16), 12u);
        EXPECT_EQ(U32At(bytes, at + 20), 0xA0B0C0D0u);
        EXPECT_EQ(bytes[at + 24], 7);
        EXPECT_EQ(bytes[at + 25] | bytes[at + 26] | bytes[at + 27], 0); // new padding is zero
    }
    EXPECT_EQ(U32At(bytes, 1153), 39u);
    for (size_t e = 0; e < 4; ++e)
        EXPECT_EQ(U32At(bytes, 1157 + 4 * e), 100 + e);
    EXPECT_EQ(Bytes(bytes.begin() + 1173, bytes.begin() + 1177), (Bytes{1, 2, 3, 4}));
    // Everything else of the golden new profile is unchanged.
    Bytes rest = bytes;
    for (size_t at : {size_t(5 + 28), size_t(1125)})
        std::fill(rest.begin() + std::ptrdiff_t(at), rest.begin() + std::ptrdiff_t(at + 28), 0);
    std::fill(rest.begin() + 1153, rest.begin() + 1177, 0);
    rest[1176] = 1;
    EXPECT_EQ(rest, Fixture("new_profile.dat"));
}

TEST_F(PlayerFilesTest, ReservedAndPaddingBytesSurviveARoundTrip)
{
    const Bytes original = Fixture("kept_bytes.dat");
    WriteBytes(folder / "profile_ABC.dat", original);
    Kit::ProfileManager profiles;
    profiles.mUserName = L"ABC";
    ASSERT_TRUE(profiles.LoadProfile());
    // The fixture's record n: state n mod 3, score 1000n, level time 60000 + n.
    const Kit::LevelRecord record = profiles.mProfile.GetRecord(5);
    EXPECT_EQ(record.GetState(), 2);
    EXPECT_EQ(record.GetScore(), 5000);
    EXPECT_EQ(record.GetLevelTime(), 60005u);
    EXPECT_EQ(profiles.mProfile.GetFinishedCount(), 7u);
    EXPECT_EQ(profiles.mProfile.GetExpertCount(3), 4u);
    EXPECT_EQ(profiles.mProfile.comicsSeen, 1);
    EXPECT_EQ(profiles.mProfile.fourthFlag, 5);
    profiles.SaveProfile();
    EXPECT_EQ(ReadBytes(folder / "profile_ABC.dat"), original);
}

TEST_F(PlayerFilesTest, OnlyTheVersionByteReadsAsAllZero)
{
    WriteBytes(folder / "profile_ABC.dat", {2});
    Kit::ProfileManager profiles;
    profiles.mUserName = L"ABC";
    ASSERT_TRUE(profiles.LoadProfile());
    EXPECT_EQ(profiles.mProfile.mBytes, (std::array<uint8_t, Kit::ProfileBlock::kSize>{}));
    EXPECT_EQ(profiles.mProfile.fourthFlag, 0);
    EXPECT_TRUE(app.boxes.boxes.empty());
}

// Bytes past the profile's own size are neither read nor kept: a few more, or 200 MB more (a sparse
// file, which a reader of the whole file would hold in memory).
TEST_F(PlayerFilesTest, BytesPastTheProfileAreIgnored)
{
    WriteBytes(folder / "users.dat", {3, 0, 'A', 'B', 'C'});
    for (const uintmax_t size : {uintmax_t(6000), uintmax_t(200) << 20}) {
        SCOPED_TRACE(size);
        Bytes long_file = Fixture("kept_bytes.dat");
        long_file.resize(6000, 0xEE);
        WriteBytes(folder / "profile_ABC.dat", long_file);
        std::filesystem::resize_file(folder / "profile_ABC.dat", size);
        Kit::ProfileManager profiles;
        profiles.mUserName = L"ABC";
        ASSERT_TRUE(profiles.LoadProfile());
        profiles.SaveProfile();
        EXPECT_EQ(ReadBytes(folder / "profile_ABC.dat"), Fixture("kept_bytes.dat"));
        EXPECT_TRUE(app.boxes.boxes.empty());
    }
}

// A profile that cannot be read (a wrong version, an empty file, one cut short anywhere: inside its
// level records, after them in the progress summary or the flags, or one byte short) is named in an
// error box that does not call itself fatal (the run goes on), once however often it is read, and
// is kept as ".bad" at the next save. (The version byte alone is a new profile.)
TEST_F(PlayerFilesTest, AProfileThatCannotBeReadLosesNothingOnTheNextSave)
{
    const Bytes whole = Fixture("kept_bytes.dat");
    const std::string path = apptest::QuotedPath((folder / "profile_ABC.dat").string());
    const std::string cutShort = ": the profile is cut short (";
    const std::string keptAs = " bytes) and was not read; the next save keeps it as " +
                               apptest::QuotedPath((folder / "profile_ABC.dat.bad").string());
    const struct
    {
        const char* what;
        Bytes old;
        std::string message; // after the path
    } cases[] = {
        {"empty", {}, ": the file is empty"},
        {"version 1", {1, 9, 9, 9}, std::string(": ") + kVersionMessage},
        {"version 3", {3, 7}, std::string(": ") + kVersionMessage},
        {"cut to 400 bytes", Bytes(whole.begin(), whole.begin() + 400), cutShort + "400 of 5273" + keptAs},
        {"cut one byte before the end of the records", Bytes(whole.begin(), whole.begin() + 1152),
         cutShort + "1152 of 5273" + keptAs},
        {"cut after the records", Bytes(whole.begin(), whole.begin() + 1153), cutShort + "1153 of 5273" + keptAs},
        {"cut inside the flags", Bytes(whole.begin(), whole.begin() + 1175), cutShort + "1175 of 5273" + keptAs},
        {"cut one byte short", Bytes(whole.begin(), whole.end() - 1), cutShort + "5272 of 5273" + keptAs},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(folder / "profile_ABC.dat.bad");
        WriteBytes(folder / "profile_ABC.dat", c.old);
        app.boxes.boxes.clear();
        Kit::ProfileManager profiles;
        profiles.mUserName = L"ABC";
        EXPECT_FALSE(profiles.LoadProfile());
        // Read again by the next screen that needs it: the same fault is not told twice.
        EXPECT_FALSE(profiles.LoadProfile());
        EXPECT_EQ(app.boxes.boxes, std::vector<std::string>{"Player files|" + path + c.message});
        EXPECT_EQ(profiles.GetFinishedLevelCount(), 0);
        EXPECT_EQ(profiles.mProfile.fourthFlag, 1); // the reset block: no progress
        EXPECT_EQ(ReadBytes(folder / "profile_ABC.dat"), c.old); // untouched until the save
        ASSERT_TRUE(profiles.SaveProfile());
        EXPECT_EQ(ReadBytes(folder / "profile_ABC.dat"), Fixture("new_profile.dat"));
        EXPECT_EQ(ReadBytes(folder / "profile_ABC.dat.bad"), c.old);
        EXPECT_TRUE(std::filesystem::exists(folder / "profile_ABC.dat.bad"));
        // Only the first save after the failed load keeps the old file aside.
        WriteBytes(folder / "profile_ABC.dat.bad", {0x55});
        profiles.SaveProfile();
        EXPECT_EQ(ReadBytes(folder / "profile_ABC.dat.bad"), Bytes{0x55});
    }
}

// A level record that no game stores (a state other than 0, 1 and 2, a negative score) is read as
// not played and told once, with the file, the level and the value; the levels around it read as
// stored, and the file as it was is kept as ".bad" at the next save.
TEST_F(PlayerFilesTest, AnImpossibleLevelRecordReadsAsNotPlayed)
{
    const std::string path = (folder / "profile_ABC.dat").string();
    const auto put = [](Bytes& bytes, int level, int32_t state, int32_t score) {
        const size_t at = 5 + 28 * size_t(level);
        for (int k = 0; k < 4; ++k) {
            bytes.at(at + size_t(k)) = uint8_t(uint32_t(state) >> (8 * k));
            bytes.at(at + 4 + size_t(k)) = uint8_t(uint32_t(score) >> (8 * k));
        }
    };
    const struct
    {
        const char* what;
        int32_t state;
        int32_t score;
        std::string told; // empty: the record is a possible one
    } cases[] = {
        {"state 7", 7, 100, "level 2 (state 7)"},
        {"state -1", -1, 100, "level 2 (state -1)"},
        {"state 3", 3, 0, "level 2 (state 3)"},
        {"a negative score", 1, -5, "level 2 (score -5)"},
        {"the lowest score", 2, INT32_MIN, "level 2 (score -2147483648)"},
        {"the highest score", 2, INT32_MAX, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes bytes = Fixture("new_profile.dat");
        put(bytes, 1, 1, 500);
        put(bytes, 2, c.state, c.score);
        put(bytes, 3, 2, 700);
        put(bytes, 7, 9, 0); // never counted in a row, still not played
        std::filesystem::remove(folder / "profile_ABC.dat.bad");
        WriteBytes(folder / "profile_ABC.dat", bytes);
        app.boxes.boxes.clear();
        Kit::ProfileManager profiles;
        profiles.mUserName = L"ABC";
        EXPECT_TRUE(profiles.LoadProfile());
        EXPECT_TRUE(profiles.LoadProfile()); // read again: told once
        EXPECT_EQ(app.boxes.boxes,
                  std::vector<std::string>{"Player files|" + apptest::QuotedPath(path) +
                                           ": level records no game stores were read as not played: " +
                                           (c.told.empty() ? "" : c.told + ", ") + "level 7 (state 9)" +
                                           "; the next save keeps it as " + apptest::QuotedPath(path + ".bad")});
        EXPECT_EQ(profiles.mProfile.GetRecord(7), Kit::LevelRecord());
        EXPECT_EQ(profiles.mProfile.GetRecord(3).GetScore(), 700);
        if (c.told.empty()) {
            EXPECT_EQ(profiles.GetFinishedLevelCount(), 3);
            EXPECT_EQ(profiles.GetTotalScore(), INT32_MAX); // held at the limit, never wrapped
        } else {
            EXPECT_EQ(profiles.mProfile.GetRecord(2), Kit::LevelRecord());
            EXPECT_EQ(profiles.GetFinishedLevelCount(), 1);
            EXPECT_EQ(profiles.GetNextLevel(), 2);
            EXPECT_EQ(profiles.GetTotalScore(), 1200);
        }
        ASSERT_TRUE(profiles.SaveProfile());
        EXPECT_EQ(ReadBytes(folder / "profile_ABC.dat.bad"), bytes);
        EXPECT_EQ(ReadBytes(folder / "profile_ABC.dat")[5 + 28 * 7], 0);
    }
}

// A profile or "scores.dat" that is no regular file once links are followed (a FIFO, which would
// never end; a link to a device that never ends; a link to itself; a folder) is not opened: it is
// named with the reason, play goes on with a new profile or the built-in table, and the next save
// keeps the entry as ".bad" (the link itself, not what it points to). An alarm ends the test program should
// a read wait.
TEST_F(PlayerFilesTest, APlayerFileThatIsNoRegularFileIsToldAndKeptAside)
{
    const struct
    {
        const char* what;
        std::function<void(const std::filesystem::path&)> make;
        const char* reason;
    } kinds[] = {
        {"a FIFO", [](const std::filesystem::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); },
         "it is a FIFO, not a regular file"},
        {"a link to /dev/zero", [](const std::filesystem::path& p) { std::filesystem::create_symlink("/dev/zero", p); },
         "it is a character device, not a regular file"},
        {"a link to itself", [](const std::filesystem::path& p) { std::filesystem::create_symlink(p.filename(), p); },
         "Too many levels of symbolic links"},
        {"a folder", [](const std::filesystem::path& p) { std::filesystem::create_directories(p / "inner"); },
         "it is a folder, not a regular file"},
    };
    const auto sameEntry = [](const std::filesystem::path& kept, const char* what) {
        const std::filesystem::file_status status = std::filesystem::symlink_status(kept);
        if (std::string(what) == "a FIFO")
            return status.type() == std::filesystem::file_type::fifo;
        if (std::string(what) == "a folder")
            return std::filesystem::is_directory(kept / "inner");
        return status.type() == std::filesystem::file_type::symlink;
    };
    ::alarm(20);
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.what);
        for (const char* file : {"profile_ABC.dat", "scores.dat"}) {
            SCOPED_TRACE(file);
            std::filesystem::remove_all(folder.Data());
            std::filesystem::create_directories(folder.Data());
            kind.make(folder / file);
            app.boxes.boxes.clear();
            const std::string profile = apptest::QuotedPath((folder / "profile_ABC.dat").string());
            const std::string scores = apptest::QuotedPath((folder / "scores.dat").string());
            {
                Kit::ProfileManager profiles;
                profiles.mUserName = L"ABC";
                EXPECT_EQ(profiles.LoadProfile(), std::string(file) == "scores.dat");
                EXPECT_EQ(profiles.mProfile.fourthFlag, 1); // a new profile
                const std::string told = std::string(file) == "scores.dat"
                                             ? "Could not read contents of " + scores + ": " + kind.reason
                                             : "Could not read contents of user profile " + profile + ": " + kind.reason;
                EXPECT_EQ(app.Texts(), std::vector<std::string>{told});
                EXPECT_TRUE(sameEntry(folder / file, kind.what)) << "untouched until the save";
                EXPECT_TRUE(profiles.SaveProfile());
            }
            EXPECT_TRUE(sameEntry(folder / (std::string(file) + ".bad"), kind.what));
            EXPECT_EQ(ReadBytes(folder / "profile_ABC.dat").size(), 5273u);
            // The built-in table, not the player's row among nine blank ones.
            EXPECT_EQ(ReadBytes(folder / "scores.dat"), Fixture("scores_latin.dat"));
        }
    }
    ::alarm(0);
}

// ----- "scores.dat" -----

TEST_F(PlayerFilesTest, WithoutScoresTheDefaultTableIsWrittenOnlyAtExit)
{
    {
        Kit::ProfileManager profiles;
        const int32_t expected[10] = {189840, 188160, 186550, 184730, 182980,
                                      181090, 179620, 175000, 168000, 161000};
        for (size_t k = 0; k < 10; ++k) {
            EXPECT_EQ(profiles.mScores[k].GetScore(), expected[k]) << k;
            EXPECT_EQ(profiles.mScores[k].GetValue(), 40u);
            EXPECT_EQ(profiles.mScores[k].GetDefaultFlag(), 1);
        }
        EXPECT_EQ(profiles.mScores[0].GetName(), L"OLIVER");
        EXPECT_FALSE(std::filesystem::exists(folder / "scores.dat"));
    }
    const Bytes written = ReadBytes(folder / "scores.dat");
    EXPECT_EQ(written.size(), 1721u);
    EXPECT_EQ(written, Fixture("scores_latin.dat"));
    // Entry k at 1 + 172k: score +32, value +36, flag +40.
    EXPECT_EQ(U32At(written, 1 + 172 * 9 + 32), 161000u);
    EXPECT_EQ(U32At(written, 1 + 172 * 9 + 36), 40u);
    EXPECT_EQ(written[1 + 172 * 9 + 40], 1);
}

TEST_F(PlayerFilesTest, TheLanguageStringChoosesTheDefaultNames)
{
    const struct {
        const wchar_t* language;
        const char* fixture;
    } cases[] = {{L"R", "scores_cyrillic.dat"}, {L"r", "scores_cyrillic.dat"}, {L"RU", "scores_latin.dat"},
                 {L"E", "scores_latin.dat"}, {L"", "scores_latin.dat"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fixture);
        std::filesystem::remove(folder / "scores.dat");
        app.app.SetString("DEFAULT_L", c.language);
        {
            Kit::ProfileManager profiles;
        }
        EXPECT_EQ(ReadBytes(folder / "scores.dat"), Fixture(c.fixture));
    }
}

TEST_F(PlayerFilesTest, AnEmptyScoresFileGivesTheBuiltInTable)
{
    WriteBytes(folder / "scores.dat", {});
    Kit::ProfileManager profiles;
    EXPECT_EQ(app.Texts(), std::vector<std::string>{apptest::QuotedPath((folder / "scores.dat").string()) +
                                                    ": the file is empty"});
    EXPECT_EQ(profiles.mScores[0].GetName(), L"OLIVER");
    for (const Kit::ScoreEntry& entry : profiles.mScores) {
        EXPECT_EQ(entry.GetValue(), 40u);
        EXPECT_EQ(entry.GetDefaultFlag(), 1);
    }
    EXPECT_EQ(profiles.mScores[9].GetScore(), 161000);
}

TEST_F(PlayerFilesTest, ScoresAreReadAsStored)
{
    Bytes bytes = Fixture("scores_latin.dat");
    // Entry 0: sixteen units with no terminator; entry 1 out of order; padding set.
    for (size_t i = 0; i < 16; ++i) {
        bytes[1 + 2 * i] = uint8_t('A' + i);
        bytes[2 + 2 * i] = 0;
    }
    bytes[1 + 172 + 32] = 1, bytes[1 + 172 + 33] = 0, bytes[1 + 172 + 34] = 0, bytes[1 + 172 + 35] = 0;
    bytes[1 + 172 * 3 + 170] = 0x77;
    WriteBytes(folder / "scores.dat", bytes);
    {
        Kit::ProfileManager profiles;
        EXPECT_EQ(profiles.mScores[0].GetName(), L"ABCDEFGHIJKLMNOP");
        EXPECT_EQ(profiles.mScores[1].GetScore(), 1); // not sorted again on reading
    }
    EXPECT_EQ(ReadBytes(folder / "scores.dat"), bytes);
}

TEST(PlayerFilesScoreEntry, AShorterNameKeepsTheUnitsAfterItsTerminator)
{
    Kit::ScoreEntry entry;
    entry.SetName(L"ABCDEFGHIJKLMNOPQRS"); // cut to 15 units and a terminator
    EXPECT_EQ(entry.GetName(), L"ABCDEFGHIJKLMNO");
    EXPECT_EQ(entry.mBytes[30] | entry.mBytes[31], 0);
    entry.SetName(L"XY");
    EXPECT_EQ(entry.GetName(), L"XY");
    const Bytes expected = {'X', 0, 'Y', 0, 0, 0, 'D', 0, 'E', 0};
    EXPECT_EQ(Bytes(entry.mBytes.begin(), entry.mBytes.begin() + 10), expected);
}

// ----- "users.dat" -----

TEST_F(PlayerFilesTest, UsersAreWrittenAsLengthAndCodePageBytes)
{
    Kit::ProfileManager profiles;
    ASSERT_TRUE(profiles.AddUser(L"ABC"));
    ASSERT_TRUE(profiles.AddUser(L"XY"));
    EXPECT_EQ(ReadBytes(folder / "users.dat"), (Bytes{3, 0, 'A', 'B', 'C', 2, 0, 'X', 'Y'}));
}

TEST_F(PlayerFilesTest, ACyrillicNameIsOneBytePerLetterAndUtf8OnDisk)
{
    Kit::ProfileManager profiles;
    const std::wstring name = L"\x0416\x0423\x041A"; // ЖУК
    ASSERT_TRUE(profiles.AddUser(name));
    EXPECT_EQ(ReadBytes(folder / "users.dat"), (Bytes{3, 0, 0xC6, 0xD3, 0xCA}));
    ASSERT_TRUE(profiles.SaveProfile());
    const std::string utf8 = "profile_\xD0\x96\xD0\xA3\xD0\x9A.dat";
    EXPECT_TRUE(std::filesystem::exists(folder.Data() / std::filesystem::u8path(utf8)));
}

TEST(PlayerFilesUserList, RecordsAreReadToTheEnd)
{
    // Damaged entries (a negative length, a name cut short, half a length) are left out.
    using Names = std::vector<std::string>;
    const struct {
        const char* what;
        std::string bytes;
        Names names;
    } cases[] = {
        {"empty", std::string(), Names{}},
        {"two", std::string("\x03\x00" "ABC\x02\x00" "XY", 9), Names{"ABC", "XY"}},
        {"negative length", std::string("\x00\x80\x02\x00XY", 6), Names{"XY"}},
        {"cut short", std::string("\x02\x00XY\x05\x00" "AB", 8), Names{"XY"}},
        {"half a length", std::string("\x02\x00XY\x03", 5), Names{"XY"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Kit::ProfileManager::ParseUserList(c.bytes), c.names);
    }
    EXPECT_EQ(Kit::ProfileManager::FormatUserList({"ABC", "XY"}), std::string("\x03\x00" "ABC\x02\x00" "XY", 9));
}

TEST_F(PlayerFilesTest, AnEmptyUserFileIsAnEmptyListAndNamesAreCaseSensitive)
{
    WriteBytes(folder / "users.dat", {});
    Kit::ProfileManager profiles;
    EXPECT_FALSE(profiles.FindUser(L"ABC"));
    EXPECT_TRUE(profiles.GetUserList().empty());
    WriteBytes(folder / "users.dat", {3, 0, 'a', 'b', 'c'});
    EXPECT_FALSE(profiles.FindUser(L"ABC"));
    EXPECT_TRUE(profiles.FindUser(L"abc"));
    EXPECT_TRUE(app.boxes.boxes.empty());
}

} // namespace
