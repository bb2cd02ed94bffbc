// The content check of the level files: every level of res/xml/levels is loaded as the program
// loads it, set up on a headless board, and checked for what would break or spoil a level; the
// first fault is reported with its file.
#include "game/BoardTestSupport.h"

#include "game/ItemFactory.h"
#include "game/LevelBoard.h"
#include "game/LevelData.h"
#include "game/Probability.h"
#include "game/Resources.h"
#include "game/TutorialTask.h"
#include "game/items/Animal.h"
#include "game/items/LevelItem.h"
#include "game/interface/EffectsLayer.h"
#include "game/interface/ProgressButtonBar.h"
#include "game/items/buildings/Building.h"
#include "game/managers/BrokeManager.h"

#include "ShippedContent.h"

#include "tools/levelgen/Generator.h"
#include "StringIds.h"

#include "duzeze/appframework/app/AppBase.h"
#include "duzeze/appframework/core/Buffer.h"
#include "duzeze/appframework/core/Common.h"
#include "duzeze/appframework/files/ImageLib.h"
#include "duzeze/appframework/files/PropertiesParser.h"
#include "duzeze/appframework/graphics/Graphics.h"
#include "duzeze/appframework/graphics/Image.h"
#include "duzeze/appframework/graphics/MemoryImage.h"
#include "duzeze/appframework/raster/TriangleFill.h"
#include "duzeze/appframework/resources/ResourceManager.h"
#include "platform/win/MessageBox.h"
#include "tavro/EventsManager.h"
#include "tavro/FatalDataError.h"
#include "tavro/XmlLoad.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kColumns = 64;
constexpr int kRows = 44;
constexpr double kLongestRoad = 2700.0; // 450 samples of 6 pixels

// A number written with a leading zero (read with base 0 it would be octal, or 0).
bool ZeroPadded(const std::string& text)
{
    size_t i = text.find_first_not_of(" \t\r\n");
    if (i == std::string::npos) return false;
    if (text[i] == '+' || text[i] == '-') ++i;
    return i + 1 < text.size() && text[i] == '0' && std::isdigit(static_cast<unsigned char>(text[i + 1]));
}

using contenttest::PlayedLevelName;


// The first fault of the building and generator templates of a level's episode: upgrade steps
// that lead nowhere, statuses the buildings do not know, products that are no resource, weights
// that cannot be drawn, and castle stages that would move the workers' start cell.
std::string BuildingTemplateFault(const LevelData& level)
{
    const auto& table = level.templates;
    for (const auto& [name, t] : table) {
        const std::string type = t->GetType();
        const std::string next = t->GetGameValue("next_level");
        if (!next.empty() && !table.Find(next))
            return "the template " + name + " names the next level " + next + ", which is no template";
        if (type == "building") {
            const std::string status = t->GetGameValue("status");
            if (status != "broken" && status != "place" && status != "normal")
                return "the building " + name + " has the status \"" + status + "\"";
        }
        if (type == "building" || type == "res_generator") {
            std::vector<std::string> products;
            Kit::SplitList(t->GetGameValue("resources"), products);
            // A bonus generator makes bonuses, every other maker resources.
            const bool bonuses = type == "res_generator" && t->GetSubtype() == "bonusgen";
            for (const std::string& product : products) {
                Kit::SharedPtr<ItemTemplate> made = table.Find(product);
                if (!made) return "the template " + name + " makes " + product + ", which is no template";
                if (bonuses && made->GetType() != "bonus")
                    return "the bonus generator " + name + " makes " + product + ", which is no bonus";
                if (!bonuses && made->GetType() != "resource")
                    return "the template " + name + " makes " + product + ", which is no resource";
            }
            if (type == "res_generator") {
                std::vector<int32_t> weights;
                Kit::SplitIntList(t->GetGameValue("probabilities"), weights);
                if (weights.size() != products.size())
                    return "the generator " + name + " has " + std::to_string(products.size()) +
                           " resources and " + std::to_string(weights.size()) + " probabilities";
                for (int32_t w : weights)
                    if (w < 0) return "the generator " + name + " has a negative probability";
            }
        }
        if (type == "building" && t->GetSubtype() == "castle" && !next.empty()) {
            Kit::SharedPtr<ItemTemplate> stage = table.Find(next);
            if (stage->tiles != t->tiles || stage->GetGameValueInt("start_x") != t->GetGameValueInt("start_x") ||
                stage->GetGameValueInt("start_y") != t->GetGameValueInt("start_y"))
                return "the castle stages " + name + " and " + next + " differ in footprint or start cell";
        }
    }
    return "";
}

// The cel grid of a strip as the manifest gives it.
struct StripLayout
{
    int rows = 1;
    int columns = 1;
};

// The first fault of the bird's and the fish's settings of a level's episode: a missing "bird" or
// "fishes1" template, or a bird or shadow strip that is not 4 rows (one per route) of at least 3
// frames (frame 2 is the glide).
std::string BirdAndFishFault(const LevelData& level, const std::map<std::string, StripLayout>& strips)
{
    for (const std::string name : {"bird", "fishes1"})
        if (!level.templates.Find(name)) return "the episode has no template \"" + name + "\"";
    const Kit::SharedPtr<ItemTemplate> bird = level.templates.Find("bird");
    for (const std::string key : {"image", "image_shadow"}) {
        const std::string id = bird->GetAttribute(key);
        const auto found = strips.find(id);
        if (found == strips.end()) return "the bird's " + key + " \"" + id + "\" is no image of the manifest";
        const StripLayout& layout = found->second;
        if (layout.rows != 4 || layout.columns < 3)
            return "the bird's strip " + id + " has " + std::to_string(layout.rows) + " rows of " +
                   std::to_string(layout.columns) + " frames, not 4 rows of 3";
    }
    return "";
}

// The first fault of the level's help list and tutorial steps: a help tag that names no item of
// the level, an arrow tag (other than "animal") that names neither an item of the level nor what
// one of its buildings or generators makes at any stage it reaches, an arrow side other than
// "right", "left" and "bottom", and a road arrow on a level whose road has no empty section.
std::string TutorialAndHelpFault(const LevelData& level)
{
    std::set<std::string> tags, madeTags;
    for (const auto& record : level.itemRecords) {
        std::string itemTag = record->GetAttribute("tag");
        if (itemTag.empty())
            if (Kit::SharedPtr<ItemTemplate> t = level.templates.Find(record->GetName())) itemTag = t->GetAttribute("tag");
        tags.insert(itemTag);
        std::set<std::string> seen;
        for (Kit::SharedPtr<ItemTemplate> stage = level.templates.Find(record->GetName());
             stage && seen.insert(stage->GetName()).second; stage = level.templates.Find(stage->GetGameValue("next_level"))) {
            std::vector<std::string> made;
            Kit::SplitList(stage->GetGameValue("resources"), made);
            for (const std::string& name : made)
                if (Kit::SharedPtr<ItemTemplate> t = level.templates.Find(name); t && !t->GetAttribute("tag").empty())
                    madeTags.insert(t->GetAttribute("tag"));
        }
    }
    for (const std::string& helpTag : level.helpTags)
        if (!tags.count(helpTag)) return "the help tag \"" + helpTag + "\" names no item of the level";
    // A section takes the kind of the point it starts at, so the last point's kind counts for none.
    bool emptySection = false;
    for (size_t i = 0; i + 1 < level.roadPoints.size(); ++i)
        emptySection = emptySection || level.roadPoints[i].kind == RoadPointEmpty;
    const auto side = [](const std::string& text) { return text == "right" || text == "left" || text == "bottom"; };
    for (const auto& step : level.tutorialSteps) {
        const std::string what = "the tutorial step " + step->text;
        for (const auto& [arrowTag, arrowSide] :
             {std::pair(step->arrowTag, step->arrowSide), std::pair(step->arrowTag2, step->arrowSide2)}) {
            if (arrowTag.empty()) continue;
            if (arrowTag != "animal" && !tags.count(arrowTag) && !madeTags.count(arrowTag))
                return what + " points at \"" + arrowTag + "\", which names no item of the level";
            if (!side(arrowSide)) return what + " has the arrow side \"" + arrowSide + "\"";
        }
        if (step->roadTag.empty()) continue;
        if (!side(step->arrowSide)) return what + " has the arrow side \"" + step->arrowSide + "\"";
        if (!emptySection) return what + " points at the road, which has no empty section";
    }
    return "";
}

// A value of a level's item: its own entry's, else its template's.
std::string ItemGameValue(const ItemTemplate& record, const ItemTemplate& t, const std::string& key)
{
    return record.gameValues.count(key) ? record.GetGameValue(key) : t.GetGameValue(key);
}
std::string ItemAttribute(const ItemTemplate& record, const ItemTemplate& t, const std::string& key)
{
    return record.GetAttribute(key).empty() ? t.GetAttribute(key) : record.GetAttribute(key);
}

// The number of animation sequences of a picture (0 when there is no such picture).
using SequenceCount = std::function<int(const std::string& imageId)>;

// The first fault of a level's wild animal, its destination points and its bonus generators: an
// animal kind without a template, an animal template without its run-off picture or without a
// sequence for each side it faces, a spawn cell off the grid, a destination point whose
// "dest_tag" names no transport station of the level, and a bonus generator that would take no
// turn or makes something that is no bonus.
std::string LivingBoardFault(const LevelData& level, const SequenceCount& sequences)
{
    if (!level.animalName.empty()) {
        Kit::SharedPtr<ItemTemplate> animal = level.templates.Find(level.animalName);
        if (!animal) return "the animals name the kind " + level.animalName + ", which is no template";
        if (animal->GetAttribute("image2").empty())
            return "the animal " + level.animalName + " has no \"image2\" to run off in";
        const std::string image = animal->GetAttribute("image");
        const int count = sequences(image);
        if (count < 2)
            return "the animal " + level.animalName + "'s picture " + image + " has " + std::to_string(count) +
                   " sequences, not one facing left and one facing right";
        const std::string run = animal->GetAttribute("image2");
        if (sequences(run) < 1) return "the animal " + level.animalName + "'s picture " + run + " is missing";
    }
    for (const auto& [row, column] : level.animalCells)
        if (row < 0 || row >= LevelData::kGridRows || column < 0 || column >= LevelData::kGridColumns)
            return "the animals' spawn cell (row " + std::to_string(row) + ", column " + std::to_string(column) +
                   ") lies outside the grid";

    // The level's transport stations by tag.
    std::set<std::string> stations;
    for (const auto& record : level.itemRecords) {
        Kit::SharedPtr<ItemTemplate> t = level.templates.Find(record->GetName());
        if (t && t->GetType() == "building" &&
            (t->GetSubtype() == "boatstation" || t->GetSubtype() == "balloonstation"))
            stations.insert(ItemAttribute(*record, *t, "tag"));
    }
    for (const auto& record : level.itemRecords) {
        Kit::SharedPtr<ItemTemplate> t = level.templates.Find(record->GetName());
        if (!t) continue;
        const std::string what = record->GetName() + " at (" + record->GetAttribute("x") + ", " +
                                 record->GetAttribute("y") + ")";
        if (t->GetType() == "destpoint") {
            const std::string station = ItemAttribute(*record, *t, "dest_tag");
            if (station.empty() || !stations.count(station))
                return "the destination point " + what + " names the station \"" + station +
                       "\", which is no transport station of the level";
        }
        if (t->GetType() == "res_generator" && t->GetSubtype() == "bonusgen") {
            const int32_t count = ItemTemplate::TextToInt(ItemGameValue(*record, *t, "bonus_count"));
            if (count > 0 && ItemGameValue(*record, *t, "index").empty())
                return "the bonus generator " + what + " gives " + std::to_string(count) + " bonuses and has no \"index\"";
            std::vector<std::string> products;
            Kit::SplitList(ItemGameValue(*record, *t, "resources"), products);
            for (const std::string& product : products) {
                Kit::SharedPtr<ItemTemplate> made = level.templates.Find(product);
                if (!made || made->GetType() != "bonus")
                    return "the bonus generator " + what + " makes " + product + ", which is no bonus";
            }
        }
    }
    return "";
}

// Sequences of a picture of the manifest: its cels divided by the cels of one sequence of its
// animation; a picture without an animation has one.
int SequencesOf(const std::string& id)
{
    Kit::Image* image = id.empty() ? nullptr : LookupImage(id, false);
    if (!image) return 0;
    const int cels = image->mNumCols * image->mNumRows;
    const Kit::ImageAnimInfo* anim = image->mAnimInfo;
    if (!anim || anim->mFramesPerSequence <= 0) return 1;
    return cels / anim->mFramesPerSequence;
}

class ContentLevels : public contenttest::ShippedContent
{
protected:
    std::set<std::string> images, fonts, strings;
    std::map<std::string, StripLayout> strips; // every image of the manifest

    // The level's board set up as the level screen sets it up (its groups loaded first), with the
    // level's own number; null when a group does not load.
    std::unique_ptr<Kit::LevelBoard> MakeBoard(const Kit::SharedPtr<LevelData>& data, int number)
    {
        Kit::ResourceManager& rm = *app.mResourceManager;
        for (const std::string& group : {std::string("INGAME_INTERFACE"), std::string("LEVELS_SHARED"),
                                         std::string("TUTORIAL"), data->episodeSection, data->resSection})
            if (!rm.LoadResources(group)) {
                ADD_FAILURE() << "the group " << group << " does not load";
                return nullptr;
            }
        Kit::GetEventsManager()->Clear();
        auto board = std::make_unique<Kit::LevelBoard>();
        board->SetBounds(0, 54, 1024, 714);
        board->Init(kColumns, kRows, number, data);
        return board;
    }

    // As MakeBoard, with the level screen's effects layer (a finished task sends its comet there);
    // the layer outlives the test's board.
    std::unique_ptr<Kit::LevelBoard> MakeBoardWithEffects(const Kit::SharedPtr<LevelData>& data, int number)
    {
        auto board = MakeBoard(data, number);
        if (board) {
            effects.emplace();
            effects->board = board.get();
            board->effectsLayer = &*effects;
        }
        return board;
    }
    std::optional<Kit::EffectsLayer> effects;

    // Runs the check on each board level of the campaign (1 to 39 but the mini-game's 10, 20 and
    // 30), loaded, with the shipped string table.
    template <class Check> void ForEachBoardLevel(Check check)
    {
        app.mStringsFile = "res\\xml\\string.xml";
        ASSERT_TRUE(app.LoadStringTable());
        for (int level = 1; level <= 39; ++level) {
            if (level % 10 == 0) continue;
            SCOPED_TRACE("level " + std::to_string(level));
            auto data = Kit::MakeShared<LevelData>();
            char nn[8];
            std::snprintf(nn, sizeof nn, "%02d", level);
            ASSERT_TRUE(LoadLevelData(*data, level, nn));
            check(level, data);
        }
    }

    ContentLevels()
    {
        Kit::ResourceManager& rm = *app.mResourceManager;
        for (const auto& [id, record] : rm.GetImageMap()) {
            images.insert(id);
            const auto& image = static_cast<const Kit::ResourceManager::ImageRes&>(*record);
            strips[id] = StripLayout{image.mRows, image.mCols};
        }
        for (const auto& [id, record] : rm.GetFontMap())
            fonts.insert(id);
        strings = contenttest::StringIdsOfBothTables(app);
    }

    // The first zero-padded number among the settings and the coordinates of the document.
    static std::string PaddedNumbers(const pugi::xml_node& root, const std::string& what)
    {
        for (const pugi::xml_attribute& a : root.child("settings").attributes())
            if (ZeroPadded(a.value()))
                return what + ": setting \"" + a.name() + "\" is zero-padded: " + a.value();
        for (const pugi::xpath_node& found : root.select_nodes("//*"))
            for (const pugi::xml_attribute& a : found.node().attributes()) {
                const pugi::xml_node node = found.node();
                const std::string name = a.name();
                if ((name == "sx" || name == "sy" || name == "x" || name == "y" || name == "w" ||
                     name == "h") &&
                    ZeroPadded(a.value()))
                    return what + ": <" + node.name() + " " + name + "=\"" + a.value() + "\"> is zero-padded";
            }
        return "";
    }

    std::string MissingImage(const std::string& id, const std::string& what) const
    {
        return id.empty() || images.count(id)
                   ? ""
                   : what + " names the image " + id + ", which the manifest lacks";
    }
    std::string MissingString(const std::string& id, const std::string& what) const
    {
        return id.empty() || strings.count(id)
                   ? ""
                   : what + " names the string " + id + ", which a string table lacks";
    }

    // The entries of "broken.xml" for the level number (its elements whose index is the number).
    static size_t BreakdownEntries(int number)
    {
        pugi::xml_document doc;
        if (!doc.load_file(Kit::BrokeManager::kFile)) return 0;
        size_t count = 0;
        for (pugi::xml_node levelNode = doc.child("broken").first_child(); levelNode;
             levelNode = levelNode.next_sibling())
            if (std::string(levelNode.attribute("index").value()) == std::to_string(number))
                for (pugi::xml_node entry = levelNode.first_child(); entry; entry = entry.next_sibling())
                    count += entry.type() == pugi::node_element ? 1 : 0;
        return count;
    }

    // The first fault of the level file, or empty.
    std::string Check(const std::string& name)
    {
        const bool valley = name == "level_valley";
        int number = -1;
        if (!valley) {
            if (!PlayedLevelName(name)) return "not a level file name";
            number = std::stoi(name.substr(5));
        }
        auto data = Kit::MakeShared<LevelData>();
        if (valley ? !data->Load(name) : !LoadLevelData(*data, number, name.substr(5)))
            return "does not load";
        LevelData& level = *data;

        std::string fault = PaddedNumbers(level.levelDocument->child("root"), "the level");
        if (fault.empty()) fault = PaddedNumbers(level.templateDocument->child("root"), "templates.xml");
        if (!fault.empty()) return fault;

        if (level.passabilityRows.size() != size_t(kRows))
            return std::to_string(level.passabilityRows.size()) + " passability rows, not 44";
        for (size_t r = 0; r < level.passabilityRows.size(); ++r)
            if (level.passabilityRows[r].size() != size_t(kColumns))
                return "passability row " + std::to_string(r) + " has " +
                       std::to_string(level.passabilityRows[r].size()) + " cells, not 64";

        // Items: their templates, their types, their footprints; the castle's start cell.
        std::vector<std::vector<bool>> covered(size_t(kRows), std::vector<bool>(size_t(kColumns), false));
        bool castle = false;
        int startRow = 0, startColumn = 0;
        for (const auto& record : level.itemRecords) {
            const std::string itemName = record->GetName();
            Kit::SharedPtr<ItemTemplate> t = level.templates.Find(itemName);
            if (!t) return "the item " + itemName + " has no template";
            std::unique_ptr<Kit::LevelItem> made(::detail::MakeItemOfType(t->GetType(), t->GetSubtype()));
            if (!made)
                return "the template " + itemName + " has the type " + t->GetType() + ", which no item has";
            const int x = record->GetAttributeInt("x"), y = record->GetAttributeInt("y");
            for (const auto& [dc, dr] : t->tiles) {
                const int c = x + dc, r = y + dr;
                if (c < 0 || c >= kColumns || r < 0 || r >= kRows)
                    return "the item " + itemName + " at (" + std::to_string(x) + ", " + std::to_string(y) +
                           ") leaves the grid";
                covered[size_t(r)][size_t(c)] = true;
            }
            if (t->GetSubtype() == "castle" && !castle) {
                castle = true;
                auto value = [&](const char* key) {
                    return record->gameValues.count(key) ? record->GetGameValueInt(key)
                                                         : t->GetGameValueInt(key);
                };
                startRow = y + value("start_y");
                startColumn = x + value("start_x");
            }
            for (const char* key : {"image", "image2", "animation", "unit_animation"}) {
                const std::string id =
                    record->GetAttribute(key).empty() ? t->GetAttribute(key) : record->GetAttribute(key);
                fault = MissingImage(id, "the template " + itemName);
                if (!fault.empty()) return fault;
            }
            // The item's name and extra tooltip lines are string ids.
            for (const char* key : {"text", "extra_text"}) {
                const std::string id =
                    record->GetAttribute(key).empty() ? t->GetAttribute(key) : record->GetAttribute(key);
                fault = MissingString(id, "the template " + itemName);
                if (!fault.empty()) return fault;
            }
        }
        if (!valley) {
            if (!castle) return "no castle";
            if (startRow < 0 || startRow >= kRows || startColumn < 0 || startColumn >= kColumns)
                return "the castle's start cell lies outside the grid";
            if (level.passabilityRows[size_t(startRow)][size_t(startColumn)] != '1')
                return "the castle's start cell is on blocked ground";
            if (covered[size_t(startRow)][size_t(startColumn)])
                return "the castle's start cell is under an item";
        }

        // Upgrade chains end.
        for (const auto& [templateName, t] : level.templates) {
            std::set<std::string> seen{templateName};
            for (std::string next = t->GetGameValue("next_level"); !next.empty();) {
                if (!seen.insert(next).second)
                    return "the \"next_level\" chain of " + templateName + " runs in a circle";
                Kit::SharedPtr<ItemTemplate> n = level.templates.Find(next);
                next = n ? n->GetGameValue("next_level") : std::string();
            }
        }

        fault = BuildingTemplateFault(level);
        if (fault.empty()) fault = TutorialAndHelpFault(level);
        if (!fault.empty()) return fault;
        fault = BirdAndFishFault(level, strips);
        if (!fault.empty()) return fault;

        // Ids the level, its templates and its tutorial steps name.
        for (const std::string& id : {level.bgImageId, level.roadTextureEmpty, level.roadTextureNormal,
                                      level.roadTextureDelim, level.roadTextureHeight}) {
            fault = MissingImage(id, "the level");
            if (!fault.empty()) return fault;
        }
        fault = MissingString(
            level.settings.count("pretext") ? level.settings.at("pretext")->GetString() : "", "the pretext");
        if (fault.empty()) fault = MissingString(level.animalTooltip, "the animals");
        if (!fault.empty()) return fault;
        const pugi::xml_node taskList = level.levelDocument->child("root").child("taskslist");
        for (pugi::xml_node task = taskList.child("task"); task; task = task.next_sibling()) {
            fault = MissingString(task.attribute("text").value(), "a task");
            if (!fault.empty()) return fault;
        }
        for (const auto& step : level.tutorialSteps) {
            fault = MissingImage(step->image, "a tutorial step");
            if (fault.empty()) fault = MissingString(step->text, "a tutorial step");
            if (!fault.empty()) return fault;
        }

        if (valley) return "";
        // The road: long enough for a curve, short enough for its samples.
        if (level.roadPoints.size() < 2) return "a road of fewer than two points";
        double length = 0.0;
        for (size_t i = 1; i < level.roadPoints.size(); ++i)
            length += std::hypot(double(level.roadPoints[i].x - level.roadPoints[i - 1].x),
                                 double(level.roadPoints[i].y - level.roadPoints[i - 1].y));
        if (length > kLongestRoad) return "a road of " + std::to_string(int(length)) + " pixels, over 2700";

        // Set up as the level screen does, after the level's groups.
        Kit::ResourceManager& rm = *app.mResourceManager;
        for (const std::string& group : {std::string("INGAME_INTERFACE"), std::string("LEVELS_SHARED"),
                                         std::string("TUTORIAL"), level.episodeSection, level.resSection})
            if (!group.empty() && !rm.LoadResources(group)) return "the group " + group + " does not load";
        fault = LivingBoardFault(level, &SequencesOf);
        if (!fault.empty()) return fault;
        Kit::GetEventsManager()->Clear();
        auto board = std::make_unique<Kit::LevelBoard>();
        board->SetBounds(0, 54, 1024, 714);
        try {
            // The level's number, as the game and leveldemo pass it.
            board->Init(kColumns, kRows, number, data);
        } catch (const std::exception& e) {
            return std::string("the board cannot be set up: ") + e.what();
        }
        if (board->road.sections.size() + 1 != level.roadPoints.size())
            return "the road has too few sections";
        // A section may lie under or behind what the workers clear away (obstacles, trees,
        // bridges): the road must be buildable once those are gone.
        std::vector<Kit::SharedPtr<Kit::LevelItem>> clearable;
        for (const auto& item : board->items)
            if (item->kind == "OBSTACLE" || item->kind == "TREE" || item->kind == "BRIDGE") clearable.push_back(item);
        for (const auto& item : clearable)
            board->RemoveItem(item);
        for (size_t i = 0; i < board->road.sections.size(); ++i) {
            const auto& section = board->road.sections[i];
            if (section->kind != RoadPointEmpty) continue;
            const int32_t state = board->GetRoadSectionState(section);
            if (state == 5) return "road section " + std::to_string(i) + " is not on free ground";
            if (state == 3) return "road section " + std::to_string(i) + " lies out of the castle's reach";
        }
        // The breakdown schedule matched as in the game: each entry of this level names a building.
        const size_t scheduled = BreakdownEntries(number);
        const size_t matched = board->brokeManager ? board->brokeManager->tasks.size() : 0;
        if (matched != scheduled)
            return "res/xml/broken.xml has " + std::to_string(scheduled) +
                   " breakdowns for the level, the board matched " + std::to_string(matched);
        return "";
    }
};

TEST_F(ContentLevels, EveryLevelLoadsAndCanBePlayed)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator("res/xml/levels"))
        // The level files: "level" and two digits, and the valley's (the folder holds other lists).
        if (entry.path().extension() == ".xml" &&
            (PlayedLevelName(entry.path().stem().string()) || entry.path().stem() == "level_valley"))
            names.push_back(entry.path().stem().string());
    ASSERT_FALSE(names.empty());
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        const std::string fault = Check(name);
        ASSERT_EQ("", fault) << "res/xml/levels/" << name << ".xml";
    }
}

// Every item of every board level that has a picture shows it where it stands: drawn alone, as the
// board draws it at the level's start (the shrubs full, the trees swaying), onto a clear canvas, its
// picture's rectangle at its place holds visible pixels.
TEST_F(ContentLevels, EveryItemIsDrawnWhereItStands)
{
    Kit::InitTriangleFillTable();
    int drawn = 0;
    for (int n = 1; n <= 39; ++n) {
        if (n % 10 == 0) continue;
        char two[3];
        std::snprintf(two, sizeof two, "%02d", n);
        SCOPED_TRACE(std::string("res/xml/levels/level") + two + ".xml");
        auto data = Kit::MakeShared<LevelData>();
        ASSERT_TRUE(LoadLevelData(*data, n, two)) << data->error;
        auto board = MakeBoard(data, n);
        ASSERT_TRUE(board);
        for (const Kit::SharedPtr<Kit::LevelItem>& item : board->items) {
            if (!item->image || !item->enabled || item->invisible) continue;
            const int w = item->image->GetCelWidth(), h = item->image->GetCelHeight();
            const int left = item->x + item->imageOffsetX, top = item->y + item->imageOffsetY;
            constexpr int margin = 16;
            auto canvas = std::make_unique<Kit::MemoryImage>();
            std::vector<uint32_t> clear(size_t(w + 2 * margin) * size_t(h + 2 * margin), 0u);
            canvas->SetPixels(clear.data(), w + 2 * margin, h + 2 * margin, true);
            {
                Kit::Graphics g(canvas.get());
                g.Translate(margin - left, margin - top);
                item->Draw(g);
            }
            int visible = 0;
            const uint32_t* pixels = canvas->GetPixels();
            for (int y = margin; y < margin + h; ++y)
                for (int x = margin; x < margin + w; ++x)
                    visible += (pixels[size_t(y) * size_t(canvas->mWidth) + size_t(x)] >> 24) >= 64 ? 1 : 0;
            EXPECT_GT(visible, 0) << "the item " << item->name << " (" << item->tag << ") at cell "
                                  << item->cellColumn << "," << item->cellRow << ", cel " << item->frame
                                  << ", is not drawn";
            ++drawn;
        }
    }
    EXPECT_GT(drawn, 36);
}

namespace {

// The box of the pixels of a canvas whose alpha is at least 64; empty (w 0) when there are none.
struct Box
{
    int x0 = 1 << 20, y0 = 1 << 20, x1 = -1, y1 = -1;
    bool Empty() const { return x1 < x0; }
    int CentreX() const { return (x0 + x1) / 2; }
    int CentreY() const { return (y0 + y1) / 2; }
};
Box VisibleBox(const Kit::MemoryImage& canvas)
{
    Box box;
    const uint32_t* pixels = const_cast<Kit::MemoryImage&>(canvas).GetPixels();
    for (int y = 0; y < canvas.mHeight; ++y)
        for (int x = 0; x < canvas.mWidth; ++x)
            if ((pixels[size_t(y) * size_t(canvas.mWidth) + size_t(x)] >> 24) >= 64) {
                box.x0 = std::min(box.x0, x), box.x1 = std::max(box.x1, x);
                box.y0 = std::min(box.y0, y), box.y1 = std::max(box.y1, y);
            }
    return box;
}

} // namespace

// Level 1's castle with two idle workers: they stand in the lower half of the castle's picture (at
// its gate), not in the air beside it; a gain rises from the castle's middle, over its picture.
TEST_F(ContentLevels, IdleWorkersStandAtTheCastlesGateAndGainsRiseFromIt)
{
    Kit::InitTriangleFillTable();
    auto data = Kit::MakeShared<LevelData>();
    ASSERT_TRUE(LoadLevelData(*data, 1, "01"));
    auto board = MakeBoard(data, 1);
    ASSERT_TRUE(board);
    auto* castle = dynamic_cast<Kit::Building*>(board->FindItemByTag("castle").Get());
    ASSERT_TRUE(castle && castle->image);
    const int left = castle->x + castle->imageOffsetX, top = castle->y + castle->imageOffsetY;
    const int w = castle->image->GetCelWidth(), h = castle->image->GetCelHeight();
    auto draw = [&] {
        auto canvas = std::make_unique<Kit::MemoryImage>();
        std::vector<uint32_t> clear(size_t(1024) * 714, 0u);
        canvas->SetPixels(clear.data(), 1024, 714, true);
        Kit::Graphics g(canvas.get());
        castle->DrawOverlay(g);
        return VisibleBox(*canvas);
    };

    castle->workerFaces = 2;
    const Box workers = draw();
    ASSERT_FALSE(workers.Empty()) << "two idle workers show";
    EXPECT_GE(workers.x0, left);
    EXPECT_LT(workers.x1, left + w);
    EXPECT_GE(workers.y0, top + h / 2) << "the workers stand at the gate, in the lower half of the castle";
    EXPECT_LT(workers.y1, top + h);

    castle->workerFaces = 0;
    castle->ShowGain(10, 0);
    castle->gains.Update(300);
    const Box gain = draw();
    ASSERT_FALSE(gain.Empty()) << "the gain shows";
    EXPECT_GT(gain.CentreX(), left + w / 4);
    EXPECT_LT(gain.CentreX(), left + 3 * w / 4);
    EXPECT_GT(gain.CentreY(), top) << "the gain starts over the castle, not above it";
    EXPECT_LT(gain.CentreY(), top + h);
}

// Appends a tutorial step with the text "T" and these arrows.
void AddStep(LevelData& level, const std::string& arrowTag, const std::string& side, const std::string& arrowTag2,
             const std::string& side2, const std::string& roadTag)
{
    auto step = Kit::MakeShared<Kit::TutorialTask>();
    step->Setup({}, "", "T", arrowTag, side, arrowTag2, side2, roadTag);
    level.tutorialSteps.push_back(step);
}

// The check of help tags and tutorial arrows finds each fault on level 1 (or 2) changed a little.
TEST_F(ContentLevels, TutorialAndHelpFaultsAreNamed)
{
    LevelData shipped;
    ASSERT_TRUE(LoadLevelData(shipped, 1, "01"));
    ASSERT_EQ("", TutorialAndHelpFault(shipped));
    struct Case
    {
        const char* name;
        void (*change)(LevelData&);
        const char* fault;
        int number = 1; // the level changed
    };
    const Case cases[] = {
        // Level 2's farm makes baskets; level 1 has no farm.
        {"made item", [](LevelData& l) { AddStep(l, "farm_food", "right", "", "", ""); }, "", 2},
        {"made item elsewhere", [](LevelData& l) { AddStep(l, "farm_food", "right", "", "", ""); },
         "the tutorial step T points at \"farm_food\", which names no item of the level"},
        {"help tag", [](LevelData& l) { l.helpTags.push_back("nowhere"); },
         "the help tag \"nowhere\" names no item of the level"},
        {"arrow tag", [](LevelData& l) { AddStep(l, "nowhere", "left", "", "", ""); },
         "the tutorial step T points at \"nowhere\", which names no item of the level"},
        {"second arrow tag", [](LevelData& l) { AddStep(l, "castle", "left", "nowhere", "right", ""); },
         "the tutorial step T points at \"nowhere\", which names no item of the level"},
        {"animal", [](LevelData& l) { AddStep(l, "animal", "bottom", "", "", ""); }, ""},
        {"side", [](LevelData& l) { AddStep(l, "castle", "top", "", "", ""); },
         "the tutorial step T has the arrow side \"top\""},
        {"second side", [](LevelData& l) { AddStep(l, "", "", "castle", "", ""); },
         "the tutorial step T has the arrow side \"\""},
        {"road side", [](LevelData& l) { AddStep(l, "", "up", "", "", "road_1"); },
         "the tutorial step T has the arrow side \"up\""},
        {"built road", [](LevelData& l) {
             l.tutorialSteps.clear();
             AddStep(l, "", "bottom", "", "", "road_1");
             for (size_t i = 0; i + 1 < l.roadPoints.size(); ++i)
                 l.roadPoints[i].kind = RoadPointBuilded;
             l.roadPoints.back().kind = RoadPointEmpty; // the last point starts no section
         },
         "the tutorial step T points at the road, which has no empty section"},
    };
    for (const Case& c : cases) {
        LevelData level;
        ASSERT_TRUE(LoadLevelData(level, c.number, c.number == 1 ? "01" : "02"));
        c.change(level);
        EXPECT_EQ(c.fault, TutorialAndHelpFault(level)) << c.name;
    }
}

TEST_F(ContentLevels, TutorialIndicesAreWrittenWithoutLeadingZeros)
{
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_file("res/xml/tutorial.xml")) << "res/xml/tutorial.xml";
    for (pugi::xml_node level = doc.child("tutorials").child("level"); level; level = level.next_sibling()) {
        const std::string index = level.attribute("index").value();
        EXPECT_FALSE(index.size() > 1 && index[0] == '0') << "res/xml/tutorial.xml: index " << index;
    }
}

TEST_F(ContentLevels, LevelOneStartsWithItsRoadAndTasks)
{
    LevelData data;
    ASSERT_TRUE(LoadLevelData(data, 1, "01"));
    EXPECT_EQ("EP01", data.episodeSection);
    EXPECT_EQ("LEVEL01", data.resSection);
    EXPECT_EQ(210000, data.settings.at("leveltime_ms")->GetInt());
    EXPECT_EQ(2u, data.tasks.size());
    // The food first, the road when the first worker goes out, the tasks when a stretch is built.
    ASSERT_EQ(3u, data.tutorialSteps.size());
    EXPECT_EQ("on_start", data.tutorialSteps[0]->conditions.at(0)->type);
    EXPECT_EQ("food_1", data.tutorialSteps[0]->arrowTag);
    EXPECT_EQ("first_click", data.tutorialSteps[1]->conditions.at(0)->type);
    EXPECT_EQ("road_1", data.tutorialSteps[1]->roadTag);
    EXPECT_EQ("road_segment_complete", data.tutorialSteps[2]->conditions.at(0)->type);
    EXPECT_EQ(RoadPointBuilded, data.roadPoints.at(0).kind);
    for (size_t i = 1; i + 1 < data.roadPoints.size(); ++i)
        EXPECT_EQ(RoadPointEmpty, data.roadPoints[i].kind) << i;
}

TEST_F(ContentLevels, LevelOnesFoodItemTellsWhatItGives)
{
    app.mStringsFile = "res\\xml\\string.xml";
    ASSERT_TRUE(app.LoadStringTable());
    auto data = Kit::MakeShared<LevelData>();
    ASSERT_TRUE(LoadLevelData(*data, 1, "01"));
    auto board = MakeBoard(data, 1);
    ASSERT_TRUE(board);
    Kit::SharedPtr<Kit::LevelItem> food = board->FindItemByTag("food_1");
    ASSERT_TRUE(food);
    EXPECT_EQ(LookupString("ITEM_FOOD"), food->GetText());
    EXPECT_FALSE(food->GetText().empty());
    const Kit::TooltipText tip = food->GetTooltip(false);
    EXPECT_EQ(LookupString("HEAD_COLOR") + food->GetText() + L"\n" + LookupString("LINES_COLOR") +
                  LookupString("GAME_TIP_GIVES") + L"   10|IMG_II_FOOD|",
              tip.text);
    EXPECT_EQ(0, tip.kind);
}


// Every item of every board level, hovered and pressed at the start, has its tooltip formatted:
// no "%" of a format is left for the player to read.
TEST_F(ContentLevels, EveryTooltipOfEveryLevelIsFormatted)
{
    int checked = 0;
    ForEachBoardLevel([&](int level, const Kit::SharedPtr<LevelData>& data) {
        auto board = MakeBoard(data, level);
        ASSERT_TRUE(board);
        for (const Kit::SharedPtr<Kit::LevelItem>& item : board->items) {
            if (!item) continue;
            for (bool clicked : {false, true}) {
                const std::wstring text = item->GetTooltip(clicked).text;
                EXPECT_EQ(text.find(L'%'), std::wstring::npos)
                    << item->GetAttribute("tag") << (clicked ? " pressed: " : " hovered: ") << ToNarrow(text);
                ++checked;
            }
        }
    });
    EXPECT_GT(checked, 36 * 4);
}

// In a tooltip's cost line ("  15|IMG_II_WOOD|", the board's format) each icon stands clear of its
// number: the columns the icon adds to the drawn line all lie right of the number's, with a gap.
TEST_F(ContentLevels, TheCostIconsStandClearOfTheirNumbers)
{
    ASSERT_TRUE(app.mResourceManager->LoadResources("INGAME_INTERFACE"));
    Kit::Font* font = LookupFont("FONT_INGAME_TASK_10");
    ASSERT_NE(font, nullptr);
    // The columns holding drawn pixels of the text, left-justified at x = 10 on a clear picture.
    auto drawn = [&](const std::wstring& text) {
        Kit::MemoryImage picture;
        picture.CreateBlank(300, 40);
        picture.ClearPixels();
        std::unique_ptr<Kit::Graphics> g(picture.CreateGraphics());
        g->SetFont(font);
        g->SetColor(Kit::Color(0, 255, 0, 255));
        g->DrawWrappedTextAt(text, 10, 25, 280, -1, -1);
        return std::vector<uint32_t>(picture.GetPixels(), picture.GetPixels() + 300 * 40);
    };
    for (const wchar_t* icon : {L"IMG_II_FOOD", L"IMG_II_WOOD", L"IMG_II_GOLD", L"IMG_II_STONES"})
        for (const wchar_t* number : {L"5", L"15", L"20", L"100"}) {
            const std::wstring plain = std::wstring(L"^00ff00^  ") + number;
            SCOPED_TRACE(ToNarrow(plain) + "|" + ToNarrow(icon) + "|");
            const std::vector<uint32_t> digits = drawn(plain);
            const std::vector<uint32_t> both = drawn(plain + L"|" + icon + L"|");
            int digitsRight = -1, iconLeft = 300;
            for (int y = 0; y < 40; ++y)
                for (int x = 0; x < 300; ++x) {
                    const size_t at = size_t(y) * 300 + size_t(x);
                    if (digits[at] != 0) digitsRight = std::max(digitsRight, x);
                    if (both[at] != digits[at]) iconLeft = std::min(iconLeft, x);
                }
            ASSERT_GE(digitsRight, 10) << "the number is drawn";
            ASSERT_LT(iconLeft, 300) << "the icon is drawn";
            EXPECT_GT(iconLeft, digitsRight + 1) << "number up to " << digitsRight << ", icon from " << iconLeft;
        }
}

// No level opens with a resource task already met: its task line counts what is still to gather.
TEST_F(ContentLevels, NoLevelStartsWithAResourceTaskMet)
{
    int checked = 0;
    ForEachBoardLevel([&](int, const Kit::SharedPtr<LevelData>& data) {
        for (const Kit::SharedPtr<LevelTask>& task : data->tasks) {
            if (!task->resourceTask) continue;
            const std::string kind = task->tag.substr(std::string("resource_").size());
            const auto found = data->settings.find(kind);
            const int stock = found != data->settings.end() && found->second ? found->second->GetInt() : 0;
            ASSERT_NE(found, data->settings.end()) << "no starting " << kind;
            EXPECT_LT(stock, task->requiredCount) << ToNarrow(task->text);
            Kit::Resources& now = *Kit::GetResources();
            now.food = kind == "food" ? stock : 0;
            now.wood = kind == "wood" ? stock : 0;
            now.gold = kind == "gold" ? stock : 0;
            now.stones = kind == "stones" ? stock : 0;
            task->BuildText(L"", L"", L"", L"");
            // A partly filled stock is counted down; an empty one shows the task as written.
            const std::wstring left = SubstituteNumber(LookupString("GAME_TASK_X_LEFT"), task->requiredCount - stock);
            EXPECT_EQ(task->display.find(left) != std::wstring::npos, stock > 0) << ToNarrow(task->display);
            EXPECT_EQ(task->display.find(SubstituteNumber(LookupString("GAME_TASK_X_LEFT"), 0)), std::wstring::npos)
                << ToNarrow(task->display);
            ++checked;
        }
    });
    EXPECT_GT(checked, 0);
}

// The template check catches each fault it names, on small template tables.
TEST_F(ContentLevels, BuildingTemplateFaultsAreNamed)
{
    const std::string tile = "<tiles><tile sx=\"0\" sy=\"0\" pattern=\"1\"/></tiles>";
    auto building = [&](const std::string& name, const std::string& subtype, const std::string& values,
                        const std::string& tiles) {
        return "<template name=\"" + name + "\" type=\"building\" subtype=\"" + subtype + "\">" + tiles +
               "<gamevalues " + values + "/></template>";
    };
    const std::string food = "<template name=\"food\" type=\"resource\" subtype=\"food\">" + tile +
                             "</template><template name=\"rock\" type=\"obstacle\" subtype=\"stones\">" +
                             tile + "</template>";
    auto helper = [&](const std::string& values) {
        return "<template name=\"fh\" type=\"res_generator\" subtype=\"foodhelper\">" + tile + "<gamevalues " +
               values + "/></template>";
    };
    const std::string wide = "<tiles><tile sx=\"0\" sy=\"0\" pattern=\"11\"/></tiles>";
    struct Case {
        std::string templates, fault;
    };
    const std::vector<Case> cases = {
        {building("f", "farm", "status=\"normal\" resources=\"food\"", tile) + helper("resources=\"food\" probabilities=\"1\""), ""},
        {building("f", "farm", "status=\"normal\" next_level=\"f2\"", tile), "the template f names the next level f2, which is no template"},
        {building("f", "farm", "status=\"ruined\"", tile), "the building f has the status \"ruined\""},
        {building("f", "farm", "level=\"1\"", tile), "the building f has the status \"\""},
        {building("f", "farm", "status=\"normal\" resources=\"food,corn\"", tile), "the template f makes corn, which is no template"},
        {building("f", "farm", "status=\"normal\" resources=\"rock\"", tile), "the template f makes rock, which is no resource"},
        {helper("resources=\"rock\" probabilities=\"1\""), "the template fh makes rock, which is no resource"},
        {helper("resources=\"food\" probabilities=\"-1\""), "the generator fh has a negative probability"},
        {helper("resources=\"food,food\" probabilities=\"1\""), "the generator fh has 2 resources and 1 probabilities"},
        {building("c", "castle", "status=\"normal\" next_level=\"c2\" start_x=\"1\" start_y=\"1\"", tile) +
             building("c2", "castle", "status=\"normal\" start_x=\"1\" start_y=\"2\"", tile),
         "the castle stages c and c2 differ in footprint or start cell"},
        {building("c", "castle", "status=\"normal\" next_level=\"c2\"", tile) + building("c2", "castle", "status=\"normal\"", wide),
         "the castle stages c and c2 differ in footprint or start cell"},
    };
    for (const Case& c : cases) {
        pugi::xml_document doc;
        const std::string text = "<root><templates><buildings>" + c.templates + "</buildings><resources>" + food +
                                 "</resources></templates></root>";
        ASSERT_TRUE(doc.load_string(text.c_str())) << c.templates;
        LevelData data;
        data.LoadEpisodeTemplates(doc.child("root"), "EP01");
        EXPECT_EQ(c.fault, BuildingTemplateFault(data)) << c.templates;
    }
}

// The bird and fish check catches each fault it names, on small template tables.
TEST_F(ContentLevels, BirdAndFishFaultsAreNamed)
{
    const std::string fishes = "<template name=\"fishes1\" type=\"settings\"/>";
    auto bird = [](const std::string& image, const std::string& shadow) {
        return "<template name=\"bird\" type=\"settings\" image=\"" + image + "\" image_shadow=\"" + shadow + "\"/>";
    };
    const std::map<std::string, StripLayout> layouts = {
        {"BIRD", {4, 3}}, {"WIDE", {4, 5}}, {"THREE_ROWS", {3, 3}}, {"TWO_FRAMES", {4, 2}}, {"ONE", {1, 1}}};
    struct Case {
        std::string templates, fault;
    };
    const std::vector<Case> cases = {
        {bird("BIRD", "BIRD") + fishes, ""},
        {bird("WIDE", "BIRD") + fishes, ""},
        {fishes, "the episode has no template \"bird\""},
        {bird("BIRD", "BIRD"), "the episode has no template \"fishes1\""},
        {bird("THREE_ROWS", "BIRD") + fishes, "the bird's strip THREE_ROWS has 3 rows of 3 frames, not 4 rows of 3"},
        {bird("BIRD", "TWO_FRAMES") + fishes, "the bird's strip TWO_FRAMES has 4 rows of 2 frames, not 4 rows of 3"},
        {bird("BIRD", "ONE") + fishes, "the bird's strip ONE has 1 rows of 1 frames, not 4 rows of 3"},
        {bird("BIRD", "") + fishes, "the bird's image_shadow \"\" is no image of the manifest"},
        {bird("NOWHERE", "BIRD") + fishes, "the bird's image \"NOWHERE\" is no image of the manifest"},
    };
    for (const Case& c : cases) {
        pugi::xml_document doc;
        const std::string text = "<root><templates><different>" + c.templates + "</different></templates></root>";
        ASSERT_TRUE(doc.load_string(text.c_str())) << c.templates;
        LevelData data;
        data.LoadEpisodeTemplates(doc.child("root"), "EP01");
        EXPECT_EQ(c.fault, BirdAndFishFault(data, layouts)) << c.templates;
    }
    // An episode's own templates element serves only that episode.
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(("<root><templates episode=\"EP02\"><different>" + bird("BIRD", "BIRD") + fishes +
                                 "</different></templates></root>").c_str()));
    LevelData data;
    data.LoadEpisodeTemplates(doc.child("root"), "EP01");
    EXPECT_EQ("the episode has no template \"bird\"", BirdAndFishFault(data, layouts));
}

// Every breakdown of "broken.xml" names a building of its level, written without a leading zero,
// and each normal stage of that building's chain has a broken template to fall back to.
TEST_F(ContentLevels, BreakdownsNameBuildingsThatCanBreak)
{
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_file("res/xml/broken.xml")) << "res/xml/broken.xml";
    int checked = 0;
    for (pugi::xml_node levelNode = doc.child("broken").first_child(); levelNode;
         levelNode = levelNode.next_sibling()) {
        const std::string index = levelNode.attribute("index").value();
        ASSERT_FALSE(ZeroPadded(index)) << "res/xml/broken.xml: level \"" << index << "\"";
        const int number = std::atoi(index.c_str());
        char name[8];
        std::snprintf(name, sizeof name, "%02d", number);
        LevelData data;
        ASSERT_TRUE(LoadLevelData(data, number, name)) << "res/xml/broken.xml: level " << index;
        for (pugi::xml_node entry = levelNode.first_child(); entry; entry = entry.next_sibling()) {
            const std::string tag = entry.attribute("building_tag").value();
            Kit::SharedPtr<ItemTemplate> t;
            for (const auto& record : data.itemRecords)
                if (record->GetAttribute("tag") == tag) {
                    t = data.templates.Find(record->GetName());
                    break;
                }
            ASSERT_TRUE(t && t->GetType() == "building")
                << "res/xml/broken.xml: level " << index << " has no building tagged " << tag;
            for (Kit::SharedPtr<ItemTemplate> stage = t; stage; stage = data.templates.Find(stage->GetGameValue("next_level"))) {
                if (stage->GetGameValue("status") != "normal") continue;
                bool found = false;
                for (const auto& [other, candidate] : data.templates)
                    found = found || (candidate->GetType() == stage->GetType() &&
                                      candidate->GetSubtype() == stage->GetSubtype() &&
                                      candidate->GetGameValueInt("level") == stage->GetGameValueInt("level") &&
                                      candidate->GetGameValue("status") == "broken");
                EXPECT_TRUE(found) << "res/xml/broken.xml: " << tag << "'s stage " << stage->GetName()
                                   << " has no broken template";
                if (stage->GetGameValue("next_level").empty()) break;
            }
            ++checked;
        }
    }
    EXPECT_GT(checked, 0);
}

// The castle's extra line takes the next stage's workers through its one "%d".
TEST_F(ContentLevels, TheCastlesExtraLineHasOneNumber)
{
    for (const char* file : {"res/xml/string.xml", "res/xml/string_rus.xml"}) {
        pugi::xml_document doc;
        ASSERT_TRUE(doc.load_file(file)) << file;
        const pugi::xml_node node = doc.child("Properties").find_child_by_attribute("String", "id", "GAME_CASTLE_EXTRA");
        ASSERT_TRUE(node) << file;
        const std::string text = node.child_value();
        size_t count = 0;
        for (size_t at = text.find("%d"); at != std::string::npos; at = text.find("%d", at + 2))
            ++count;
        EXPECT_EQ(1u, count) << file << ": " << text;
    }
}

// Level 2 starts with the castle's upgrade chain, the farm site, the working storehouse and
// sawmill and the food helper, and asks for the farm, the castle and three harvests.
TEST_F(ContentLevels, LevelTwoHasItsBuildingsAndTasks)
{
    LevelData data;
    ASSERT_TRUE(LoadLevelData(data, 2, "02"));
    EXPECT_EQ("EP01", data.episodeSection);
    EXPECT_EQ("LEVEL02", data.resSection);
    std::map<std::string, std::string> byTag;
    std::set<std::string> subtypes;
    for (const auto& record : data.itemRecords) {
        Kit::SharedPtr<ItemTemplate> t = data.templates.Find(record->GetName());
        ASSERT_TRUE(t) << record->GetName();
        byTag[record->GetAttribute("tag")] = record->GetName();
        subtypes.insert(t->GetSubtype());
    }
    for (const char* subtype : {"castle", "farm", "storehouse", "sawmill", "foodhelper", "food", "wood"})
        EXPECT_TRUE(subtypes.count(subtype)) << subtype;
    ASSERT_TRUE(byTag.count("castle"));
    ASSERT_TRUE(byTag.count("farm1"));
    EXPECT_FALSE(data.templates.Find(byTag["castle"])->GetGameValue("next_level").empty());
    EXPECT_EQ("place", data.templates.Find(byTag["farm1"])->GetGameValue("status"));
    EXPECT_EQ(3u, data.tasks.size());
    // The produced harvest carries the tag the third task counts.
    Kit::SharedPtr<ItemTemplate> harvest = data.templates.Find("farm_food");
    ASSERT_TRUE(harvest);
    EXPECT_EQ("farm_food", harvest->GetAttribute("tag"));
    EXPECT_EQ("resource", harvest->GetType());
}

namespace {

// The pixels of a 48 x 48 canvas, clear at first, centred on the board point (cx, cy), after draw.
std::vector<uint32_t> DrawnAround(int cx, int cy, const std::function<void(Kit::Graphics&)>& draw)
{
    constexpr int kSide = 48;
    auto canvas = std::make_unique<Kit::MemoryImage>();
    std::vector<uint32_t> clear(size_t(kSide) * kSide, 0u);
    canvas->SetPixels(clear.data(), kSide, kSide, true);
    {
        Kit::Graphics g(canvas.get());
        g.Translate(kSide / 2 - cx, kSide / 2 - cy);
        draw(g);
    }
    const uint32_t* pixels = canvas->GetPixels();
    return std::vector<uint32_t>(pixels, pixels + size_t(kSide) * kSide);
}

// The order a building button offers, told by the hue of its disc (docs/art.md: build blue,
// upgrade green, repair orange): the mean colour of its opaque pixels.
std::string OrderByHue(const std::vector<uint32_t>& pixels)
{
    uint64_t r = 0, g = 0, b = 0, n = 0;
    for (uint32_t p : pixels)
        if ((p >> 24) >= 224) {
            r += (p >> 16) & 255;
            g += (p >> 8) & 255;
            b += p & 255;
            ++n;
        }
    if (n == 0) return "nothing";
    if (b > r && b > g) return "build";
    if (g > r && g > b) return "upgrade";
    if (r > g && g > b) return "repair";
    return "no order's colour";
}

} // namespace

// Level 2's buildings offer their orders on the button over them: the farm's site to be built,
// the castle to be enlarged, the farm, once built and broken, to be repaired. Each draws the row
// of "IMG_II_BUILDING_BUTTONS" of its order (three rows each: build, upgrade, repair) and its state,
// and the disc drawn has the order's colour.
TEST_F(ContentLevels, BuildingsDrawTheButtonOfTheirOrder)
{
    Kit::InitTriangleFillTable();
    auto data = Kit::MakeShared<LevelData>();
    ASSERT_TRUE(LoadLevelData(*data, 2, "02"));
    auto board = MakeBoardWithEffects(data, 2);
    ASSERT_TRUE(board);
    Kit::Resources& stock = *Kit::GetResources();
    stock.food = stock.wood = stock.gold = stock.stones = 1000; // a button for each, never the bar
    auto building = [&board](const char* tag) { return dynamic_cast<Kit::Building*>(board->FindItemByTag(tag).Get()); };
    Kit::Building* farm = building("farm1");
    Kit::Building* castle = building("castle");
    ASSERT_TRUE(farm && castle);
    Kit::Image* buttons = LookupImage("IMG_II_BUILDING_BUTTONS", false);
    ASSERT_TRUE(buttons);
    struct Case
    {
        const char* what;
        Kit::Building* building;
        std::function<void()> change;
        int order; // 0 build, 1 upgrade, 2 repair
        const char* byHue;
    };
    const Case cases[] = {
        {"the farm's site", farm, [] {}, 0, "build"},
        {"the castle", castle, [] {}, 1, "upgrade"},
        {"the farm built and broken", farm, [farm] {
             farm->Upgrade();
             farm->Break();
         }, 2, "repair"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.change();
        c.building->RefreshButtonBar();
        ASSERT_EQ(Kit::BarModeButton, c.building->buttonBar.mode);
        c.building->buttonScale = 1.0f; // the pulse at rest
        const int cx = c.building->x + c.building->barX, cy = c.building->y + c.building->barY;
        const auto drawn = DrawnAround(cx, cy, [&c](Kit::Graphics& g) { c.building->DrawProgressBar(g, -1.0f); });
        // The row of the picture that draws the same pixels.
        int row = -1;
        for (int r = 0; r < 9 && row < 0; ++r) {
            Kit::ProgressButtonBar alone;
            alone.buttonImage = buttons;
            alone.mode = Kit::BarModeButton;
            alone.buttonKind = r / 3;
            alone.buttonState = r % 3;
            if (DrawnAround(cx, cy, [&](Kit::Graphics& g) { alone.Draw(g, cx, cy, 1.0f); }) == drawn) row = r;
        }
        EXPECT_EQ(c.order, row < 0 ? -1 : row / 3) << "row " << row;
        EXPECT_EQ(c.byHue, OrderByHue(drawn));
    }
}

// Level 2's farm puts its food in a basket at its door, which the player must click. When the
// first basket can be reached the tutorial says so and its arrow points at that basket.
TEST_F(ContentLevels, LevelTwosTutorialPointsAtTheFirstBasket)
{
    auto data = Kit::MakeShared<LevelData>();
    ASSERT_TRUE(LoadLevelData(*data, 2, "02"));
    auto board = MakeBoardWithEffects(data, 2);
    ASSERT_TRUE(board);
    auto* farm = dynamic_cast<Kit::Building*>(board->FindItemByTag("farm1").Get());
    ASSERT_TRUE(farm);
    farm->Upgrade(); // built
    Kit::GetEventsManager()->Update();
    ASSERT_FALSE(board->FindItemByTag("farm_food"));
    farm->Produce();
    board->FlushNewItems();
    Kit::GetEventsManager()->Update();
    const Kit::SharedPtr<Kit::LevelItem> basket = board->FindItemByTag("farm_food");
    ASSERT_TRUE(basket);
    const Kit::TutorialsManager& tutorials = *board->tutorialsManager;
    int slot = -1;
    for (int s = 0; s < 2; ++s)
        if (tutorials.arrowTags[s] == "farm_food" && tutorials.arrows[s]) slot = s;
    ASSERT_NE(-1, slot) << "no arrow at the basket; the arrows point at \"" << tutorials.arrowTags[0] << "\" and \""
                        << tutorials.arrowTags[1] << "\"";
    // The arrow stands just over the basket's click box (not over the farm's, above it).
    const Kit::TutorialArrow& arrow = *tutorials.arrows[slot];
    const float top = float(basket->centerY - basket->halfHeight);
    EXPECT_NEAR(float(basket->centerX), arrow.x, 40.0f);
    EXPECT_LE(arrow.y, top);
    EXPECT_GE(arrow.y, top - 60.0f);
}

// The living-board check names each fault it looks for, on small levels written here: a wolf,
// a boat station with its landing, and a bonus generator, each spoilt in one way.
TEST_F(ContentLevels, LivingBoardFaultsAreNamed)
{
    const std::string tile = "<tiles><tile sx=\"0\" sy=\"0\" pattern=\"1\"/></tiles>";
    const std::string wolf = "<template name=\"wolf\" type=\"animal\" subtype=\"wolf\" image=\"WOLF\" image2=\"WOLF_RUN\">" +
                             tile + "</template>";
    const std::string common =
        "<template name=\"station\" type=\"building\" subtype=\"boatstation\">" + tile +
        "<gamevalues status=\"place\"/></template>"
        "<template name=\"farm\" type=\"building\" subtype=\"farm\">" + tile + "<gamevalues status=\"place\"/></template>"
        "<template name=\"point\" type=\"destpoint\" subtype=\"destpoint\">" + tile + "</template>"
        "<template name=\"bonusgen\" type=\"res_generator\" subtype=\"bonusgen\">" + tile +
        "<gamevalues resources=\"boots\" probabilities=\"1\"/></template>"
        "<template name=\"boots\" type=\"bonus\" subtype=\"boots\">" + tile + "</template>"
        "<template name=\"food\" type=\"resource\" subtype=\"food\">" + tile + "</template>";
    const std::string station = "<item name=\"station\" x=\"4\" y=\"4\" tag=\"boat_1\"/>";
    const std::string animals = "<animals animal=\"wolf\"><cell row=\"10\" column=\"20\"/></animals>";
    struct Case {
        std::string templates, items, animals, fault;
    };
    const std::vector<Case> cases = {
        {wolf, station + "<item name=\"point\" x=\"4\" y=\"8\" dest_tag=\"boat_1\"/>"
                         "<item name=\"bonusgen\" x=\"2\" y=\"2\"><gamevalues index=\"1\" bonus_count=\"2\"/></item>",
         animals, ""},
        {wolf, "", "<animals animal=\"bear\"/>", "the animals name the kind bear, which is no template"},
        {"<template name=\"wolf\" type=\"animal\" subtype=\"wolf\" image=\"WOLF\">" + tile + "</template>", "", animals,
         "the animal wolf has no \"image2\" to run off in"},
        {"<template name=\"wolf\" type=\"animal\" subtype=\"wolf\" image=\"ONE_SIDE\" image2=\"WOLF_RUN\">" + tile +
             "</template>",
         "", animals, "the animal wolf's picture ONE_SIDE has 1 sequences, not one facing left and one facing right"},
        {"<template name=\"wolf\" type=\"animal\" subtype=\"wolf\" image=\"WOLF\" image2=\"GONE\">" + tile + "</template>", "",
         animals, "the animal wolf's picture GONE is missing"},
        {wolf, "", "<animals animal=\"wolf\"><cell row=\"10\" column=\"20\"/><cell row=\"44\" column=\"3\"/></animals>",
         "the animals' spawn cell (row 44, column 3) lies outside the grid"},
        {wolf, "", "<animals animal=\"wolf\"><cell row=\"-1\" column=\"3\"/></animals>",
         "the animals' spawn cell (row -1, column 3) lies outside the grid"},
        {wolf, "", "<animals animal=\"wolf\"><cell row=\"2\" column=\"64\"/></animals>",
         "the animals' spawn cell (row 2, column 64) lies outside the grid"},
        {"", station + "<item name=\"point\" x=\"4\" y=\"8\" dest_tag=\"boat_2\"/>", "",
         "the destination point point at (4, 8) names the station \"boat_2\", which is no transport station of the level"},
        {"", "<item name=\"farm\" x=\"4\" y=\"4\" tag=\"boat_1\"/><item name=\"point\" x=\"4\" y=\"8\" dest_tag=\"boat_1\"/>", "",
         "the destination point point at (4, 8) names the station \"boat_1\", which is no transport station of the level"},
        {"", station + "<item name=\"point\" x=\"4\" y=\"8\"/>", "",
         "the destination point point at (4, 8) names the station \"\", which is no transport station of the level"},
        {"", "<item name=\"bonusgen\" x=\"2\" y=\"2\"><gamevalues bonus_count=\"2\"/></item>", "",
         "the bonus generator bonusgen at (2, 2) gives 2 bonuses and has no \"index\""},
        {"", "<item name=\"bonusgen\" x=\"2\" y=\"2\"><gamevalues bonus_count=\"0\"/></item>", "", ""},
        {"", "<item name=\"bonusgen\" x=\"2\" y=\"2\"><gamevalues index=\"1\" bonus_count=\"1\" resources=\"boots,food\" probabilities=\"1,1\"/></item>",
         "", "the bonus generator bonusgen at (2, 2) makes food, which is no bonus"},
        {"", "<item name=\"bonusgen\" x=\"2\" y=\"2\"><gamevalues index=\"1\" bonus_count=\"1\" resources=\"clock\"/></item>",
         "", "the bonus generator bonusgen at (2, 2) makes clock, which is no bonus"},
    };
    // Two sequences for the standing wolf, one for the other pictures, none for a missing one.
    const SequenceCount sequences = [](const std::string& id) {
        if (id == "WOLF") return 2;
        if (id == "WOLF_RUN" || id == "ONE_SIDE") return 1;
        return 0;
    };
    for (const Case& c : cases) {
        pugi::xml_document templates, level;
        const std::string text = "<root><templates><different>" + common + "</different><animals>" + c.templates +
                                 "</animals></templates></root>";
        ASSERT_TRUE(templates.load_string(text.c_str())) << c.templates;
        const std::string levelText = "<root><items>" + c.items + "</items>" + c.animals + "</root>";
        ASSERT_TRUE(level.load_string(levelText.c_str())) << c.items;
        LevelData data;
        data.LoadEpisodeTemplates(templates.child("root"), "EP01");
        data.ReadItems(level.child("root").child("items"));
        const pugi::xml_node animal = level.child("root").child("animals");
        data.animalName = animal.attribute("animal").value();
        for (pugi::xml_node cell = animal.child("cell"); cell; cell = cell.next_sibling("cell"))
            data.animalCells.emplace_back(cell.attribute("row").as_int(), cell.attribute("column").as_int());
        EXPECT_EQ(c.fault, LivingBoardFault(data, sequences)) << c.templates << c.items << c.animals;
    }
    // A bonus generator's template that makes a resource is named by the template check too.
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(("<root><templates><different><template name=\"bg\" type=\"res_generator\" "
                                 "subtype=\"bonusgen\">" + tile +
                                 "<gamevalues resources=\"food\" probabilities=\"1\"/></template>"
                                 "<template name=\"food\" type=\"resource\" subtype=\"food\">" + tile +
                                 "</template></different></templates></root>").c_str()));
    LevelData data;
    data.LoadEpisodeTemplates(doc.child("root"), "EP01");
    EXPECT_EQ("the bonus generator bg makes food, which is no bonus", BuildingTemplateFault(data));
}

// The shipped wolf faces both ways and runs off in a picture of its own.
TEST_F(ContentLevels, TheWolfHasBothSidesAndItsRun)
{
    ASSERT_TRUE(app.mResourceManager->LoadResources("EP01"));
    EXPECT_EQ(2, SequencesOf("IMAGE_EP01_WOLF"));
    EXPECT_GE(SequencesOf("IMAGE_EP01_WOLF_RUN"), 1);
    Kit::Image* boat = LookupImage("EP01_BOAT_ALONE", false);
    ASSERT_TRUE(boat);
    EXPECT_GE(boat->mNumCols * boat->mNumRows, 3); // docked, under way, waiting at the landing
}

// Level 3: the stones on the road's way, the bridge over the stream, the logs on the far bank,
// the trees, the shrub and the bonus generator with boots and a clock; four tasks.
TEST_F(ContentLevels, LevelThreeHasItsObstaclesBridgeAndTasks)
{
    auto data = Kit::MakeShared<LevelData>();
    ASSERT_TRUE(LoadLevelData(*data, 3, "03"));
    EXPECT_EQ("EP01", data->episodeSection);
    EXPECT_EQ("LEVEL03", data->resSection);
    ASSERT_EQ(4u, data->tasks.size());
    EXPECT_EQ("road_3", data->tasks[0]->tag);
    EXPECT_EQ("stones_1", data->tasks[1]->tag);
    EXPECT_EQ("resource_wood", data->tasks[2]->tag);
    EXPECT_EQ("far_logs", data->tasks[3]->tag);
    EXPECT_EQ(2u, data->helpTags.size());
    EXPECT_EQ(3u, data->tutorialSteps.size());
    auto board = MakeBoard(data, 3);
    ASSERT_TRUE(board);
    struct Expected {
        const char* tag;
        const char* kind;
        const char* subtype;
    };
    for (const Expected& e : std::vector<Expected>{{"stones_1", "OBSTACLE", "stones"},
                                                   {"swamp_1", "OBSTACLE", "swamp"},
                                                   {"far_logs", "OBSTACLE", "wood"},
                                                   {"tree_1", "TREE", "tree"},
                                                   {"bush_1", "RES_GENERATOR", "bush"},
                                                   {"bonusgen_1", "RES_GENERATOR", "bonusgen"},
                                                   {"bridge_1", "BRIDGE", "bridge"}}) {
        Kit::SharedPtr<Kit::LevelItem> item = board->FindItemByTag(e.tag);
        ASSERT_TRUE(item) << e.tag;
        EXPECT_EQ(e.kind, item->kind) << e.tag;
        EXPECT_EQ(e.subtype, item->templateSubtype) << e.tag;
    }
    const Kit::SharedPtr<Kit::LevelItem> generator = board->FindItemByTag("bonusgen_1");
    EXPECT_EQ(1, generator->GetGameValueInt("index"));
    EXPECT_EQ(2, generator->GetGameValueInt("bonus_count"));
    EXPECT_EQ("boots,clock", generator->GetGameValue("resources"));
    EXPECT_GT(board->GetSettingInt("bonustime_ms"), 0);
    // The stones cover a road section, the logs lie beyond the unbuilt bridge: out of reach.
    EXPECT_TRUE(board->FindItemByTag("stones_1")->IsAccessible());
    EXPECT_FALSE(board->FindItemByTag("far_logs")->IsAccessible());
    bool bridgeSection = false;
    for (const auto& section : board->road.sections)
        bridgeSection = bridgeSection || section->kind == RoadPointBridge;
    EXPECT_TRUE(bridgeSection);
    // With the bridge gone from the ford, the far bank is open.
    board->RemoveItem(board->FindItemByTag("bridge_1"));
    EXPECT_TRUE(board->FindItemByTag("far_logs")->IsAccessible());
}

// Level 4: the boat station's site on the shore, its landing on the island, the artefact, the
// stone generator and the quarry rock, the wolf, and rain; three tasks.
// The levels where an animal first comes leave room to work: its first visit no sooner than a sixth
// of the level (at least 20 s of orders in peace), and after each visit it stays away a while.
TEST_F(ContentLevels, AnAnimalsFirstLevelsLeaveRoomBetweenItsVisits)
{
    struct Case
    {
        int level;
        const char* animal;
        int32_t leastPauseMs;
    };
    for (const Case& c : {Case{4, "wolf", 15000}, Case{12, "bear_white", 20000}}) {
        SCOPED_TRACE(c.level);
        char two[8];
        std::snprintf(two, sizeof two, "%02d", c.level);
        auto data = Kit::MakeShared<LevelData>();
        ASSERT_TRUE(LoadLevelData(*data, c.level, two));
        EXPECT_EQ(c.animal, data->animalName);
        const int32_t levelMs = data->settings.at("leveltime_ms")->GetInt();
        EXPECT_GE(data->animalLatencyMs + data->animalGenMinMs, std::max(levelMs / 6, 20000)) << "the first visit";
        EXPECT_GE(data->animalGenMinMs, c.leastPauseMs) << "the pause between visits";
    }
}

// A ground obstacle (swamp, crack, quicksand) that lies under the planned road stays in sight:
// every board level is drawn as the board draws it at the start, once with the obstacle and once
// with the obstacle taken out of the item container, and of the obstacle's cells' pixels that the
// road's band covers, most must differ clearly between the two frames (the share of each
// obstacle's and of all together). The marking is drawn over
// the ground obstacles (they come first), so an opaque marking hides them.
TEST_F(ContentLevels, GroundObstaclesShowThroughTheRoad)
{
    Kit::InitTriangleFillTable();
    // A pixel differs clearly when one of its channels differs by more than 12. Of all the covered
    // pixels together most must differ (an opaque marking leaves none), and of each obstacle's at
    // least a fifth (where a tree or a sign stands over it, fewer can).
    constexpr int kClearly = 12;
    constexpr double kMostOf = 0.6;
    constexpr double kEach = 0.2;
    constexpr int kUnderTheRoad = 64; // covered pixels that put an obstacle under the road
    int checked = 0, coveredAll = 0, differingAll = 0;
    for (int n = 1; n <= 39; ++n) {
        if (n % 10 == 0) continue;
        char two[3];
        std::snprintf(two, sizeof two, "%02d", n);
        SCOPED_TRACE(std::string("res/xml/levels/level") + two + ".xml");
        auto data = Kit::MakeShared<LevelData>();
        ASSERT_TRUE(LoadLevelData(*data, n, two)) << data->error;
        const bool ground =
            std::any_of(data->itemRecords.begin(), data->itemRecords.end(), [&](const auto& record) {
                Kit::SharedPtr<ItemTemplate> t = data->templates.Find(record->GetName());
                return t && t->GetType() == "obstacle" &&
                       (t->GetSubtype() == "swamp" || t->GetSubtype() == "crack" ||
                        t->GetSubtype() == "sands");
            });
        if (!ground) continue;
        auto board = MakeBoard(data, n);
        ASSERT_TRUE(board);
        const Kit::TexturedSpline& spline = board->road.spline;
        const float half = spline.textureWidth / 2.0f - 1.0f;
        // Whether a pixel's centre lies on the band of a planned or built section.
        const auto onRoad = [&](int x, int y) {
            const float px = float(x) + 0.5f, py = float(y) + 0.5f;
            for (const auto& section : board->road.sections) {
                if (section->kind != RoadPointEmpty && section->kind != RoadPointBuilded) continue;
                const int last = std::min(section->lastSample, int(spline.samples.size()) - 1);
                for (int i = std::max(section->firstSample, 0); i < last; ++i) {
                    const FPoint a = spline.samples[size_t(i)], b = spline.samples[size_t(i + 1)];
                    const float dx = b.x - a.x, dy = b.y - a.y, length2 = dx * dx + dy * dy;
                    const float t =
                        length2 > 0.0f ? std::clamp(((px - a.x) * dx + (py - a.y) * dy) / length2, 0.0f, 1.0f)
                                       : 0.0f;
                    const float ex = a.x + t * dx - px, ey = a.y + t * dy - py;
                    if (ex * ex + ey * ey <= half * half) return true;
                }
            }
            return false;
        };
        const auto frame = [&]() {
            auto canvas = std::make_unique<Kit::MemoryImage>();
            std::vector<uint32_t> black(size_t(1024) * 714, 0xFF000000u);
            canvas->SetPixels(black.data(), 1024, 714, true);
            Kit::Graphics g(canvas.get());
            board->OnDraw(&g);
            return canvas;
        };
        const std::vector<Kit::SharedPtr<Kit::LevelItem>> items = board->items;
        for (const Kit::SharedPtr<Kit::LevelItem>& item : items) {
            if (item->templateType != "obstacle" ||
                (item->templateSubtype != "swamp" && item->templateSubtype != "crack" &&
                 item->templateSubtype != "sands"))
                continue;
            std::vector<std::pair<int, int>> covered;
            for (int row = item->cellRow - 3; row <= item->cellRow + 3; ++row)
                for (int column = item->cellColumn - 3; column <= item->cellColumn + 3; ++column)
                    if (row >= 0 && column >= 0 && row < kRows && column < kColumns &&
                        board->GetCellItem(row, column) == item)
                        for (int y = row * 16; y < row * 16 + 16; ++y)
                            for (int x = column * 16; x < column * 16 + 16; ++x)
                                if (onRoad(x, y)) covered.emplace_back(x, y);
            if (int(covered.size()) < kUnderTheRoad) continue;
            auto with = frame();
            board->itemsContainer.Remove(item.Get());
            auto without = frame();
            board->itemsContainer.Add(item);
            int differing = 0;
            for (const auto& [x, y] : covered) {
                const uint32_t p = with->GetPixels()[size_t(y) * 1024 + size_t(x)];
                const uint32_t q = without->GetPixels()[size_t(y) * 1024 + size_t(x)];
                int most = 0;
                for (int shift : {0, 8, 16})
                    most = std::max(most, std::abs(int((p >> shift) & 0xFF) - int((q >> shift) & 0xFF)));
                differing += most > kClearly ? 1 : 0;
            }
            const double share = double(differing) / double(covered.size());
            EXPECT_GE(share, kEach) << "the " << item->templateSubtype << " at cell " << item->cellColumn
                                    << "," << item->cellRow << " is hidden under the road";
            ++checked;
            coveredAll += int(covered.size());
            differingAll += differing;
        }
    }
    EXPECT_GE(checked, 10) << "the levels' ground obstacles under the road";
    EXPECT_GE(double(differingAll), kMostOf * double(coveredAll)) << "of the pixels under the road";
}

// The board drawn as the level screen draws it at the start, onto a black 1024 x 714 canvas.
std::unique_ptr<Kit::MemoryImage> DrawnBoard(Kit::LevelBoard& board)
{
    auto canvas = std::make_unique<Kit::MemoryImage>();
    std::vector<uint32_t> black(size_t(1024) * 714, 0xFF000000u);
    canvas->SetPixels(black.data(), 1024, 714, true);
    Kit::Graphics g(canvas.get());
    board.OnDraw(&g);
    return canvas;
}

// The largest of a pixel's three channel differences between two frames.
int ChannelDifference(Kit::MemoryImage& a, Kit::MemoryImage& b, int x, int y)
{
    const uint32_t p = a.GetPixels()[size_t(y) * 1024 + size_t(x)];
    const uint32_t q = b.GetPixels()[size_t(y) * 1024 + size_t(x)];
    int most = 0;
    for (int shift : {0, 8, 16})
        most = std::max(most, std::abs(int((p >> shift) & 0xFF) - int((q >> shift) & 0xFF)));
    return most;
}

// The canvas pixels whose centres lie on a quad of the road's band, with the distance of each from
// the band's middle line (the line between the middles of the quad's two edges).
std::vector<std::tuple<int, int, float>> QuadPixels(const Kit::RoadQuad& quad)
{
    std::vector<std::tuple<int, int, float>> pixels;
    const auto side = [](const Kit::TriVertex& a, const Kit::TriVertex& b, float x, float y) {
        return (b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x);
    };
    const auto inTriangle = [&](const Kit::TriVertex& a, const Kit::TriVertex& b, const Kit::TriVertex& c, float x, float y) {
        const float d1 = side(a, b, x, y), d2 = side(b, c, x, y), d3 = side(c, a, x, y);
        return (d1 >= 0 && d2 >= 0 && d3 >= 0) || (d1 <= 0 && d2 <= 0 && d3 <= 0);
    };
    const Kit::TriVertex &a = quad.A(), &b = quad.B(), &c = quad.C(), &d = quad.D();
    const float sx = (a.x + b.x) / 2, sy = (a.y + b.y) / 2, ex = (c.x + d.x) / 2, ey = (c.y + d.y) / 2;
    const int left = std::max(0, int(std::floor(std::min({a.x, b.x, c.x, d.x}))));
    const int right = std::min(1023, int(std::ceil(std::max({a.x, b.x, c.x, d.x}))));
    const int top = std::max(0, int(std::floor(std::min({a.y, b.y, c.y, d.y}))));
    const int bottom = std::min(713, int(std::ceil(std::max({a.y, b.y, c.y, d.y}))));
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x) {
            const float px = float(x) + 0.5f, py = float(y) + 0.5f;
            if (!inTriangle(a, b, c, px, py) && !inTriangle(c, d, b, px, py)) continue;
            const float dx = ex - sx, dy = ey - sy, length2 = dx * dx + dy * dy;
            const float t =
                length2 > 0.0f ? std::clamp(((px - sx) * dx + (py - sy) * dy) / length2, 0.0f, 1.0f) : 0.0f;
            pixels.emplace_back(x, y, std::hypot(sx + t * dx - px, sy + t * dy - py));
        }
    return pixels;
}

// Every planned section's end shows its marker (the rope between two stakes), wherever the road's
// running length puts that end and however short the road's closing step is: each board level is
// drawn as at the start without the items that stand on it (a tree to cut may stand over an end),
// once as it is and once with the plain marking's tile in the delimiter's place. The marker covers
// at least most of a step of the band, and of its pixels a good share differ clearly between the
// two frames (an end that shows the tile's slice beside the rope differs only in a few pixels of
// the stakes, or in none).
TEST_F(ContentLevels, EverySectionEndShowsItsMarker)
{
    Kit::InitTriangleFillTable();
    constexpr int kClearly = 40;     // a channel differing by more than this
    constexpr double kShare = 0.5;   // of the marker's pixels
    constexpr size_t kLeast = 120;   // pixels of a marker (a step is 6 x 32)
    int ends = 0;
    ForEachBoardLevel([&](int level, const Kit::SharedPtr<LevelData>& data) {
        auto board = MakeBoard(data, level);
        ASSERT_TRUE(board);
        board->drawItems = false;
        Kit::TexturedSpline& spline = board->road.spline;
        const auto with = DrawnBoard(*board);
        const Kit::SharedPtr<Kit::MemoryImage> delimiter = spline.delimiterTexture;
        spline.delimiterTexture = spline.emptyTexture;
        const auto plain = DrawnBoard(*board);
        spline.delimiterTexture = delimiter;
        for (size_t i = 0; i < board->road.sections.size(); ++i) {
            const Kit::RoadSection& section = *board->road.sections[i];
            if (section.kind != RoadPointEmpty) continue;
            const auto [first, last] = spline.MarkerSteps(section);
            ASSERT_LE(first, last) << "section " << i + 1;
            const auto pixels = QuadPixels(spline.MarkerQuad(first, last));
            int differing = 0;
            for (const auto& [x, y, across] : pixels)
                differing += ChannelDifference(*with, *plain, x, y) > kClearly ? 1 : 0;
            EXPECT_GE(pixels.size(), kLeast) << "section " << i + 1 << " ends at " << section.end.x << ", "
                                             << section.end.y << " in a sliver";
            EXPECT_GE(double(differing), kShare * double(pixels.size()))
                << "section " << i + 1 << " ends at " << section.end.x << ", " << section.end.y << " unmarked ("
                << differing << " of " << pixels.size() << " pixels differ)";
            ++ends;
        }
    });
    EXPECT_GE(ends, 100) << "the planned sections' ends of the board levels";
}

// The planned road's see-through strip stands out from the ground of every episode (snow and sand
// as well as grass): each board level is drawn as at the start without its items, once as it is
// and once without the planned sections' marking, and over the middle half of the planned
// sections' band (between the dashed edges) the median pixel differs between the two by at least
// kStandsOut in some channel (a strip of the ground's own colour differs by 2 to 5).
TEST_F(ContentLevels, ThePlannedRoadStandsOutOnEveryEpisodesGround)
{
    Kit::InitTriangleFillTable();
    constexpr int kStandsOut = 10;
    std::set<std::string> episodes;
    ForEachBoardLevel([&](int level, const Kit::SharedPtr<LevelData>& data) {
        auto board = MakeBoard(data, level);
        ASSERT_TRUE(board);
        board->drawItems = false;
        Kit::TexturedSpline& spline = board->road.spline;
        const auto with = DrawnBoard(*board);
        const Kit::SharedPtr<Kit::MemoryImage> empty = spline.emptyTexture, delimiter = spline.delimiterTexture;
        spline.emptyTexture.Reset();
        spline.delimiterTexture.Reset();
        const auto without = DrawnBoard(*board);
        spline.emptyTexture = empty;
        spline.delimiterTexture = delimiter;
        const float middle = spline.textureWidth / 4.0f;
        std::vector<int> differences;
        for (const auto& section : board->road.sections) {
            if (section->kind != RoadPointEmpty) continue;
            const int last = spline.MarkerSteps(*section).first - 1;
            for (int i = std::max(section->firstSample - 1, 0); i <= last; ++i)
                for (const auto& [x, y, across] : QuadPixels(spline.quads[size_t(i)]))
                    if (across <= middle) differences.push_back(ChannelDifference(*with, *without, x, y));
        }
        ASSERT_GE(differences.size(), 500u) << "the planned road's strip";
        std::nth_element(differences.begin(), differences.begin() + long(differences.size() / 2), differences.end());
        const int median = differences[differences.size() / 2];
        EXPECT_GE(median, kStandsOut) << data->episodeSection << ": the planned road's strip differs from the ground by "
                                      << median << " (the median of its pixels)";
        episodes.insert(data->episodeSection);
    });
    EXPECT_EQ(4u, episodes.size()) << "the board levels of the four episodes";
}

// No road's band folds back on itself, at its ends least of all (where the curve's last samples
// can lie a fraction of a pixel apart): every board level's road is laid as the board lays it, and
// each step of its band has its two edges within 30 degrees of each other (a fold turns one edge
// round, a slanted wedge sets it aslant).
TEST_F(ContentLevels, NoRoadFoldsBackOnItself)
{
    const float parallel = std::cos(30.0f * 3.14159265f / 180.0f);
    ForEachBoardLevel([&](int level, const Kit::SharedPtr<LevelData>& data) {
        auto board = MakeBoard(data, level);
        ASSERT_TRUE(board);
        const Kit::TexturedSpline& spline = board->road.spline;
        ASSERT_GE(spline.quads.size(), 2u);
        for (size_t j = 0; j < spline.quads.size(); ++j) {
            const Kit::RoadQuad& quad = spline.quads[j];
            const float ax = quad.B().x - quad.A().x, ay = quad.B().y - quad.A().y;
            const float cx = quad.D().x - quad.C().x, cy = quad.D().y - quad.C().y;
            const float cosine = (ax * cx + ay * cy) / (std::hypot(ax, ay) * std::hypot(cx, cy));
            EXPECT_GE(cosine, parallel) << "step " << j + 1 << " of " << spline.quads.size() << " of the road folds at "
                                        << quad.C().x << ", " << quad.C().y;
        }
    });
}

// The white bear stays seen on the snow: each of its four cels, laid over level 12's background at
// the cells where it comes out, darkens a good part of that snow by more than half its brightness
// (its outline and the shadow under it); a bear drawn white on white darkens hardly any.
TEST_F(ContentLevels, TheWhiteBearStandsOutOnTheSnow)
{
    auto data = Kit::MakeShared<LevelData>();
    ASSERT_TRUE(LoadLevelData(*data, 12, "12"));
    ASSERT_EQ("bear_white", data->animalName);
    ASSERT_FALSE(data->animalCells.empty());
    const ImageLib::ImagePtr snow = ImageLib::ReadPNGImage("res/images/levels/level12_bg.png");
    const ImageLib::ImagePtr bear = ImageLib::ReadPNGImage("res/images/ep02/bear_white.png");
    ASSERT_TRUE(snow && bear);
    ASSERT_EQ(80, bear->mWidth);
    ASSERT_EQ(64, bear->mHeight);
    const auto lum = [](int r, int g, int b) { return 0.299 * r + 0.587 * g + 0.114 * b; };
    for (const auto& [row, column] : data->animalCells)
        for (int cel = 0; cel < 4; ++cel) {
            int darkened = 0;
            for (int y = 0; y < 32; ++y)
                for (int x = 0; x < 40; ++x) {
                    const uint32_t p = bear->mBits[size_t((cel / 2) * 32 + y) * 80 + size_t((cel % 2) * 40 + x)];
                    const int sx = std::min(column * 16 + x, snow->mWidth - 1), sy = std::min(row * 16 + y, snow->mHeight - 1);
                    const uint32_t q = snow->mBits[size_t(sy) * size_t(snow->mWidth) + size_t(sx)];
                    const double a = double(p >> 24) / 255.0;
                    const auto mix = [&](int shift) {
                        return int(double((p >> shift) & 0xFF) * a + double((q >> shift) & 0xFF) * (1.0 - a));
                    };
                    const double under = lum(int((q >> 16) & 0xFF), int((q >> 8) & 0xFF), int(q & 0xFF));
                    if (under - lum(mix(16), mix(8), mix(0)) >= 130.0) ++darkened;
                }
            EXPECT_GE(darkened, 150) << "cel " << cel << " at row " << row << ", column " << column;
        }
}

TEST_F(ContentLevels, LevelFourHasItsStationIslandAndWolf)
{
    auto data = Kit::MakeShared<LevelData>();
    ASSERT_TRUE(LoadLevelData(*data, 4, "04"));
    EXPECT_EQ("LEVEL04", data->resSection);
    ASSERT_EQ(3u, data->tasks.size());
    EXPECT_EQ("artefakt_1", data->tasks[0]->tag);
    EXPECT_EQ("resource_stones", data->tasks[1]->tag);
    EXPECT_EQ("road_4", data->tasks[2]->tag);
    EXPECT_FALSE(data->helpTags.empty());
    EXPECT_EQ("wolf", data->animalName);
    EXPECT_EQ(5, data->animalShotsCount);
    // An early level where the player first meets the wolf: its first visit comes no sooner than a
    // sixth of the level (at least 20 s of orders in peace), and after each visit it stays away at
    // least 15 s, so that it does not block every order.
    const int32_t levelMs = data->settings.at("leveltime_ms")->GetInt();
    EXPECT_GE(data->animalLatencyMs + data->animalGenMinMs, std::max(levelMs / 6, 20000)) << "the first visit";
    EXPECT_GE(data->animalGenMinMs, 15000) << "the pause between visits";
    EXPECT_FALSE(data->animalCells.empty());
    ASSERT_EQ(1u, data->tutorialSteps.size());
    EXPECT_EQ("on_animal", data->tutorialSteps[0]->conditions.at(0)->type);
    EXPECT_EQ("animal", data->tutorialSteps[0]->arrowTag);
    for (const char* key : {"weather_latency_ms", "weather_duration_ms", "weather_pause_min_ms", "weather_pause_max_ms"})
        EXPECT_GT(data->settings.at(key)->GetInt(), 0) << key;
    auto board = MakeBoard(data, 4);
    ASSERT_TRUE(board);
    const Kit::SharedPtr<Kit::LevelItem> station = board->FindItemByTag("boat_1");
    ASSERT_TRUE(station);
    EXPECT_EQ("TRANSPORT", station->subKind);
    EXPECT_EQ("place", station->GetGameValue("status"));
    EXPECT_FALSE(station->GetGameValue("next_level").empty());
    const Kit::SharedPtr<Kit::LevelItem> point = board->FindItemByTag("dest_1");
    ASSERT_TRUE(point);
    EXPECT_EQ("DESTPOINT", point->kind);
    EXPECT_EQ("boat_1", point->GetAttribute("dest_tag"));
    const Kit::SharedPtr<Kit::LevelItem> artefact = board->FindItemByTag("artefakt_1");
    ASSERT_TRUE(artefact);
    EXPECT_EQ("ARTEFAKT", artefact->kind);
    ASSERT_TRUE(board->FindItemByTag("res_stones_1"));
    EXPECT_EQ("res_stones", board->FindItemByTag("res_stones_1")->templateSubtype);
    ASSERT_TRUE(board->FindItemOfType("res_generator", "stones"));
    // The island lies beyond the water until the station is built.
    EXPECT_FALSE(artefact->IsAccessible());
    // The boat's start cell is the head of the lane: free ground whose only land neighbours are
    // the station's own cells, and the lane runs straight down to the landing.
    const int startRow = station->cellRow + station->GetGameValueInt("start_y");
    const int startColumn = station->cellColumn + station->GetGameValueInt("start_x");
    EXPECT_EQ(startColumn, point->cellColumn);
    for (int r = startRow; r <= point->cellRow; ++r)
        EXPECT_EQ('1', data->passabilityRows[size_t(r)][size_t(startColumn)]) << r;
    for (int dr = -1; dr <= 1; ++dr)
        for (int dc = -1; dc <= 1; ++dc) {
            const int r = startRow + dr, c = startColumn + dc;
            if ((dr == 0 && dc == 0) || (dc == 0 && dr == 1)) continue;
            const bool water = data->passabilityRows[size_t(r)][size_t(c)] == '0';
            EXPECT_TRUE(water || board->IsCellOfItem(r, c, station)) << r << "," << c;
        }
    // Every spawn cell is open to the castle from the start.
    board->RecomputeAccessibility();
    for (const auto& [row, column] : data->animalCells)
        EXPECT_TRUE(board->IsCellKind(row, column, 1) && board->waveChecker.IsReached(row, column))
            << row << "," << column;
}

} // namespace

namespace {

// The manifest's image paths by full id ("IMAGE_LEVEL01_BG_ALPHA" -> "res/images/levels/...").
std::map<std::string, std::string> ManifestImages()
{
    std::map<std::string, std::string> images;
    pugi::xml_document doc;
    if (!doc.load_file("res/xml/resources.xml")) return images;
    for (pugi::xml_node group : doc.child("ResourceManifest").children("Resources")) {
        std::string path, prefix;
        for (pugi::xml_node node : group.children()) {
            if (std::string(node.name()) == "SetDefaults") {
                path = node.attribute("path").value();
                prefix = node.attribute("idprefix").value();
            } else if (std::string(node.name()) == "Image") {
                images[prefix + node.attribute("id").value()] = path + "/" + node.attribute("path").value();
            }
        }
    }
    return images;
}

// The cells a level's description lays as dry blocked ground (a chasm, a forest, rocks, a swamp:
// blocked, but no water under the mask), shape over shape as the level generator lays them; none
// for a level without a description.
std::vector<bool> DryBlockedCells(const std::string& name)
{
    std::vector<bool> dry(size_t(kRows * kColumns), false);
    const std::string file = std::string(levelgen::kDescriptionsPath) + "/" + name + ".txt";
    std::ifstream in(file);
    if (!in) return dry;
    std::stringstream text;
    text << in.rdbuf();
    levelgen::Description description;
    std::string fault;
    EXPECT_TRUE(levelgen::ReadDescription(text.str(), file, description, fault)) << fault;
    for (const levelgen::TerrainShape& s : description.terrain) {
        const bool blockedDry = s.kind == "chasm" || s.kind == "forest" || s.kind == "rocks" || s.kind == "swamp";
        for (int r = std::max(s.r0, 0); r <= std::min(s.r1, kRows - 1); ++r)
            for (int c = std::max(s.c0, 0); c <= std::min(s.c1, kColumns - 1); ++c)
                dry[size_t(r) * kColumns + size_t(c)] = blockedDry;
    }
    return dry;
}

} // namespace

// A level's water mask (its background's "_ALPHA" picture, white on water, at full or half
// size) lies on the cells its passability rows mark "0", and every such cell but the dry blocked
// ground its description lays has water in it: the moving water the game lays there is where the
// workers cannot walk, and nowhere else.
TEST_F(ContentLevels, TheWaterMaskAgreesWithThePassabilities)
{
    const std::map<std::string, std::string> images = ManifestImages();
    int checked = 0;
    for (const auto& entry : fs::directory_iterator("res/xml/levels")) {
        if (entry.path().extension() != ".xml" || !PlayedLevelName(entry.path().stem().string())) continue;
        const std::string file = entry.path().generic_string();
        pugi::xml_document doc;
        ASSERT_TRUE(doc.load_file(entry.path().c_str())) << file;
        const pugi::xml_node root = doc.child("root");
        const auto mask =
            images.find(std::string(root.child("settings").attribute("bgimage_id").value()) + "_ALPHA");
        if (mask == images.end()) continue;
        std::vector<std::string> rows;
        for (pugi::xml_node row : root.child("passabilities").children("row"))
            rows.push_back(row.attribute("tiles").value());
        ASSERT_EQ(rows.size(), size_t(kRows)) << file;
        ImageLib::ImagePtr picture = ImageLib::ReadPNGImage(mask->second);
        ASSERT_TRUE(picture) << mask->second;
        // 16-pixel cells on the full-size picture, 8 on a half-size one.
        const int cell = picture->mWidth * 16 / 1024;
        ASSERT_TRUE(cell == 16 || cell == 8) << mask->second;
        std::vector<int> water(size_t(kRows * kColumns), 0);
        for (int y = 0; y < picture->mHeight && y / cell < kRows; ++y)
            for (int x = 0; x < picture->mWidth; ++x)
                if ((picture->mBits[size_t(y) * size_t(picture->mWidth) + size_t(x)] & 0xFF) >= 128)
                    ++water[size_t(y / cell) * kColumns + size_t(x / cell)];
        const std::vector<bool> dry = DryBlockedCells(entry.path().stem().string());
        for (int r = 0; r < kRows; ++r)
            for (int c = 0; c < kColumns; ++c) {
                const bool blocked = rows[size_t(r)][size_t(c)] == '0';
                const size_t i = size_t(r) * kColumns + size_t(c);
                const int pixels = water[i];
                EXPECT_TRUE(blocked || pixels == 0) << file << ": water on the free cell " << c << "," << r;
                if (dry[i]) {
                    EXPECT_TRUE(blocked && pixels == 0)
                        << file << ": the dry blocked cell " << c << "," << r << " is free or under water";
                } else {
                    EXPECT_TRUE(!blocked || pixels > 0)
                        << file << ": no water on the blocked cell " << c << "," << r;
                }
            }
        ++checked;
    }
    EXPECT_GT(checked, 0);
}

namespace {

// The groups an episode's level has loaded: those the program keeps from its start, then the
// episode's own.
std::vector<std::string> EpisodeGroups(const std::string& episode)
{
    std::vector<std::string> groups = {"MAP_MENU", "INGAME_INTERFACE", "LEVELS_SHARED", "EP01"};
    if (episode != "EP01") groups.push_back(episode);
    return groups;
}

// The cels of a loaded picture (0 when it is not loaded).
int CelsOf(const std::string& id)
{
    Kit::Image* image = id.empty() ? nullptr : LookupImage(id, false);
    return image ? image->mNumCols * image->mNumRows : 0;
}

// The faults of an episode's template table that are not about making its items: pictures that
// are not in the episode's loaded groups or lack the cels the item draws, texts no string table
// has, sounds the manifest lacks, and chains ("next_level", broken templates, generators' "resources") that leave the table.
std::vector<std::string> EpisodeTemplateFaults(const TemplateMap& table, const std::set<std::string>& strings,
                                               const std::set<std::string>& sounds)
{
    std::vector<std::string> faults;
    for (const auto& [name, t] : table) {
        const std::string what = "the template " + name;
        auto picture = [&](const std::string& id, int cel) {
            if (id.empty()) return;
            const int cels = CelsOf(id);
            if (cels == 0)
                faults.push_back(what + " names the picture " + id + ", which the episode's groups lack");
            else if (cel >= cels)
                faults.push_back(what + " draws cel " + std::to_string(cel) + " of " + id + ", which has " +
                                 std::to_string(cels));
        };
        const int frame = std::max(0, t->GetAttributeInt("frame"));
        picture(t->GetAttribute("image"), frame);
        picture(t->GetAttribute("image2"), std::max(0, t->GetAttributeInt("frame2")));
        for (const char* key : {"animation", "unit_animation", "doors_image", "image_shadow"})
            picture(t->GetAttribute(key), 0);
        for (const char* key : {"image2", "dialog_image"})
            picture(t->GetGameValue(key), 0);
        for (const std::string& id : {t->GetAttribute("text"), t->GetAttribute("extra_text"), t->GetGameValue("dialog_text")})
            if (!id.empty() && !strings.count(id)) faults.push_back(what + " names the string " + id + ", which a string table lacks");
        for (const std::string& id : {t->GetAttribute("sound"), t->GetGameValue("sound"), t->GetGameValue("sound2")})
            if (!id.empty() && !sounds.count(id)) faults.push_back(what + " names the sound " + id + ", which the manifest lacks");

        const std::string next = t->GetGameValue("next_level");
        Kit::SharedPtr<ItemTemplate> nextTemplate = next.empty() ? Kit::SharedPtr<ItemTemplate>() : table.Find(next);
        if (!next.empty() && !nextTemplate) faults.push_back(what + " names the next level " + next + ", which the episode lacks");
        std::vector<std::string> products;
        Kit::SplitList(t->GetGameValue("resources"), products);
        for (const std::string& product : products)
            if (!table.Find(product)) faults.push_back(what + " makes " + product + ", which the episode lacks");

        if (t->GetType() != "building") continue;
        const std::string status = t->GetGameValue("status");
        const int level = t->GetGameValueInt("level");
        // What the building draws while it is built or upgraded, and the working cels of a mine and
        // the top layer of a balloon station.
        if (!next.empty() && status != "broken" && t->GetSubtype() != "castle")
            picture(t->GetAttribute("image"), frame + (level > 0 ? 2 : 1));
        if (t->GetSubtype() == "goldmine" && status == "normal") picture(t->GetAttribute("image"), level + 9);
        if (t->GetSubtype() == "balloonstation" && status == "normal") picture(t->GetAttribute("image"), frame + 1);
        if (status == "broken") {
            // Repaired, a broken building becomes the normal building of its kind and level.
            if (nextTemplate && (nextTemplate->GetSubtype() != t->GetSubtype() ||
                                 nextTemplate->GetGameValueInt("level") != level ||
                                 nextTemplate->GetGameValue("status") != "normal"))
                faults.push_back(what + " is repaired into " + next + ", which is no normal " + t->GetSubtype() +
                                 " of level " + std::to_string(level));
        }
    }
    return faults;
}

} // namespace

// Each episode's templates (its own element and the element without an episode) make items on a
// small headless board: every template gives its item, which is placed, updated and taken away
// again; the wild animals come up as the animals manager makes them.
TEST_F(ContentLevels, TheTemplatesOfAllFourEpisodesSetUpOnAHeadlessBoard)
{
    Kit::ResourceManager& rm = *app.mResourceManager;
    std::set<std::string> sounds;
    for (const auto& [id, record] : rm.GetSoundMap())
        sounds.insert(id);
    for (const std::string episode : {"EP01", "EP02", "EP03", "EP04"}) {
        SCOPED_TRACE(episode);
        auto data = Kit::MakeShared<LevelData>();
        data->templateDocument = Kit::MakeShared<pugi::xml_document>();
        ASSERT_TRUE(Kit::LoadXmlDocument(*data->templateDocument, "res/xml/levels/templates.xml"));
        data->episodeSection = episode;
        data->LoadEpisodeTemplates(data->templateDocument->child("root"), episode);
        ASSERT_FALSE(data->templates.Empty());
        // The episode's own castle, with the first episode's footprint and start cell.
        ASSERT_TRUE(data->templates.Find("castle"));
        if (episode != "EP01") {
            EXPECT_NE(std::string::npos, data->templates.Find("castle")->GetAttribute("image").find(episode));
        }

        for (const std::string& group : EpisodeGroups(episode))
            ASSERT_TRUE(rm.LoadResources(group)) << group;
        for (const std::string& fault : EpisodeTemplateFaults(data->templates, strings, sounds))
            ADD_FAILURE() << fault;

        // A board of 20 x 14 free cells with the castle in its corner, on the world map's picture
        // and water (a level's own group is the level generator's).
        constexpr int columns = 20, rows = 14;
        data->bgImageId = "IMAGE_MAP_BG";
        data->bgAlphaImageId = "IMAGE_MAP_ALPHA";
        data->passabilityRows.assign(size_t(rows), std::string(size_t(columns), '1'));
        pugi::xml_document castleDoc;
        castleDoc.load_string("<item name=\"castle\" x=\"0\" y=\"0\"/>");
        auto castle = Kit::MakeShared<ItemTemplate>();
        castle->ReadItem(castleDoc.child("item"));
        data->itemRecords.push_back(castle);
        Kit::GetEventsManager()->Clear();
        auto board = std::make_unique<Kit::LevelBoard>();
        board->SetBounds(0, 54, 1024, 714);
        try {
            board->Init(columns, rows, 1, data);
        } catch (const std::exception& e) {
            FAIL() << "the board cannot be set up: " << e.what();
        }
        int made = 0;
        for (const auto& [name, t] : data->templates) {
            SCOPED_TRACE(name);
            if (t->GetType() == "settings") continue;
            try {
                Kit::SharedPtr<Kit::LevelItem> item;
                if (t->GetType() == "animal") {
                    auto animal = Kit::MakeShared<Kit::Animal>();
                    animal->SetBoard(board.get());
                    animal->Init(data->templates, t);
                    item = Kit::SharedPtr<Kit::LevelItem>(animal);
                } else {
                    item = FindTemplate(*data, board.get(), true, name);
                }
                ASSERT_TRUE(item);
                item->SetBoard(board.get());
                item->SetCell(8, 4);
                board->PlaceItem(item);
                for (int step = 0; step < 3; ++step)
                    item->Update(20);
                board->RemoveItem(item);
                ++made;
            } catch (const std::exception& e) {
                ADD_FAILURE() << "the template " << name << " makes no item: " << e.what();
            }
        }
        EXPECT_GT(made, 0);
        if (episode != "EP01") rm.UnloadGroup(episode);
    }
}

// The campaign's board levels are exactly the levels 1 to 39 but the mini-game's 10, 20 and 30;
// level n belongs to episode (n - 1) / 10 + 1, and its own group of the manifest ("LEVELnn")
// holds its background (1024 x 714) and its water mask at half size.
TEST_F(ContentLevels, TheCampaignHasItsBoardLevelsWithTheirEpisodesAndPictures)
{
    std::set<int> expected, present;
    for (int n = 1; n <= 39; ++n)
        if (n % 10 != 0) expected.insert(n);
    for (const auto& entry : fs::directory_iterator("res/xml/levels"))
        if (entry.path().extension() == ".xml" && PlayedLevelName(entry.path().stem().string()))
            present.insert(std::stoi(entry.path().stem().string().substr(5)));
    EXPECT_EQ(expected, present);

    const std::map<std::string, std::string> images = ManifestImages();
    pugi::xml_document manifest;
    ASSERT_TRUE(manifest.load_file("res/xml/resources.xml"));
    for (int n : present) {
        char two[3];
        std::snprintf(two, sizeof two, "%02d", n);
        SCOPED_TRACE(std::string("res/xml/levels/level") + two + ".xml");
        LevelData level;
        ASSERT_TRUE(LoadLevelData(level, n, two)) << level.error;
        EXPECT_EQ("EP0" + std::to_string((n - 1) / 10 + 1), level.episodeSection);
        EXPECT_EQ(std::string("LEVEL") + two, level.resSection);
        for (const auto& [suffix, width, height] :
             {std::tuple<std::string, int, int>{"_BG", 1024, 714}, {"_BG_ALPHA", 512, 357}}) {
            const std::string id = "IMAGE_" + level.resSection + suffix;
            const auto found = images.find(id);
            ASSERT_NE(found, images.end()) << id << " is not in the manifest";
            EXPECT_NE(std::string::npos, found->second.find("levels/")) << id;
            ImageLib::ImagePtr picture = ImageLib::ReadPNGImage(found->second);
            ASSERT_TRUE(picture) << found->second;
            EXPECT_EQ(width, picture->mWidth) << found->second;
            EXPECT_EQ(height, picture->mHeight) << found->second;
        }
        EXPECT_EQ("IMAGE_" + level.resSection + "_BG", level.bgImageId);
        // Both pictures belong to the level's own group, which the level screen loads.
        std::set<std::string> group;
        for (pugi::xml_node resources : manifest.child("ResourceManifest").children("Resources")) {
            if (level.resSection != resources.attribute("id").value()) continue;
            std::string prefix;
            for (pugi::xml_node node : resources.children()) {
                if (std::string(node.name()) == "SetDefaults") prefix = node.attribute("idprefix").value();
                if (std::string(node.name()) == "Image") group.insert(prefix + node.attribute("id").value());
            }
        }
        EXPECT_TRUE(group.count(level.bgImageId) && group.count(level.bgImageId + "_ALPHA"))
            << "the group " << level.resSection << " lacks the level's pictures";
    }
}
