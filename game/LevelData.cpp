/*
 * Reads a level's XML file and the shared templates file into the lists and strings a board is
 * built from, refusing numbers that are malformed or out of range. Load empties the object, parses
 * both documents, checks the templates and the settings, and only then fills the templates, items,
 * road, tasks, help tags, animals and passability rows. A failed check leaves its message in error
 * and returns false, with whatever was read before it still in place. MissingForBoard and
 * MissingPictures look at what Load left behind, so they come after it. Tutorial steps are added
 * last, because the clearing at the start of Load would wipe them.
 */
#include "game/LevelData.h"


#include "game/road/Road.h"
#include "tavro/XmlLoad.h"

#include "platform/sys/Excerpt.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace detail {
namespace {

const char* const kTemplatesPath = "res/xml/levels/templates.xml";
const char* const kTutorialPath = "res/xml/tutorial.xml";

// A list runs from the first child of that name over every node after it, whatever its name.
template <class Visit> void ForEachEntry(pugi::xml_node parent, const char* name, Visit visit)
{
    // A null parent has no children in pugixml, so an absent list is simply not visited. Because
    // the walk is not by name, an element of another name between two entries is handed to the
    // visitor too.
    for (pugi::xml_node n = parent.child(name); n; n = n.next_sibling())
        visit(n);
}

int32_t AttributeInt(pugi::xml_node element, const char* name)
{
    return Kit::XmlAttribute::ParseInt(element.attribute(name).value());
}

// The whole text as a decimal integer; false when it is not one or does not fit in 64 bits.
bool ParseWholeInt(const char* text, int64_t& value)
{
    // strtoll sets errno on overflow but never resets it, so an ERANGE left by an earlier call
    // would make a good number fail.
    errno = 0;
    char* end = nullptr;
    const long long parsed = std::strtoll(text, &end, 10);
    if (end == text || errno == ERANGE)
        return false;
    // Blanks after the digits are allowed: "12 " passes, while "12px" stops at the p and is
    // refused.
    while (*end == ' ' || *end == '\t')
        ++end;
    if (*end != '\0')
        return false;
    // Written on success only; a refused text leaves the caller's value as it was.
    value = parsed;
    return true;
}

// The whole text as the board reads a setting (the attribute reader's base-0 notation: blanks, a
// sign, "0x" hexadecimal, a leading 0 octal, else decimal); false when it holds no digit, or
// anything but blanks after its digits: the board would read that as 0 or as the digits before
// the rest. A value past 64 bits is held at their limit, past every range.
bool ParseSettingInt(const char* text, int64_t& value)
{
    char* end = nullptr;
    // In base 0 a text such as "08" is read as octal, stops after the 0 and is refused below for
    // the 8 that remains.
    const long long read = std::strtoll(text, &end, 0);
    if (end == text) return false;
    // The range from tab to carriage return takes in newline, vertical tab and form feed, which
    // together with the space are the blanks strtoll skips in front.
    while (*end == ' ' || (*end >= '\t' && *end <= '\r'))
        ++end;
    if (*end != '\0') return false;
    value = read;
    return true;
}

bool EndsWith(const std::string& text, const char* tail)
{
    const size_t n = std::strlen(tail);
    // The length is compared first, since size() - n would wrap round for a text shorter than the
    // tail.
    return text.size() >= n && text.compare(text.size() - n, n, tail) == 0;
}

// A cell coordinate: a whole number within 0 .. limit - 1.
bool IsCellInRange(const std::string& text, int32_t limit)
{
    // Decimal only, so "010" is cell 10 here, unlike in the settings. An empty text fails, which
    // is why Load skips items without a coordinate before asking.
    int64_t value = 0;
    return ParseWholeInt(text.c_str(), value) && value >= 0 && value < limit;
}

// The range of a number in the templates file.
struct NumberRange
{
    const char* key;
    // Both ends belong to the range.
    int64_t low, high;
};

constexpr int64_t kMaxOffset = 4096;   // pixels, either way
constexpr int64_t kMaxFrame = 1000;     // a cel of a picture
constexpr int64_t kMaxAmount = 1000000; // resources given or asked
constexpr int64_t kMaxCount = 1000;     // units, levels, repeats

// Null means that the table has no rule for the key, and callers then let the attribute through
// unchecked. The result points into the table, so the table has to outlive it.
template <size_t N> const NumberRange* FindRange(const NumberRange (&table)[N], const char* key)
{
    for (const NumberRange& range : table)
        if (std::strcmp(range.key, key) == 0)
            return &range;
    return nullptr;
}

// The amounts a level's settings give: the stock's food, wood, gold and stones at the start and
// what one road section costs of each. A time ("..._ms", or the least time a worker stays in the
// castle) lies within 0 .. kMaxTimeMs.
constexpr NumberRange kSettingsAmounts[] = {
    {"food", 0, kMaxAmount},      {"wood", 0, kMaxAmount},        {"gold", 0, kMaxAmount},
    {"stones", 0, kMaxAmount},    {"road_food", 0, kMaxAmount},   {"road_wood", 0, kMaxAmount},
    {"road_gold", 0, kMaxAmount}, {"road_stones", 0, kMaxAmount},
};

bool IsSettingsTime(const char* key)
{
    // The suffix covers new time settings without a table entry; the second key is a time whose
    // name lacks it.
    return EndsWith(key, "_ms") || std::strcmp(key, "min_time_worker_in_building") == 0;
}

// The range of a number of the level's settings: a time or an amount; null for other keys.
const NumberRange* SettingsRange(const char* key)
{
    // Static because its address is returned. The key stays empty, as this range is chosen by the
    // kind of setting and not looked up by name.
    static constexpr NumberRange kTime = {"", 0, LevelData::kMaxTimeMs};
    return IsSettingsTime(key) ? &kTime : FindRange(kSettingsAmounts, key);
}

// The numbers of a <template> element's own attributes, of its <gamevalues> (where every key
// ending in "_ms" is a time as well), of its <bounds> and of its <tile> rows.
constexpr NumberRange kTemplateNumbers[] = {
    {"anim_x", -kMaxOffset, kMaxOffset},  {"anim_y", -kMaxOffset, kMaxOffset},
    {"bar_x", -kMaxOffset, kMaxOffset},   {"bar_y", -kMaxOffset, kMaxOffset},
    {"effect_x", -kMaxOffset, kMaxOffset}, {"effect_y", -kMaxOffset, kMaxOffset},
    {"gbar_x", -kMaxOffset, kMaxOffset},  {"gbar_y", -kMaxOffset, kMaxOffset},
    {"image_sx", -kMaxOffset, kMaxOffset}, {"image_sy", -kMaxOffset, kMaxOffset},
    {"sel_x", -kMaxOffset, kMaxOffset},   {"sel_y", -kMaxOffset, kMaxOffset},
    {"uanim_x", -kMaxOffset, kMaxOffset}, {"uanim_y", -kMaxOffset, kMaxOffset},
    {"floor_y", -kMaxOffset, kMaxOffset}, {"frame", 0, kMaxFrame},
    {"frame2", 0, kMaxFrame},
};
// Keys ending in "_ms" need no row, since NumberFault gives them the time range by itself. A time
// without that suffix, such as gen_time, has to be listed or it goes unchecked.
constexpr NumberRange kGameValueNumbers[] = {
    {"add_value", 0, kMaxAmount},      {"anim_count", 0, kMaxCount},
    {"dialog_frame", 0, kMaxFrame},    {"frame2", 0, kMaxFrame},
    {"sframe2", 0, kMaxFrame},         {"gen_time", 0, LevelData::kMaxTimeMs},
    {"no_anim_time_max", 0, LevelData::kMaxTimeMs}, {"no_anim_time_min", 0, LevelData::kMaxTimeMs},
    {"start_latency", 0, LevelData::kMaxTimeMs},    {"gives_food", 0, kMaxAmount},
    {"gives_gold", 0, kMaxAmount},     {"gives_stones", 0, kMaxAmount},
    {"gives_wood", 0, kMaxAmount},     {"need_food", 0, kMaxAmount},
    {"need_gold", 0, kMaxAmount},      {"need_stones", 0, kMaxAmount},
    {"need_wood", 0, kMaxAmount},      {"level", 0, kMaxCount},
    {"max_level", 0, kMaxCount},       {"repeat_count2", 0, kMaxCount},
    {"units", 0, kMaxCount},           {"start_x", -LevelData::kGridColumns, LevelData::kGridColumns},
    {"start_y", -LevelData::kGridRows, LevelData::kGridRows}, // from the building's own cell
};
constexpr NumberRange kBoundsNumbers[] = {
    {"x", -kMaxOffset, kMaxOffset}, {"y", -kMaxOffset, kMaxOffset}, {"w", 0, kMaxOffset}, {"h", 0, kMaxOffset}};
constexpr NumberRange kTileNumbers[] = {{"sx", -LevelData::kGridColumns, LevelData::kGridColumns},
                                        {"sy", -LevelData::kGridRows, LevelData::kGridRows}};

// The first number of the element that is not a whole number within its range, as a message
// naming the template; empty when all are.
template <size_t N>
std::string NumberFault(pugi::xml_node element, const NumberRange (&table)[N], const std::string& where, bool times)
{
    static constexpr NumberRange kTime = {"", 0, LevelData::kMaxTimeMs};
    // An absent <gamevalues> or <bounds> arrives as a null node without attributes, so it yields
    // no fault.
    for (pugi::xml_attribute a : element.attributes()) {
        const NumberRange* range = FindRange(table, a.name());
        // The table goes first, so a row for a key ending in "_ms" would override the general time
        // range. The suffix counts only where the caller passes times as true.
        if (!range && times && EndsWith(a.name(), "_ms"))
            range = &kTime;
        int64_t value = 0;
        // Attributes without a range, such as names and picture ids, are passed over. For
        // frame="12a" or frame="2000" the message quotes the text and the limits 0 .. 1000.
        if (range && !(ParseWholeInt(a.value(), value) && value >= range->low && value <= range->high))
            return where + " " + a.name() + " = \"" + plat::ExcerptCp1251(a.value()) +
                   "\" is not a whole number within " + std::to_string(range->low) + " .. " +
                   std::to_string(range->high);
    }
    return std::string();
}

// Every number the templates file gives its templates, checked as the level files' numbers are.
std::string TemplateNumbersFault(const pugi::xml_document& document)
{
    // Groups of every episode are checked, not just the level's own, so one bad number in any of
    // them keeps all levels from loading.
    for (pugi::xml_node group = document.child("root").child("templates"); group; group = group.next_sibling("templates"))
        for (pugi::xml_node kind : group.children())
            for (pugi::xml_node element = kind.child("template"); element; element = element.next_sibling("template")) {
                // The name goes into the message so that the faulty template can be found in a
                // file shared by all levels.
                const std::string where = std::string(kTemplatesPath) + ": template \"" +
                                          plat::ExcerptCp1251(element.attribute("name").value()) + "\"";
                std::string fault = NumberFault(element, kTemplateNumbers, where, false);
                // Each later check runs only while no fault is found, so the first message is kept
                // and not overwritten by an empty one.
                if (fault.empty())
                    fault = NumberFault(element.child("gamevalues"), kGameValueNumbers, where, true);
                if (fault.empty())
                    fault = NumberFault(element.child("bounds"), kBoundsNumbers, where + " bounds", false);
                // The loop also ends on a fault, for otherwise the next good tile would replace
                // the message with an empty string.
                for (pugi::xml_node tile = element.child("tiles").child("tile"); tile && fault.empty();
                     tile = tile.next_sibling("tile"))
                    fault = NumberFault(tile, kTileNumbers, where + " tile", false);
                if (!fault.empty())
                    return fault;
            }
    return std::string();
}

} // namespace
} // namespace detail

// Empties the lists but leaves the strings, the animal settings, the documents and the error text,
// which Load sets itself.
void LevelData::Clear()
{
    settings.clear();
    templates.Clear();
    itemRecords.clear();
    roadPoints.clear();
    passabilityRows.clear();
    tasks.clear();
    helpTags.clear();
    tutorialSteps.clear();
}

// Every return of false has a message in error before it. The name is the bare file name, without
// folder or extension.
bool LevelData::Load(const std::string& name)
{
    Clear();
    error.clear();
    const std::string path = "res/xml/levels/" + name + ".xml";
    // Held as a member because MissingForBoard looks into the document after Load has returned.
    levelDocument = Kit::MakeShared<pugi::xml_document>();
    pugi::xml_parse_result levelResult = Kit::LoadXmlDocument(*levelDocument, path);
    if (!levelResult) {
        error = Kit::XmlLoadErrorText(path, levelResult);
        return false;
    }
    templateDocument = Kit::MakeShared<pugi::xml_document>();
    pugi::xml_parse_result templateResult = Kit::LoadXmlDocument(*templateDocument, detail::kTemplatesPath);
    if (!templateResult) {
        error = Kit::XmlLoadErrorText(detail::kTemplatesPath, templateResult);
        return false;
    }
    // Checked before any template is read, so an out-of-range number stops the load before
    // ReadTemplate sees it.
    error = detail::TemplateNumbersFault(*templateDocument);
    if (!error.empty())
        return false;

    pugi::xml_node root = levelDocument->child("root");
    pugi::xml_node settingsNode = root.child("settings");
    // Only an element that is present but bare is refused here. A level with no <settings> at all
    // passes Load and is reported by MissingForBoard.
    if (settingsNode && !settingsNode.first_attribute()) {
        error = path + ": the <settings> element is empty";
        return false;
    }
    // Every number of the settings (the times and the amounts) is checked as the board reads it
    // ("010" is 8, "0x10" is 16): a text that is no whole number would be read as 0 or as its
    // leading digits, and one out of range would start the stock below zero or the clock past
    // its limit.
    for (pugi::xml_attribute a : settingsNode.attributes()) {
        // Settings that are neither a time nor a listed amount, such as bgimage_id, have no range
        // and are left alone.
        const detail::NumberRange* range = detail::SettingsRange(a.name());
        if (!range) continue;
        const std::string quoted =
            "settings \"" + plat::ExcerptCp1251(a.name()) + "\" = \"" + plat::ExcerptCp1251(a.value()) + "\"";
        const std::string within = std::to_string(range->low) + " .. " + std::to_string(range->high) +
                                   (detail::IsSettingsTime(a.name()) ? " ms" : "");
        int64_t value = 0;
        // Two faults get two messages: food="abc" is no whole number, while food="-5" can be read
        // but falls below 0 in the next test.
        if (!detail::ParseSettingInt(a.value(), value)) {
            error = path + ": " + quoted + " is not a whole number (" + within + ")";
            return false;
        }
        if (value < range->low || value > range->high) {
            error = path + ": " + quoted + " is out of range (" + within + ")";
            return false;
        }
    }
    resSection = settingsNode.attribute("res_section").value();
    episodeSection = settingsNode.attribute("episode_section").value();
    bgImageId = settingsNode.attribute("bgimage_id").value();
    // Derived, not read from the file: "BG_X" gives "BG_X_ALPHA".
    bgAlphaImageId = bgImageId + "_ALPHA";
    // Stored after the loop of checks, so the numbers kept here have already passed their ranges.
    for (pugi::xml_attribute a : settingsNode.attributes())
        settings.emplace(a.name(), Kit::MakeShared<Kit::XmlAttribute>(a));

    // Needs episodeSection, which was taken from the settings just above.
    LoadEpisodeTemplates(templateDocument->child("root"), episodeSection);

    if (pugi::xml_node items = root.child("items")) ReadItems(items);
    for (const Kit::SharedPtr<ItemTemplate>& item : itemRecords) {
        // The limits differ by axis: x is measured against the columns and y against the rows.
        const std::pair<const char*, int32_t> axes[] = {{"x", kGridColumns}, {"y", kGridRows}};
        for (const auto& [key, limit] : axes) {
            const std::string value = item->GetAttribute(key);
            // An item may leave out a coordinate; only one that is given has to lie on the grid.
            if (!value.empty() && !detail::IsCellInRange(value, limit)) {
                error = path + ": item \"" + plat::ExcerptCp1251(item->GetName()) + "\" " + key + " = \"" +
                        plat::ExcerptCp1251(value) + "\" is outside the board's grid (0 .. " +
                        std::to_string(limit - 1) + ")";
                return false;
            }
        }
    }

    roadPoints.clear();
    if (pugi::xml_node road = root.child("road")) {
        roadTag = road.attribute("tag").value();
        roadTextureEmpty = road.attribute("texture_empty").value();
        roadTextureNormal = road.attribute("texture_normal").value();
        roadTextureDelim = road.attribute("texture_delim").value();
        roadTextureHeight = road.attribute("texture_height").value();
        detail::ForEachEntry(road, "point", [&](pugi::xml_node point) {
            RoadPoint p;
            p.x = Kit::XmlAttribute::ParseFloat(point.attribute("x").value());
            p.y = Kit::XmlAttribute::ParseFloat(point.attribute("y").value());
            pugi::xml_attribute type = point.attribute("type");
            // A point without a type is marked unknown here, and ParseRoadPointKind is asked only
            // when the attribute exists.
            p.kind = type ? ParseRoadPointKind(type.value()) : RoadPointUnknown;
            roadPoints.push_back(p);
        });
    }
    // Runs even when the level has no <road>, so PointsFault also gets to judge an empty list.
    if (const std::string fault = Kit::Road::PointsFault(roadPoints); !fault.empty()) {
        error = path + ": " + fault;
        return false;
    }

    tasks.clear();
    if (pugi::xml_node list = root.child("taskslist")) {
        detail::ForEachEntry(list, "task", [&](pugi::xml_node task) {
            auto levelTask = Kit::MakeShared<LevelTask>();
            levelTask->Set(detail::AttributeInt(task, "complete_count"), task.attribute("text").value(),
                           task.attribute("complete_tag").value());
            tasks.push_back(levelTask);
        });
    }

    helpTags.clear();
    if (pugi::xml_node list = root.child("helplist")) {
        detail::ForEachEntry(list, "help", [&](pugi::xml_node help) {
            helpTags.emplace_back(help.attribute("item_tag").value());
        });
    }

    // If the element is absent this is a null node whose attributes read as empty text, so the
    // assignments below still replace the values of a level loaded earlier.
    pugi::xml_node animals = root.child("animals");
    animalName = animals.attribute("animal").value();
    animalGenMinMs = detail::AttributeInt(animals, "gen_min_ms");
    animalGenMaxMs = detail::AttributeInt(animals, "gen_max_ms");
    animalTooltip = animals.attribute("tooltip").value();
    animalShotsCount = detail::AttributeInt(animals, "shots_count");
    animalLatencyMs = detail::AttributeInt(animals, "latency_ms");
    animalCells.clear();
    if (animals) {
        detail::ForEachEntry(animals, "cell", [&](pugi::xml_node cell) {
            // The row comes first and the column second; readers of the pair rely on that order.
            animalCells.emplace_back(detail::AttributeInt(cell, "row"), detail::AttributeInt(cell, "column"));
        });
    }

    passabilityRows.clear();
    if (pugi::xml_node list = root.child("passabilities")) {
        detail::ForEachEntry(list, "row", [&](pugi::xml_node row) {
            // Kept as raw text; neither the number of rows nor their length is checked here.
            passabilityRows.emplace_back(row.attribute("tiles").value());
        });
    }
    return true;
}

// Tells the first thing a board cannot do without, or an empty string when it is all there. The
// name serves only to build the path in the message.
std::string LevelData::MissingForBoard(const std::string& name) const
{
    const std::string path = "res/xml/levels/" + name + ".xml";
    // Before any Load there is no document; the null node then has an empty name, so the first
    // test reports it as a file without a level.
    const pugi::xml_node element = levelDocument ? levelDocument->document_element() : pugi::xml_node();
    if (std::strcmp(element.name(), "root") != 0)
        return path + ": the file holds no level: its document element is <" +
               plat::ExcerptCp1251(element.name()) + ">, not <root>";
    if (!element.child("settings"))
        return path + ": the file holds no level: <root> has no <settings> element";
    if (bgImageId.empty())
        return path + ": the <settings> element has no bgimage_id (the board's background picture)";
    return std::string();
}

// Asks the caller's isPicture about each id and reports the first that fails, the background
// before the road. The test is passed in, so this class needs no access to the resources.
std::string LevelData::MissingPictures(const std::string& name,
                                       const std::function<bool(const std::string& id)>& isPicture) const
{
    // Pairs of a description and a pointer to the member, so the ids are not copied; the list
    // lives only for this call.
    std::vector<std::pair<const char*, const std::string*>> named = {
        {"the <settings> element's bgimage_id", &bgImageId}};
    // The road's textures are drawn only along a road of two points or more.
    if (roadPoints.size() >= 2) {
        named.push_back({"the <road> element's texture_empty", &roadTextureEmpty});
        named.push_back({"the <road> element's texture_normal", &roadTextureNormal});
        named.push_back({"the <road> element's texture_delim", &roadTextureDelim});
        // The height texture is optional: left empty it is not checked, but a name that is given
        // has to be a picture.
        if (!roadTextureHeight.empty())
            named.push_back({"the <road> element's texture_height", &roadTextureHeight});
    }
    for (const auto& [what, id] : named)
        if (!isPicture(*id))
            return "res/xml/levels/" + name + ".xml: " + what + " \"" + plat::ExcerptCp1251(*id) +
                   "\" names no picture of the level's resources";
    return std::string();
}

// Gives one line per task, each led by the star marker, with breaks only between them: tasks A and
// B give "|IMAGE_II_STAR|  A", a newline, "|IMAGE_II_STAR|  B". Without tasks the text is empty.
std::wstring LevelData::GetTasksText() const
{
    std::wstring text;
    for (size_t i = 0; i < tasks.size(); ++i) {
        if (i > 0) text += L'\n';
        text += L"|IMAGE_II_STAR|  ";
        text += tasks[i]->text;
    }
    return text;
}

void LevelData::LoadEpisodeTemplates(pugi::xml_node root, const std::string& episode)
{
    // Cleared here as well as in Clear, so a direct call replaces the templates of another episode
    // and does not mix with them.
    templates.Clear();
    detail::ForEachEntry(root, "templates", [&](pugi::xml_node group) {
        std::string own = group.attribute("episode").value();
        // A group without an episode serves every level. For "EP02" the unmarked groups and those
        // marked "EP02" are read, and one marked "EP01" is skipped.
        if (!own.empty() && own != episode) return;
        // Only these four kinds are read, in this order; a group that lacks one passes a null
        // node, which ReadTemplateGroup ignores.
        for (const char* name : {"buildings", "resources", "different", "animals"})
            ReadTemplateGroup(group.child(name));
    });
}

void LevelData::ReadTemplateGroup(pugi::xml_node group)
{
    if (!group) return;
    detail::ForEachEntry(group, "template", [&](pugi::xml_node element) {
        auto itemTemplate = Kit::MakeShared<ItemTemplate>();
        // An element that ReadTemplate turns down is dropped without a message and the others
        // still load.
        if (itemTemplate->ReadTemplate(element))
            templates.Add(element.attribute("name").value(), itemTemplate);
    });
}

// Appends to itemRecords, in file order, and leaves out elements that ReadItem turns down. The
// cell check is not made here but in Load, once all are read.
void LevelData::ReadItems(pugi::xml_node items)
{
    detail::ForEachEntry(items, "item", [&](pugi::xml_node element) {
        auto record = Kit::MakeShared<ItemTemplate>();
        if (record->ReadItem(element)) itemRecords.push_back(record);
    });
}

// Appends without clearing, so it relies on the Load before it to have emptied the list; a second
// call would double the steps.
void LevelData::LoadTutorialSteps(int32_t number)
{
    pugi::xml_document document;
    // The tutorial file is optional: when it cannot be loaded the level simply has no steps, and
    // error is not touched.
    if (!Kit::LoadOptionalXmlDocument(document, detail::kTutorialPath)) return;
    const std::string index = std::to_string(number);
    detail::ForEachEntry(document.child("tutorials"), "level", [&](pugi::xml_node level) {
        // The index is compared as text, so level 7 matches "7" but not "07". The walk goes on
        // after a match, and a second entry with the same index adds its steps too.
        if (index != level.attribute("index").value()) return;
        detail::ForEachEntry(level, "t", [&](pugi::xml_node step) {
            // A fresh list for each step, so conditions do not carry over from the step before.
            std::vector<Kit::SharedPtr<TutorialCondition>> conditions;
            detail::ForEachEntry(step, "condition", [&](pugi::xml_node c) {
                auto condition = Kit::MakeShared<TutorialCondition>();
                condition->tag = ReadAttributeString(c, "tag");
                condition->type = ReadAttributeString(c, "type");
                condition->value = ReadAttributeString(c, "value");
                conditions.push_back(condition);
            });
            auto task = Kit::MakeShared<Kit::TutorialTask>();
            // The texts are passed by position and all have the same type, so two swapped
            // arguments would still compile.
            task->Setup(conditions, ReadAttributeString(step, "image"), ReadAttributeString(step, "text"),
                        ReadAttributeString(step, "arrow_tag"), ReadAttributeString(step, "arrow_side"),
                        ReadAttributeString(step, "arrow_tag2"), ReadAttributeString(step, "arrow_side2"),
                        ReadAttributeString(step, "road_tag"));
            tutorialSteps.push_back(task);
        });
    });
}

// The name picks the file and the number picks the tutorial: "12" loads
// res/xml/levels/level12.xml, whatever the number is.
bool LoadLevelData(LevelData& data, int32_t number, const std::string& name)
{
    bool loaded = data.Load("level" + name);
    // Has to follow a successful Load, which empties tutorialSteps at its start.
    if (loaded) data.LoadTutorialSteps(number);
    return loaded;
}

// Fills in templates without a level: only the "different" kind, from unmarked groups and those of
// "EP01". It adds to the templates already held, and failure shows in the return value alone, not
// in error.
bool LoadTemplates(LevelData& data)
{
    data.templateDocument = Kit::MakeShared<pugi::xml_document>();
    if (!Kit::LoadXmlDocument(*data.templateDocument, detail::kTemplatesPath)) return false;
    detail::ForEachEntry(data.templateDocument->child("root"), "templates", [&](pugi::xml_node group) {
        std::string episode = group.attribute("episode").value();
        if (episode.empty() || episode == "EP01") data.ReadTemplateGroup(group.child("different"));
    });
    return true;
}

std::string ReadAttributeString(pugi::xml_node element, const std::string& name)
{
    // pugixml gives an empty text for a missing attribute, so callers cannot tell an absent one
    // from an empty one.
    return element.attribute(name.c_str()).value();
}
