// The content of the blast game: its levels file, its pictures with their sizes and cels, its
// strings in both tables, and the screen's background where the field draws and hit-tests.
#include "StringIds.h"

#include "game/blast/BlastField.h"
#include "game/blast/BlastLevel.h"

#include "duzeze/appframework/app/AppBase.h"
#include "duzeze/appframework/core/Buffer.h"
#include "duzeze/appframework/files/PropertiesParser.h"
#include "duzeze/appframework/graphics/Image.h"
#include "duzeze/appframework/graphics/MemoryImage.h"
#include "duzeze/appframework/resources/ResourceManager.h"
#include "duzeze/appframework/sound/DSoundManager.h"
#include "platform/win/MessageBox.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>

namespace fs = std::filesystem;

namespace {

// Sets up in its constructor and cleans up in its destructor, so both tests run inside the source
// tree with a sound manager present. The manifest is not read here: the test that needs pictures
// parses it and loads the groups itself.
class ContentBlast : public testing::Test
{
protected:
    // Initialised before the constructor body changes the directory, so it holds the one to return
    // to.
    fs::path previous = fs::current_path();
    Kit::AppBase app;

    ContentBlast()
    {
        fs::current_path(QUORVALE_SOURCE_DIR);
        // Answers a message box at once with IDOK, so that a run does not wait for a user.
        plat::SetMessageBoxHandler([](const std::string&, const std::string&, unsigned) { return plat::IDOK; });
        app.mSoundManager = new Kit::DSoundManager(nullptr, false);
    }
    // The body runs before the members are destroyed, so the application goes away with the
    // handler already cleared and the old directory back.
    ~ContentBlast() override
    {
        plat::SetMessageBoxHandler(nullptr);
        fs::current_path(previous);
    }
    std::set<std::string> Ids(const std::string& file) { return contenttest::StringIds(app, file); }
    // Gives null when the picture is not a MemoryImage, so the result needs a check before its
    // pixels are read.
    Kit::MemoryImage* Picture(const std::string& id)
    {
        return dynamic_cast<Kit::MemoryImage*>(app.mResourceManager->GetImageThrow(id).GetImage());
    }
    // Sum of red, green and blue, from 0 to 765, with alpha ignored: 0xFF464646 gives 3 * 70 =
    // 210.
    static int Brightness(uint32_t argb) { return int((argb >> 16) & 0xFF) + int((argb >> 8) & 0xFF) + int(argb & 0xFF); }
    // Pixels lie row by row, so (x, y) is at y * width + x. There is no range check; the caller
    // must stay inside the picture.
    static uint32_t At(Kit::MemoryImage& image, int x, int y) { return image.GetPixels()[size_t(y) * size_t(image.mWidth) + size_t(x)]; }
};

TEST_F(ContentBlast, TheFileHoldsTheFourLevelsWithSensibleNumbers)
{
    pugi::xml_document document;
    ASSERT_TRUE(document.load_file(Kit::kBlastLevelsPath));
    std::set<std::string> known = {"no_color", "yellow", "red", "blue", "green", "orange", "super_bomb",
                                   "yellow_bomb", "red_bomb", "blue_bomb", "green_bomb", "orange_bomb",
                                   "remove_line", "cross", "unbreakable"};
    // Starts at 0, so the first level must ask for at least 1 and each later one for more than the
    // level before it. This relies on the indexes below being in ascending order.
    int previousNeed = 0;
    for (int32_t index : {10, 20, 30, 40}) {
        Kit::BlastLevel level;
        // A value no level here uses, so the comparison after the read shows that ReadBlastLevel
        // filled in the index itself.
        level.index = -1;
        ASSERT_TRUE(Kit::ReadBlastLevel(document, index, level)) << index;
        EXPECT_EQ(level.index, index);
        EXPECT_GE(level.startLines, 0) << index;
        EXPECT_LE(level.startLines, 14) << index;
        EXPECT_GT(level.needCount, previousNeed) << index;
        previousNeed = level.needCount;
        EXPECT_GE(level.collectKind, Kit::BLAST_YELLOW) << index;
        EXPECT_LE(level.collectKind, Kit::BLAST_GREEN) << index;
        EXPECT_GT(level.stepTime, 0) << index;
        EXPECT_FALSE(level.taskTextId.empty()) << index;
        // Plain kinds must exist and have a total above 0, while the bonus list may be empty: its
        // loop further down then has nothing to check.
        EXPECT_FALSE(level.plainKinds.values.empty()) << index;
        EXPECT_GT(level.plainKinds.total, 0) << index;
        // Only kinds with a picture.
        for (int32_t kind : level.plainKinds.values)
            EXPECT_NE(Kit::GetBlastElementImageId(kind), nullptr) << index << " kind " << kind;
        for (int32_t kind : level.bonusKinds.values)
            EXPECT_NE(Kit::GetBlastElementImageId(kind), nullptr) << index << " kind " << kind;
    }
    // Goes over the raw entries of every level in the file, not just the four read above. An entry
    // without "t" reads as "" and fails, since the known names do not include it.
    for (pugi::xml_node level : document.child("levels").children("level"))
        for (pugi::xml_node entry : level.children())
            EXPECT_TRUE(known.count(entry.attribute("t").value())) << entry.attribute("t").value();
}

TEST_F(ContentBlast, PicturesStringsAndTheBackgroundFitTheField)
{
    Kit::ResourceManager& rm = *app.mResourceManager;
    ASSERT_TRUE(rm.ParseManifestFile("res/xml/resources.xml")) << rm.GetErrorText();
    ASSERT_TRUE(rm.LoadResources("BLAST")) << rm.GetErrorText();
    ASSERT_TRUE(rm.LoadResources("SOUNDS")) << rm.GetErrorText();
    for (const char* id : {"IMG_B_E_YELLOW", "IMG_B_E_RED", "IMG_B_E_BLUE", "IMG_B_E_GREEN", "IMG_B_E_BOMB",
                           "IMG_B_E_UNBREAKABLE"}) {
        Kit::Image* image = rm.GetImageThrow(id).GetImage();
        EXPECT_EQ(image->GetWidth(), 32) << id;
        EXPECT_EQ(image->GetHeight(), 32) << id;
    }
    Kit::Image* bar = rm.GetImageThrow("IMG_B_RESULT_BAR").GetImage();
    EXPECT_EQ(bar->mNumCols, 4);
    EXPECT_EQ(bar->GetCelWidth(), 32);
    EXPECT_EQ(bar->GetCelHeight(), 448);
    EXPECT_EQ(rm.GetImageThrow("IMG_B_RESULT_BAR_LIGHT").GetImage()->GetWidth(), 32);
    // Columns times rows, so four cels pass in a single strip or in a two by two sheet.
    Kit::Image* necklace = rm.GetImageThrow("IMG_B_MINIGAME_NECKLACE").GetImage();
    EXPECT_EQ(necklace->mNumCols * necklace->mNumRows, 4);
    EXPECT_NE(rm.GetFontThrow("FONT_MG_FLY_21"), nullptr);
    EXPECT_GE(rm.GetSoundThrow("slided"), 0);

    // The background: dark wells where the grid, the strip and the bar are, a frame around them.
    Kit::MemoryImage* back = Picture("IMG_B_BLAST_BACK");
    // These three must stop the test: the loops below read pixels at fixed places without a range
    // check, which a null or smaller picture would not survive.
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->mWidth, 1024);
    ASSERT_EQ(back->mHeight, 768);
    struct Well
    {
        int x, y, w, h;
    };
    // Grid, strip and bar in that order. With elements of 32 pixels, the 384 by 448 grid holds 12
    // columns and 14 rows. Sampling at a step of 7 keeps the check short, and a sum below 210
    // means under 70 per channel on average.
    for (const Well& well : {Well{373, 149, 384, 448}, Well{372, 691, 384, 32}, Well{269, 151, 32, 448}}) {
        for (int y = well.y; y < well.y + well.h; y += 7)
            for (int x = well.x; x < well.x + well.w; x += 7)
                ASSERT_LT(Brightness(At(*back, x, y)), 3 * 70) << x << "," << y;
        // A light frame line within 8 pixels on either side of the well.
        int left = 0, right = 0;
        // Looks outwards at half the well's height and keeps the brightest pixel of each side. For
        // the bar that is x 261 to 268 on the left and 301 to 308 on the right. The bound of 300
        // lies well above the 210 allowed inside, so a slightly lighter edge does not count as a
        // frame.
        for (int d = 1; d <= 8; ++d) {
            left = std::max(left, Brightness(At(*back, well.x - d, well.y + well.h / 2)));
            right = std::max(right, Brightness(At(*back, well.x + well.w - 1 + d, well.y + well.h / 2)));
        }
        EXPECT_GT(left, 300) << well.x;
        EXPECT_GT(right, 300) << well.x;
    }
    // The field's own places agree: grid origin, strip and bar.
    EXPECT_EQ(Kit::BlastField::kOriginX, 373);
    EXPECT_EQ(Kit::BlastField::kOriginY, 149);
    // The strip includes its left edge and excludes its right one: 372 + 384 = 756 is the first
    // column outside.
    EXPECT_TRUE(Kit::BlastField::IsInBottomRowStrip(372, 691));
    EXPECT_FALSE(Kit::BlastField::IsInBottomRowStrip(756, 691));
    EXPECT_EQ(Kit::BlastField::kBarX, 269);
    EXPECT_EQ(Kit::BlastField::kBarY, 151);

    // Both tables are searched for the same ids, so a text added to one language alone fails with
    // the file named.
    for (const char* file : {"res/xml/string.xml", "res/xml/string_rus.xml"}) {
        const std::set<std::string> ids = Ids(file);
        for (const char* id : {"GAME_WIN_TEXT_MG", "BLAST_TASK_10", "BLAST_TASK_20", "BLAST_TASK_30", "BLAST_TASK_40",
                               "BLAST_BEFORE_TEXT"})
            EXPECT_TRUE(ids.count(id)) << file << ": " << id;
    }
}

} // namespace
