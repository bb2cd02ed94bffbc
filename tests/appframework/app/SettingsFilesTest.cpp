// The settings file and the per-user folder: "config.ini" read once into a hashed table and
// written once per batch; an unreadable one kept aside; a failed save named with the system's
// reason once per file; leftover temporary files of killed saves removed at start.
#include "duzeze/appframework/app/AppBase.h"
#include "duzeze/appframework/core/Common.h"
#include "duzeze/appframework/core/DataFile.h"

#include "tests/WithoutPermissionOverride.h"
#include "tests/appframework/AppTestSupport.h"

#include "platform/sys/DebugOutput.h"
#include "platform/sys/Files.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string ReadFile(const fs::path& path)
{
    std::string text;
    plat::ReadWholeFile(path.string(), text);
    return text;
}

void WriteFile(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// A per-user folder of the test's own (removed afterwards), and the application object.
class SettingsFiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char tmpl[] = QUORVALE_BINARY_DIR "/settings_files_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        mRoot = tmpl;
        mFolder = mRoot / "Quorvale";
        fs::create_directories(mFolder);
        SetAppDataFolder(mFolder.string() + "/");
    }
    void TearDown() override
    {
        SetAppDataFolder("");
        fs::remove_all(mRoot);
    }
    fs::path mRoot;
    fs::path mFolder;
};

// ----- reading "config.ini" -----

TEST_F(SettingsFiles, ConfigLoadReadsEveryKeyOfALargeFileOnceAndFindsThemByName)
{
    // 200,000 keys (timed by hand and in the benchmark, not here): every one is found, case
    // aside, and a repeated key keeps its first place with the last value.
    std::string text;
    for (int i = 0; i < 200000; ++i)
        text += "Key" + std::to_string(i) + "=" + std::to_string(i * 7) + "\r\n";
    text += "key17=last\r\n";
    WriteFile(mFolder / "config.ini", text);
    Kit::AppBase app;
    int32_t value = 0;
    for (int i : {0, 1, 99999, 199999}) {
        ASSERT_TRUE(app.ConfigReadInt("KEY" + std::to_string(i), value)) << i;
        EXPECT_EQ(value, i * 7);
    }
    std::string last;
    ASSERT_TRUE(app.ConfigReadString("Key17", last));
    EXPECT_EQ(last, "last");
    EXPECT_FALSE(app.ConfigReadInt("Key200000", value));
    // Reading never writes: the file is as it was.
    EXPECT_EQ(ReadFile(mFolder / "config.ini"), text);
}

// A section header repeated 200,000 times: the repeats are merged into the first, and the run is
// told once, on stderr alone, with the file, the section and the number of repeats; never on
// stdout, never once per header, and nothing ends.
TEST_F(SettingsFiles, ConfigWithARepeatedSectionIsMergedAndToldOnce)
{
    std::string text = "UserName=ABC\r\n";
    for (int i = 0; i < 200000; ++i)
        text += "[Video]\r\nWidth=" + std::to_string(i) + "\r\n";
    WriteFile(mFolder / "config.ini", text);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    {
        Kit::AppBase app;
        std::string name;
        int32_t value = 0;
        ASSERT_TRUE(app.ConfigReadString("UserName", name));
        EXPECT_EQ(name, "ABC");
        EXPECT_FALSE(app.ConfigReadInt("Width", value)); // in [Video], not in the unnamed section
        app.ConfigWriteInt("Muted", 1);
        ASSERT_TRUE(app.ConfigReadInt("Muted", value));
    }
    const std::string told = testing::internal::GetCapturedStderr();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(told, (mFolder / "config.ini").string() +
                        ": section [Video] repeated 199999 times; the repeats were merged into the first\n");
    EXPECT_EQ(ReadFile(mFolder / "config.ini"), "UserName=ABC\r\nMuted=1\r\n\r\n[Video]\r\nWidth=199999\r\n");
}

TEST_F(SettingsFiles, ConfigLoadWritesABatchOnceAtItsEnd)
{
    WriteFile(mFolder / "config.ini", "UserName=ABC\r\n");
    Kit::AppBase app;
    app.BeginConfigBatch();
    app.ConfigWriteInt("MusicVolume", 40);
    app.ConfigWriteBool("WaitForVSync", true);
    app.BeginConfigBatch(); // batches nest: only the outermost one writes
    app.ConfigWriteString("UserName", "XYZ");
    app.EndConfigBatch();
    EXPECT_EQ(ReadFile(mFolder / "config.ini"), "UserName=ABC\r\n");
    app.EndConfigBatch();
    EXPECT_EQ(ReadFile(mFolder / "config.ini"), "UserName=XYZ\r\nMusicVolume=40\r\nWaitForVSync=True\r\n");

    // Outside a batch each write is saved at once; a change made on disk by someone else is read.
    WriteFile(mFolder / "config.ini", "Other=1\r\n");
    std::string value;
    EXPECT_FALSE(app.ConfigReadString("UserName", value));
    app.ConfigWriteInt("Muted", 1);
    EXPECT_EQ(ReadFile(mFolder / "config.ini"), "Other=1\r\nMuted=1\r\n");
    app.ConfigEraseKey("Other");
    EXPECT_EQ(ReadFile(mFolder / "config.ini"), "Muted=1\r\n");

    // Loading and saving the settings are one batch each: one new file apiece.
    const uint64_t before = plat::FileIdentity((mFolder / "config.ini").string());
    app.SaveSettings();
    const uint64_t afterSave = plat::FileIdentity((mFolder / "config.ini").string());
    EXPECT_NE(afterSave, before);
    EXPECT_NE(ReadFile(mFolder / "config.ini").find("InProgress=0\r\n"), std::string::npos);
}

// ----- a settings file that cannot be read is kept -----

TEST_F(SettingsFiles, PlayerFilesKeptAnUnreadableConfigIsKeptAsBadAndThePlayerToldOnce)
{
    const fs::path config = mFolder / "config.ini";
    const auto write = [config](const std::string& bytes) { return [config, bytes] { WriteFile(config, bytes); }; };
    const struct
    {
        const char* what;
        std::function<void()> make;
        const char* reason;
        std::string bytes; // kept in ".bad" (empty: another kind of entry is kept)
    } cases[] = {
        {"NUL bytes", write(std::string("UserName=ABC\r\n\0\0\0\x01\x02", 19)), "it holds a NUL byte",
         std::string("UserName=ABC\r\n\0\0\0\x01\x02", 19)},
        {"binary garbage", write(std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)), "it holds a NUL byte",
         std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)},
        {"a folder", [config] { fs::create_directories(config / "inner"); }, "it is a folder, not a regular file", ""},
        // Neither waits: an alarm would end the test program.
        {"a FIFO", [config] { ASSERT_EQ(::mkfifo(config.c_str(), 0644), 0); }, "it is a FIFO, not a regular file", ""},
        {"a link to /dev/zero", [config] { fs::create_symlink("/dev/zero", config); },
         "it is a character device, not a regular file", ""},
        {"a link to itself", [config] { fs::create_symlink("config.ini", config); }, "Too many levels of symbolic links",
         ""},
        {"8 MiB and a byte",
         [config] {
             WriteFile(config, "UserName=ABC\r\n");
             fs::resize_file(config, Kit::AppBase::kMaxSettingsFileBytes + 1);
         },
         "it holds more than 8388608 bytes, the most such a file may hold", ""},
    };
    ::alarm(20);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(mFolder);
        fs::create_directories(mFolder);
        c.make();
        const fs::file_type type = fs::symlink_status(config).type();
        apptest::BoxRecorder boxes;
        {
            Kit::AppBase app;
            std::string name;
            EXPECT_FALSE(app.ConfigReadString("UserName", name));
            EXPECT_FALSE(app.ConfigReadString("MusicVolume", name));
            app.ConfigWriteString("UserName", "NEW");
        }
        ASSERT_EQ(boxes.boxes.size(), 1u);
        EXPECT_NE(boxes.boxes[0].find(apptest::QuotedPath(config.string()) + " could not be read (" +
                                      c.reason + "); it was kept as " +
                                      apptest::QuotedPath((mFolder / "config.ini.bad").string())),
                  std::string::npos)
            << boxes.boxes[0];
        EXPECT_EQ(fs::symlink_status(mFolder / "config.ini.bad").type(), type);
        if (!c.bytes.empty()) {
            EXPECT_EQ(ReadFile(mFolder / "config.ini.bad"), c.bytes);
        } else if (type == fs::file_type::directory) {
            EXPECT_TRUE(fs::is_directory(mFolder / "config.ini.bad" / "inner"));
        }
        EXPECT_EQ(ReadFile(config), "UserName=NEW\r\n");
    }
    ::alarm(0);
}

// With no free name to keep it under (".bad" and ".bad.1" to ".bad.99" taken), an unreadable
// "config.ini" stays as it is: one message says that it could not be read and why, that the
// built-in settings are used for this run, and that nothing is saved over it.
TEST_F(SettingsFiles, AnUnreadableConfigWithNoFreeNameAsideIsToldAsNotReadAndNotSaved)
{
    const fs::path config = mFolder / "config.ini";
    const struct
    {
        const char* what;
        std::function<void()> make;
        const char* reason;
    } cases[] = {
        {"a NUL byte", [config] { WriteFile(config, std::string("UserName=ABC\r\n\0", 15)); }, "it holds a NUL byte"},
        {"a folder", [config] { fs::create_directories(config / "inner"); }, "it is a folder, not a regular file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(mFolder);
        fs::create_directories(mFolder);
        c.make();
        WriteFile(mFolder / "config.ini.bad", "0");
        for (int n = 1; n < plat::kAsideNames; ++n)
            WriteFile(mFolder / ("config.ini.bad." + std::to_string(n)), "n");
        const fs::file_type type = fs::symlink_status(config).type();
        apptest::BoxRecorder boxes;
        {
            Kit::AppBase app;
            std::string name;
            EXPECT_FALSE(app.ConfigReadString("UserName", name)); // the built-in settings
            app.ConfigWriteString("UserName", "NEW");
            app.ConfigWriteInt("MusicVolume", 10);
            EXPECT_FALSE(app.FlushConfig());
        }
        const std::string quoted = apptest::QuotedPath(config.string());
        EXPECT_EQ(boxes.boxes,
                  std::vector<std::string>{"Save failed|The settings file " + quoted + " could not be read (" +
                                           c.reason + "); the built-in settings are used for this run. Could not save " +
                                           quoted + ": File exists. The file on disk was left as it was."});
        EXPECT_EQ(fs::symlink_status(config).type(), type);
        EXPECT_FALSE(fs::exists(mFolder / "config.ini.bad.100"));
    }
}

// ----- a save that fails -----

TEST_F(SettingsFiles, SaveFailureNamesTheFileAndTheReasonOncePerFile)
{
    // A file where the program's folder should be: nothing below it can be written (this holds
    // for root as well).
    fs::remove_all(mFolder);
    WriteFile(mFolder, "in the way");
    apptest::BoxRecorder boxes;
    // The settings store's own report of each failed save would say it again.
    std::vector<std::string> reports;
    plat::SetDebugOutputSink([](std::string_view text,
                                void* to) { static_cast<std::vector<std::string>*>(to)->emplace_back(text); },
                             &reports);
    {
        Kit::AppBase app;
        app.ConfigWriteInt("MusicVolume", 10);
        app.ConfigWriteInt("MusicVolume", 20);
        app.SaveSettings();
        EXPECT_FALSE(app.FlushConfig());
        app.ReportSaveFailure((mFolder / "users.dat").string(), ENOSPC);
        app.ReportSaveFailure((mFolder / "users.dat").string(), ENOSPC);
    }
    const std::vector<std::string> expected = {
        "Save failed|Could not save " + apptest::QuotedPath((mFolder / "config.ini").string()) +
            ": Not a directory. The file on disk was left as it was.",
        "Save failed|Could not save " + apptest::QuotedPath((mFolder / "users.dat").string()) +
            ": No space left on device. The file on disk was left as it was.",
    };
    plat::SetDebugOutputSink(nullptr, nullptr);
    EXPECT_EQ(boxes.boxes, expected);
    for (const std::string& report : reports)
        EXPECT_EQ(report.find("CDataFile::Save"), std::string::npos) << report;
    EXPECT_EQ(ReadFile(mFolder), "in the way");
}

TEST_F(SettingsFiles, SaveFailureKeepsTheOldFile)
{
    WriteFile(mFolder / "config.ini", "UserName=OLD\r\n");
    fs::permissions(mFolder, fs::perms::owner_read | fs::perms::owner_exec, fs::perm_options::replace);
    apptest::BoxRecorder boxes;
    {
        const testsupport::WithoutPermissionOverride asOwner;
        ASSERT_TRUE(asOwner.Ok());
        Kit::AppBase app;
        app.ConfigWriteString("UserName", "NEW");
    }
    fs::permissions(mFolder, fs::perms::owner_all, fs::perm_options::replace);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_NE(boxes.boxes[0].find(": Permission denied"), std::string::npos) << boxes.boxes[0];
    EXPECT_EQ(ReadFile(mFolder / "config.ini"), "UserName=OLD\r\n");
}

// ----- leftover temporary files -----

// The pid of a process that has ended.
pid_t EndedProcess()
{
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    int status = 0;
    ::waitpid(child, &status, 0);
    return child;
}

TEST_F(SettingsFiles, TempFilesOfEndedSavesAreRemovedAtStart)
{
    const std::string dead = std::to_string(EndedProcess());
    const std::string alive = std::to_string(::getpid());
    const struct
    {
        std::string name;
        bool removed;
    } cases[] = {
        {"config.ini.tmp" + dead + "_0", true},
        {"users.dat.tmp" + dead + "_12", true},
        {"scores.dat.tmp" + dead + "_3", true},
        {"profile_ABC.dat.tmp" + dead + "_7", true},
        {"registry.txt.tmp" + dead + "_1", true},
        {"config.ini.tmp" + alive + "_0", false},   // a save of a copy that still runs
        {"notes.txt.tmp" + dead + "_0", false},     // not one of the program's files
        {"config.ini.tmp" + dead + "_0x", false},   // not the program's form
        {"config.ini.tmp" + dead, false},
        {"config.ini.tmp_" + dead + "_0", false},
        {"config.ini", false},
    };
    for (const auto& c : cases)
        WriteFile(mFolder / c.name, "x");
    Kit::AppBase app;
    app.RemoveStaleTempFiles();
    for (const auto& c : cases)
        EXPECT_EQ(fs::exists(mFolder / c.name), !c.removed) << c.name;
}

} // namespace
