// Which kinds the campaign shows: every level file is read as the program reads it (its items with
// their episode's templates, its settings, road, tasks, help entries, wild animal and tutorial
// steps), with the breakdown schedule of "res/xml/broken.xml", and every kind the game supports
// must stand in at least one level. Each missing kind is named.
#include "ShippedContent.h"

#include "game/LevelBoard.h"
#include "game/LevelData.h"
#include "game/Probability.h"
#include "game/RoadPoint.h"
#include "game/managers/BrokeManager.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The building subtypes the item factory makes its own classes for; any other subtype is a plain
// building.
const std::set<std::string> kFactoryBuildings{"castle",   "farm",       "fisher",      "goldmine",
                                              "sawmill",  "stonepit",   "storehouse",  "fortress",
                                              "boatstation", "balloonstation"};

// A value of an item as placed: the record's own, else its template's.
std::string Attribute(const ItemTemplate& record, const ItemTemplate& t, const std::string& key)
{
    // An empty attribute counts as absent here, so a record cannot blank out a value of its
    // template: an empty "tag" on the record still yields the template's tag.
    const std::string own = record.GetAttribute(key);
    return own.empty() ? t.GetAttribute(key) : own;
}
// Unlike Attribute, this decides by whether the record has the key at all, not by whether the
// value is empty. A record that carries the key with an empty value therefore overrides its
// template.
std::string GameValue(const ItemTemplate& record, const ItemTemplate& t, const std::string& key)
{
    return record.gameValues.count(key) ? record.GetGameValue(key) : t.GetGameValue(key);
}

// The kinds one set of levels shows, as keys ("building:farm", "when:on_break", ...).
class Coverage
{
public:
    // These keys meet the keys of kKinds by exact spelling. A key with no row there is simply
    // ignored, while a row whose key nothing adds here fails the test.
    std::set<std::string> found;
    // Where each kind was first seen, for the message of a test that wants to know.
    std::map<std::string, std::string> firstLevel;

    void Add(const std::string& key, const std::string& level)
    {
        // The level is stored only when the insert is new, so later levels with the same kind
        // leave the first name in place. Which level counts as first follows from the order of the
        // calls.
        if (found.insert(key).second) firstLevel[key] = level;
    }

    // The items must be gone through first: the loop over them fills the tags, stations and
    // destinations that the transport and task checks further down look up.
    void AddLevel(const LevelData& level, const std::string& name)
    {
        auto add = [&](const std::string& key) { Add(key, name); };
        // Tags are gathered only from records that have a template. The task loop at the end uses
        // them to tell a task on an item from a task on something else.
        std::set<std::string> itemTags;
        std::map<std::string, std::string> stations; // tag -> "boat" or "balloon"
        std::vector<std::string> destinations;       // the stations the destination points name
        for (const auto& record : level.itemRecords) {
            Kit::SharedPtr<ItemTemplate> t = level.templates.Find(record->GetName());
            // A record without a template has no type to report, so it adds neither a kind nor a
            // tag, and a task on its tag is then not counted as "task:item".
            if (!t) continue;
            const std::string type = t->GetType(), subtype = t->GetSubtype();
            const std::string tag = Attribute(*record, *t, "tag");
            itemTags.insert(tag);
            add("type:" + type);
            if (type == "building") {
                // A subtype outside the set shares one key, so the table needs a single row for
                // them: "castle" gives "building:castle", while an unlisted subtype gives
                // "building:plain".
                add(kFactoryBuildings.count(subtype) ? "building:" + subtype : "building:plain");
                add("status:" + GameValue(*record, *t, "status"));
                // The stages the building can reach: it is upgraded along a chain, and one of them
                // produces.
                std::set<std::string> seen;
                // The walk starts at the placed template itself and follows "next_level" until a
                // name finds no template. The set of seen names ends it on a chain that loops
                // back: with a, b, a the third step fails to insert and the loop stops.
                for (Kit::SharedPtr<ItemTemplate> stage = t; stage && seen.insert(stage->GetName()).second;
                     stage = level.templates.Find(stage->GetGameValue("next_level"))) {
                    // Any stage will do, the first one included. The value is read from the
                    // templates of the chain, not from the placed record.
                    if (!stage->GetGameValue("resources").empty()) add("building:producing");
                    // Both ends must be "normal", which separates an upgrade from construction: a
                    // template with status "place" followed by a normal stage does not count,
                    // while normal followed by normal does. The first stage is excluded so that a
                    // building is not an upgrade of itself.
                    if (stage != t && stage->GetGameValue("status") == "normal" &&
                        t->GetGameValue("status") == "normal")
                        add("building:upgraded");
                }
                // The tag is what a destination point refers to, so it serves as the key. Two
                // stations with the same tag would share one entry, and the later one would stay.
                if (subtype == "boatstation" || subtype == "balloonstation")
                    stations[tag] = subtype == "boatstation" ? "boat" : "balloon";
            } else if (type == "obstacle") {
                add("obstacle:" + subtype);
            } else if (type == "resource") {
                add("resource:" + subtype);
                if (subtype == "cave" && !Attribute(*record, *t, "dialog_text").empty() &&
                    !Attribute(*record, *t, "dialog_image").empty())
                    add("cave:dialog");
            } else if (type == "res_generator") {
                // Any subtype containing "helper" gets a key of its own, as with
                // "generator:foodhelper". A new helper is thus not covered by "generator:other"
                // and is required only once it has a row in kKinds.
                if (subtype == "bush" || subtype == "bonusgen" || subtype.find("helper") != std::string::npos)
                    add("generator:" + subtype);
                else
                    add("generator:other");
                // What it places stands on the board too: bonuses, or resources.
                std::vector<std::string> products;
                // The entries are template names, resolved one by one below; a name that finds no
                // template adds nothing.
                Kit::SplitList(GameValue(*record, *t, "resources"), products);
                for (const std::string& product : products)
                    if (Kit::SharedPtr<ItemTemplate> made = level.templates.Find(product)) {
                        add("type:" + made->GetType());
                        // Every product that is not a bonus is filed under "resource:". A product
                        // of type "resource" and subtype "food" therefore adds both
                        // "type:resource" and "resource:food", just as if it had been placed
                        // directly.
                        add(made->GetType() == "bonus" ? "bonus:" + made->GetSubtype()
                                                       : "resource:" + made->GetSubtype());
                    }
            } else if (type == "bonus") {
                add("bonus:" + subtype);
            } else if (type == "destpoint") {
                // The point is only noted for now, because its station may come later in the
                // record list.
                destinations.push_back(Attribute(*record, *t, "dest_tag"));
            } else if (type == "animation") {
                add(subtype == "fishes" ? "animation:fishes" : "animation:decor");
            }
        }
        // A station alone or a point alone shows no transport; the two must meet by tag. A boat
        // station tagged "pier" and a point whose "dest_tag" is "pier" give "transport:boat".
        for (const std::string& station : destinations)
            if (stations.count(station)) add("transport:" + stations[station]);
        // The bird is judged by its template alone; no item record has to place it.
        if (level.templates.Find("bird")) add("bird");
        // The count comes first because at() throws for a missing key. A value of 0 is treated
        // like a missing setting, and the weather pause below follows the same rule.
        if (level.settings.count("bonustime_ms") && level.settings.at("bonustime_ms")->GetInt() > 0)
            add("setting:bonustime_ms");
        if (level.settings.count("weather_pause_max_ms") &&
            level.settings.at("weather_pause_max_ms")->GetInt() > 0)
            add("weather:" + std::to_string(Kit::LevelBoard::WeatherKindByEpisode(level.episodeSection)));
        // The kind of a point describes the section that starts there, so the last point is left
        // out: 5 points make 4 sections, with i from 0 to 3. Writing i + 1 < size() also copes
        // with an empty road, where size() - 1 would wrap around to a huge unsigned number.
        for (size_t i = 0; i + 1 < level.roadPoints.size(); ++i)
            if (level.roadPoints[i].kind == RoadPointBridge) add("road:bridge");
        // The level gives a template name, but the key uses that template's subtype, which is what
        // the rows for animals list.
        if (!level.animalName.empty())
            if (Kit::SharedPtr<ItemTemplate> animal = level.templates.Find(level.animalName))
                add("animal:" + animal->GetSubtype());
        if (!level.helpTags.empty()) add("help");
        for (const auto& step : level.tutorialSteps) {
            // Condition types are taken over unfiltered, so a type without a row in kKinds passes
            // unnoticed until one is added.
            for (const auto& condition : step->conditions) add("when:" + condition->type);
            // The tag "animal" is a special value and is tested first, so such an arrow does not
            // count as one at an item.
            if (step->arrowTag == "animal") add("arrow:animal");
            else if (!step->arrowTag.empty()) add("arrow:item");
            if (!step->roadTag.empty()) add("arrow:road");
            // This comes on top of the arrow keys above: a step with both tags adds "arrow:two" as
            // well as "arrow:item" or "arrow:animal". A second tag without a first adds nothing.
            if (!step->arrowTag.empty() && !step->arrowTag2.empty()) add("arrow:two");
        }
        for (const auto& task : level.tasks) {
            // A match of rfind at position 0 means the tag begins with "resource_". The order
            // matters: a tag with that prefix is a resource task even if an item bears it, and the
            // road's tag wins over an item's. A tag that fits none of the three adds nothing.
            if (task->tag.rfind("resource_", 0) == 0) add("task:" + task->tag);
            else if (task->tag == level.roadTag) add("task:road");
            else if (itemTags.count(task->tag)) add("task:item");
        }
    }

    // The entries of the breakdown schedule, per level.
    void AddBreakdowns(const pugi::xml_document& schedule)
    {
        // If the root element is missing, pugixml returns a null node with no children, so the
        // loop does not run and no key is added. The name is built from the index as written, so
        // index "5" gives "level 5", unlike the file names used for the level files.
        for (pugi::xml_node levelNode : schedule.child("broken").children("level")) {
            const std::string name = std::string("level ") + levelNode.attribute("index").value();
            int entries = 0;
            for (pugi::xml_node entry : levelNode.children()) {
                // Text inside a level element can also appear as a child node, and counting it
                // would falsify the number of entries.
                if (entry.type() != pugi::node_element) continue;
                ++entries;
                // Here empty() asks whether the attribute is missing, not whether its value is
                // blank.
                const bool time = !entry.attribute("time_ms").empty(), count = !entry.attribute("count").empty();
                // An entry with just one of the two attributes adds neither key, but it still
                // counts towards the entries of its level.
                if (time && count) Add("break:with", name);
                if (!time && !count) Add("break:without", name);
            }
            if (entries >= 2) Add("break:two", name);
        }
    }
};

// The key must be spelled exactly as Coverage builds it; the second text is only the wording used
// in the failure message.
struct Row
{
    const char* key;
    const char* kind;
};

// One row per kind the game supports.
const Row kKinds[] = {
    {"type:tree", "an item of type \"tree\""},
    {"type:obstacle", "an item of type \"obstacle\""},
    {"type:resource", "an item of type \"resource\""},
    {"type:destpoint", "an item of type \"destpoint\""},
    {"type:bonus", "an item of type \"bonus\""},
    {"type:bridge", "an item of type \"bridge\""},
    {"type:artefakt", "an item of type \"artefakt\""},
    {"type:animation", "an item of type \"animation\""},
    {"type:res_generator", "an item of type \"res_generator\""},
    {"type:building", "an item of type \"building\""},
    {"building:castle", "the building \"castle\""},
    {"building:farm", "the building \"farm\""},
    {"building:fisher", "the building \"fisher\""},
    {"building:goldmine", "the building \"goldmine\""},
    {"building:sawmill", "the building \"sawmill\""},
    {"building:stonepit", "the building \"stonepit\""},
    {"building:storehouse", "the building \"storehouse\""},
    {"building:fortress", "the building \"fortress\""},
    {"building:boatstation", "the building \"boatstation\""},
    {"building:balloonstation", "the building \"balloonstation\""},
    {"building:plain", "a building of a subtype outside the factory's list"},
    {"status:place", "a building site (status \"place\")"},
    {"status:broken", "a broken building (status \"broken\")"},
    {"status:normal", "a building standing (status \"normal\")"},
    {"building:upgraded", "a building upgraded along its chain"},
    {"building:producing", "a building that produces"},
    {"obstacle:swamp", "the obstacle \"swamp\""},
    {"obstacle:crack", "the obstacle \"crack\""},
    {"obstacle:sands", "the obstacle \"sands\""},
    {"obstacle:stones", "the obstacle \"stones\""},
    {"obstacle:ice", "the obstacle \"ice\""},
    {"obstacle:wood", "the obstacle \"wood\""},
    {"obstacle:res_stones", "the obstacle \"res_stones\""},
    {"resource:food", "a resource giving food"},
    {"resource:wood", "a resource giving wood"},
    {"resource:stones", "a resource giving stones"},
    {"resource:gold", "a resource giving gold"},
    {"cave:dialog", "a cave with its \"dialog_text\" and \"dialog_image\""},
    {"generator:bush", "the generator \"bush\""},
    {"generator:bonusgen", "the generator \"bonusgen\""},
    {"generator:other", "a generator of another subtype"},
    {"generator:foodhelper", "the helper \"foodhelper\""},
    {"generator:goldhelper", "the helper \"goldhelper\""},
    {"generator:woodhelper", "the helper \"woodhelper\""},
    {"bonus:boots", "the bonus \"boots\""},
    {"bonus:clock", "the bonus \"clock\""},
    {"bonus:res_boost", "the bonus \"res_boost\""},
    {"bonus:action_boost", "the bonus \"action_boost\""},
    {"setting:bonustime_ms", "the setting \"bonustime_ms\""},
    {"transport:boat", "a boat station with its destination point"},
    {"transport:balloon", "a balloon station with its destination point"},
    {"road:bridge", "a road section of type \"bridge\""},
    {"animal:wolf", "the wild animal \"wolf\""},
    {"animal:bear", "the wild animal \"bear\""},
    {"animal:bear_white", "the wild animal \"bear_white\""},
    {"animal:lion", "the wild animal \"lion\""},
    {"animation:decor", "a decorative animation"},
    {"animation:fishes", "fish (\"fishes\")"},
    {"bird", "the bird"},
    {"weather:1", "rain with \"weather_pause_max_ms\" above 0"},
    {"weather:2", "snow with \"weather_pause_max_ms\" above 0"},
    {"weather:3", "sand with \"weather_pause_max_ms\" above 0"},
    {"break:with", "a breakdown entry with \"count\" and \"time_ms\""},
    {"break:without", "a breakdown entry without \"count\" and \"time_ms\""},
    {"break:two", "a level with two breakdown entries"},
    {"when:on_start", "a tutorial step \"on_start\""},
    {"when:resource_food", "a tutorial step \"resource_food\""},
    {"when:resource_stones", "a tutorial step \"resource_stones\""},
    {"when:first_click", "a tutorial step \"first_click\""},
    {"when:is_accessible", "a tutorial step \"is_accessible\""},
    {"when:road_segment_complete", "a tutorial step \"road_segment_complete\""},
    {"when:road_segment_busy", "a tutorial step \"road_segment_busy\""},
    {"when:building_complete", "a tutorial step \"building_complete\""},
    {"when:on_break", "a tutorial step \"on_break\""},
    {"when:clicks_action_complete", "a tutorial step \"clicks_action_complete\""},
    {"when:on_animal", "a tutorial step \"on_animal\""},
    {"arrow:item", "a tutorial arrow at an item"},
    {"arrow:animal", "a tutorial arrow at \"animal\""},
    {"arrow:road", "a tutorial arrow at the road"},
    {"arrow:two", "a tutorial step with two arrows"},
    {"help", "a help entry"},
    {"task:resource_food", "a task on \"resource_food\""},
    {"task:resource_wood", "a task on \"resource_wood\""},
    {"task:resource_stones", "a task on \"resource_stones\""},
    {"task:resource_gold", "a task on \"resource_gold\""},
    {"task:item", "a task on an item's tag"},
    {"task:road", "a task on the road's tag"},
};

class ContentCoverage : public contenttest::ShippedContent
{
protected:
    // Reads every board level of the folder and the breakdown schedule.
    Coverage Read()
    {
        // The levels and the schedule go into one object, so a kind is covered wherever in the
        // campaign it turns up.
        Coverage coverage;
        std::vector<std::string> names;
        // The order of a directory walk is unspecified, so the level recorded as first for a kind
        // may differ between machines; the set of kinds does not.
        for (const auto& entry : fs::directory_iterator("res/xml/levels"))
            if (entry.path().extension() == ".xml" && contenttest::PlayedLevelName(entry.path().stem().string()))
                names.push_back(entry.path().stem().string());
        // EXPECT is used because the ASSERT macros return without a value and so cannot stand in a
        // function that returns a Coverage.
        EXPECT_FALSE(names.empty());
        for (const std::string& name : names) {
            LevelData level;
            // The first five characters are the word "level": "level07" gives the number 7 and the
            // text "07". std::stoi throws if no digits follow, so PlayedLevelName has to admit
            // only names of this form.
            const int number = std::stoi(name.substr(5));
            if (!LoadLevelData(level, number, name.substr(5))) {
                ADD_FAILURE() << "res/xml/levels/" << name << ".xml does not load: " << level.error;
                // The other levels are still read. Kinds that only the failed level shows will
                // then be reported as missing too, so look at this failure first.
                continue;
            }
            coverage.AddLevel(level, name);
        }
        pugi::xml_document schedule;
        // After a failed load the three "break:" kinds go missing as well, since the schedule has
        // no entries to offer.
        EXPECT_TRUE(schedule.load_file(Kit::BrokeManager::kFile)) << Kit::BrokeManager::kFile;
        coverage.AddBreakdowns(schedule);
        return coverage;
    }
};

TEST_F(ContentCoverage, EveryKindStandsInALevel)
{
    const Coverage coverage = Read();
    // EXPECT rather than ASSERT lets one run name all missing kinds instead of stopping at the
    // first.
    for (const Row& row : kKinds)
        EXPECT_TRUE(coverage.found.count(row.key)) << "no level has " << row.kind << " (" << row.key << ")";
}

// The check itself on a small fixture: a level that shows a few kinds, and what it lacks.
TEST_F(ContentCoverage, NamesTheKindsALevelShowsAndNoOthers)
{
    // This is the real first level, loaded with the same arguments Read would derive from
    // "level01". Changing that level's content can make the two lists below out of date.
    LevelData level;
    ASSERT_TRUE(LoadLevelData(level, 1, "01")) << level.error;
    Coverage coverage;
    coverage.AddLevel(level, "level01");
    for (const char* key : {"building:castle", "type:resource", "resource:food", "resource:wood", "when:on_start",
                            "when:first_click", "arrow:item", "arrow:road", "task:resource_food", "task:road"})
        EXPECT_TRUE(coverage.found.count(key)) << key;
    // "break:with" is absent because only the level has been added so far; the schedule must not
    // be read before this loop.
    for (const char* key : {"animal:wolf", "building:fisher", "transport:boat", "arrow:two", "break:with"})
        EXPECT_FALSE(coverage.found.count(key)) << key;

    pugi::xml_document schedule;
    // The entry of level 5 has both attributes and gives "break:with". In level 8 the first entry
    // has neither and gives "break:without"; the second has only "time_ms" and gives no key, but
    // it raises the count to 2, hence "break:two".
    ASSERT_TRUE(schedule.load_string(R"(<broken>
        <level index="5"><b building_tag="a" time_ms="1000" count="2"/></level>
        <level index="8"><b building_tag="a"/><b building_tag="b" time_ms="10"/></level>
      </broken>)"));
    coverage.AddBreakdowns(schedule);
    // Operator [] yields an empty text for a kind that was never added, so a missing kind shows up
    // as a failed comparison rather than an exception.
    EXPECT_EQ("level 5", coverage.firstLevel["break:with"]);
    EXPECT_EQ("level 8", coverage.firstLevel["break:without"]);
    EXPECT_EQ("level 8", coverage.firstLevel["break:two"]);
}

} // namespace
