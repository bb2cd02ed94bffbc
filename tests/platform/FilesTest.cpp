#include "platform/sys/Files.h"
#include "platform/sys/UserFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/stat.h>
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
