/*
 * Runs fontgen and textdemo through the shell and holds their output, and the fonts in the source
 * tree, to fixed rules. The first test remakes the fonts in a scratch folder and compares them
 * with the committed ones; the second reads the committed descriptors and measures their
 * rectangles against the alpha of the glyph pages; the third checks the size and colours of a
 * drawn page. Both tool runs must exit with 0 before their files are looked at.
 */
#include "duzeze/appframework/files/ImageLib.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Binary mode keeps every byte as stored. A file that can't be opened gives an empty vector, so a
// missing committed file shows up as a difference from any made file that has content.
std::vector<char> Bytes(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The process id keeps test processes running side by side apart, and the removal clears what an
// earlier process with the same id left behind. The caller removes the folder when done.
fs::path Scratch(const std::string& tag)
{
    const fs::path dir = fs::temp_directory_path() / ("quorvale_" + tag + "_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// The descriptors go to res/fonts, the glyph pages' SVG sources to imagegen's art/fonts (imagegen's
// own test holds the pages to what those sources give).
TEST(FontGen, RemakesTheCommittedFontsByteForByte)
{
    const fs::path out = Scratch("fontgen");
    const std::string cmd = (fs::path(QUORVALE_BINARY_DIR) / "tools/fontgen").string() + " " +
                            (out / "fonts").string() + " " + (out / "art").string();
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    struct Place
    {
        const char* made;
        fs::path committed;
    } places[] = {
        {"fonts", fs::path(QUORVALE_SOURCE_DIR) / "res/fonts"},
        {"art", fs::path(QUORVALE_SOURCE_DIR) / "tools/imagegen/art/fonts"},
    };
    std::set<std::string> made;
    // The walk goes over what fontgen made, so the committed folders may hold other files too. An
    // empty output would pass this loop; the name list below is what rules that out.
    for (const Place& place : places)
        for (const auto& entry : fs::directory_iterator(out / place.made)) {
            const std::string name = entry.path().filename().string();
            made.insert(name);
            EXPECT_EQ(Bytes(entry.path()), Bytes(place.committed / name)) << name << " differs from " << place.committed;
        }
    for (const char* name : {"main.txt", "main.svg", "title.txt", "title.svg", "title_outline.svg", "small.txt",
                             "small.svg", "default.txt", "default.svg", "ingame_task_10.txt", "ingame_task_10.svg",
                             "menu_brown_14.txt", "menu_brown_14.svg", "mg_fly_21_outline.svg",
                             "menu_final_20_outline.svg"})
        EXPECT_TRUE(made.count(name)) << name;
    // fontgen writes no pictures itself: every page is imagegen's rendering of its source.
    for (const std::string& name : made)
        EXPECT_NE(fs::path(name).extension(), ".png") << name;
    fs::remove_all(out);
}

// Every layer of every committed font: each covered pixel of its page lies inside one of the layer's
// glyph rectangles, the rectangles stay on the page, and no two overlap.
TEST(FontGen, GlyphRectanglesHoldAllTheirPagesCoverage)
{
    const fs::path fonts = fs::path(QUORVALE_SOURCE_DIR) / "res/fonts";
    int layers = 0;
    for (const auto& entry : fs::directory_iterator(fonts)) {
        if (entry.path().extension() != ".txt")
            continue;
        const std::vector<char> bytes = Bytes(entry.path());
        const std::string text(bytes.begin(), bytes.end());
        // "LayerSetImage L 'page.png';" then "Define LRects ((x y w h) …);"
        for (size_t at = text.find("LayerSetImage "); at != std::string::npos;
             at = text.find("LayerSetImage ", at + 1)) {
            // 14 is the length of "LayerSetImage ". The second word keeps its quotes and
            // semicolon: for 'page.png'; the closing quote is at index 9, so substr(1, 8) leaves
            // page.png.
            std::istringstream head(text.substr(at + 14, 200));
            std::string layer, quoted;
            head >> layer >> quoted;
            const std::string page = quoted.substr(1, quoted.find('\'', 1) - 1);
            const std::string key = "Define " + layer + "Rects (";
            // Searching from this layer's image line on skips definitions that stand earlier in
            // the text.
            const size_t list = text.find(key, at);
            ASSERT_NE(list, std::string::npos) << entry.path() << " " << layer;
            // Inside the list a closing bracket is followed by a space or another bracket, so the
            // first ");" is the end of the whole list. The key already took the outer opening
            // bracket.
            std::string body = text.substr(list + key.size(), text.find(");", list) - list - key.size());
            for (char& c : body)
                if (c == '(' || c == ')')
                    c = ' ';
            std::istringstream numbers(body);
            ImageLib::ImagePtr image = ImageLib::GetImage((fonts / page).string(), false);
            ASSERT_TRUE(image) << page;
            // One entry per pixel: 0 for no rectangle, otherwise the number of the rectangle
            // covering it, counted from 1. It serves both the overlap check and the search for
            // stray pixels.
            std::vector<int> owner(size_t(image->mWidth) * image->mHeight, 0);
            int x, y, w, h, count = 0;
            while (numbers >> x >> y >> w >> h) {
                // Counted before empty rectangles are skipped, so they are part of the 162 and the
                // numbers in messages match the places in the list.
                ++count;
                if (w == 0 || h == 0)
                    continue;
                // Right and bottom edges are exclusive: on a page 256 wide, x 250 with w 6 fits
                // and fills columns 250 to 255. This must hold before the loop below, which
                // indexes owner without a check.
                ASSERT_TRUE(x >= 0 && y >= 0 && x + w <= image->mWidth && y + h <= image->mHeight)
                    << page << " rectangle " << count;
                for (int row = y; row < y + h; ++row)
                    for (int col = x; col < x + w; ++col) {
                        int& o = owner[size_t(row) * image->mWidth + col];
                        EXPECT_EQ(o, 0) << page << " rectangles " << o << " and " << count << " overlap";
                        o = count;
                    }
            }
            EXPECT_EQ(count, 162) << page;
            int stray = 0;
            // Any alpha above 0 counts as covered, so the faint edge pixels of a glyph must lie
            // inside its rectangle too.
            for (size_t i = 0; i < owner.size(); ++i)
                if ((image->mBits[i] >> 24) != 0 && owner[i] == 0)
                    ++stray;
            EXPECT_EQ(stray, 0) << page << ": covered pixels outside every glyph rectangle";
            ++layers;
        }
    }
    // The total over all descriptors also proves that the text search found the layers; with no
    // match, none of the checks above would have run.
    EXPECT_EQ(layers, 16);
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
    // The page lies inside the scratch folder, so its parent is what has to go.
    fs::remove_all(out.parent_path());
}

} // namespace
