// Whole files of the application through the pak layer, and the program's product version.
#include "duzeze/appframework/app/AppBase.h"
#include "duzeze/appframework/core/Buffer.h"

#include "platform/sys/SystemInfo.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdlib.h>

namespace {

// A folder of the test's own (tests run in parallel), removed at its end.
struct TempFolder
{
    std::string path;
    TempFolder()
    {
        // The running test's name is part of the folder name, and mkdtemp fills in the rest, so
        // parallel runs do not meet.
        std::string pattern = std::string(QUORVALE_BINARY_DIR) + "/test-app-files-" +
                              ::testing::UnitTest::GetInstance()->current_test_info()->name() + "-XXXXXX";
        path = mkdtemp(pattern.data());
    }
    ~TempFolder()
    {
        // The overload with an error code does not throw when the removal fails, which matters in
        // a destructor.
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    // Gives a reference to path and not a copy, so it is valid as long as the folder object lives.
    operator const std::string&() const { return path; }
};

TEST(AppBaseFiles, BuffersGoToFilesAndBack)
{
    Kit::AppBase app;
    const TempFolder temp;
    const std::string& folder = temp;
    Kit::Buffer out;
    // The zero at the front and the bytes above 0x7F would show a copy that treats the data as
    // text.
    const uint8_t bytes[] = {0, 1, 2, 0xFF, 0x80, 7};
    out.SetData(bytes, sizeof(bytes));
    // The folder "sub" does not exist yet; writing has to create it.
    ASSERT_TRUE(app.WriteBufferToFile(folder + "/sub/data.bin", &out));
    Kit::Buffer in;
    // Old content that has to be replaced: the length afterwards is 6, not 9.
    in.SetData("old", 3);
    ASSERT_TRUE(app.ReadBufferFromFile(folder + "/sub/data.bin", &in));
    ASSERT_EQ(in.GetDataLen(), sizeof(bytes));
    EXPECT_EQ(std::memcmp(in.GetDataPtr(), bytes, sizeof(bytes)), 0);
    // An empty file reads as an empty buffer; a missing one fails and leaves the buffer alone.
    std::ofstream(folder + "/empty.bin").close();
    ASSERT_TRUE(app.ReadBufferFromFile(folder + "/empty.bin", &in));
    EXPECT_EQ(in.GetDataLen(), 0u);
    in.SetData("keep", 4);
    EXPECT_FALSE(app.ReadBufferFromFile(folder + "/missing.bin", &in));
    EXPECT_EQ(in.GetDataLen(), 4u);
    EXPECT_FALSE(app.WriteBufferToFile(folder + "/null.bin", nullptr));
}

TEST(AppBaseFiles, FileExistsLooksThroughThePakLayer)
{
    Kit::AppBase app;
    const TempFolder temp;
    const std::string& folder = temp;
    std::ofstream(folder + "/Mixed.TXT") << "x";
    EXPECT_TRUE(app.FileExists(folder + "/Mixed.TXT"));
    EXPECT_FALSE(app.FileExists(folder + "/other.txt"));
    Kit::Buffer in;
    EXPECT_TRUE(app.ReadBufferFromFile(folder + "/Mixed.TXT", &in));
    EXPECT_EQ(in.GetDataLen(), 1u);
}

TEST(AppBaseFiles, ProductVersionIsTheProgramsOwn)
{
    Kit::AppBase app;
    EXPECT_EQ(app.mProductVersion, "1.0");
    EXPECT_EQ(app.GetProductVersion(plat::GetExecutablePath()), "1.0");
    // An existing file without a version gives an empty string, and so does an empty path.
    EXPECT_EQ(app.GetProductVersion("/bin/sh"), "");
    EXPECT_EQ(app.GetProductVersion(""), "");
}

} // namespace
