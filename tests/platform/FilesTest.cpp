#include "platform/sys/Files.h"
#include "platform/sys/UserFolder.h"
#include "tests/WithoutPermissionOverride.h"

#include <gtest/gtest.h>

#include <linux/capability.h>
#include <sys/syscall.h>

#include <cerrno>
#include <chrono>
#include <functional>
#include <optional>
#include <cstdlib>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>

namespace {

// A fresh folder below the build folder, removed afterwards.
class FilesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char tmpl[] = QUORVALE_BINARY_DIR "/files_test_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        mRoot = tmpl;
    }
    void TearDown() override { plat::RemoveTree(mRoot); }

    static void Touch(const std::string& path, const char* content = "x")
    {
        FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr) << path;
        std::fputs(content, f);
        std::fclose(f);
    }

    std::string mRoot;
};

TEST_F(FilesTest, ProgramPathsBecomeUtf8WithSlashes)
{
    EXPECT_EQ(plat::NativePath("res\\xml\\a.xml"), "res/xml/a.xml");
    EXPECT_EQ(plat::NativePath("\xC0.txt"), "\xD0\x90.txt");
    EXPECT_EQ(plat::ProgramPath("/home/\xD0\x90"), "/home/\xC0");

    // A Cyrillic file name written through the program path is found on disk under UTF-8.
    std::string name = mRoot + "\\\xCF\xF0\xE8\xE2\xE5\xF2.ini";
    FILE* f = plat::OpenFile(name, "wb");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    struct stat st
    {
    };
    EXPECT_EQ(::stat((mRoot + "/\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82.ini").c_str(), &st), 0);
    EXPECT_TRUE(plat::IsFile(name));
}

TEST_F(FilesTest, ExistenceDatesAndSizes)
{
    std::string file = mRoot + "/a.txt";
    EXPECT_FALSE(plat::PathExists(file));
    EXPECT_EQ(plat::FileModifiedTime(file), 0);
    EXPECT_EQ(plat::FileSize(file), -1);
    Touch(file, "hello");
    utimbuf times{1000000000, 1234567890};
    ASSERT_EQ(utime(file.c_str(), &times), 0);
    EXPECT_TRUE(plat::PathExists(file));
    EXPECT_TRUE(plat::IsFile(file));
    EXPECT_FALSE(plat::IsFolder(file));
    EXPECT_TRUE(plat::IsFolder(mRoot));
    EXPECT_EQ(plat::FileModifiedTime(file), 1234567890);
    EXPECT_EQ(plat::FileSize(file), 5);
}

TEST_F(FilesTest, FolderTreesAreCreatedAndRemoved)
{
    std::string deep = mRoot + "/a\\b/c/";
    EXPECT_TRUE(plat::CreateFolderTree(deep));
    EXPECT_TRUE(plat::IsFolder(mRoot + "/a/b/c"));
    EXPECT_TRUE(plat::CreateFolderTree(deep)); // already there
    EXPECT_TRUE(plat::CreateFolder(mRoot + "/a"));
    Touch(mRoot + "/a/b/c/f.txt");
    Touch(mRoot + "/a/g.txt");
    EXPECT_FALSE(plat::CreateFolder(mRoot + "/a/g.txt")); // a file is in the way
    EXPECT_FALSE(plat::RemoveFolder(mRoot + "/a"));       // not empty
    EXPECT_TRUE(plat::RemoveTree(mRoot + "/a"));
    EXPECT_FALSE(plat::PathExists(mRoot + "/a"));
    EXPECT_FALSE(plat::RemoveTree(mRoot + "/a"));
}

// A folder tree that cannot be made names the first folder on the way that could not be made, with
// that folder's own reason (not the reason its sub-folders then could not be made either).
TEST_F(FilesTest, AFolderTreeThatCannotBeMadeNamesTheFolderThatStoppedIt)
{
    Touch(mRoot + "/file");
    ASSERT_EQ(::symlink((mRoot + "/nowhere").c_str(), (mRoot + "/dangling").c_str()), 0);
    ASSERT_TRUE(plat::CreateFolder(mRoot + "/shut"));
    ASSERT_EQ(::chmod((mRoot + "/shut").c_str(), 0555), 0);
    const struct
    {
        std::string path;
        int error;
        std::string failed;
    } cases[] = {
        {mRoot + "/file", ENOTDIR, mRoot + "/file"},
        {mRoot + "/file/below/deeper", ENOTDIR, mRoot + "/file"},
        {mRoot + "/dangling/below", ENOENT, mRoot + "/dangling"},
        {mRoot + "/shut/.local/share/", EACCES, mRoot + "/shut/.local"},
    };
    // Root passes permission bits by its capabilities: each case runs in a child without them,
    // which writes what it was told back through a pipe.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        int pipeEnds[2];
        ASSERT_EQ(::pipe(pipeEnds), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
            __user_cap_data_struct data[2]{};
            std::string told = "capabilities kept";
            if (::syscall(SYS_capget, &header, data) == 0) {
                data[0].effective &=
                    ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH) | (1u << CAP_FOWNER));
                if (::syscall(SYS_capset, &header, data) == 0) {
                    int error = 0;
                    std::string failed;
                    told = plat::CreateFolderTree(c.path, &error, &failed)
                               ? std::string("made")
                               : plat::ErrorText(error) + ": " + failed;
                }
            }
            const ssize_t written = ::write(pipeEnds[1], told.data(), told.size());
            ::_exit(written == ssize_t(told.size()) ? 0 : 1);
        }
        ::close(pipeEnds[1]);
        std::string told;
        char buffer[512];
        for (ssize_t n; (n = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
            told.append(buffer, size_t(n));
        ::close(pipeEnds[0]);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_EQ(told, plat::ErrorText(c.error) + ": " + c.failed);
    }
    ::chmod((mRoot + "/shut").c_str(), 0755);
}

TEST_F(FilesTest, TreeRemovalNeverFollowsLinks)
{
    std::string outside = mRoot + "/outside";
    ASSERT_TRUE(plat::CreateFolder(outside));
    Touch(outside + "/keep.txt");
    std::string tree = mRoot + "/tree";
    ASSERT_TRUE(plat::CreateFolderTree(tree + "/sub"));
    ASSERT_EQ(symlink(outside.c_str(), (tree + "/sub/link").c_str()), 0);
    ASSERT_EQ(symlink((outside + "/keep.txt").c_str(), (tree + "/filelink").c_str()), 0);

    EXPECT_TRUE(plat::RemoveTree(tree));
    EXPECT_FALSE(plat::PathExists(tree));
    EXPECT_TRUE(plat::IsFile(outside + "/keep.txt"));

    // A link given as the tree itself is refused and its target left alone.
    std::string link = mRoot + "/linked";
    ASSERT_EQ(symlink(outside.c_str(), link.c_str()), 0);
    EXPECT_FALSE(plat::RemoveTree(link));
    EXPECT_TRUE(plat::IsFile(outside + "/keep.txt"));
    // Removing a link as a file removes the link only.
    EXPECT_TRUE(plat::RemoveFile(link));
    EXPECT_TRUE(plat::IsFolder(outside));
}

TEST_F(FilesTest, AtomicWriteReplacesWholeAndLeavesNoTemporary)
{
    std::string file = mRoot + "/save.dat";
    ASSERT_TRUE(plat::WriteFileAtomic(file, "first version"));
    ASSERT_TRUE(plat::WriteFileAtomic(file, std::string("two\0x", 5)));
    std::string content;
    ASSERT_TRUE(plat::ReadWholeFile(file, content));
    EXPECT_EQ(content, std::string("two\0x", 5));
    // Only the target is left in the folder.
    ASSERT_TRUE(plat::RemoveFile(file));
    EXPECT_TRUE(plat::RemoveFolder(mRoot));
    ASSERT_TRUE(plat::CreateFolder(mRoot));
    // A target in a missing folder fails without leaving anything.
    EXPECT_FALSE(plat::WriteFileAtomic(mRoot + "/missing/x.dat", "x"));
    EXPECT_FALSE(plat::ReadWholeFile(mRoot + "/missing/x.dat", content));
}

TEST_F(FilesTest, ARenameWithoutReplacingLeavesAnExistingTarget)
{
    const std::string from = mRoot + "/old.dat", to = mRoot + "/new.dat";
    Touch(from, "old");
    Touch(to, "new");
    EXPECT_FALSE(plat::RenameFileNoReplace(from, to));
    std::string content;
    ASSERT_TRUE(plat::ReadWholeFile(from, content));
    EXPECT_EQ(content, "old");
    ASSERT_TRUE(plat::ReadWholeFile(to, content));
    EXPECT_EQ(content, "new");
    ASSERT_TRUE(plat::RemoveFile(to));
    EXPECT_TRUE(plat::RenameFileNoReplace(from, to));
    EXPECT_FALSE(plat::PathExists(from));
    ASSERT_TRUE(plat::ReadWholeFile(to, content));
    EXPECT_EQ(content, "old");
    EXPECT_FALSE(plat::RenameFileNoReplace(mRoot + "/missing.dat", mRoot + "/other.dat"));
}

// A second name leaves the file under its first name as it was and never replaces anything: a hard
// link where the system makes one, else (here a file of another user, whose link the system
// refuses to one who may not write it) a copy of its bytes, with no temporary file left.
TEST_F(FilesTest, ASecondNameLeavesTheFirstAndReplacesNothing)
{
    const std::string from = mRoot + "/old.dat", to = mRoot + "/new.dat";
    Touch(from, "old");
    Touch(to, "new");
    errno = 0;
    EXPECT_FALSE(plat::LinkOrCopyFile(from, to));
    EXPECT_EQ(errno, EEXIST);
    std::string content;
    ASSERT_TRUE(plat::ReadWholeFile(to, content));
    EXPECT_EQ(content, "new");
    ASSERT_TRUE(plat::RemoveFile(to));
    ASSERT_TRUE(plat::LinkOrCopyFile(from, to));
    EXPECT_EQ(plat::FileIdentity(to), plat::FileIdentity(from));
    for (const std::string& name : {from, to}) {
        ASSERT_TRUE(plat::ReadWholeFile(name, content));
        EXPECT_EQ(content, "old");
    }
    ASSERT_TRUE(plat::RemoveFile(to));
    // Another user's file.
    ASSERT_EQ(::chown(from.c_str(), 65534, 65534), 0);
    ASSERT_EQ(::chmod(from.c_str(), 0644), 0);
    {
        testsupport::WithoutPermissionOverride asOwner;
        ASSERT_TRUE(asOwner.Ok());
        EXPECT_TRUE(plat::LinkOrCopyFile(from, to));
        Touch(mRoot + "/other.dat", "other");
        errno = 0;
        EXPECT_FALSE(plat::LinkOrCopyFile(from, mRoot + "/other.dat"));
        EXPECT_EQ(errno, EEXIST);
    }
    for (const std::string& name : {from, to}) {
        ASSERT_TRUE(plat::ReadWholeFile(name, content));
        EXPECT_EQ(content, "old");
    }
    ASSERT_TRUE(plat::ReadWholeFile(mRoot + "/other.dat", content));
    EXPECT_EQ(content, "other");
    EXPECT_EQ(plat::FolderEntries(mRoot).size(), 3u);
}

// A file moved aside takes the first free name and never replaces what stands at a taken one (a
// file, a folder with its contents, a link to nothing); with every name taken it stays in place.
TEST_F(FilesTest, AFileMovedAsideTakesTheFirstFreeNameAndReplacesNothing)
{
    const std::string from = mRoot + "/x.dat", aside = mRoot + "/x.dat.bad";
    const auto read = [](const std::string& path) {
        std::string content;
        EXPECT_TRUE(plat::ReadWholeFile(path, content)) << path;
        return content;
    };
    Touch(from, "unreadable");
    Touch(aside, "older");
    ASSERT_TRUE(plat::CreateFolder(aside + ".1"));
    Touch(aside + ".1/keep.txt", "k");
    ASSERT_EQ(::symlink("nowhere", (aside + ".2").c_str()), 0);
    EXPECT_EQ(plat::FreeAsideName(aside), aside + ".3");
    EXPECT_EQ(plat::MoveAsideToFreeName(from, aside), aside + ".3");
    EXPECT_FALSE(plat::IsNameTaken(from));
    EXPECT_EQ(read(aside + ".3"), "unreadable");
    EXPECT_EQ(read(aside), "older");
    EXPECT_EQ(read(aside + ".1/keep.txt"), "k");
    EXPECT_TRUE(plat::IsNameTaken(aside + ".2"));
    int error = 0;
    EXPECT_EQ(plat::MoveAsideToFreeName(from, aside, &error), ""); // nothing there to move
    EXPECT_EQ(error, ENOENT);

    Touch(from, "again");
    for (int n = 4; n < plat::kAsideNames; ++n)
        Touch(aside + "." + std::to_string(n), "n");
    EXPECT_EQ(plat::FreeAsideName(aside), "");
    EXPECT_EQ(plat::MoveAsideToFreeName(from, aside, &error), "");
    EXPECT_EQ(error, EEXIST);
    EXPECT_EQ(read(from), "again");
    EXPECT_EQ(read(aside + ".99"), "n");
}

// The names tried for a file moved aside end with ".99": it is used when ".bad" to ".bad.98" are
// taken, and with it taken too there is no free name (the file then stays where it is).
TEST_F(FilesTest, TheLastNameTriedAsideIsTheNinetyNinth)
{
    const std::string from = mRoot + "/x.dat", aside = mRoot + "/x.dat.bad";
    const struct
    {
        const char* what;
        int taken; // ".bad" and this many numbered names after it
        std::string free;
    } cases[] = {
        {".bad to .bad.98 taken", 98, aside + ".99"},
        {".bad to .bad.99 taken", 99, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        plat::RemoveTree(mRoot);
        ASSERT_TRUE(plat::CreateFolder(mRoot));
        Touch(from, "unreadable");
        Touch(aside, "0");
        for (int n = 1; n <= c.taken; ++n)
            Touch(aside + "." + std::to_string(n), "n");
        EXPECT_EQ(plat::FreeAsideName(aside), c.free);
        int error = 0;
        EXPECT_EQ(plat::MoveAsideToFreeName(from, aside, &error), c.free);
        EXPECT_FALSE(plat::IsNameTaken(aside + ".100"));
        std::string content;
        if (c.free.empty()) {
            EXPECT_EQ(error, EEXIST);
            ASSERT_TRUE(plat::ReadWholeFile(from, content));
        } else {
            EXPECT_FALSE(plat::IsNameTaken(from));
            ASSERT_TRUE(plat::ReadWholeFile(c.free, content));
        }
        EXPECT_EQ(content, "unreadable");
    }
}

// A file the program writes under a name of its own (OpenOwnFile) and a lock file (FileLock) are
// opened only when a regular file or nothing stands under the name; a link, wherever it leads, is
// refused and nothing is made or changed at its end, as is a folder, a FIFO (without waiting for
// a reader) or a file this user cannot open. Every case runs under an alarm.
TEST_F(FilesTest, AnOwnFileIsOpenedOnlyAsARegularFileAndNeverThroughALink)
{
    const std::string path = mRoot + "/own.txt", elsewhere = mRoot + "/elsewhere";
    const struct
    {
        const char* what;
        std::function<void()> make;
        std::string refused; // the reason; empty: opened
        bool asOwner;        // without root's permission override
    } cases[] = {
        {"nothing", [] {}, "", false},
        {"a regular file", [&] { Touch(path, "older text"); }, "", false},
        {"a link to a missing file elsewhere",
         [&] { ASSERT_EQ(::symlink((elsewhere + "/made.txt").c_str(), path.c_str()), 0); },
         "it is a symbolic link, not a regular file", false},
        {"a link to a file elsewhere",
         [&] { ASSERT_EQ(::symlink((elsewhere + "/other.txt").c_str(), path.c_str()), 0); },
         "it is a symbolic link, not a regular file", false},
        {"a link to a folder", [&] { ASSERT_EQ(::symlink(elsewhere.c_str(), path.c_str()), 0); },
         "it is a symbolic link, not a regular file", false},
        {"a folder", [&] { ASSERT_TRUE(plat::CreateFolder(path)); }, "it is a folder, not a regular file", false},
        {"a FIFO", [&] { ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0); }, "it is a FIFO, not a regular file", false},
        {"a file this user cannot open",
         [&] {
             Touch(path, "older text");
             ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
         },
         "Permission denied", true},
    };
    const struct
    {
        const char* what;
        std::function<plat::ReadResult()> open;
    } openers[] = {
        {"OpenOwnFile",
         [&] {
             plat::ReadResult result;
             FILE* file = plat::OpenOwnFile(path, "w", &result);
             EXPECT_EQ(file != nullptr, result.Read());
             if (file) {
                 std::fputs("new", file);
                 std::fclose(file);
             }
             return result;
         }},
        {"FileLock",
         [&] {
             plat::FileLock lock(path, std::chrono::milliseconds(0));
             EXPECT_FALSE(lock.Busy());
             EXPECT_EQ(lock.Locked(), lock.OpenFault().Read());
             return lock.OpenFault();
         }},
    };
    ::alarm(20);
    for (const auto& opener : openers) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(opener.what) + ": " + c.what);
            plat::RemoveTree(mRoot);
            ASSERT_TRUE(plat::CreateFolder(mRoot));
            ASSERT_TRUE(plat::CreateFolder(elsewhere));
            Touch(elsewhere + "/other.txt", "keep");
            c.make();
            struct stat before
            {
            };
            ASSERT_EQ(::lstat(path.c_str(), &before), c.what == std::string("nothing") ? -1 : 0);
            plat::ReadResult result;
            {
                std::optional<testsupport::WithoutPermissionOverride> asOwner;
                if (c.asOwner) {
                    asOwner.emplace();
                    ASSERT_TRUE(asOwner->Ok());
                }
                result = opener.open();
            }
            EXPECT_EQ(result.Reason(), c.refused);
            std::string content;
            if (c.refused.empty()) {
                ASSERT_TRUE(plat::ReadWholeFile(path, content));
                // A lock leaves the file's text alone; a file written anew holds only the new text.
                EXPECT_EQ(content, opener.what == std::string("FileLock") ? (c.what == std::string("nothing") ? "" : "older text")
                                                                           : "new");
            } else {
                struct stat after
                {
                };
                ASSERT_EQ(::lstat(path.c_str(), &after), 0);
                EXPECT_EQ(after.st_mode, before.st_mode);
                EXPECT_EQ(after.st_ino, before.st_ino);
                EXPECT_EQ(after.st_size, before.st_size);
            }
            EXPECT_FALSE(plat::IsNameTaken(elsewhere + "/made.txt"));
            ASSERT_TRUE(plat::ReadWholeFile(elsewhere + "/other.txt", content));
            EXPECT_EQ(content, "keep");
        }
    }
    ::alarm(0);
}

// Files read from outside: only a regular file is opened (links followed), never more than the
// reader's limit is read, and nothing waits. Every case runs under an alarm, so that an open that
// waited would end the test program rather than hang the suite.
TEST_F(FilesTest, ABoundedReadOpensOnlyRegularFilesAndNeverWaits)
{
    Touch(mRoot + "/ten.dat", "0123456789");
    ASSERT_EQ(::mkfifo((mRoot + "/fifo").c_str(), 0644), 0);
    ASSERT_EQ(::symlink("/dev/zero", (mRoot + "/zero").c_str()), 0);
    ASSERT_EQ(::symlink("self", (mRoot + "/self").c_str()), 0);
    ASSERT_EQ(::symlink("nowhere", (mRoot + "/dangling").c_str()), 0);
    ASSERT_EQ(::symlink("ten.dat", (mRoot + "/link").c_str()), 0);
    ASSERT_TRUE(plat::CreateFolder(mRoot + "/folder"));
    const struct
    {
        const char* name;
        size_t limit;
        plat::PastLimit past;
        plat::ReadFault fault;
        const char* content; // when read
        const char* reason;  // when not
    } cases[] = {
        {"ten.dat", 10, plat::PastLimit::Refuse, plat::ReadFault::None, "0123456789", ""},
        {"link", 10, plat::PastLimit::Refuse, plat::ReadFault::None, "0123456789", ""},
        {"ten.dat", 9, plat::PastLimit::Refuse, plat::ReadFault::TooLarge, "",
         "it holds more than 9 bytes, the most such a file may hold"},
        {"ten.dat", 4, plat::PastLimit::Ignore, plat::ReadFault::None, "0123", ""},
        {"missing", 10, plat::PastLimit::Refuse, plat::ReadFault::Missing, "", "No such file or directory"},
        {"dangling", 10, plat::PastLimit::Refuse, plat::ReadFault::Missing, "", "No such file or directory"},
        {"fifo", 10, plat::PastLimit::Ignore, plat::ReadFault::NotAFile, "", "it is a FIFO, not a regular file"},
        {"zero", 10, plat::PastLimit::Ignore, plat::ReadFault::NotAFile, "",
         "it is a character device, not a regular file"},
        {"folder", 10, plat::PastLimit::Refuse, plat::ReadFault::NotAFile, "", "it is a folder, not a regular file"},
        {"self", 10, plat::PastLimit::Refuse, plat::ReadFault::Failed, "", "Too many levels of symbolic links"},
    };
    ::alarm(20);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " limit " + std::to_string(c.limit));
        std::string content = "stale";
        const plat::ReadResult result = plat::ReadRegularFile(mRoot + "/" + c.name, c.limit, content, c.past);
        EXPECT_EQ(result.fault, c.fault);
        EXPECT_EQ(content, c.content);
        EXPECT_EQ(result.Reason(), c.reason);
        // The stream open refuses the same files, and one longer than its limit.
        plat::ReadResult opened;
        FILE* file = plat::OpenRegularNativeFile(mRoot + "/" + c.name, c.limit, &opened);
        EXPECT_EQ(file != nullptr, result.Read() && c.past == plat::PastLimit::Refuse);
        if (file) {
            std::fclose(file);
        } else if (c.past == plat::PastLimit::Refuse) {
            EXPECT_EQ(opened.Reason(), c.reason);
        }
    }
    // fopen's modes: a read opens a regular file only; a write to a FIFO without a reader is
    // refused at once.
    EXPECT_EQ(plat::OpenFile(mRoot + "/fifo", "rb"), nullptr);
    EXPECT_EQ(plat::OpenFile(mRoot + "/zero", "r"), nullptr);
    EXPECT_EQ(plat::OpenFile(mRoot + "/fifo", "wb"), nullptr);
    EXPECT_EQ(errno, ENXIO);
    if (FILE* file = plat::OpenFile(mRoot + "/ten.dat", "rb")) {
        char bytes[16] = {};
        EXPECT_EQ(std::fread(bytes, 1, sizeof bytes, file), 10u);
        std::fclose(file);
    } else {
        ADD_FAILURE() << "a regular file did not open";
    }
    ::alarm(0);
    // The limit holds for a file whose size says less than it holds (the system's files say 0).
    std::string maps;
    EXPECT_EQ(plat::ReadRegularFile("/proc/self/maps", 9, maps).fault, plat::ReadFault::TooLarge);
    EXPECT_EQ(plat::ReadRegularFile("/proc/self/maps", 9, maps, plat::PastLimit::Ignore).fault, plat::ReadFault::None);
    EXPECT_EQ(maps.size(), 9u);
    // The whole-file read keeps its limit of 16 MiB: a sparse file one byte longer is not read.
    const std::string large = mRoot + "/large.dat";
    Touch(large);
    ASSERT_EQ(::truncate(large.c_str(), off_t(plat::kMaxWholeFileBytes) + 1), 0);
    std::string content;
    EXPECT_FALSE(plat::ReadWholeFile(large, content));
    ASSERT_EQ(::truncate(large.c_str(), off_t(plat::kMaxWholeFileBytes)), 0);
    EXPECT_TRUE(plat::ReadWholeFile(large, content));
    EXPECT_EQ(content.size(), plat::kMaxWholeFileBytes);
}

// A folder the process may enter, list and write in, or the reason it may not. (Its permission
// bits are checked by the program's start, which runs without root's capabilities to pass them.)
TEST_F(FilesTest, AFolderInUseMustBeAFolderThatIsThere)
{
    Touch(mRoot + "/file");
    const struct
    {
        std::string path;
        int error;
    } cases[] = {{mRoot, 0}, {mRoot + "/file", ENOTDIR}, {mRoot + "/missing", ENOENT}, {mRoot + "/file/below", ENOTDIR}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        int error = -1;
        EXPECT_EQ(plat::CanUseFolder(c.path, &error), c.error == 0);
        EXPECT_EQ(error, c.error);
    }
}

// Under a file-size limit a write past it fails with "File too large" and the process goes on.
TEST_F(FilesTest, AWritePastTheFileSizeLimitFailsAndTheProgramGoesOn)
{
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        plat::LetOversizedWritesFail();
        rlimit small{};
        ::getrlimit(RLIMIT_FSIZE, &small);
        small.rlim_cur = 100;
        ::setrlimit(RLIMIT_FSIZE, &small);
        int error = 0;
        const bool written = plat::WriteFileAtomic(mRoot + "/big.dat", std::string(1000, 'x'), &error);
        ::_exit(!written && error == EFBIG && !plat::PathExists(mRoot + "/big.dat") ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0);
}

// Sets an environment variable for one scope.
class EnvGuard
{
public:
    EnvGuard(const char* name, const char* value) : mName(name)
    {
        if (const char* old = std::getenv(name)) mOld = old, mHad = true;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~EnvGuard()
    {
        if (mHad)
            setenv(mName, mOld.c_str(), 1);
        else
            unsetenv(mName);
    }

private:
    const char* mName;
    std::string mOld;
    bool mHad = false;
};

TEST_F(FilesTest, UserDataFolderFollowsXdgAndIsCreated)
{
    {
        EnvGuard xdg("XDG_DATA_HOME", (mRoot + "/xdg/data/").c_str());
        EXPECT_EQ(plat::UserDataFolder(), mRoot + "/xdg/data");
        EXPECT_TRUE(plat::IsFolder(mRoot + "/xdg/data"));
    }
    {
        // A relative XDG_DATA_HOME is ignored in favour of the home folder's default.
        EnvGuard xdg("XDG_DATA_HOME", "relative");
        EnvGuard home("HOME", (mRoot + "/home").c_str());
        EXPECT_EQ(plat::UserDataFolder(), mRoot + "/home/.local/share");
        EXPECT_TRUE(plat::IsFolder(mRoot + "/home/.local/share"));
    }
    {
        EnvGuard xdg("XDG_DATA_HOME", nullptr);
        EnvGuard home("HOME", (mRoot + "/home2").c_str());
        EXPECT_EQ(plat::UserDataFolder(), mRoot + "/home2/.local/share");
    }
}

} // namespace
