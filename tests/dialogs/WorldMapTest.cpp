// The world map: a map point's geometry and drawing, the tooltip field, the map field (points,
// looks, the arrow, the ribbon, the map file, the mouse, the tooltip texts and the developer keys)
// and the map screen.
#include "MapTestSupport.h"

#include "dialogs/Dot.h"
#include "dialogs/MapDlg.h"
#include "dialogs/ValleysDlg.h"
#include "dialogs/NMapField.h"
#include "dialogs/NTooltipField.h"
#include "effects/NPyroEffect.h"
#include "game/WaterBG.h"
#include "game/items/LevelItem.h"
#include "tests/game/DrawTestSupport.h"

#include "duzeze/appframework/app/TypedKeyBuffer.h"
#include "duzeze/appframework/core/Common.h"
#include "duzeze/appframework/files/ImageLib.h"
#include "duzeze/appframework/files/ResourceManagerException.h"
#include "duzeze/appframework/graphics/Graphics.h"
#include "duzeze/appframework/graphics/MemoryImage.h"
#include "tavro/FatalDataError.h"
#include "tavro/NButton.h"
#include "tavro/effects/SignEffect.h"

#include <pugixml.hpp>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using maptest::MapFront;

// ---------------------------------------------------------------------------------------------
// The map point, on pictures of known sizes: checks cels of 40 x 30 in dark red, green, blue,
// yellow; ring cels of 8 x 8 (cel 2 blue).

class MapDot : public ::testing::Test
{
protected:
    // Declared first, so the folder and the pictures are made after it and it is destroyed last.
    Kit::AppBase app;
    // A folder of the test's own: tests run side by side.
    fs::path folder = fs::path(QUORVALE_BINARY_DIR) / "test_content" /
                      ("MapDot_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" +
                       std::to_string(::getpid()));

    // A map point looks its pictures up by id and takes its size from them, so the pictures and a
    // manifest naming them must be loaded before a test makes a point.
    MapDot()
    {
        fs::create_directories(folder);
        // The two strips have different cel sizes, so a box or a ring measured from the wrong
        // picture shows up in the numbers.
        WriteStrip("checks.png", 4, 40, 30, true);
        WriteStrip("sel.png", 4, 8, 8, false);
        // The stream is a temporary that closes at the end of this statement, so the file is
        // complete when it is parsed below. cols="4" cuts each strip into its four cels.
        std::ofstream(folder / "resources.xml")
            << "<?xml version=\"1.0\"?>\n<ResourceManifest>\n<Resources id=\"G\">\n<SetDefaults path=\""
            << folder.string() << "\" idprefix=\"\"/>\n"
            << "<Image id=\"IMAGE_MAP_CHECKS\" path=\"checks.png\" cols=\"4\"/>\n"
            << "<Image id=\"IMAGE_II_SEL_SMALL\" path=\"sel.png\" cols=\"4\"/>\n"
            << "</Resources>\n</ResourceManifest>\n";
        EXPECT_TRUE(app.mResourceManager->ParseManifestFile((folder / "resources.xml").string()));
        EXPECT_TRUE(app.mResourceManager->LoadResources("G"));
    }
    ~MapDot() override
    {
        // Unloaded before the folder with the pictures is removed.
        app.mResourceManager->UnloadGroup("G");
        fs::remove_all(folder);
    }

    // The checks cels are dimmed, so that the blink's additive copy shows.
    static uint32_t Dim(int cel) { return drawtest::CelColour(cel) & 0xFF7F7F7Fu; }
    // Paints each cel in one colour. The cel of a pixel is its column divided by the cel width:
    // with w = 40, column 85 lies in cel 2.
    void WriteStrip(const std::string& name, int cels, int w, int h, bool dim)
    {
        ImageLib::Image image(cels * w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < cels * w; ++x)
                image.mBits[size_t(y * cels * w + x)] = dim ? Dim(x / w) : drawtest::CelColour(x / w);
        ASSERT_TRUE(ImageLib::WritePNGImage((folder / name).string(), image));
    }
    // The canvas starts black, so a pixel that is still black was not drawn on.
    static std::unique_ptr<Kit::MemoryImage> Draw(Kit::Dot& dot)
    {
        auto canvas = drawtest::Solid(200, 200, drawtest::kBlack);
        Kit::Graphics g(canvas.get());
        dot.Draw(&g);
        return canvas;
    }
};

TEST_F(MapDot, TheBoxAndTheHitAreaFollowTheChecksCelSize)
{
    // The corner lies 28 left and 48 above the given position: 100 - 28 = 72 and 154 - 48 = 106.
    // Adding half the box, 10 and 20, gives the centre (82, 126).
    Kit::Dot dot(3, 100, 154);
    EXPECT_EQ(dot.number, 3);
    EXPECT_EQ(dot.width, 21);
    EXPECT_EQ(dot.height, 40);
    EXPECT_EQ(dot.halfWidth, 10);
    EXPECT_EQ(dot.halfHeight, 20);
    EXPECT_EQ(dot.x, 72);
    EXPECT_EQ(dot.y, 106);
    EXPECT_EQ(dot.centerX, 82);
    EXPECT_EQ(dot.centerY, 126);
    EXPECT_TRUE(dot.open);
    EXPECT_EQ(dot.cel, 0);
    EXPECT_FALSE(dot.hovered || dot.selected);

    struct Case
    {
        int x, y;
        bool hit;
    };
    // The border itself does not count: a hit needs less than 10 across and less than 20 down from
    // the centre. So x from 73 to 91 hits and 72 and 92 miss; y from 107 to 145 hits and 106 and
    // 146 miss. The two far coordinates must miss as well.
    const Case cases[] = {{73, 126, true},  {91, 126, true},  {82, 107, true},  {82, 145, true}, {73, 107, true},
                          {91, 145, true},  {92, 126, false}, {72, 126, false}, {82, 146, false}, {82, 106, false},
                          {-2000000000, 126, false}, {82, 2000000000, false}};
    for (const Case& c : cases)
        EXPECT_EQ(dot.Hits(c.x, c.y), c.hit) << c.x << ", " << c.y;
    // The same centre that hit above; only the open flag has changed.
    dot.open = false;
    EXPECT_FALSE(dot.Hits(82, 126)) << "a locked point is never hit";
}

TEST_F(MapDot, TheCelTheRingAndTheBlinkAreDrawnAtTheirPlaces)
{
    Kit::Dot dot(0, 100, 154);
    dot.cel = 1; // green
    dot.hovered = true;
    auto canvas = Draw(dot);
    // The 40 x 30 cel covers (43, 106) to (82, 135). Its first and last pixels are checked, then
    // the ones just beside them.
    EXPECT_EQ(drawtest::Pixel(*canvas, 43, 106), Dim(1)) << "the checks cel at (43, 106)";
    EXPECT_EQ(drawtest::Pixel(*canvas, 82, 135), Dim(1));
    EXPECT_EQ(drawtest::Pixel(*canvas, 42, 106), drawtest::kBlack);
    EXPECT_EQ(drawtest::Pixel(*canvas, 83, 106), drawtest::kBlack);
    // The 8 x 8 ring covers (65, 121) to (72, 128), so the pixels one step outside its corners
    // still show the checks cel.
    EXPECT_EQ(drawtest::Pixel(*canvas, 65, 121), drawtest::CelColour(2)) << "ring cel 2 at (65, 121)";
    EXPECT_EQ(drawtest::Pixel(*canvas, 72, 128), drawtest::CelColour(2));
    EXPECT_EQ(drawtest::Pixel(*canvas, 64, 121), Dim(1));
    EXPECT_EQ(drawtest::Pixel(*canvas, 73, 129), Dim(1));

    dot.hovered = false;
    // Sets the blink by hand, without any time passing. The copy is added to the cel, so the
    // dimmed green has room to get brighter.
    dot.blink.value = 128;
    ASSERT_TRUE(dot.blink.IsVisible());
    canvas = Draw(dot);
    const uint32_t tinted = drawtest::Pixel(*canvas, 43, 106);
    EXPECT_NE(tinted, Dim(1)) << "a white copy over the cel";
    EXPECT_GT(drawtest::Green(tinted), drawtest::Green(Dim(1))) << "the copy brightens the cel";
    EXPECT_EQ(drawtest::Pixel(*canvas, 42, 106), drawtest::kBlack) << "the copy covers the cel only";

    dot.blink.value = 0;
    // Hover and selection are tried in all four combinations, as either mark could otherwise be
    // drawn on a locked point.
    for (const auto& [hovered, selected] : {std::pair{false, false}, {true, false}, {false, true}, {true, true}}) {
        dot.open = false;
        dot.hovered = hovered;
        dot.selected = selected;
        canvas = Draw(dot);
        // Every third pixel is enough: even the 8 x 8 ring cannot lie between the samples.
        for (int y = 0; y < 200; y += 3)
            for (int x = 0; x < 200; x += 3)
                ASSERT_EQ(drawtest::Pixel(*canvas, x, y), drawtest::kBlack) << "a locked point draws nothing";
    }
}

TEST_F(MapDot, AMissingPictureThrows)
{
    // Without the picture a point has no size to work with, so its constructor must throw.
    app.mResourceManager->UnloadGroup("G");
    EXPECT_THROW(Kit::Dot(0, 10, 10), std::exception);
}

// ---------------------------------------------------------------------------------------------
// The tooltip field.

using NTooltipField = MapFront;

TEST_F(NTooltipField, AFullScreenTransparentLayerThatPressesPassThrough)
{
    // The field is built on a dialog from the real description and tested without a router or a
    // screen.
    Kit::NDialog owner(&app, "MapMenu", nullptr);
    owner.SetupFromXml();
    Kit::NTooltipField field(&owner, "idTipsField");
    EXPECT_EQ(field.mName, "idTipsField");
    EXPECT_EQ(field.mX, 0);
    EXPECT_EQ(field.mY, 0);
    EXPECT_EQ(field.mWidth, 1024);
    EXPECT_EQ(field.mHeight, 768);
    // Not visible to the mouse: it covers the whole screen above the other controls, and would
    // otherwise take every press meant for them.
    EXPECT_FALSE(field.mMouseVisible);
    EXPECT_TRUE(field.mHasTransparentParts);
    EXPECT_FALSE(field.mClip);
    EXPECT_EQ(field.tooltip.areaWidth, 1024);
    EXPECT_EQ(field.tooltip.areaHeight, 768);
    EXPECT_EQ(field.tooltip.font, app.mResourceManager->GetFont("FONT_INGAME_TASK_10"));
    EXPECT_EQ(field.tooltip.backgroundImage, LookupImage("IMG_II_TIPS_BG", false));

    field.ShowTooltip(Kit::Rect(300, 200, 10, 20), L"Level 1");
    EXPECT_EQ(field.tooltip.anchor.mX, 300);
    EXPECT_EQ(field.tooltip.anchor.mY, 200);
    EXPECT_EQ(field.tooltip.anchor.mWidth, 10);
    EXPECT_EQ(field.tooltip.anchor.mHeight, 20);
    EXPECT_EQ(field.tooltip.kind, 0);
    EXPECT_EQ(field.tooltip.text, L"Level 1");
    // It steps whether its owner is shown or not: 100 ms of fading in.
    owner.SetShown(false);
    for (int i = 0; i < 12; ++i)
        field.OnUpdate();
    EXPECT_EQ(field.tooltip.state, Kit::TooltipShown);
}

// Each update steps the tip by the update's 10 ms: it fades in for 100 ms, stays 4 s and fades out
// for 100 ms. A tween ends at the first step that finds its time past its length, so the fades take
// 12 updates and the 4 s take 402.
TEST_F(NTooltipField, ATipLivesFourSecondsOfUpdates)
{
    Kit::NDialog owner(&app, "MapMenu", nullptr);
    Kit::NTooltipField field(&owner, "idTipsField");
    field.ShowTooltip(Kit::Rect(300, 200, 10, 20), L"Level 1");
    // The first update at which each state was seen, 0 while it has not come yet. By the numbers
    // expected below the tip is hidden at update 12 + 402 + 12 = 426, well inside the limit of
    // 600.
    int shownAt = 0, fadingAt = 0, hiddenAt = 0;
    for (int update = 1; update <= 600 && hiddenAt == 0; ++update) {
        field.OnUpdate();
        const int32_t state = field.tooltip.state;
        if (shownAt == 0 && state == Kit::TooltipShown) shownAt = update;
        if (fadingAt == 0 && state == Kit::TooltipFadingOut) fadingAt = update;
        if (hiddenAt == 0 && state == Kit::TooltipHidden) hiddenAt = update;
    }
    EXPECT_EQ(shownAt, 12);
    // Differences are compared, so an error in one phase does not carry over into the next check.
    EXPECT_EQ(fadingAt - shownAt, 402);
    EXPECT_EQ(hiddenAt - fadingAt, 12);
}

TEST_F(NTooltipField, ATipNearTheEdgeStaysOnTheScreen)
{
    Kit::NDialog owner(&app, "MapMenu", nullptr);
    Kit::NTooltipField field(&owner, "idTipsField");
    // The anchor sits at the top right corner, where a box placed beside it would leave the screen
    // on the right or at the top.
    field.ShowTooltip(Kit::Rect(1000, 5, 20, 20), L"A rather long line of text for a tooltip\r\nand a second one");
    int32_t w = 0, h = 0;
    // The box is measured from the text and font, then its drawn corner plus this size is held
    // against the screen's 1024 x 768.
    field.tooltip.MeasureBox(w, h);
    ASSERT_GT(w, 0);
    EXPECT_GE(field.tooltip.drawnX, 0);
    EXPECT_LE(field.tooltip.drawnX + w, 1024);
    EXPECT_GE(field.tooltip.drawnY, 0);
    EXPECT_LE(field.tooltip.drawnY + h, 768);
}

TEST_F(NTooltipField, WithoutTheFontConstructionThrows)
{
    // The font belongs to this group, so it is gone before the field asks for it.
    app.mResourceManager->UnloadGroup("INGAME_INTERFACE");
    Kit::NDialog owner(&app, "MapMenu", nullptr);
    // A plain try block and not EXPECT_THROW, because the message has to name the font.
    try {
        Kit::NTooltipField field(&owner, "idTipsField");
        FAIL() << "no exception";
    } catch (const Kit::ResourceManagerException& e) {
        EXPECT_NE(e.mText.find("Font resource not found: FONT_INGAME_TASK_10"), std::string::npos) << e.mText;
    }
}

// ---------------------------------------------------------------------------------------------
// The map field.

class NMapField : public MapFront
{
protected:
    // Uses the application of the base class, which is complete before this member is made.
    Kit::NDialog owner{&app, "MapMenu", nullptr};
    // The newest field made by Build. The owner holds it by shared pointer, so it is not deleted
    // here.
    Kit::NMapField* field = nullptr;
    fs::path folder = fs::path(QUORVALE_BINARY_DIR) / "test_content" / ("NMapField_" + std::to_string(::getpid()));

    NMapField()
    {
        owner.SetupFromXml();
        fs::create_directories(folder);
    }
    // The map file's name and the error hook are global and would carry over into the next test of
    // this process, so both are put back before the folder goes.
    ~NMapField() override
    {
        Kit::NMapField::sMapFile = "res/xml/levels/map.xml";
        Kit::SetFatalDataErrorHook(nullptr);
        fs::remove_all(folder);
    }

    Kit::NMapField& Build()
    {
        // The field reads the map file and the player's results while it is built. UseMap and the
        // saved profile must therefore come before this call, and later changes need another
        // Build.
        field = new Kit::NMapField(&owner, "idMapField");
        owner.AddControl(Kit::SharedPtr<Kit::NControl>(field), "idMapField");
        return *field;
    }
    // A map file of the test's own.
    void UseMap(const std::string& text)
    {
        // Named after the running test, so the tests of one process do not overwrite each other's
        // map within the shared folder.
        const fs::path path = folder / (std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + ".xml");
        std::ofstream(path) << text;
        Kit::NMapField::sMapFile = path.string();
    }
    // The list is sorted by y, so a point's place in it is not its number and has to be searched.
    Kit::Dot& DotNumber(int number)
    {
        for (const auto& dot : field->dots)
            if (dot->number == number)
                return *dot;
        // Throws when there is no such point, which fails the test instead of handing back an
        // invalid reference.
        throw std::runtime_error("no dot " + std::to_string(number));
    }
    // Asks by number from 0 upwards, so the result is ascending and can be compared with Range
    // directly.
    std::vector<int> OpenNumbers()
    {
        std::vector<int> open;
        for (int i = 0; i < int(field->dots.size()); ++i)
            if (DotNumber(i).open)
                open.push_back(i);
        return open;
    }
    // Returns a list and not one number, so that two points marked at the same time fail the
    // comparison.
    std::vector<int> Selected()
    {
        std::vector<int> selected;
        for (const auto& dot : field->dots)
            if (dot->selected)
                selected.push_back(dot->number);
        return selected;
    }
    // Both ends are included: Range(0, 3) is 0, 1, 2, 3.
    static std::vector<int> Range(int from, int to)
    {
        std::vector<int> numbers;
        for (int i = from; i <= to; ++i)
            numbers.push_back(i);
        return numbers;
    }
};

TEST_F(NMapField, APlayerWithoutResultsSeesPointZeroSelectedWithTheArrowRunningAndNoRibbon)
{
    // Nothing was stored before, so this is the view of a new player.
    Build();
    ASSERT_EQ(field->dots.size(), 40u);
    // Point n stands for level n + 1, so point 0 is level 1, the one level a new player may start.
    EXPECT_EQ(OpenNumbers(), std::vector<int>{0});
    EXPECT_EQ(DotNumber(0).cel, 0);
    EXPECT_EQ(Selected(), std::vector<int>{0});
    EXPECT_TRUE(field->arrow->mVisible);
    EXPECT_TRUE(field->arrow->mRunning);
    EXPECT_TRUE(field->arrow->mAnimated);
    EXPECT_TRUE(field->arrow->mBlinking);
    // The arrow's place comes from the list of points, one to the right and one up.
    EXPECT_EQ(field->arrowX, int(field->points[0].first) + 1);
    EXPECT_EQ(field->arrowY, int(field->points[0].second) - 1);
    EXPECT_FALSE(field->ribbon.IsActive());
    EXPECT_EQ(field->ribbon.stage, 0);
    EXPECT_EQ(field->CountOpenDots(), 1);
    // Compares neighbours only; equal y values are allowed.
    for (size_t i = 1; i < field->dots.size(); ++i)
        EXPECT_LE(field->dots[i - 1]->y, field->dots[i]->y) << "the dots are sorted by y";
}

TEST_F(NMapField, TheLooksFollowTheRecords)
{
    struct Case
    {
        const char* what;
        std::vector<std::pair<int, int>> states; // level, state
        std::vector<int> open;
        int selected;
        bool arrowShown;
    };
    // The gap case finishes levels 1, 2, 3 and 5. Opening stops at the first unfinished level, so
    // points 0 to 3 are open and the result of level 5 opens nothing.
    std::vector<std::pair<int, int>> firstFive, all, gap;
    for (int level = 1; level <= 5; ++level)
        firstFive.push_back({level, 1});
    for (int level = 1; level <= 40; ++level)
        all.push_back({level, 1});
    gap = {{1, 1}, {2, 1}, {3, 1}, {5, 1}};
    // Five finished levels open six points, 0 to 5, with the next level to play selected. With all
    // 40 finished there is no next one: the last point is selected and the arrow is hidden.
    const Case cases[] = {
        {"levels 1-5", firstFive, Range(0, 5), 5, true},
        {"all 40", all, Range(0, 39), 39, false},
        {"a gap at level 4", gap, Range(0, 3), 3, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears records 0 to 40 first, so that no result of the previous case is left.
        for (int level = 0; level <= 40; ++level)
            profiles.mProfile.SetRecord(level, Kit::LevelRecord());
        for (const auto& [level, state] : c.states)
            SetRecord(level, state, 0, 0);
        ASSERT_TRUE(profiles.SaveProfile());
        // The results are saved and then wiped from memory. The looks checked below can thus only
        // come from the saved file.
        profiles.mProfile = Kit::ProfileBlock(); // the field reads the file
        Build();
        EXPECT_EQ(OpenNumbers(), c.open);
        EXPECT_EQ(Selected(), std::vector<int>{c.selected});
        EXPECT_EQ(field->arrow->mVisible, c.arrowShown);
        EXPECT_EQ(field->arrow->mRunning, c.arrowShown);
        EXPECT_EQ(field->arrow->mAnimated, c.arrowShown);
        // A stopped arrow rests on its last cel, which is columns times rows minus one.
        if (!c.arrowShown) {
            EXPECT_EQ(field->arrow->mCel, field->arrow->mImage->mNumCols * field->arrow->mImage->mNumRows - 1);
        }
        EXPECT_EQ(field->arrowX, int(field->points[size_t(c.selected)].first) + 1);
    }
    // The ribbon of levels 1-5: the count at once at (512, 717).
    StoreFinished(5);
    Build();
    EXPECT_TRUE(field->ribbon.IsActive());
    EXPECT_EQ(field->ribbon.mode, 0);
    EXPECT_FLOAT_EQ(field->ribbon.positionX, 512.0f);
    EXPECT_FLOAT_EQ(field->ribbon.positionY, 717.0f);
    // The finished count replaces the number's place in the string, and the next line makes sure
    // that the digit really appears.
    EXPECT_EQ(field->ribbon.text, SubstituteNumber(LookupString("MAP_LEVELNUMBER_RIBBON"), 5));
    EXPECT_NE(field->ribbon.text.find(L"5"), std::wstring::npos);
}

TEST_F(NMapField, TheCelFollowsTheStateAndTheMiniGameLevels)
{
    struct Case
    {
        int level, state, cel;
    };
    // The episode-end look only on every tenth level; the plain finished look on the fifth ones.
    const Case cases[] = {{20, 2, 3}, {19, 2, 2}, {10, 2, 3}, {30, 2, 3}, {40, 2, 3}, {5, 2, 2}, {15, 2, 2},
                          {25, 2, 2}, {11, 2, 2}, {7, 1, 1},  {8, 7, 0},  {9, 0, 0}};
    // All levels are finished first, so every point is open and the cel depends only on the state
    // set for its level.
    StoreFinished(40);
    // State 2 gives cel 3 on levels 10, 20, 30 and 40 and cel 2 elsewhere, level 5 and its like
    // included. State 1 gives cel 1. State 0 gives cel 0, and so does 7, a value without a look of
    // its own.
    for (const Case& c : cases)
        SetRecord(c.level, c.state, 0, 0);
    ASSERT_TRUE(profiles.SaveProfile());
    Build();
    for (const Case& c : cases)
        EXPECT_EQ(DotNumber(c.level - 1).cel, c.cel) << "level " << c.level << " state " << c.state;
}

TEST_F(NMapField, TheMapFileRules)
{
    // A fraction is cut, and the arrow stands one right and one up of the point.
    UseMap("<map><dots><point x=\"300.7\" y=\"200.2\"/><other x=\"12abc\" y=\"abc\"/></dots><items/></map>");
    Build();
    ASSERT_EQ(field->points.size(), 2u);
    // 300.7 is cut to 300 and the box starts 28 to the left. For y, 200.2 is cut to 200, the
    // field's 54 are added to make 254, and the box starts 48 above.
    EXPECT_EQ(DotNumber(0).x, 300 - 28);
    EXPECT_EQ(DotNumber(0).y, 254 - 48);
    // One right of 300 and one above 254.
    EXPECT_EQ(field->arrowX, 301);
    EXPECT_EQ(field->arrowY, 253);
    EXPECT_FLOAT_EQ(field->points[1].first, 12.0f) << "any later sibling is a point; \"12abc\" reads 12";
    EXPECT_FLOAT_EQ(field->points[1].second, 54.0f) << "\"abc\" reads 0";

    // More than 40 points: the later ones have no record and are left out.
    std::string many = "<map><dots>";
    // 45 points for 40 levels: the first 40 in the file's order are kept.
    for (int i = 0; i < 45; ++i)
        many += "<point x=\"" + std::to_string(100 + i) + "\" y=\"" + std::to_string(100 + i) + "\"/>";
    UseMap(many + "</dots></map>");
    Build();
    EXPECT_EQ(field->dots.size(), 40u);
    EXPECT_EQ(field->points.size(), 40u);

    // No points: no dot, nothing selected, the arrow hidden.
    for (const char* text : {"<map><dots/><items/></map>", "<map><dots><point", ""}) {
        // No points in a whole file, a file broken off in the middle of a tag, and an empty file
        // must all give the same empty map and no error.
        SCOPED_TRACE(text);
        UseMap(text);
        Build();
        EXPECT_TRUE(field->dots.empty());
        EXPECT_FALSE(field->GetSelectedDot());
        EXPECT_FALSE(field->arrow->mVisible);
        EXPECT_FALSE(field->arrow->mRunning);
        // Searching an empty list must answer with nothing.
        EXPECT_FALSE(field->FindDotAt(100, 100));
    }
    // A file that does not exist counts as an empty map too.
    Kit::NMapField::sMapFile = (folder / "no_such_file.xml").string();
    Build();
    EXPECT_TRUE(field->dots.empty());
    EXPECT_TRUE(field->items.empty());
}

TEST_F(NMapField, DecorationsAreMadeFromTheTemplatesAtHalfScaleBelowTheField)
{
    // Six items, of which three are kept: cells (10, 12), (16, 3) and (5, 12). The other three
    // have a column of 2147483647, a column of 64 and a row of -1. The element's name plays no
    // part, as the tree element shows.
    UseMap("<map><dots><point x=\"100\" y=\"100\"/></dots><items>"
           "<item x=\"10\" y=\"12\" name=\"map_rock\"/><tree x=\"0x10\" y=\"3\" name=\"map_pine\"/>"
           "<item x=\"5\" y=\"12\" name=\"map_oak\"/><item x=\"2147483647\" y=\"1\" name=\"map_oak\"/>"
           "<item x=\"64\" y=\"1\" name=\"map_oak\"/><item x=\"1\" y=\"-1\" name=\"map_oak\"/></items></map>");
    Build();
    ASSERT_EQ(field->items.size(), 3u) << "cells off the map's grid are left out";
    // Second in the list although first in the file, since the pine's row 3 comes before row 12.
    const Kit::LevelItem& rock = *field->items[1];
    EXPECT_EQ(rock.name, "map_rock");
    // Cells are 16 pixels wide and high: 10 * 16 = 160 and 12 * 16 = 192.
    EXPECT_EQ(rock.x, 160);
    EXPECT_EQ(rock.y, 192);
    // Decorations belong to no board and no level; they are only drawn.
    EXPECT_EQ(rock.board, nullptr);
    EXPECT_FALSE(rock.inLevel);
    EXPECT_FLOAT_EQ(rock.drawScale, 0.5f);
    EXPECT_EQ(field->items[0]->name, "map_pine") << "sorted by row";
    // The file says 0x10, which is 16.
    EXPECT_EQ(field->items[0]->cellColumn, 16) << "integers read with base detection";
    EXPECT_EQ(field->items[2]->name, "map_oak") << "equal rows keep the file's order";

    // The water with caustics at alpha 80 and no scrolling layer; the volcanoes run.
    EXPECT_EQ(field->water->causticAlpha, 80);
    EXPECT_FALSE(field->water->textureOn);
    EXPECT_TRUE(field->water->causticsOn);
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(field->volcanoes[i]->loaded);
        EXPECT_TRUE(field->volcanoes[i]->active);
        EXPECT_EQ(field->volcanoes[i]->fileName, "./res/fx/Volcano.pyro");
    }
    EXPECT_FLOAT_EQ(field->volcanoes[0]->x, 865.0f);
    EXPECT_FLOAT_EQ(field->volcanoes[0]->y, 519.0f);
    EXPECT_FLOAT_EQ(field->volcanoes[1]->x, 890.0f);
    EXPECT_FLOAT_EQ(field->volcanoes[1]->y, 554.0f);

    // A decoration 54 pixels lower than the field's origin: a frame drawn with and without it.
    auto canvas = drawtest::Solid(1024, 768, drawtest::kBlack);
    Kit::Graphics g(canvas.get());
    field->OnDraw(&g);
    auto bare = drawtest::Solid(1024, 768, drawtest::kBlack);
    Kit::Graphics g2(bare.get());
    field->items.clear();
    field->OnDraw(&g2);
    // Started the wrong way round, so the first differing pixel sets all four. If none differs,
    // bottom stays -1.
    int top = 768, bottom = -1, left = 1024, right = -1;
    // Only columns 130 to 199 are compared. The rock's cell starts at 160; the oak at 80 and the
    // pine at 256 lie outside this strip.
    for (int y = 0; y < 768; ++y)
        for (int x = 130; x < 200; ++x)
            if (drawtest::Pixel(*canvas, x, y) != drawtest::Pixel(*bare, x, y)) {
                top = std::min(top, y), bottom = std::max(bottom, y);
                left = std::min(left, x), right = std::max(right, x);
            }
    // The rock (an obstacle: 32 x 24 from its image offset (-8, -8); only swaying items draw at
    // their draw scale) on its cell, 54 pixels lower: within (152, 238)-(183, 261).
    ASSERT_GE(bottom, 0) << "the rock is drawn";
    // From the cell at (160, 192) and the offset of -8: 152 to 152 + 31 = 183 across, and 184 to
    // 184 + 23 = 207 down before the 54 are added.
    EXPECT_GE(left, 152);
    EXPECT_LE(right, 183);
    EXPECT_GE(top, 184 + 54);
    EXPECT_LE(bottom, 207 + 54);

    // A name without a template is an error in the data, unlike a cell off the grid, which is
    // passed over.
    UseMap("<map><dots/><items><item x=\"1\" y=\"1\" name=\"nosuch\"/></items></map>");
    // Turns the fatal error into an exception that can be caught here. The destructor removes the
    // hook again.
    Kit::SetFatalDataErrorHook(&Kit::ThrowFatalDataError);
    try {
        Build();
        FAIL() << "no error";
    } catch (const Kit::FatalDataException& e) {
        EXPECT_EQ(std::string(e.what()), "Template 'nosuch' was not found");
    }
}

TEST_F(NMapField, ADecorationTreeIsDrawnAtHalfSizeAndSways)
{
    UseMap("<map><dots><point x=\"100\" y=\"100\"/></dots><items>"
           "<item x=\"10\" y=\"12\" name=\"map_pine\"/></items></map>");
    Build();
    // The pine stands alone on this map, so every difference measured below is its own.
    ASSERT_EQ(field->items.size(), 1u);
    Kit::LevelItem& pine = *field->items[0];
    EXPECT_EQ(pine.kind, "TREE");
    EXPECT_TRUE(pine.swayOn);
    EXPECT_FLOAT_EQ(pine.drawScale, 0.5f);
    // The sway moves with the map's pulse.
    const float before = pine.swayValue;
    pine.UpdatePulse(100);
    EXPECT_NE(before, pine.swayValue);

    // The box of the pixels the pine changes, drawn with the given sway.
    auto box = [&](float sway) {
        pine.swayValue = sway;
        auto canvas = drawtest::Solid(1024, 768, drawtest::kBlack);
        Kit::Graphics g(canvas.get());
        field->OnDraw(&g);
        auto bare = drawtest::Solid(1024, 768, drawtest::kBlack);
        Kit::Graphics g2(bare.get());
        // The items are put back after the second drawing, since the lambda runs twice and needs
        // the pine each time.
        const auto kept = field->items;
        field->items.clear();
        field->OnDraw(&g2);
        field->items = kept;
        std::array<int, 4> b = {1024, 768, -1, -1}; // left, top, right, bottom
        for (int y = 150; y < 320; ++y)
            for (int x = 100; x < 220; ++x)
                if (drawtest::Pixel(*canvas, x, y) != drawtest::Pixel(*bare, x, y)) {
                    b[0] = std::min(b[0], x), b[1] = std::min(b[1], y);
                    b[2] = std::max(b[2], x), b[3] = std::max(b[3], y);
                }
        return b;
    };
    // The 32 x 48 picture at half size from (160 - 4, 192 + 54 - 16): within 16 x 24 pixels.
    const auto still = box(0.0f);
    // The right edge starts at -1, so a value of 0 or more means that at least one pixel differs.
    ASSERT_GE(still[2], 0) << "the pine is drawn";
    EXPECT_GE(still[0], 155);
    EXPECT_LE(still[2], 172);
    EXPECT_GE(still[1], 229);
    EXPECT_LE(still[3], 254);
    // One pixel more than 16 x 24 is allowed each way, because scaled edges may touch a
    // neighbouring pixel.
    EXPECT_LE(still[2] - still[0] + 1, 17);
    EXPECT_LE(still[3] - still[1] + 1, 25);
    // Swayed to its full 5: the top edge leans 2.5 pixels to the right.
    const auto leaning = box(5.0f);
    // The lean widens the box by at most three whole pixels, and the foot of the tree stays on its
    // row.
    EXPECT_GT(leaning[2], still[2]);
    EXPECT_LE(leaning[2], still[2] + 3);
    EXPECT_EQ(leaning[3], still[3]);
}

TEST_F(NMapField, TheMouseHoversSelectsAndDoubleClicks)
{
    // Five finished levels: points 0 to 5 are open, 5 is the current one and is selected, and 10
    // is locked.
    StoreFinished(5);
    Build();
    const Kit::Dot& zero = DotNumber(0);
    const Kit::Dot& one = DotNumber(1);
    const Kit::Dot& locked = DotNumber(10);
    // Starts from a hidden tooltip, whatever building the field may have left on show.
    field->tooltipField->tooltip.Hide();

    // A locked point: no hover, no sound, the tooltip hidden.
    field->OnMouseMove(locked.centerX, locked.centerY);
    EXPECT_FALSE(locked.hovered);
    EXPECT_EQ(Count("SND_MAP_POINT_SEL"), 0);
    EXPECT_TRUE(field->tooltipText.empty());

    // Within one point: one sound; straight to another: again, and the tooltip replaced.
    field->OnMouseMove(zero.centerX, zero.centerY);
    // Still the same point, so this second move must not play the sound again.
    field->OnMouseMove(zero.centerX + 1, zero.centerY + 1);
    EXPECT_TRUE(zero.hovered);
    EXPECT_EQ(Count("SND_MAP_POINT_SEL"), 1);
    EXPECT_EQ(field->tooltipDot.Get(), &zero);
    const std::wstring firstText = field->tooltipText;
    // Goes straight from one point to the next without crossing empty ground, so one single call
    // has to take the old mark off and set the new one.
    field->OnMouseMove(one.centerX, one.centerY);
    EXPECT_EQ(Count("SND_MAP_POINT_SEL"), 2);
    EXPECT_FALSE(zero.hovered);
    EXPECT_TRUE(one.hovered);
    EXPECT_EQ(field->tooltipDot.Get(), &one);
    EXPECT_NE(field->tooltipText, firstText);
    // The layer above shows exactly the text the field keeps.
    EXPECT_EQ(field->tooltipField->tooltip.text, field->tooltipText);

    // Leaving the field for a button of the screen keeps the mark and the tooltip.
    field->OnMouseLeave();
    EXPECT_TRUE(one.hovered);
    EXPECT_EQ(field->tooltipDot.Get(), &one);
    EXPECT_FALSE(field->tooltipText.empty());

    // Off every point: the mark and the tooltip go.
    field->OnMouseMove(2, 2);
    EXPECT_FALSE(one.hovered);
    EXPECT_TRUE(field->tooltipText.empty());
    EXPECT_FALSE(field->tooltipDot);

    // Right and middle buttons do nothing; the left selects, and again plays the click again.
    field->OnMouseDown(one.centerX, one.centerY, 1, 1);
    field->OnMouseDown(one.centerX, one.centerY, 2, 1);
    // Still the point selected when the field was built.
    EXPECT_EQ(Selected(), std::vector<int>{5});
    EXPECT_EQ(Count("SND_MAP_POINT_CLICK"), 0);
    field->OnMouseDown(one.centerX, one.centerY, 0, 1);
    EXPECT_EQ(Selected(), std::vector<int>{1});
    EXPECT_EQ(Count("SND_MAP_POINT_CLICK"), 1);
    EXPECT_FALSE(field->arrow->mAnimated) << "another point than the current freezes the arrow";
    EXPECT_FALSE(field->arrow->mBlinking);
    EXPECT_TRUE(field->arrow->mVisible);
    // Clicking a point that is already selected plays the sound but leaves the selection as it is.
    field->OnMouseDown(one.centerX, one.centerY, 0, 1);
    EXPECT_EQ(Count("SND_MAP_POINT_CLICK"), 2);
    EXPECT_EQ(Selected(), std::vector<int>{1});
    const Kit::Dot& current = DotNumber(5);
    // Selecting the current point again sets the arrow moving once more.
    field->OnMouseDown(current.centerX, current.centerY, 0, 1);
    EXPECT_TRUE(field->arrow->mAnimated);
    EXPECT_TRUE(field->arrow->mBlinking);

    // Overlapping points: the one with the larger y takes hover and click.
    Kit::Dot& upper = DotNumber(1);
    Kit::Dot& lower = DotNumber(2);
    ASSERT_LT(upper.y, lower.y);
    field->OnMouseDown(zero.centerX, zero.centerY, 0, 1);
    EXPECT_TRUE(DotNumber(0).selected);
    // Moves only the centre, which the hit test uses, onto the other point. The y that decides
    // between two hits stays as it was, so the lower point must win.
    upper.centerX = lower.centerX;
    upper.centerY = lower.centerY;
    EXPECT_EQ(field->FindDotAt(lower.centerX, lower.centerY).Get(), &lower);
}

// The selected point flashes when it holds a result: its picture brightens as the map runs. The current, unfinished point and a point that is not selected stay as they are.
TEST_F(NMapField, TheSelectedFinishedPointFlashes)
{
    StoreFinished(5);
    Build();
    const Kit::Dot& one = DotNumber(1);
    // Selects a finished point; right after building, the current and unfinished point 5 is the
    // selected one.
    field->OnMouseDown(one.centerX, one.centerY, 0, 1);
    ASSERT_EQ(Selected(), std::vector<int>{1});
    // The sum of the colours of a point's picture, drawn alone over black.
    auto brightness = [](Kit::Dot& dot) {
        auto canvas = drawtest::Solid(1024, 768, drawtest::kBlack);
        Kit::Graphics g(canvas.get());
        dot.Draw(&g);
        long sum = 0;
        for (int y = std::max(0, dot.y); y < std::min(768, dot.y + 80); ++y)
            for (int x = std::max(0, dot.x - 29); x < std::min(1024, dot.x + 60); ++x) {
                const uint32_t p = drawtest::Pixel(*canvas, x, y);
                sum += drawtest::Red(p) + drawtest::Green(p) + drawtest::Blue(p);
            }
        return sum;
    };
    struct Case
    {
        int number;
        bool flashes;
    };
    // Point 1 is selected and finished, point 2 finished but not selected, and point 5 the current
    // one without a result.
    const Case cases[] = {{1, true}, {2, false}, {5, false}};
    std::vector<long> plain, brightest, last;
    for (const Case& c : cases) {
        // Measured before the first update, while nothing flashes yet.
        plain.push_back(brightness(DotNumber(c.number)));
        brightest.push_back(plain.back());
    }
    // 1.5 s of the map, a picture every 50 ms.
    for (int update = 1; update <= 150; ++update) {
        field->OnUpdate();
        if (update % 5)
            continue;
        for (size_t i = 0; i < std::size(cases); ++i)
            brightest[i] = std::max(brightest[i], brightness(DotNumber(cases[i].number)));
    }
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE("point " + std::to_string(cases[i].number));
        // The flash must add more than a tenth to the plain sum. The other two must not change by
        // a single colour step.
        if (cases[i].flashes)
            EXPECT_GT(brightest[i], plain[i] + plain[i] / 10) << "the flash brightens the picture";
        else
            EXPECT_EQ(brightest[i], plain[i]);
    }
}

TEST_F(NMapField, ADoubleClickOnAPointSignalsItsNumberToTheOwner)
{
    // A dialog that writes down each signal and its value as one string, such as "dot_doubleclick
    // 0".
    struct Recorder : Kit::NDialog
    {
        using NDialog::NDialog;
        std::vector<std::string> signals;
        void OnControlSignal(Kit::NControl*, const std::string& signal, const std::string& value) override
        {
            signals.push_back(signal + " " + value);
        }
    } recorder(&app, "MapMenu", nullptr);
    recorder.SetupFromXml();
    // Built by hand and not with Build, because the signal goes to the field's owner and that has
    // to be the recorder.
    auto* own = new Kit::NMapField(&recorder, "idMapField");
    recorder.AddControl(Kit::SharedPtr<Kit::NControl>(own), "idMapField");
    const Kit::SharedPtr<Kit::Dot> zero = own->dots.front()->number == 0 ? own->dots.front() : own->FindDotAt(0, 0);
    Kit::Dot* point = nullptr;
    for (const auto& dot : own->dots)
        if (dot->number == 0)
            point = dot.Get();
    ASSERT_NE(point, nullptr);
    // A double click reaches the field as two calls, first with a count of 1 and then of 2. The
    // first selects, the second signals.
    own->OnMouseDown(point->centerX, point->centerY, 0, 1);
    own->OnMouseDown(point->centerX, point->centerY, 0, 2);
    EXPECT_EQ(recorder.signals, std::vector<std::string>{"dot_doubleclick 0"});
    EXPECT_TRUE(point->selected);
    // A third click in a row and a double click beside every point send nothing.
    own->OnMouseDown(point->centerX, point->centerY, 0, 3);
    own->OnMouseDown(2, 2, 0, 2);
    EXPECT_EQ(recorder.signals.size(), 1u);
}

TEST_F(NMapField, TheTooltipTextsFollowTheRecord)
{
    const std::pair<const char*, const wchar_t*> strings[] = {
        {"HEAD_COLOR", L"<H>"},         {"LINES_COLOR", L"<L>"},    {"TOOLTIP_EPISODE_INDEX", L"Episode %d"},
        {"TOOLTIP_LEVEL_INDEX", L"Level %d"}, {"TOOLTIP_LEVEL_INCOMPLETE", L"Not done"},
        {"TOOLTIP_LEVEL_EXPERT", L"Expert"}, {"TIP_TIME", L"Time"}, {"TIP_TIME_MINUTES", L"min"},
        {"TIP_TIME_SECONDS", L"s"},     {"TIP_SCORE", L"Score"}};
    // Short marks in place of the real texts, so the expected strings show where each part and
    // each colour begins.
    for (const auto& [id, text] : strings)
        app.SetString(id, text);
    // All levels finished first, then three records are replaced, so the points asked about are
    // open.
    StoreFinished(40);
    SetRecord(1, 0, 0, 0);
    // The time is in milliseconds: 61999 is 61 whole seconds, shown as 1 min 1 s. Level 13 is the
    // third level of the second group of ten, hence Episode 2 and Level 3.
    SetRecord(13, 1, 61999, 450);
    // Exactly two minutes: the seconds are left out when they are 0, and the blank after the
    // minutes stays.
    SetRecord(40, 2, 120000, 900);
    ASSERT_TRUE(profiles.SaveProfile());
    Build();
    // A record with state 0 shows neither time nor score.
    EXPECT_EQ(field->MakeTooltipText(DotNumber(0)), L"<H>Episode 1\r\n<H>Level 1\r\n<L>Not done");
    EXPECT_EQ(field->MakeTooltipText(DotNumber(12)), L"<H>Episode 2\r\n<H>Level 3\r\n<L>Time 1 min 1 s\r\n<L>Score 450");
    EXPECT_EQ(field->MakeTooltipText(DotNumber(39)),
              L"<H>Episode 4\r\n<H>Level 10\r\n<L>Expert\r\n<L>Time 2 min \r\n<L>Score 900");
    // Only the number's mark is replaced. A string with %s in it must come through unchanged and
    // must not read an argument that is not there.
    app.SetString("TOOLTIP_LEVEL_INDEX", L"%s %d");
    EXPECT_EQ(field->MakeTooltipText(DotNumber(0)), L"<H>Episode 1\r\n<H>%s 1\r\n<L>Not done") << "data, not a format";

    // The same dot again, or the same text, shows nothing new.
    Kit::SharedPtr<Kit::Dot> dot;
    for (const auto& each : field->dots)
        if (each->number == 12)
            dot = each;
    field->ShowDotTooltip(dot);
    const std::wstring shown = field->tooltipField->tooltip.text;
    // A marker that any new showing would overwrite.
    field->tooltipField->tooltip.text = L"untouched";
    field->ShowDotTooltip(dot);
    EXPECT_EQ(field->tooltipField->tooltip.text, L"untouched");
    // With the remembered point forgotten, the comparison of the texts alone has to stop a second
    // showing.
    field->tooltipDot.Reset();
    field->ShowDotTooltip(dot);
    EXPECT_EQ(field->tooltipField->tooltip.text, L"untouched") << "the same text";
    // The first call did show the point's text, so the two calls after it had something to repeat.
    EXPECT_EQ(shown, field->MakeTooltipText(*dot));
}

TEST_F(NMapField, DeveloperKeysActOnlyInDeveloperMode)
{
    StoreFinished(3);
    Build();
    // The game application is not in developer mode yet, so even the right letters change no
    // record, open no point and play no sound.
    for (wchar_t ch : {L'A', L'Z', L'N'})
        field->OnChar(ch);
    EXPECT_EQ(OpenNumbers(), Range(0, 3));
    EXPECT_EQ(profiles.mProfile.GetRecord(4).GetState(), 0);
    EXPECT_EQ(Count("SND_BONUS_ON_PANEL") + Count("SND_RES_GENERATED"), 0);

    game.developer = true;
    for (wchar_t ch : {L'a', L'z', L'n', L'B'})
        field->OnChar(ch);
    EXPECT_EQ(OpenNumbers(), Range(0, 3)) << "small letters do nothing";
    // Finishes the first level without a result: levels 1 to 3 are done, so it is level 4, with
    // the expert state 2. Level 5 stays untouched.
    field->OnChar(L'N');
    EXPECT_EQ(profiles.mProfile.GetRecord(4).GetState(), 2);
    EXPECT_EQ(profiles.mProfile.GetRecord(5).GetState(), 0);
    EXPECT_EQ(Count("SND_RES_GENERATED"), 1);
    // The record has changed but the points were not built again, so point 4 is still locked.
    EXPECT_EQ(OpenNumbers(), Range(0, 3)) << "the dots keep their look";
    // Opens the points on the screen; the records are written by the next key.
    field->OnChar(L'A');
    EXPECT_EQ(OpenNumbers(), Range(0, 39));
    field->OnChar(L'Z');
    EXPECT_EQ(Count("SND_BONUS_ON_PANEL"), 1);
    // A second manager reads the player's file anew, so the check covers what was saved and not
    // what is in memory.
    Kit::ProfileManager reread;
    reread.SetUser(L"MAPTEST");
    for (int level = 1; level <= 40; ++level)
        ASSERT_EQ(reread.mProfile.GetRecord(level).GetState(), 2) << "saved, level " << level;
    // With no level left the key still plays its sound.
    field->OnChar(L'N');
    EXPECT_EQ(Count("SND_RES_GENERATED"), 2) << "all finished: nothing changes";
}

// ---------------------------------------------------------------------------------------------
// The map screen.

class MapDlg : public MapFront
{
protected:
    // ShowMap only schedules the screen, and the fades bring it in. The result is null if
    // something else became current, which is why callers check it.
    Kit::MapDlg* Show(bool stopMusic = false)
    {
        router->ShowMap(stopMusic);
        FinishFades();
        return dynamic_cast<Kit::MapDlg*>(router->GetCurrentScreen());
    }
    // The briefing the router has scheduled, as a level number; 0 when none.
    int ScheduledBriefing()
    {
        // Both the kind and a waiting dialog are required, because the level index by itself may
        // be left from an earlier change.
        return router->mNextKind == Kit::DialogKind::LevelBriefing && router->mNextDialog ? router->mLevelIndex : 0;
    }
};

TEST_F(MapDlg, PrepareBuildsTheFieldUnderTheControlsAndTheTipsAbove)
{
    StoreFinished(4);
    // The summary is set to 0 although four levels are finished, so the 4 found below must have
    // been counted by Prepare.
    profiles.mProfile.SetFinishedCount(0);
    // Prepared without the router and not given to the application, so the test deletes it at the
    // end.
    auto* map = new Kit::MapDlg(&app);
    map->Prepare();
    ASSERT_NE(map->mMapField, nullptr);
    // The list runs from the bottom to the top: the field lies under the buttons, the tips over
    // everything.
    EXPECT_EQ(map->GetControls().front().Get(), static_cast<Kit::NControl*>(map->mMapField));
    EXPECT_EQ(map->GetControls().back().Get(), map->FindControl("idTipsField").Get());
    EXPECT_EQ(profiles.mProfile.GetFinishedCount(), 4u) << "the progress summary is stored";
    // Read back from the file by a separate manager.
    Kit::ProfileManager reread;
    reread.SetUser(L"MAPTEST");
    EXPECT_EQ(reread.mProfile.GetFinishedCount(), 4u) << "and saved";
    EXPECT_EQ(Count("SND_FON_MAP"), 1);
    EXPECT_EQ(music->started, std::vector<Kit::SongId>{0});
    // Prepared while the first map still exists. Song and loop are already running and must not be
    // started a second time.
    auto* again = new Kit::MapDlg(&app);
    again->Prepare();
    EXPECT_EQ(music->started.size(), 1u) << "the menu song goes on";
    EXPECT_EQ(Count("SND_FON_MAP"), 1) << "the loop goes on";
    delete again;
    delete map;
}

TEST_F(MapDlg, StartAndDoubleClicksOpenTheBriefing)
{
    struct Case
    {
        const char* what;
        int finished;
        int expected;
    };
    // Start opens the first unfinished level: 1 for a new player, 4 after three. With all 40 done
    // it stays at 40, since there is no level 41.
    for (const Case& c : {Case{"fresh", 0, 1}, Case{"three done", 3, 4}, Case{"all done", 40, 40}}) {
        SCOPED_TRACE(c.what);
        StoreFinished(c.finished);
        Kit::MapDlg* map = Show();
        ASSERT_NE(map, nullptr);
        Click(*map, "idStartGame");
        EXPECT_EQ(ScheduledBriefing(), c.expected);
        // Lets the scheduled change run out, so the next round does not find this round's briefing
        // still waiting.
        FinishFades();
    }
    StoreFinished(9);
    Kit::MapDlg* map = Show();
    Kit::NMapField& field = *map->mMapField;
    // One click on point 2 moves the selection away from the current point, so Start must open
    // level 3 and not level 10.
    for (const auto& dot : field.dots)
        if (dot->number == 2)
            field.OnMouseDown(dot->centerX, dot->centerY, 0, 1);
    Click(*map, "idStartGame");
    EXPECT_EQ(ScheduledBriefing(), 3);
    // The double click comes while level 3 is still scheduled and has to replace it with level 7.
    for (const auto& dot : field.dots)
        if (dot->number == 6)
            field.OnMouseDown(dot->centerX, dot->centerY, 0, 2);
    EXPECT_EQ(ScheduledBriefing(), 7) << "whatever was selected";
}

TEST_F(MapDlg, LockedPointsEnterAndEscapeDoNothing)
{
    Kit::MapDlg* map = Show();
    Kit::NMapField& field = *map->mMapField;
    // A new player has only point 0 open, so a double click on point 5 must not lead to a
    // briefing.
    for (const auto& dot : field.dots)
        if (dot->number == 5)
            field.OnMouseDown(dot->centerX, dot->centerY, 0, 2);
    map->OnKeyDown(27);
    map->OnKeyDown(13);
    EXPECT_EQ(router->mNextDialog, nullptr);
    EXPECT_EQ(router->GetCurrentScreen(), map);
}

TEST_F(MapDlg, TheValleysButtonNeedsAnExpertResultOnABoardLevel)
{
    // Expert results exist only on levels 10, 20, 30 and 40, which do not count for the valleys.
    // Level 1 is finished but not as expert.
    StoreStates({{1, 1}, {10, 2}, {20, 2}, {30, 2}, {40, 2}});
    Kit::MapDlg* map = Show();
    EXPECT_FALSE(map->mValleysButton->mVisible);
    // One expert result on level 4 is enough. The map is shown again because the one on screen was
    // built from the old results.
    StoreStates({{4, 2}});
    map = Show();
    EXPECT_TRUE(map->mValleysButton->mVisible);
    Click(*map, "idValleys");
    // Mode 0 is browsing, without the expert flag.
    EXPECT_EQ(router->mValleyMode, 0);
    EXPECT_FALSE(router->mExpertFlag);
    EXPECT_EQ(router->mNextKind, Kit::DialogKind::Valleys);
    auto* valleys = dynamic_cast<Kit::ValleysDlg*>(router->mNextDialog);
    ASSERT_NE(valleys, nullptr);
    EXPECT_EQ(valleys->mMode, 0);
    EXPECT_FALSE(valleys->mExpert);
    // The valleys screen's own tests bring it in; here the map stays.
    CancelNextScreen();
    // Works only because the schedule was cleared just before: Back is the next change the router
    // takes.
    Click(*map, "idBack");
    EXPECT_EQ(router->mNextKind, Kit::DialogKind::MainMenu);
}

// The Valleys button leaves the ribbon with the count of finished levels free, for counts of one
// and two digits.
TEST_F(MapDlg, TheValleysButtonLeavesTheRibbonFree)
{
    // One digit and two digits make ribbons of different widths. The 2 gives the results that make
    // the Valleys button appear, which is checked below.
    for (const int finished : {4, 39}) {
        SCOPED_TRACE(finished);
        StoreFinished(finished, 2);
        Kit::MapDlg* map = Show();
        ASSERT_TRUE(map->mValleysButton->mVisible);
        const Kit::RibbonTip& ribbon = map->mMapField->ribbon;
        ASSERT_TRUE(ribbon.visible);
        // The ribbon's position is its centre, so half the box is taken off to get the corner.
        const Kit::Rect box(int32_t(ribbon.positionX - ribbon.boxWidth / 2), int32_t(ribbon.positionY - ribbon.boxHeight / 2),
                            int32_t(ribbon.boxWidth), int32_t(ribbon.boxHeight));
        ASSERT_GT(box.mWidth, 0);
        // The button's own position is relative to its parent. Only the absolute one can be
        // compared with the ribbon's.
        const Kit::Point at = map->mValleysButton->GetAbsolutePos();
        const Kit::Rect button(at.mX, at.mY, map->mValleysButton->mWidth, map->mValleysButton->mHeight);
        const Kit::Rect overlap = box.Intersection(button);
        // An intersection without width or height is no overlap, so boxes that merely touch are
        // accepted.
        EXPECT_TRUE(overlap.mWidth <= 0 || overlap.mHeight <= 0)
            << "ribbon " << box.mX << "," << box.mY << " " << box.mWidth << "x" << box.mHeight << "; button " << button.mX
            << "," << button.mY << " " << button.mWidth << "x" << button.mHeight;
    }
}

// A screen takes no click until it has faded in: a press on the spot where the map's Start
// appears (the comics' Next sits there) while the map fades in starts nothing; once it has faded
// in, the same press opens the briefing.
TEST_F(MapDlg, TheMapTakesNoClickUntilItHasFadedIn)
{
    // The first map is brought in completely. The second is stopped when it has become the current
    // screen but is still fading in.
    Show();
    router->ShowMap(false);
    FinishFadeIn();
    auto* map = dynamic_cast<Kit::MapDlg*>(router->GetCurrentScreen());
    ASSERT_NE(map, nullptr);
    Kit::Widget& start = Control<Kit::ButtonWidget>(*map, "idStartGame");
    const Kit::Point at = start.GetAbsolutePos();
    // The middle of the button, in screen coordinates.
    const int32_t x = at.mX + start.mWidth / 2, y = at.mY + start.mHeight / 2;
    // Goes through the widget tree with move, press and release, unlike Click, because it is the
    // whole path of a real click that has to be closed during the fade.
    auto press = [&] {
        Tree().OnMouseMove(x, y);
        Tree().OnMouseDown(x, y, 1);
        Tree().OnMouseUp(x, y, 1);
    };
    // Makes sure that the fade is really running, or the presses below would test nothing.
    ASSERT_GT(Tree().mFadeTweener.GetTweenCount(), 0u) << "the map is still fading in";
    press();
    // Part of the fade later the screen must still be closed.
    Tree().mFadeTweener.Step(100);
    press();
    EXPECT_EQ(ScheduledBriefing(), 0);
    EXPECT_EQ(router->mNextDialog, nullptr);
    // The same press at the same spot now works, which also shows that the spot was right all
    // along.
    FinishFades();
    press();
    EXPECT_EQ(ScheduledBriefing(), 1);
}

TEST_F(MapDlg, TheTypedCodeTurnsTheDeveloperModeOn)
{
    // The buffer is global, so keys typed by an earlier test could still be in it.
    Kit::gTypedKeyBuffer.Clear();
    Kit::MapDlg* map = Show();
    // These keys have to be the last six typed, in this order.
    const std::vector<int> code = {'Q', 'W', 'R', 'T', '4', '7'};
    for (int key : code)
        map->OnKeyDown(key);
    EXPECT_TRUE(game.developer);
    EXPECT_EQ(Count("SND_VALLEY_HACK_STONES"), 1);
    game.developer = false;
    // The X sits in the middle, so the last six keys are W, R, X, T, 4, 7 and do not match.
    for (int key : {'Q', 'W', 'R', 'X', 'T', '4', '7'})
        map->OnKeyDown(key);
    EXPECT_FALSE(game.developer) << "a wrong key in between";
    // The whole code typed again works at once, whatever stands in the buffer before it.
    for (int key : code)
        map->OnKeyDown(key);
    EXPECT_TRUE(game.developer) << "again, the last six count";
    EXPECT_EQ(Count("SND_VALLEY_HACK_STONES"), 2);
    // Keys typed elsewhere (the pause menu shares the buffer) count together.
    game.developer = false;
    // Three keys go straight into the shared buffer and the other three through the map, and
    // together they make the code.
    for (int key : {'Q', 'W', 'R'})
        Kit::TypeCheatKey(key);
    for (int key : {'T', '4', '7'})
        map->OnKeyDown(key);
    EXPECT_TRUE(game.developer);
    // Characters reach the field's developer keys.
    map->OnChar(L'A');
    // The A key opens all the points, which needs both the developer mode just switched on and a
    // screen that passes characters on to its field.
    EXPECT_EQ(map->mMapField->CountOpenDots(), 40);
}

} // namespace
