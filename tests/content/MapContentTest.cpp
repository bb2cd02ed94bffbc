// The content check of the world map: the map file's 40 points inside the picture and clear of
// the screen's buttons and ribbon, its decorations made from templates of the "different" group
// without an episode, the pictures of the map and the briefing, the fonts and the strings of the
// map, the briefing and the statistics in both string tables.
#include "dialogs/Dot.h"
#include "dialogs/NMapField.h"
#include "game/LevelData.h"
#include "game/TemplateMap.h"
#include "game/items/LevelItem.h"

#include "StringIds.h"

#include "duzeze/appframework/app/AppBase.h"
#include "duzeze/appframework/core/Buffer.h"
#include "duzeze/appframework/files/PropertiesParser.h"
#include "duzeze/appframework/graphics/Image.h"
#include "duzeze/appframework/graphics/MemoryImage.h"
#include "duzeze/appframework/resources/ResourceManager.h"
#include "platform/win/MessageBox.h"
#include "tavro/FatalDataError.h"
#include "tavro/XmlLoad.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

class ContentMap : public testing::Test
{
protected:
    fs::path previous = fs::current_path();
    Kit::AppBase app;
    Kit::FatalDataErrorHook previousHook = nullptr;
    std::set<std::string> strings;

    ContentMap()
    {
        fs::current_path(QUORVALE_SOURCE_DIR);
        plat::SetMessageBoxHandler([](const std::string&, const std::string&, unsigned) { return plat::IDOK; });
        previousHook = Kit::SetFatalDataErrorHook(&Kit::ThrowFatalDataError);
        EXPECT_TRUE(app.mResourceManager->ParseManifestFile("res\\xml\\resources.xml"));
        strings = contenttest::StringIdsOfBothTables(app);
    }
    ~ContentMap() override
    {
        Kit::SetFatalDataErrorHook(previousHook);
        plat::SetMessageBoxHandler(nullptr);
        fs::current_path(previous);
    }
    Kit::Image* Loaded(const std::string& id) { return app.mResourceManager->GetImage(id).GetImage(); }
};

TEST_F(ContentMap, ThePointsLieOnThePictureClearOfTheButtonsAndTheDecorationsAreTemplates)
{
    ASSERT_TRUE(app.mResourceManager->LoadResources("MAP_MENU")) << app.mResourceManager->GetErrorText();
    Kit::Image* picture = Loaded("IMAGE_MAP_BG");
    Kit::Image* checks = Loaded("IMAGE_MAP_CHECKS");
    ASSERT_TRUE(picture && checks);
    EXPECT_EQ(picture->mWidth, 1024);
    EXPECT_EQ(picture->mHeight, 714);
    EXPECT_EQ(checks->mNumCols * checks->mNumRows, 4) << "open, finished, expert, expert on a blast level";

    pugi::xml_document document;
    ASSERT_TRUE(Kit::LoadXmlDocument(document, "res/xml/levels/map.xml"));
    const Kit::MapFileContent map = Kit::NMapField::ReadMapDocument(document);
    ASSERT_EQ(map.points.size(), 40u);
    for (const pugi::xml_node& point : document.child("map").child("dots").children())
        EXPECT_STREQ(point.name(), "point");
    for (size_t i = 0; i < map.points.size(); ++i) {
        const auto [x, y] = map.points[i];
        SCOPED_TRACE("point " + std::to_string(i));
        EXPECT_GE(x, 60.0f) << "room for the checks picture on the left";
        EXPECT_LT(x, 1024.0f - 30.0f);
        EXPECT_GE(y, 48.0f);
        EXPECT_LT(y, 714.0f);
        // The point's box in screen rows: from y + 54 - 48 by the checks cel's height + 10; the
        // buttons' row and the ribbon (at 717) begin at 700.
        const int boxBottom = int(y) + 54 - 48 + checks->GetCelHeight() + 10;
        EXPECT_LE(boxBottom, 700);
        for (size_t j = 0; j < i; ++j) {
            const float dx = x - map.points[j].first, dy = y - map.points[j].second;
            EXPECT_GE(dx * dx + dy * dy, 50.0f * 50.0f) << "apart from point " << j;
        }
    }

    // Decorations: 40 to 60, each a template of "different" without an episode that makes an item.
    EXPECT_GE(map.decorations.size(), 40u);
    EXPECT_LE(map.decorations.size(), 60u);
    pugi::xml_document templates;
    ASSERT_TRUE(Kit::LoadXmlDocument(templates, "res/xml/levels/templates.xml"));
    std::set<std::string> shared, levelNames;
    for (const pugi::xml_node& group : templates.child("root").children("templates")) {
        for (const pugi::xml_node& kind : group.children())
            for (const pugi::xml_node& entry : kind.children("template")) {
                const std::string name = entry.attribute("name").value();
                if (group.attribute("episode").empty() && std::string(kind.name()) == "different")
                    shared.insert(name);
                else
                    levelNames.insert(name);
            }
    }
    LevelData data;
    ASSERT_TRUE(LoadTemplates(data));
    for (const auto& decoration : map.decorations) {
        SCOPED_TRACE(decoration.name);
        EXPECT_TRUE(shared.count(decoration.name));
        EXPECT_FALSE(levelNames.count(decoration.name)) << "no level template of that name";
        EXPECT_GE(decoration.x, 0);
        EXPECT_LT(decoration.x, LevelData::kGridColumns);
        EXPECT_GE(decoration.y, 0);
        EXPECT_LT(decoration.y, LevelData::kGridRows);
        Kit::SharedPtr<Kit::LevelItem> item = FindTemplate(data, nullptr, false, decoration.name);
        ASSERT_TRUE(item);
        EXPECT_TRUE(item->templateType == "tree" || item->templateType == "obstacle") << item->templateType;
        EXPECT_NE(item->image, nullptr) << "its picture is in the map's group";
    }
}

// The map picture's path runs through the points in their order, and each point's mark (every
// look) is centred on its point: the checks cel drawn where the map point draws it, its covered
// pixels' middle within a pixel and a half of the point, so that the path runs through the mark.
TEST_F(ContentMap, ThePathRunsThroughThePointsAndEachMarkSitsOnItsPoint)
{
    pugi::xml_document document;
    ASSERT_TRUE(Kit::LoadXmlDocument(document, "res/xml/levels/map.xml"));
    const Kit::MapFileContent map = Kit::NMapField::ReadMapDocument(document);
    ASSERT_EQ(map.points.size(), 40u);

    std::ifstream file("tools/imagegen/art/images/map/map_bg.svg");
    std::stringstream source;
    source << file.rdbuf();
    const std::string svg = source.str();
    const size_t comment = svg.find("The path between the points");
    ASSERT_NE(comment, std::string::npos) << "the map picture's source draws the path between the points";
    const size_t start = svg.find("d=\"", comment) + 3;
    std::istringstream path(svg.substr(start, svg.find('"', start) - start));
    std::vector<std::pair<float, float>> vertices;
    for (std::string word; path >> word;) {
        float x = 0, y = 0;
        ASSERT_EQ(std::sscanf(word.c_str() + 1, "%f,%f", &x, &y), 2) << word;
        vertices.emplace_back(x, y);
    }
    ASSERT_EQ(vertices.size(), map.points.size()) << "one vertex of the path per point";
    for (size_t i = 0; i < vertices.size(); ++i) {
        EXPECT_NEAR(vertices[i].first, map.points[i].first, 0.5f) << "point " << i + 1;
        EXPECT_NEAR(vertices[i].second, map.points[i].second, 0.5f) << "point " << i + 1;
    }

    ASSERT_TRUE(app.mResourceManager->LoadResources("MAP_MENU")) << app.mResourceManager->GetErrorText();
    ASSERT_TRUE(app.mResourceManager->LoadResources("INGAME_INTERFACE")) << app.mResourceManager->GetErrorText();
    auto* checks = dynamic_cast<Kit::MemoryImage*>(Loaded("IMAGE_MAP_CHECKS"));
    ASSERT_NE(checks, nullptr);
    // The map point draws its cel from 29 pixels left of its box (MapDot's tests hold it there).
    const int px = 300, py = 300;
    const Kit::Dot dot(0, px, py);
    const int celWidth = checks->GetCelWidth(), celHeight = checks->GetCelHeight();
    for (int cel = 0; cel < 4; ++cel) {
        double sumX = 0, sumY = 0, count = 0;
        for (int y = 0; y < celHeight; ++y)
            for (int x = 0; x < celWidth; ++x)
                if ((checks->GetPixels()[size_t(y) * size_t(checks->mWidth) + size_t(cel * celWidth + x)] >> 24) >= 0x80) {
                    sumX += x, sumY += y;
                    ++count;
                }
        ASSERT_GT(count, 0) << "cel " << cel;
        const double x = dot.x - 29 + sumX / count + 0.5, y = dot.y + sumY / count + 0.5;
        EXPECT_LE(std::hypot(x - px, y - py), 1.5) << "cel " << cel << "'s mark is centred at " << x << ", " << y;
    }
}

// The path (drawn through the points in their order, the test above holds it there) never doubles
// back on itself: it turns by at most 150 degrees at a point, and any two of its legs that do not
// meet at a point keep 40 pixels apart (the track is 9 pixels wide).
TEST_F(ContentMap, ThePathNeverDoublesBack)
{
    pugi::xml_document document;
    ASSERT_TRUE(Kit::LoadXmlDocument(document, "res/xml/levels/map.xml"));
    const std::vector<std::pair<float, float>> p = Kit::NMapField::ReadMapDocument(document).points;
    ASSERT_EQ(p.size(), 40u);
    const double sharpest = std::cos(150.0 * 3.14159265358979 / 180.0);
    for (size_t i = 1; i + 1 < p.size(); ++i) {
        const double ux = p[i].first - p[i - 1].first, uy = p[i].second - p[i - 1].second;
        const double vx = p[i + 1].first - p[i].first, vy = p[i + 1].second - p[i].second;
        EXPECT_GE((ux * vx + uy * vy) / (std::hypot(ux, uy) * std::hypot(vx, vy)), sharpest)
            << "the path turns back at point " << i + 1 << " (" << p[i].first << ", " << p[i].second << ")";
    }
    // The distance of a point from a leg.
    const auto fromLeg = [&](std::pair<float, float> q, size_t leg) {
        const double ax = p[leg].first, ay = p[leg].second;
        const double dx = p[leg + 1].first - ax, dy = p[leg + 1].second - ay;
        const double t = std::clamp(((q.first - ax) * dx + (q.second - ay) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
        return std::hypot(ax + t * dx - q.first, ay + t * dy - q.second);
    };
    for (size_t a = 0; a + 1 < p.size(); ++a)
        for (size_t b = a + 2; b + 1 < p.size(); ++b) {
            // Two legs that do not cross are nearest at one of their ends.
            const auto side = [&](size_t from, std::pair<float, float> q) {
                return (p[from + 1].first - p[from].first) * (q.second - p[from].second) -
                       (p[from + 1].second - p[from].second) * (q.first - p[from].first);
            };
            const bool cross = side(a, p[b]) * side(a, p[b + 1]) < 0 && side(b, p[a]) * side(b, p[a + 1]) < 0;
            const double nearest =
                cross ? 0.0 : std::min({fromLeg(p[a], b), fromLeg(p[a + 1], b), fromLeg(p[b], a), fromLeg(p[b + 1], a)});
            EXPECT_GE(nearest, 40.0) << "the legs from point " << a + 1 << " and from point " << b + 1 << " come within "
                                     << nearest << " pixels";
        }
}

TEST_F(ContentMap, PicturesFontsAndStringsExist)
{
    ASSERT_TRUE(app.mResourceManager->LoadResources("MAP_MENU")) << app.mResourceManager->GetErrorText();
    ASSERT_TRUE(app.mResourceManager->LoadResources("LEVEL_LOAD_MENU")) << app.mResourceManager->GetErrorText();
    ASSERT_TRUE(app.mResourceManager->LoadResources("INGAME_INTERFACE")) << app.mResourceManager->GetErrorText();
    for (const char* id : {"IMAGE_MAP_BG", "IMAGE_MAP_ALPHA", "IMAGE_MAP_CHECKS", "IMAGE_MAP_ARROW",
                           "IMAGE_II_SEL_SMALL", "IMG_II_TIPS_BG", "IMAGE_LLOAD_MINIGAME_TUTORIAL"})
        EXPECT_NE(Loaded(id), nullptr) << id;
    Kit::Image* alpha = Loaded("IMAGE_MAP_ALPHA");
    ASSERT_NE(alpha, nullptr);
    EXPECT_EQ(alpha->mWidth * 2, 1024) << "doubled to the picture";
    EXPECT_EQ(alpha->mHeight * 2, 714);
    EXPECT_EQ(Loaded("IMAGE_LLOAD_MINIGAME_TUTORIAL")->mNumCols, 8) << "five pages' pictures and three more colours to collect";
    Kit::Image* first = Loaded("IMAGE_MAP_CAUSTIC_1");
    ASSERT_NE(first, nullptr);
    for (int k = 1; k <= 32; ++k) {
        Kit::Image* frame = Loaded("IMAGE_MAP_CAUSTIC_" + std::to_string(k));
        ASSERT_NE(frame, nullptr) << k;
        EXPECT_EQ(frame->mWidth, first->mWidth) << k;
        EXPECT_EQ(frame->mHeight, first->mHeight) << k;
    }
    for (const char* id : {"FONT_MENU_BROWN_14", "FONT_INGAME_TASK_10"})
        EXPECT_NE(app.mResourceManager->GetFont(id), nullptr) << id;
    for (const char* id :
         {"MAP_LEVELNUMBER_RIBBON", "TOOLTIP_EPISODE_INDEX", "TOOLTIP_LEVEL_INDEX", "TOOLTIP_LEVEL_EXPERT",
          "TOOLTIP_LEVEL_INCOMPLETE", "TIP_TIME", "TIP_TIME_MINUTES", "TIP_TIME_SECONDS", "TIP_SCORE",
          "LOADING_LEVEL_NUMBER", "LOADING_MINIGAME", "CLICK_TO_CONTINUE_2", "BLAST_LOAD_1", "BLAST_LOAD_2",
          "BLAST_LOAD_3", "BLAST_LOAD_4", "BLAST_LOAD_5", "GEMS_COUNT", "BOMBS_COUNT", "GAME_TIME",
          "LEVEL_NOT_AVAILABLE", "HEAD_COLOR", "LINES_COLOR"})
        EXPECT_TRUE(strings.count(id)) << id;
    for (const char* sound : {"SND_MAP_POINT_SEL", "SND_MAP_POINT_CLICK", "SND_BONUS_ON_PANEL", "SND_RES_GENERATED",
                              "SND_FON_MAP", "SND_STATISTICS", "SND_STAMP", "SND_VALLEY_HACK_STONES"})
        EXPECT_TRUE(app.mResourceManager->GetSoundMap().count(sound)) << sound;
}

} // namespace
