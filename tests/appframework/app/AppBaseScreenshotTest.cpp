// Screenshots into "_screenshots" and the image-list dump into "_dump".
#include "appframework/AppTestSupport.h"

#include "duzeze/appframework/app/detail/DevTools.h"
#include "duzeze/appframework/core/Common.h"
#include "duzeze/appframework/display/DDImage.h"
#include "duzeze/appframework/display/DDInterface.h"
#include "duzeze/appframework/files/ImageLib.h"
#include "duzeze/appframework/graphics/Graphics.h"
#include "duzeze/appframework/graphics/MemoryImage.h"

#include "platform/sys/Files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// A per-user folder of the test's own.
class DataFolder : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char tmpl[] = QUORVALE_BINARY_DIR "/devtools_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        mRoot = tmpl;
        // The folder is given with its closing slash; the tests add names such as "/_dump" to
        // mRoot, which has none.
        SetAppDataFolder(mRoot + "/");
    }
    void TearDown() override
    {
        // The setting goes back before the folder is deleted, so it never points to a folder that
        // is gone.
        SetAppDataFolder("");
        plat::RemoveTree(mRoot);
    }
    void Touch(const std::string& path)
    {
        // A failure here is recorded but returns from this helper alone.
        ASSERT_TRUE(plat::WriteFileAtomic(path, "x"));
    }
    std::string mRoot;
};

// Adds nothing to the fixture; it gives the screenshot tests a suite name of their own.
class Screenshot : public DataFolder
{
};

TEST_F(Screenshot, NumberFollowsTheLargestImageFileAndPixelsMatchTheScreen)
{
    apptest::FakeClock clock;
    apptest::BoxRecorder boxes;
    struct App : apptest::LoopApp
    {
        bool OnChangeDirectory(const std::string&) override { return true; }
    } app;
    app.InitApplication();
    // Set again after the start-up, so that the test's folder is in force whatever InitApplication
    // did with the setting.
    SetAppDataFolder(mRoot + "/");
    const std::string folder = mRoot + "/_screenshots/";
    ASSERT_TRUE(plat::CreateFolderTree(folder));
    // Of these, image1 and image7 count, so the next shot has to be image8. The others fail by a
    // missing or unreadable number, another name, another extension, or a number too large for 32
    // bits.
    for (const char* name : {"image1.png", "image7.png", "image.png", "imagex.png", "photo9.png", "image9.txt",
                             "image99999999999.png"})
        Touch(folder + name);

    Kit::DDImage* screen = app.mDisplay->GetScreenImage();
    ASSERT_NE(screen, nullptr);
    {
        // Two colours, so that a shifted or blank picture is noticed. The small rectangle covers
        // columns 10 to 39 and rows 20 to 59. The Graphics object is gone before the screenshot is
        // taken.
        Kit::Graphics g(screen);
        g.SetColor(Kit::Color(0x40, 0x80, 0xC0));
        g.FillRect(0, 0, screen->mWidth, screen->mHeight);
        g.SetColor(Kit::Color(0xF8, 0x10, 0x08));
        g.FillRect(10, 20, 30, 40);
    }
    // Any value but 0 would do: taking a screenshot has to drop the time waiting to be caught up.
    app.mPendingTime = 55.0;
    app.TakeScreenshot();
    EXPECT_DOUBLE_EQ(app.mPendingTime, 0.0);
    // The gap after image1 is not filled; the number follows the largest one.
    EXPECT_FALSE(plat::IsFile(folder + "image2.png"));
    ImageLib::ImagePtr shot = ImageLib::ReadPNGImage(folder + "image8.png");
    ASSERT_TRUE(shot);
    ASSERT_EQ(shot->mWidth, screen->mWidth);
    ASSERT_EQ(shot->mHeight, screen->mHeight);
    // The file holds what the display's draw surface holds.
    const uint32_t* pixels = screen->GetPixels();
    ASSERT_NE(pixels, nullptr);
    size_t differing = 0;
    // Compared place by place, which works because the picture and the surface have the same size
    // and both run row by row without padding.
    for (size_t i = 0; i < shot->mBits.size(); ++i)
        differing += shot->mBits[i] != pixels[i] ? 1 : 0;
    EXPECT_EQ(differing, 0u);
    // Column 15, row 25 lies inside the small rectangle. Place 0 lies outside it, so the two must
    // differ.
    EXPECT_EQ(shot->mBits[size_t(25) * shot->mWidth + 15] & 0xFFFFFFu, pixels[size_t(25) * shot->mWidth + 15] & 0xFFFFFFu);
    EXPECT_NE(shot->mBits[0], shot->mBits[size_t(25) * shot->mWidth + 15]);

    // The display keeps its draw surface.
    EXPECT_NE(app.mDisplay->mDrawSurface, nullptr);
    // A second shot shows that the display is still usable and that the image8 just written now
    // counts as the largest.
    app.TakeScreenshot();
    EXPECT_TRUE(plat::IsFile(folder + "image9.png"));
}

TEST(ScreenshotNumber, NamesThatCount)
{
    struct Case
    {
        const char* name;
        bool counts;
        int32_t number;
    };
    const Case cases[] = {
        {"image1.png", true, 1},        {"image7.png", true, 7},        {"image.png", false, 0},
        {"imagex.png", false, 0},       {"photo9.png", false, 0},       {"image99999999999.png", false, 0},
        {"image2147483647.png", true, 2147483647}, {"image2147483648.png", false, 0}, {"image-3.png", true, -3},
        {"image 12.png", true, 12},     {"image12b.png", true, 12},     {"Image5.png", false, 0},
    };
    for (const Case& c : cases) {
        int32_t number = 0;
        EXPECT_EQ(Kit::detail::ScreenshotNumber(c.name, number), c.counts) << c.name;
        // The number is checked just for names that count; for the others its value is left open.
        if (c.counts) {
            EXPECT_EQ(number, c.number) << c.name;
        }
    }
}

class ImageDump : public DataFolder
{
protected:
    // The page after its head line.
    std::string Page()
    {
        std::string text;
        // EXPECT and not ASSERT, since gtest's fatal assertions need a function that returns void.
        EXPECT_TRUE(plat::ReadWholeFile(mRoot + "/_dump/imagelist.html", text));
        const std::string head = "<HTML><BODY BGCOLOR=EEEEFF><CENTER><FONT SIZE=+2><B>";
        EXPECT_EQ(text.rfind(head, 0), 0u);
        const size_t end = text.find("</B></FONT><BR>\n");
        EXPECT_NE(end, std::string::npos);
        // The end mark is 16 characters long, its line break included. Without the mark the whole
        // text is returned, so that a failed comparison shows it.
        return end == std::string::npos ? text : text.substr(end + 16);
    }
    static std::string Blanks(int n)
    {
        std::string out;
        for (int i = 0; i < n; ++i)
            out += "<TD>&nbsp;</TD>\n";
        return out;
    }
    static std::string Totals(const std::string& total, const std::string& bits)
    {
        // Makes 14 cells: the label, two values, three zeros, four blanks, three zeros and a
        // blank. An image row has 14 as well: picture, size, pixels, ten blanks and the path.
        return "<TD>Totals</TD>\n<TD>" + total + "</TD>\n<TD>" + bits +
               "</TD>\n<TD>0</TD>\n<TD>0</TD>\n<TD>0</TD>\n" + Blanks(4) + "<TD>0</TD>\n<TD>0</TD>\n<TD>0</TD>\n" +
               Blanks(1);
    }
    Kit::AppBase app;
};

TEST_F(ImageDump, OneImageOfPixelsOnly)
{
    // An image already in the set would add a row and change the totals.
    ASSERT_TRUE(app.mImageSet.empty());
    Kit::MemoryImage image(&app);
    image.CreateBlank(2, 2);
    uint32_t* bits = image.GetPixels();
    // Four different colours, so that a swapped row or column shows. Four pixels of 4 bytes make
    // the 16 bytes on the page.
    bits[0] = 0xFFFF0000u;
    bits[1] = 0xFF00FF00u;
    bits[2] = 0xFF0000FFu;
    bits[3] = 0xFFFFFFFFu;
    // The pixels were written straight into the image, so what it knows about their alpha has to
    // be worked out again.
    image.RescanAlpha();
    image.mFilePath = "a";
    app.DumpImageList();
    EXPECT_EQ(Page(), "Total Image Allocation: 16 bytes<BR><TABLE BORDER=1 CELLSPACING=0 CELLPADDING=4><TR>\n"
                      "<TD><A HREF=img0000.png><IMG SRC=thumb0000.jpg WIDTH=64 HEIGHT=64></A></TD>\n"
                      "<TD ALIGN=RIGHT>2 x 2<BR>16 bytes</TD>\n<TD>mBits<BR>16</TD>\n" +
                          Blanks(10) + "<TD>a</TD>\n</TR>\n" + Totals("16", "16") +
                          "</TABLE></CENTER></BODY></HTML>");
    ImageLib::ImagePtr full = ImageLib::ReadPNGImage(mRoot + "/_dump/img0000.png");
    ASSERT_TRUE(full);
    // PNG loses nothing, so the pixels must come back exactly.
    EXPECT_EQ(full->mBits, std::vector<uint32_t>(bits, bits + 4));
    ImageLib::ImagePtr thumb = ImageLib::ReadJPEGImage(mRoot + "/_dump/thumb0000.jpg");
    ASSERT_TRUE(thumb);
    EXPECT_EQ(thumb->mWidth, 64);
    EXPECT_EQ(thumb->mHeight, 64);
    // Each quarter of the thumbnail takes one source pixel: top-left red, bottom-right white.
    EXPECT_GT((thumb->mBits[size_t(10) * 64 + 10] >> 16) & 0xFF, 200u);
    EXPECT_LT(thumb->mBits[size_t(10) * 64 + 10] & 0xFF, 60u);
    EXPECT_GT(thumb->mBits[size_t(50) * 64 + 50] & 0xFF, 200u);
}

TEST_F(ImageDump, PalettisedImageWithNativePixels)
{
    Kit::MemoryImage image(&app);
    image.CreateBlank(16, 8);
    uint32_t* bits = image.GetPixels();
    // Two colours fit easily into a palette, so Palettise() can succeed.
    for (int i = 0; i < 16 * 8; ++i)
        bits[i] = (i % 2) ? 0xFF102030u : 0x80405060u;
    ASSERT_TRUE(image.Palettise());
    ASSERT_NE(image.GetNativePremultipliedPixels(app.GetNativeDisplay()), nullptr);
    app.DumpImageList();
    const std::string page = Page();
    // 16 * 8 = 128 index bytes and 256 palette entries of 4 bytes make 1,152.
    EXPECT_NE(page.find("<TD>Palletized<BR>1,152</TD>\n"), std::string::npos) << page;
    // 1,024 is the size of 256 entries of 4 bytes; the 128 pixels at 4 bytes would take 512.
    EXPECT_NE(page.find("<TD>NativeAlpha<BR>1,024</TD>\n"), std::string::npos) << page;
    EXPECT_TRUE(plat::IsFile(mRoot + "/_dump/img0000.png"));
}

TEST_F(ImageDump, RowsByMemoryLargestFirstThenInSetOrder)
{
    Kit::MemoryImage first(&app), big(&app), second(&app);
    for (Kit::MemoryImage* image : {&first, &second}) {
        image->CreateBlank(4, 4);
        image->GetPixels();
    }
    big.CreateBlank(8, 8);
    big.GetPixels();
    first.mFilePath = "first";
    big.mFilePath = "big";
    second.mFilePath = "second";
    app.DumpImageList();
    const std::string page = Page();
    // The set is ordered by address.
    const bool firstLower = &first < &second;
    const std::vector<std::string> order = {"big", firstLower ? "first" : "second", firstLower ? "second" : "first"};
    size_t at = 0;
    for (const std::string& name : order) {
        // The search starts at the row found before, so a name that comes too early on the page is
        // not found and the order is proved.
        const size_t found = page.find("<TD>" + name + "</TD>", at);
        ASSERT_NE(found, std::string::npos) << name;
        at = found;
    }
    // 8 * 8 * 4 = 256 bytes, and twice 4 * 4 * 4 = 64, make 384.
    EXPECT_NE(page.find("Total Image Allocation: 384 bytes<BR>"), std::string::npos);
    EXPECT_NE(page.find("<TD ALIGN=RIGHT>8 x 8<BR>256 bytes</TD>"), std::string::npos);
    for (const char* file : {"img0000.png", "img0001.png", "img0002.png", "thumb0002.jpg"})
        EXPECT_TRUE(plat::IsFile(mRoot + "/_dump/" + file)) << file;
}

TEST_F(ImageDump, EmptySetAndAnImageWithoutPixels)
{
    // With nothing in the set the page still has its table, holding just the totals.
    app.DumpImageList();
    EXPECT_EQ(Page(), "Total Image Allocation: 0 bytes<BR><TABLE BORDER=1 CELLSPACING=0 CELLPADDING=4>" +
                          Totals("0", "0") + "</TABLE></CENTER></BODY></HTML>");

    Kit::MemoryImage empty(&app);
    // No width means no pixels: the image keeps its row on the page, but neither a picture nor a
    // thumbnail is written for it.
    empty.CreateBlank(0, 5);
    empty.mFilePath = "empty";
    app.DumpImageList();
    const std::string page = Page();
    EXPECT_NE(page.find("<TD ALIGN=RIGHT>0 x 5<BR>0 bytes</TD>"), std::string::npos) << page;
    EXPECT_NE(page.find("<TD>empty</TD>"), std::string::npos);
    EXPECT_FALSE(plat::IsFile(mRoot + "/_dump/img0000.png"));
    EXPECT_FALSE(plat::IsFile(mRoot + "/_dump/thumb0000.jpg"));
}

TEST(ImageDumpThumbnail, SourceColumnOfEachThumbnailColumn)
{
    struct Case
    {
        int32_t width;
        int32_t column;
        int32_t source;
    };
    // The source is the one under the middle of the thumbnail column, (column + 0.5) * width / 64
    // without the fraction. For width 200, column 1 gives 1.5 * 200 / 64 = 4.69, so 4. The last
    // column gives 198.4, so 198, which stays inside the image.
    const Case cases[] = {{128, 0, 1}, {128, 1, 3}, {128, 63, 127}, {64, 0, 0},   {64, 31, 31},
                          {64, 63, 63}, {1, 0, 0},   {1, 63, 0},     {200, 0, 1}, {200, 1, 4}, {200, 63, 198}};
    for (const Case& c : cases)
        EXPECT_EQ(Kit::detail::ThumbnailSourceIndex(c.width, c.column), c.source) << c.width << " " << c.column;
}

TEST_F(ImageDump, LinksToOutsideFoldersAreRemovedNotFollowed)
{
    const std::string outside = mRoot + "/outside";
    ASSERT_TRUE(plat::CreateFolderTree(outside));
    // This file is the witness: it would vanish if clearing "_dump" went through a link.
    Touch(outside + "/keep.txt");

    // A link inside "_dump".
    ASSERT_TRUE(plat::CreateFolderTree(mRoot + "/_dump"));
    Touch(mRoot + "/_dump/old.txt");
    std::filesystem::create_directory_symlink(outside, mRoot + "/_dump/link");
    // The dump clears out the old folder first. The stale file and the link itself have to go,
    // while the link's target stays.
    app.DumpImageList();
    EXPECT_TRUE(plat::IsFile(outside + "/keep.txt"));
    EXPECT_FALSE(plat::IsFile(mRoot + "/_dump/old.txt"));
    EXPECT_FALSE(std::filesystem::is_symlink(mRoot + "/_dump/link"));

    // "_dump" itself a link.
    ASSERT_TRUE(plat::RemoveTree(mRoot + "/_dump"));
    std::filesystem::create_directory_symlink(outside, mRoot + "/_dump");
    app.DumpImageList();
    EXPECT_TRUE(plat::IsFile(outside + "/keep.txt"));
    // The page must not land in the link's target: the link is replaced by a real folder, and the
    // page is written there.
    EXPECT_FALSE(plat::IsFile(outside + "/imagelist.html"));
    EXPECT_FALSE(std::filesystem::is_symlink(mRoot + "/_dump"));
    EXPECT_TRUE(plat::IsFile(mRoot + "/_dump/imagelist.html"));
}

} // namespace
