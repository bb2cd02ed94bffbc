// Whole files of the application through the pak layer, and the program's product version.
#include "duzeze/appframework/app/AppBase.h"
#include "duzeze/appframework/core/Buffer.h"

#include "platform/sys/SystemInfo.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace {

std::string TempFolder()
{
    const std::string folder = std::string(QUORVALE_BINARY_DIR) + "/test-app-files";
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

TEST(AppBaseFiles, BuffersGoToFilesAndBack)
{
    Kit::AppBase app;
    const std::string folder = TempFolder();
    Kit::Buffer out;
    const uint8_t bytes[] = {0, 1, 2, 0xFF, 0x80, 7};
    out.SetData(bytes, sizeof(bytes));
    ASSERT_TRUE(app.WriteBufferToFile(folder + "/sub/data.bin", &out));
    Kit::Buffer in;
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
    const std::string folder = TempFolder();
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
    EXPECT_EQ(app.GetProductVersion("/bin/sh"), "");
    EXPECT_EQ(app.GetProductVersion(""), "");
}

} // namespace
