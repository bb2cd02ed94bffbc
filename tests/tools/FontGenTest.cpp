#include "duzeze/appframework/files/ImageLib.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::vector<char> Bytes(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

fs::path Scratch(const std::string& tag)
{
    const fs::path dir = fs::temp_directory_path() / ("quorvale_" + tag + "_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

TEST(FontGen, RemakesTheCommittedFontsByteForByte)
{
    const fs::path out = Scratch("fontgen");
    const std::string cmd = (fs::path(QUORVALE_BINARY_DIR) / "tools/fontgen").string() + " " + out.string();
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    const fs::path committed = fs::path(QUORVALE_SOURCE_DIR) / "res/fonts";
    std::set<std::string> made;
    for (const auto& entry : fs::directory_iterator(out)) {
        const std::string name = entry.path().filename().string();
        made.insert(name);
        EXPECT_EQ(Bytes(entry.path()), Bytes(committed / name)) << name << " differs from res/fonts";
    }
    for (const char* name : {"main.txt", "main.png", "title.txt", "title.png", "title_outline.png", "small.txt",
                             "small.png", "default.txt", "default.png", "ingame_task_10.txt", "ingame_task_10.png",
                             "menu_brown_14.txt", "menu_brown_14.png"})
        EXPECT_TRUE(made.count(name)) << name;
    fs::remove_all(out);
}

TEST(TextDemo, DrawsAPageOfText)
{
    const fs::path out = Scratch("textdemo") / "page.png";
    const std::string cmd = "QUORVALE_HEADLESS=1 " + (fs::path(QUORVALE_BINARY_DIR) / "tools/textdemo").string() +
                            " " + out.string() + " " + QUORVALE_SOURCE_DIR;
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    ImageLib::ImagePtr page = ImageLib::GetImage(out.string(), false);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->GetWidth(), 640);
    EXPECT_EQ(page->GetHeight(), 480);
    // Text leaves many colours besides the two backgrounds.
    std::set<uint32_t> colours(page->mBits.begin(), page->mBits.end());
    EXPECT_GT(colours.size(), 50u);
    fs::remove_all(out.parent_path());
}

} // namespace
