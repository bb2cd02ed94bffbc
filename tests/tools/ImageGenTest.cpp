// imagegen: the pictures of res/ are exactly what their SVG sources give (rendered by librsvg), every
// picture has its source, the rendering keeps size and transparency, a bad source stops it naming
// the file, and the contact sheet spreads the pictures over pages.
#include "RunCommand.h"

#include "duzeze/appframework/files/ImageLib.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

const fs::path kTool = fs::path(QUORVALE_BINARY_DIR) / "tools/imagegen";
const fs::path kSource = QUORVALE_SOURCE_DIR;

std::string RunTool(const std::string& args, int& status)
{
    return testrun::RunCommand(kTool.string() + " " + args + " 2>&1", status);
}

class ImageGen : public testing::Test
{
protected:
    fs::path folder = fs::path(QUORVALE_BINARY_DIR) / ("imagegen_" + std::to_string(::getpid()));
    ImageGen() { fs::create_directories(folder); }
    ~ImageGen() override { fs::remove_all(folder); }
};

// The SVG sources rendered into one folder, with the files they made.
std::set<fs::path> Generated(const fs::path& folder)
{
    int status = 0;
    const std::string out =
        RunTool("--svg " + (kSource / "tools/imagegen/art").string() + " " + folder.string(), status);
    EXPECT_EQ(status, 0) << out;
    std::set<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file()) files.insert(fs::relative(entry.path(), folder));
    return files;
}

// The whole content rendered again (by librsvg, almost all of the time) runs once, in the release
// build; the sanitizer build keeps the small sources below.
class ImageGenWholeRun : public ImageGen
{};

TEST_F(ImageGenWholeRun, TheContentPicturesAreWhatTheSourcesGive)
{
    const std::set<fs::path> files = Generated(folder);
    EXPECT_GT(files.size(), 150u);
    for (const fs::path& file : files) {
        const fs::path committed = kSource / "res" / file;
        EXPECT_EQ(testrun::ReadText(folder / file), testrun::ReadText(committed))
            << committed << " is not what imagegen makes";
    }
    // Every picture below res/ (the pictures and the glyph pages) has a source, and one source only.
    int pngs = 0;
    for (const auto& entry : fs::recursive_directory_iterator(kSource / "res"))
        if (entry.is_regular_file() && entry.path().extension() == ".png") {
            ++pngs;
            EXPECT_EQ(files.count(fs::relative(entry.path(), kSource / "res")), 1u)
                << entry.path() << " has no source";
        }
    EXPECT_EQ(size_t(pngs), files.size());
    // The glyph pages are white coverage: no colour is baked in, whatever the layer draws them with.
    int pages = 0;
    for (const fs::path& file : files)
        if (*file.begin() == "fonts") {
            ++pages;
            ImageLib::ImagePtr page = ImageLib::GetImage((folder / file).string(), false);
            ASSERT_NE(page, nullptr) << file;
            const size_t coloured = size_t(std::count_if(page->mBits.begin(), page->mBits.end(),
                                                         [](uint32_t p) { return (p & 0xFFFFFFu) != 0xFFFFFFu; }));
            const size_t covered = size_t(std::count_if(page->mBits.begin(), page->mBits.end(),
                                                        [](uint32_t p) { return (p >> 24) != 0; }));
            EXPECT_EQ(coloured, 0u) << file;
            EXPECT_GT(covered, 500u) << file;
        }
    EXPECT_EQ(pages, 16);
    // The old painter and its descriptions are gone: a picture has one source, its SVG file.
    EXPECT_FALSE(fs::exists(kSource / "tools/imagegen/art.txt"));
    int status = 0;
    const std::string usage = RunTool("art.txt " + (folder / "painted").string(), status);
    EXPECT_NE(status, 0) << usage;
    EXPECT_FALSE(fs::exists(folder / "painted"));
}

TEST_F(ImageGen, SvgSourcesRenderAtTheirSizeWithTheirTransparency)
{
    const fs::path art = folder / "art";
    fs::create_directories(art / "images");
    std::ofstream(art / "images/box.svg")
        << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"6\" height=\"4\">"
           "<rect x=\"0\" y=\"0\" width=\"3\" height=\"4\" fill=\"#FF0000\"/>"
           "<rect x=\"3\" y=\"0\" width=\"3\" height=\"4\" fill=\"#0000FF\" fill-opacity=\"0.5\"/></svg>";
    int status = 0;
    const std::string out = RunTool("--svg " + art.string() + " " + (folder / "out").string(), status);
    ASSERT_EQ(status, 0) << out;
    ImageLib::ImagePtr image = ImageLib::GetImage((folder / "out/images/box").string());
    ASSERT_NE(image, nullptr);
    ASSERT_EQ(image->mWidth, 6);
    ASSERT_EQ(image->mHeight, 4);
    EXPECT_EQ(image->mBits[0], 0xFFFF0000u);
    // Half-covered blue comes out unpremultiplied: full blue at half alpha.
    EXPECT_EQ(image->mBits[5] >> 24, 0x80u);
    EXPECT_EQ(image->mBits[5] & 0xFFFFFFu, 0x0000FFu);

    struct Case
    {
        const char* svg;
        const char* message;
    } cases[] = {
        {"<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"4\" height=\"4\"><rect", "bad.svg"},
        {"<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"4.5\" height=\"4\"/>", "whole pixels"},
        {"<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"0\" height=\"4\"/>", "whole pixels"},
    };
    for (const Case& c : cases) {
        const fs::path bad = folder / "bad";
        fs::remove_all(bad);
        fs::create_directories(bad);
        std::ofstream(bad / "bad.svg") << c.svg;
        const std::string message =
            RunTool("--svg " + bad.string() + " " + (folder / "badout").string(), status);
        EXPECT_NE(status, 0) << c.svg;
        EXPECT_NE(message.find(c.message), std::string::npos) << message;
        EXPECT_FALSE(fs::exists(folder / "badout/bad.png"));
    }
}

TEST_F(ImageGen, TheContactSheetShowsEveryPictureOnPagesOfItsOwn)
{
    // A small res folder: a picture the manifest names and one it does not.
    const fs::path res = folder / "res";
    fs::create_directories(res / "xml");
    fs::create_directories(res / "images");
    std::ofstream(res / "xml/resources.xml")
        << "<ResourceManifest><Resources id=\"G\"><SetDefaults path=\"res/images\" idprefix=\"IMAGE_\"/>"
           "<Image id=\"TALL\" path=\"tall.png\"/></Resources></ResourceManifest>";
    ImageLib::Image tall(40, 1500), wide(1900, 600);
    std::fill(tall.mBits.begin(), tall.mBits.end(), 0xFF00FF00u);
    std::fill(wide.mBits.begin(), wide.mBits.end(), 0x80FF0000u);
    ASSERT_TRUE(ImageLib::WritePNGImage((res / "images/tall.png").string(), tall));
    ASSERT_TRUE(ImageLib::WritePNGImage((res / "images/wide.png").string(), wide));
    int status = 0;
    const std::string out =
        RunTool("--sheet " + (folder / "sheet.png").string() + " " + res.string(), status);
    ASSERT_EQ(status, 0) << out;
    // The two do not fit on one page: the second goes on a page of its own.
    ImageLib::ImagePtr first = ImageLib::GetImage((folder / "sheet").string());
    ImageLib::ImagePtr second = ImageLib::GetImage((folder / "sheet-2").string());
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_FALSE(fs::exists(folder / "sheet-3.png"));
    auto has = [](const ImageLib::Image& page, uint32_t colour) {
        return std::find(page.mBits.begin(), page.mBits.end(), colour) != page.mBits.end();
    };
    EXPECT_TRUE(has(*first, 0xFF00FF00u)) << "the tall green picture";
    EXPECT_FALSE(has(*second, 0xFF00FF00u));
    EXPECT_NE(out.find("sheet-2.png"), std::string::npos) << out;

    const std::string missing =
        RunTool("--sheet " + (folder / "x.png").string() + " " + (folder / "none").string(), status);
    EXPECT_NE(status, 0);
}

} // namespace
