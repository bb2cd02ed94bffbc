// The content check of the valley: level_valley.xml set up on a headless board in valley mode as
// the valley field sets it up, its "VALLEY" templates, the unlock lists of achievements.xml, and
// the pictures, texts, sounds and particle file the valley names.
#include "game/BoardTestSupport.h"

#include "game/LevelBoard.h"
#include "game/LevelData.h"
#include "game/Resources.h"
#include "game/items/LevelItem.h"
#include "game/managers/UnitsManager.h"

#include "ShippedContent.h"
#include "StringIds.h"

#include "dialogs/ProfileManager.h"
#include "duzeze/appframework/app/AppBase.h"
#include "duzeze/appframework/files/ImageLib.h"
#include "duzeze/appframework/graphics/Image.h"
#include "duzeze/appframework/resources/ResourceManager.h"
#include "platform/win/MessageBox.h"
#include "tavro/EventsManager.h"
#include "tavro/FatalDataError.h"
#include "tavro/XmlLoad.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kColumns = 64;
constexpr int kRows = 44;

// The levels played on a board (the tenth of each episode is the blast game).
std::vector<int> BoardLevels()
{
    std::vector<int> levels;
    for (int level = 1; level <= 39; ++level)
        if (level % 10 != 0) levels.push_back(level);
    return levels;
}

class ContentValley : public contenttest::ShippedContent
{
protected:
    std::set<std::string> strings;
    Kit::SharedPtr<LevelData> data = Kit::MakeShared<LevelData>();
    std::vector<std::vector<Kit::AchievementPair>> achievements;

    ContentValley()
    {
        Kit::ResourceManager& rm = *app.mResourceManager;
        // What the game holds when the valley opens: the groups loaded at start-up that the board
        // and its items draw from, and the valley's own group.
        for (const char* group : {"INGAME_INTERFACE", "LEVELS_SHARED", "EP01", "LEVEL_VALLEY"})
            EXPECT_TRUE(rm.LoadResources(group)) << group << ": " << rm.GetErrorText();
        strings = contenttest::StringIdsOfBothTables(app);
        EXPECT_TRUE(data->Load("level_valley")) << data->error;
        pugi::xml_document document;
        EXPECT_TRUE(Kit::LoadXmlDocument(document, "res/xml/levels/achievements.xml"));
        achievements = Kit::ProfileManager::ReadAchievements(document);
    }

    // The valley on a showcase board: 64 x 44 cells, level -1, as the valley field sets it up.
    std::unique_ptr<Kit::LevelBoard> MakeBoard()
    {
        Kit::GetEventsManager()->Clear();
        auto board = std::make_unique<Kit::LevelBoard>();
        board->valleyMode = true;
        board->SetBounds(0, 54, 1024, 714);
        board->Init(kColumns, kRows, -1, data);
        return board;
    }

    static Kit::SharedPtr<Kit::LevelItem> ItemNamed(Kit::LevelBoard& board, const std::string& name)
    {
        for (const auto& item : board.items)
            if (item->name == name) return item;
        return Kit::SharedPtr<Kit::LevelItem>();
    }

    // The names of the templates of the document's templates element of that episode.
    std::set<std::string> EpisodeTemplateNames(const std::string& episode) const
    {
        std::set<std::string> names;
        for (pugi::xml_node group : data->templateDocument->child("root").children("templates")) {
            if (episode != group.attribute("episode").value()) continue;
            for (const pugi::xpath_node& found : group.select_nodes(".//template"))
                names.insert(found.node().attribute("name").value());
        }
        return names;
    }

    // The last "new" of every base over the board levels, in level order.
    std::map<std::string, std::string> FinalUnlocks() const
    {
        std::map<std::string, std::string> last;
        for (int level : BoardLevels())
            for (const auto& pair : achievements[size_t(level)])
                last[pair.base] = pair.newer;
        return last;
    }
};

TEST_F(ContentValley, TheValleySetsUpOnAShowcaseBoard)
{
    EXPECT_EQ("LEVEL_VALLEY", data->resSection);
    EXPECT_EQ("VALLEY", data->episodeSection);
    EXPECT_TRUE(data->roadPoints.empty()) << "the valley has no road";
    ASSERT_EQ(size_t(kRows), data->passabilityRows.size());
    for (const std::string& row : data->passabilityRows)
        EXPECT_EQ(size_t(kColumns), row.size());

    std::unique_ptr<Kit::LevelBoard> board;
    ASSERT_NO_THROW(board = MakeBoard());
    EXPECT_EQ(-1, board->levelIndex);
    EXPECT_TRUE(board->road.sections.empty());
    ASSERT_TRUE(board->GetUnitsManager());
    EXPECT_EQ(10u, board->GetUnitsManager()->units.size()) << "the castle's ten workers";

    // The four sculptures of 11 cels (frames 0 to 10), starting at frame 0.
    for (int s = 1; s <= 4; ++s) {
        const std::string name = "sculpture_" + std::to_string(s);
        Kit::SharedPtr<Kit::LevelItem> sculpture = ItemNamed(*board, name);
        ASSERT_TRUE(sculpture) << name;
        EXPECT_EQ("obstacle", sculpture->templateType) << name;
        EXPECT_EQ("sculpture", sculpture->templateSubtype) << name;
        EXPECT_EQ(0, sculpture->frame) << name;
        ASSERT_TRUE(sculpture->image) << name;
        EXPECT_EQ(11, sculpture->image->mNumCols * sculpture->image->mNumRows) << name;
        EXPECT_TRUE(strings.count(sculpture->GetAttribute("text"))) << name;
    }

    // One legate with a text of its own; shrubs that refill; fish; the bird's template.
    int legates = 0, bushes = 0;
    for (const auto& item : board->items) {
        if (item->templateType == "animation" && item->templateSubtype == "legate") {
            ++legates;
            EXPECT_TRUE(strings.count(item->GetAttribute("text"))) << item->GetAttribute("text");
        }
        bushes += item->templateType == "res_generator" && item->templateSubtype == "bush";
    }
    EXPECT_EQ(1, legates);
    EXPECT_GE(bushes, 3);
    EXPECT_FALSE(board->fishAnimations.empty());
    EXPECT_TRUE(data->templates.Find("bird"));
    EXPECT_TRUE(data->templates.Find("fishes1"));
}

TEST_F(ContentValley, EveryBoardLevelUnlocksAValleyItemWithAValleyTemplate)
{
    auto board = MakeBoard();
    const std::set<std::string> valleyTemplates = EpisodeTemplateNames("VALLEY");
    std::map<std::string, int> unlocksOfBase;
    std::set<std::string> newNames;
    for (int level : BoardLevels()) {
        SCOPED_TRACE("level " + std::to_string(level));
        const auto& list = achievements[size_t(level)];
        EXPECT_FALSE(list.empty());
        for (const auto& pair : list) {
            SCOPED_TRACE(pair.base + " -> " + pair.newer);
            ++unlocksOfBase[pair.base];
            EXPECT_TRUE(newNames.insert(pair.newer).second) << "a template that replaces two things";
            Kit::SharedPtr<Kit::LevelItem> base = ItemNamed(*board, pair.base);
            ASSERT_TRUE(base) << "the base is no item of the valley";
            EXPECT_TRUE(valleyTemplates.count(pair.newer)) << "the new is no template of the valley's element";
            Kit::SharedPtr<ItemTemplate> made = data->templates.Find(pair.newer);
            ASSERT_TRUE(made);
            const std::string type = base->templateType;
            EXPECT_TRUE(type == "building" || type == "bridge" || type == "artefakt") << type;
            EXPECT_EQ(type, made->GetType());
            if (type == "bridge") {
                EXPECT_FALSE(base->GetAttribute("frame").empty());
            }
            EXPECT_TRUE(strings.count(made->GetAttribute("text"))) << made->GetAttribute("text");
        }
    }
    // Nothing outside the board levels; a base unlocked a second time (the update path).
    for (int level : {0, 10, 20, 30, 40})
        EXPECT_TRUE(achievements[size_t(level)].empty()) << level;
    int twice = 0;
    for (const auto& [base, count] : unlocksOfBase)
        twice += count > 1;
    EXPECT_GE(twice, 1);
}

// Each episode rebuilds at least one house (a production building the workers serve), mends a
// bridge and uncovers a relic; among the houses are building sites.
TEST_F(ContentValley, EachEpisodeRebuildsAHouseMendsABridgeAndUncoversARelic)
{
    int sites = 0;
    for (int episode = 0; episode < 4; ++episode) {
        SCOPED_TRACE("episode " + std::to_string(episode + 1));
        std::map<std::string, int> kinds;
        for (int level = episode * 10 + 1; level <= episode * 10 + 9; ++level)
            for (const auto& pair : achievements[size_t(level)]) {
                Kit::SharedPtr<ItemTemplate> made = data->templates.Find(pair.newer);
                ASSERT_TRUE(made) << pair.newer;
                const std::string type = made->GetType();
                if (type != "building") {
                    ++kinds[type];
                    continue;
                }
                // A house names itself, shows its upgrade effect at its own point and, finished,
                // produces a resource at its free start cell.
                EXPECT_FALSE(made->GetAttribute("effect_x").empty()) << pair.newer;
                EXPECT_FALSE(made->GetAttribute("effect_y").empty()) << pair.newer;
                const std::string status = made->GetGameValue("status");
                if (status == "place") {
                    ++sites;
                    continue;
                }
                EXPECT_EQ("normal", status) << pair.newer;
                Kit::SharedPtr<ItemTemplate> product = data->templates.Find(made->GetGameValue("resources"));
                ASSERT_TRUE(product) << pair.newer << " makes nothing";
                EXPECT_EQ("resource", product->GetType()) << pair.newer;
                EXPECT_GT(made->GetGameValueInt("gen_time"), 0) << pair.newer;
                ++kinds["house"];
            }
        EXPECT_GE(kinds["house"], 1);
        EXPECT_GE(kinds["bridge"], 1);
        EXPECT_GE(kinds["artefakt"], 1);
    }
    EXPECT_GE(sites, 1);
}

// Every item stands within reach of the castle's workers, before any level and with every level
// unlocked (each ruin replaced by its last house on its cell, each bridge gone from its ford),
// and every house's start cell, where its goods appear, is free reachable ground.
TEST_F(ContentValley, EveryItemIsWithinTheWorkersReach)
{
    auto board = MakeBoard();
    const auto reachable = [&board](const char* when) {
        board->RecomputeAccessibility();
        for (const auto& item : board->items) {
            if (item->templateSubtype == "castle" || item->tiles.empty()) continue;
            if (item->templateType == "bridge" && item->actionDone) continue;
            EXPECT_TRUE(item->IsAccessible()) << when << ": " << item->name << " at (" << item->cellColumn << ", "
                                              << item->cellRow << ")";
            if (item->templateType != "building") continue;
            const int row = item->cellRow + item->GetGameValueInt("start_y");
            const int column = item->cellColumn + item->GetGameValueInt("start_x");
            EXPECT_TRUE(board->IsCellKind(row, column, 1) && board->waveChecker.IsReached(row, column))
                << when << ": the start cell of " << item->name;
        }
    };
    reachable("before any level");

    for (const auto& [base, newer] : FinalUnlocks()) {
        Kit::SharedPtr<Kit::LevelItem> old = ItemNamed(*board, base);
        ASSERT_TRUE(old) << base;
        if (old->templateType == "building") {
            Kit::SharedPtr<Kit::LevelItem> house = board->CreateLevelItem(newer);
            house->SetCell(old->cellColumn, old->cellRow);
            board->RemoveItem(old);
            board->QueueNewItem(house);
        } else if (old->templateType == "bridge") {
            old->CompleteAction();
            board->RemoveItem(old);
        }
    }
    board->FlushNewItems();
    reachable("with every level unlocked");
    // The mended bridges open the fords: the southern meadow is reached across the river.
    for (const auto& item : board->items)
        if (item->templateType == "bridge") {
            EXPECT_TRUE(item->actionDone) << item->name;
            EXPECT_EQ(item->GetAttributeInt("frame") + 1, item->frame) << item->name;
        }
}

// The pictures, texts, sounds and particle file the valley field and its items name.
TEST_F(ContentValley, EveryPictureTextSoundAndEffectItNamesExists)
{
    // Every picture of the valley's templates is loaded when the valley opens.
    for (const std::string& name : EpisodeTemplateNames("VALLEY")) {
        Kit::SharedPtr<ItemTemplate> t = data->templates.Find(name);
        ASSERT_TRUE(t) << name;
        for (const char* key : {"image", "image2", "animation", "unit_animation", "doors_image"}) {
            const std::string id = t->GetAttribute(key);
            if (!id.empty()) {
                EXPECT_TRUE(LookupImage(id, false)) << name << " " << key << " " << id;
            }
        }
    }
    Kit::Image* background = LookupImage(data->bgImageId, false);
    Kit::Image* mask = LookupImage(data->bgAlphaImageId, false);
    ASSERT_TRUE(background && mask);
    EXPECT_EQ(1024, background->mWidth);
    EXPECT_EQ(714, background->mHeight);
    EXPECT_EQ(512, mask->mWidth);
    EXPECT_EQ(357, mask->mHeight);
    // The tooltip's pictures and font, the workers' two looks (8 directions; row 5 is used).
    for (const char* id : {"IMG_II_TIPS_BG", "IMG_II_TIPS_RED_BG"})
        EXPECT_TRUE(LookupImage(id, false)) << id;
    for (const char* id : {"IMG_SH_PERS_WORKER_BUILD", "IMG_SH_PERS_PORTER_HAPPY"}) {
        Kit::Image* worker = LookupImage(id, false);
        ASSERT_TRUE(worker) << id;
        EXPECT_EQ(8, worker->mNumRows) << id;
    }
    const auto& fonts = app.mResourceManager->GetFontMap();
    for (const char* id : {"FONT_INGAME_TASK_10", "FONT_MENU_BROWN_14"})
        EXPECT_TRUE(fonts.count(id)) << id;
    const auto& sounds = app.mResourceManager->GetSoundMap();
    for (const char* id : {"SND_VALLEY_S_PART", "SND_HAPPY", "SND_VALLEY_S_FINAL", "SND_VALLEY_ITEM_NEW",
                           "SND_VALLEY_HACK_STONES", "SND_UPGRADE_COMPLETE"})
        EXPECT_TRUE(sounds.count(id)) << id;
    for (const char* id : {"GAME_ROAD_BLOCKED", "GAME_SCULPTURE_INPROGRESS", "HEAD_COLOR", "LINES_COLOR", "VALLEY_SCORE",
                           "VALLEY_EXPERT_RIBBON", "VALLEY_NEW_RIBBON"})
        EXPECT_TRUE(strings.count(id)) << id;
    // The score follows its label after a space, in both languages.
    for (const char* table : {"res\\xml\\string.xml", "res\\xml\\string_rus.xml"}) {
        ASSERT_TRUE(app.LoadPropertiesFile(table, true)) << table;
        const std::wstring label = app.GetString("VALLEY_SCORE", L"");
        ASSERT_FALSE(label.empty()) << table;
        EXPECT_EQ(L' ', label.back()) << table;
        app.mStringProperties.clear();
    }
    EXPECT_TRUE(fs::exists("res/fx/StatueBorn.pyro"));
}

// The valley's water mask lies on the cells its passability rows mark "0" and on no other: the
// moving water is where the workers cannot walk, and the fords under the bridges are dry.
TEST_F(ContentValley, TheWaterMaskAgreesWithThePassabilities)
{
    ImageLib::ImagePtr picture = ImageLib::ReadPNGImage("res/images/valley/valley_bg_alpha.png");
    ASSERT_TRUE(picture);
    ASSERT_EQ(512, picture->mWidth);
    constexpr int cell = 8;
    std::vector<int> water(size_t(kRows * kColumns), 0);
    for (int y = 0; y < picture->mHeight && y / cell < kRows; ++y)
        for (int x = 0; x < picture->mWidth; ++x)
            if ((picture->mBits[size_t(y) * size_t(picture->mWidth) + size_t(x)] & 0xFF) >= 128)
                ++water[size_t(y / cell) * kColumns + size_t(x / cell)];
    int blockedCells = 0;
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c) {
            const bool blocked = data->passabilityRows[size_t(r)][size_t(c)] == '0';
            blockedCells += blocked;
            const int pixels = water[size_t(r) * kColumns + size_t(c)];
            EXPECT_TRUE(blocked || pixels == 0) << "water on the free cell " << c << "," << r;
            EXPECT_TRUE(!blocked || pixels > 0) << "no water on the blocked cell " << c << "," << r;
        }
    EXPECT_GT(blockedCells, 0);
}

} // namespace
