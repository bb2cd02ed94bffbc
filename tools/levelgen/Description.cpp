/*
 * Turns the line-based text of a level description into a filled Description, or into one fault
 * message that names the file and line. ReadDescription cuts each line at "#", splits it into
 * words and hands them to ReadLine, which picks a branch by the first word and stores the checked
 * values. The helpers report bad input by throwing, and the single catch in ReadDescription adds
 * the position, so no branch has to pass an error back. Order in the text matters: a road comes
 * before its points or route, an animal before its spawn cells and a step before its conditions.
 * What must be present at all is tested after the last line.
 */
#include "Description.h"

#include <cctype>
#include <limits>
#include <set>
#include <sstream>

namespace levelgen {

namespace {

// A fault of the line being read: thrown by the helpers, caught once per description.
struct LineFault
{
    // Holds the message alone; ReadDescription puts the file and the line number in front of it.
    std::string text;
};

// Because this never returns, callers may use the checked value on the next line without an else
// or a return.
[[noreturn]] void Fail(const std::string& text)
{
    throw LineFault{text};
}

// Runs of blanks yield no empty words, so a blank line gives an empty vector. Taking "\r" as a
// blank lets files with Windows line ends read the same as others.
std::vector<std::string> Split(const std::string& line)
{
    std::vector<std::string> words;
    std::string word;
    for (char ch : line) {
        if (ch == ' ' || ch == '\t' || ch == '\r') {
            if (!word.empty()) words.push_back(word);
            word.clear();
        } else {
            word += ch;
        }
    }
    // The last word has no blank behind it, so the loop has not stored it yet.
    if (!word.empty()) words.push_back(word);
    return words;
}

// A whole number of at most nine digits with an optional minus sign; a leading zero is refused,
// as the level files never carry one.
int Number(const std::string& word)
{
    size_t i = 0;
    if (i < word.size() && word[i] == '-') ++i;
    // Catches both an empty word and a lone "-", which also makes word[i] below a valid access.
    if (i == word.size()) Fail("\"" + word + "\" is no number");
    for (size_t j = i; j < word.size(); ++j)
        if (!std::isdigit(static_cast<unsigned char>(word[j]))) Fail("\"" + word + "\" is no number");
    // "0" passes, while "07" and "-07" are refused.
    if (word[i] == '0' && word.size() > i + 1) Fail("the number \"" + word + "\" is zero-padded");
    // Nine digits reach 999999999 at most, which fits a 32-bit int. Without this test std::stoi
    // could throw std::out_of_range, which the catch for LineFault would not take.
    if (word.size() - i > 9) Fail("the number \"" + word + "\" is too large");
    const int value = std::stoi(word);
    return value;
}

int NonNegative(const std::string& word)
{
    const int value = Number(word);
    if (value < 0) Fail("the number " + word + " is negative");
    return value;
}

// A name, tag, id or template: letters, digits and "_", "-", "." and "," only (they become XML
// attribute values and parts of file names).
std::string Name(const std::string& word)
{
    // An empty word passes, as the loop does not run; KeyValue relies on this for an empty value.
    for (char ch : word) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (!std::isalnum(c) && ch != '_' && ch != '-' && ch != '.' && ch != ',')
            Fail("\"" + word + "\" is no name (letters, digits, \"_\", \"-\", \".\" and \",\")");
    }
    return word;
}

// Both limits include the keyword itself, so "time 5000" counts as two words. The form completes
// the sentence that begins with the keyword.
void Count(const std::vector<std::string>& words, size_t least, size_t most, const std::string& form)
{
    if (words.size() < least || words.size() > most) Fail("\"" + words[0] + "\" takes " + form);
}

// "key value" pairs after the first `start` words, every key one of `keys`, none twice.
std::map<std::string, int> Pairs(const std::vector<std::string>& words, size_t start,
                                 const std::vector<std::string>& keys, const std::string& form)
{
    std::map<std::string, int> values;
    // The caller must make sure that there are at least `start` words, or the unsigned subtraction
    // wraps around. No pairs at all is accepted and gives an empty map.
    if ((words.size() - start) % 2 != 0) Fail("\"" + words[0] + "\" takes " + form);
    for (size_t i = start; i + 1 < words.size(); i += 2) {
        bool known = false;
        for (const std::string& key : keys)
            known = known || key == words[i];
        if (!known) Fail("\"" + words[0] + "\" takes " + form + ", not \"" + words[i] + "\"");
        // emplace leaves an existing key alone and reports false, so "food 5 food 6" is a fault
        // instead of silently keeping the 5.
        if (!values.emplace(words[i], NonNegative(words[i + 1])).second)
            Fail("\"" + words[i] + "\" is given twice");
    }
    return values;
}

// "key=value" as a pair; the value may be empty.
std::pair<std::string, std::string> KeyValue(const std::string& word)
{
    // The split is at the first "="; in "a=b=c" the value is "b=c", which Name then refuses
    // because of the second "=".
    const size_t eq = word.find('=');
    if (eq == std::string::npos || eq == 0) Fail("\"" + word + "\" is no key=value");
    const std::string key = Name(word.substr(0, eq));
    // The key becomes an XML attribute name: a letter or "_" first, and no ",".
    if (!std::isalpha(static_cast<unsigned char>(key[0])) && key[0] != '_')
        Fail("\"" + key + "\" is no key (a letter or \"_\" first)");
    if (key.find(',') != std::string::npos) Fail("\"" + key + "\" is no key (no \",\")");
    const std::string value = word.substr(eq + 1);
    // Called for its check alone; the returned copy is not needed.
    Name(value);
    // Numbers in the level files are written without leading zeros.
    bool digits = !value.empty();
    for (char ch : value)
        digits = digits && std::isdigit(static_cast<unsigned char>(ch));
    // Only values made of digits throughout go through Number: "007" and a ten-digit value are
    // refused, while "1,2" or "-05" stays plain text.
    if (digits) Number(value);
    return {key, value};
}

// The words accepted by "terrain", "episode", the step arrows and "when", in that order; the match
// is exact, including case.
const std::set<std::string> kShapes = {"river", "lake", "island", "lane", "ford", "chasm", "forest", "rocks", "swamp"};
const std::set<std::string> kEpisodes = {"EP01", "EP02", "EP03", "EP04"};
const std::set<std::string> kSides = {"left", "right", "bottom"};
const std::set<std::string> kConditions = {
    "on_start",       "resource_food",   "resource_stones",         "first_click",
    "is_accessible",  "road_segment_complete", "road_segment_busy", "building_complete",
    "on_break",       "clicks_action_complete", "on_animal",        "resource_wood",
    "resource_gold"};

// Reads four words from `at` on without testing that they exist, so callers check the word count
// first. Both corners belong to the area: equal corners mean one cell, and "0 0 63 43" covers the
// whole grid.
void Rectangle(const std::vector<std::string>& words, size_t at, int& c0, int& r0, int& c1, int& r1)
{
    c0 = Number(words[at]);
    r0 = Number(words[at + 1]);
    c1 = Number(words[at + 2]);
    r1 = Number(words[at + 3]);
    if (c0 > c1 || r0 > r1) Fail("the area's first corner lies after its second");
    // With the corners already known to be in order, testing the first against 0 and the second
    // against the grid's size covers all four numbers.
    if (c0 < 0 || r0 < 0 || c1 >= kColumns || r1 >= kRows)
        Fail("the area leaves the grid of 64 columns and 44 rows");
}

std::string Side(const std::string& word)
{
    if (!kSides.count(word)) Fail("the arrow side \"" + word + "\" is none of left, right, bottom");
    return word;
}

// Needs at least one word. A fault may leave `d` half filled, which does no harm because
// ReadDescription then drops it. A second "level", "castle", "road", "route" or "animal" is
// refused, whereas a repeated "episode", "seed" or "time" replaces the earlier one.
void ReadLine(const std::vector<std::string>& words, int line, Description& d)
{
    const std::string& key = words[0];
    if (key == "note") {
        std::string text;
        // The words are joined again with single spaces, so the note's original spacing is not
        // kept.
        for (size_t i = 1; i < words.size(); ++i)
            text += (i > 1 ? " " : "") + words[i];
        d.notes.push_back(text);
    } else if (key == "level") {
        Count(words, 2, 2, "the level's number");
        // Lines count from 1, so a line number of 0 doubles as the mark for "not given yet";
        // roadLine works the same way.
        if (d.numberLine) Fail("the level's number is given twice");
        d.number = Number(words[1]);
        d.numberLine = line;
        // Number lets negative values through, and the range test stops them here. 9 and 11 pass,
        // 10 does not.
        if (d.number < 1 || d.number > 39 || d.number % 10 == 0)
            Fail("level " + words[1] + " is no board level (1 to 39, but 10, 20 and 30)");
    } else if (key == "episode") {
        Count(words, 2, 2, "one of EP01, EP02, EP03, EP04");
        if (!kEpisodes.count(words[1])) Fail("the episode \"" + words[1] + "\" is none of EP01 to EP04");
        d.episode = words[1];
    } else if (key == "seed") {
        Count(words, 2, 2, "a number");
        d.seed = uint32_t(NonNegative(words[1]));
        // A seed of 0 is valid, so its presence needs a flag of its own.
        d.hasSeed = true;
    } else if (key == "time") {
        Count(words, 2, 2, "the level's time in ms");
        d.levelTimeMs = NonNegative(words[1]);
        // Zero has to be refused here, since ReadDescription takes a time of 0 to mean that there
        // was no "time" line.
        if (d.levelTimeMs == 0) Fail("the level's time is 0");
    } else if (key == "hour") {
        Count(words, 2, 2, "the hour's length in ms");
        d.hourTimeMs = NonNegative(words[1]);
    } else if (key == "bonustime") {
        Count(words, 2, 2, "the bonuses' time in ms");
        d.bonusTimeMs = NonNegative(words[1]);
    } else if (key == "stock" || key == "roadcost") {
        const bool road = key == "roadcost";
        std::vector<std::string> keys = {"food", "wood", "gold", "stones"};
        if (road) keys.push_back("build");
        const auto values = Pairs(words, 1, keys, "pairs of food, wood, gold, stones" + std::string(road ? ", build" : "") + " and a number");
        auto get = [&values](const char* k, int fallback) {
            const auto found = values.find(k);
            return found == values.end() ? fallback : found->second;
        };
        if (road) {
            // A cost that is not named keeps its present value, so "roadcost food 2" followed by
            // "roadcost wood 1" sets both.
            d.roadFood = get("food", d.roadFood);
            d.roadWood = get("wood", d.roadWood);
            d.roadGold = get("gold", d.roadGold);
            d.roadStones = get("stones", d.roadStones);
            d.roadBuildMs = get("build", d.roadBuildMs);
        } else {
            // Unlike the road's costs, a stock that is not named becomes 0: after "stock food 5"
            // and then "stock wood 3" the food is 0.
            d.food = get("food", 0);
            d.wood = get("wood", 0);
            d.gold = get("gold", 0);
            d.stones = get("stones", 0);
        }
    } else if (key == "speed") {
        const auto values = Pairs(words, 1, {"worker", "bonus"}, "pairs of worker, bonus and a number");
        if (values.count("worker")) d.workerSpeed = values.at("worker");
        if (values.count("bonus")) d.bonusSpeed = values.at("bonus");
    } else if (key == "in_building") {
        Count(words, 2, 2, "the least time in ms a worker stays in a building");
        d.inBuildingMs = NonNegative(words[1]);
    } else if (key == "weather") {
        Count(words, 5, 5, "the latency, the duration and the least and most pause in ms");
        d.weather = true;
        d.weatherLatencyMs = NonNegative(words[1]);
        d.weatherDurationMs = NonNegative(words[2]);
        d.weatherPauseMinMs = NonNegative(words[3]);
        d.weatherPauseMaxMs = NonNegative(words[4]);
        // Equal pauses are allowed and give a fixed pause.
        if (d.weatherPauseMinMs > d.weatherPauseMaxMs) Fail("the weather's least pause is above its most");
    } else if (key == "pretext") {
        Count(words, 2, 2, "a string id");
        d.pretext = Name(words[1]);
    } else if (key == "setting") {
        Count(words, 3, 3, "a key and a value");
        // The two words are joined so that KeyValue's rules for keys and numbers hold here too:
        // "setting 1x 5" fails because the key starts with a digit.
        const auto kv = KeyValue(Name(words[1]) + "=" + words[2]);
        d.extraSettings.push_back(kv);
    } else if (key == "terrain") {
        Count(words, 6, 6, "a shape and its area (first column, first row, last column, last row)");
        TerrainShape shape;
        shape.kind = words[1];
        if (!kShapes.count(shape.kind)) Fail("the shape \"" + shape.kind + "\" is unknown");
        Rectangle(words, 2, shape.c0, shape.r0, shape.c1, shape.r1);
        shape.line = line;
        d.terrain.push_back(shape);
    } else if (key == "castle" || key == "item") {
        // A castle is read as an item with the fixed tag "castle". Its line has exactly four
        // words, so the loop over the pairs below does not run for it.
        const bool castle = key == "castle";
        if (castle) Count(words, 4, 4, "a template, a column and a row");
        else if (words.size() < 5) Fail("\"item\" takes a template, a column, a row, a tag and key=value pairs");
        ItemEntry item;
        item.templateName = Name(words[1]);
        item.column = Number(words[2]);
        item.row = Number(words[3]);
        item.tag = castle ? "castle" : Name(words[4]);
        item.line = line;
        bool values = false;
        for (size_t i = 5; i < words.size(); ++i) {
            // A bare "values" switches the target: in "item hut 3 4 h1 a=1 values b=2" the pair
            // a=1 goes to the attributes and b=2 to the game values. It must be tested before
            // KeyValue, which would refuse a word without "=".
            if (words[i] == "values") {
                if (values) Fail("\"values\" is given twice");
                values = true;
                continue;
            }
            const auto kv = KeyValue(words[i]);
            // These four keys are refused on both sides of "values".
            if (kv.first == "name" || kv.first == "x" || kv.first == "y" || kv.first == "tag")
                Fail("the item's \"" + kv.first + "\" is given by its place in the line");
            (values ? item.gameValues : item.attributes).push_back(kv);
        }
        if (castle) {
            if (d.hasCastle) Fail("the castle is given twice");
            d.castle = item;
            d.hasCastle = true;
        } else {
            d.items.push_back(item);
        }
    } else if (key == "scatter") {
        Count(words, 8, 8, "a template, a count, an area and a tag prefix");
        ScatterEntry s;
        s.templateName = Name(words[1]);
        s.count = NonNegative(words[2]);
        if (s.count < 1 || s.count > 64) Fail("a scatter places 1 to 64 items");
        // The area takes words 3 to 6, which leaves word 7 for the tag prefix.
        Rectangle(words, 3, s.c0, s.r0, s.c1, s.r1);
        s.tagPrefix = Name(words[7]);
        s.line = line;
        d.scatters.push_back(s);
    } else if (key == "road") {
        Count(words, 2, 2, "the road's tag");
        if (d.roadLine) Fail("the road is given twice");
        d.roadTag = Name(words[1]);
        d.roadLine = line;
    } else if (key == "point") {
        Count(words, 3, 4, "x, y and built, empty or bridge");
        if (!d.roadLine) Fail("a point before the road");
        // The "route" branch holds the matching test, so mixing the two forms is refused whichever
        // comes first.
        if (d.route.present) Fail("a road is given by its points or by a route, not both");
        // Tested before the new point is added, so the 200th point passes and the 201st fails.
        if (d.points.size() >= 200) Fail("a road of more than 200 points");
        RoadPointEntry p;
        p.x = Number(words[1]);
        p.y = Number(words[2]);
        // The kind may be left out: "point 100 50" is an empty point.
        const std::string kind = words.size() > 3 ? words[3] : "empty";
        if (kind == "built") p.kind = PointKind::Built;
        else if (kind == "empty") p.kind = PointKind::Empty;
        else if (kind == "bridge") p.kind = PointKind::Bridge;
        else Fail("the point's kind \"" + kind + "\" is none of built, empty, bridge");
        p.line = line;
        d.points.push_back(p);
    } else if (key == "route") {
        if (!d.roadLine) Fail("a route before the road");
        if (d.route.present) Fail("the route is given twice");
        if (!d.points.empty()) Fail("a road is given by its points or by a route, not both");
        // The goal alone is enough; "built" and "bridge" are optional.
        if (words.size() < 3) Fail("\"route\" takes the goal's column and row, then built N and bridge K ...");
        d.route.present = true;
        d.route.column = Number(words[1]);
        d.route.row = Number(words[2]);
        if (d.route.column < 0 || d.route.column >= kColumns || d.route.row < 0 || d.route.row >= kRows)
            Fail("the route's goal lies outside the grid");
        // Pairs does not fit here because "bridge" may be repeated: "route 10 5 built 3 bridge 4
        // bridge 7" gives built 3 and the bridges 4 and 7, in that order.
        for (size_t i = 3; i < words.size(); i += 2) {
            if (i + 1 >= words.size()) Fail("\"" + words[i] + "\" takes a number");
            if (words[i] == "built") d.route.built = NonNegative(words[i + 1]);
            else if (words[i] == "bridge") d.route.bridges.push_back(NonNegative(words[i + 1]));
            else Fail("\"route\" takes built N and bridge K, not \"" + words[i] + "\"");
        }
        d.route.line = line;
    } else if (key == "task") {
        Count(words, 4, 4, "a tag, a count and a string id");
        // Values in braces are evaluated from left to right, so the leftmost bad word is the one
        // reported.
        TaskEntry t{Name(words[1]), NonNegative(words[2]), Name(words[3]), line};
        if (t.count < 1) Fail("a task of count 0");
        d.tasks.push_back(t);
    } else if (key == "help") {
        Count(words, 2, 2, "an item's tag");
        d.help.push_back({Name(words[1]), line});
    } else if (key == "animal") {
        Count(words, 6, 8, "a template, the least and most pause in ms, the shots, the latency in ms and tooltip ID");
        if (d.animal.present) Fail("the animal is given twice");
        d.animal.present = true;
        d.animal.templateName = Name(words[1]);
        d.animal.genMinMs = NonNegative(words[2]);
        d.animal.genMaxMs = NonNegative(words[3]);
        d.animal.shots = NonNegative(words[4]);
        d.animal.latencyMs = NonNegative(words[5]);
        if (d.animal.genMinMs > d.animal.genMaxMs) Fail("the animal's least pause is above its most");
        // Count lets seven words through, but the tooltip needs its keyword and its id, so only
        // six or eight are valid.
        if (words.size() == 7) Fail("\"tooltip\" takes a string id");
        if (words.size() == 8) {
            if (words[6] != "tooltip") Fail("\"animal\" ends with tooltip ID, not \"" + words[6] + "\"");
            d.animal.tooltip = Name(words[7]);
        }
        d.animal.line = line;
    } else if (key == "spawn") {
        Count(words, 3, 3, "a row and a column");
        if (!d.animal.present) Fail("a spawn cell before the animal");
        if (d.animal.cells.size() >= 64) Fail("more than 64 spawn cells");
        // The row comes first here, whereas "item" and "route" take the column first. The cell and
        // its line are added together, so both vectors share one index.
        d.animal.cells.emplace_back(Number(words[1]), Number(words[2]));
        d.animal.cellLines.push_back(line);
    } else if (key == "break") {
        BreakEntry b;
        // This must come before Pairs, which subtracts 2 from the number of words.
        if (words.size() < 2) Fail("\"break\" takes a building's tag, then time MS and count N");
        b.buildingTag = Name(words[1]);
        const auto values = Pairs(words, 2, {"time", "count"}, "a building's tag, then time MS and count N");
        // The flags tell a given 0 from a missing value, which is stored as 0 as well.
        b.hasTime = values.count("time") > 0;
        b.hasCount = values.count("count") > 0;
        b.timeMs = b.hasTime ? values.at("time") : 0;
        b.count = b.hasCount ? values.at("count") : 0;
        b.line = line;
        d.breaks.push_back(b);
    } else if (key == "step") {
        if (words.size() < 3) Fail("\"step\" takes an image id, a string id, then arrow, arrow2 and road");
        StepEntry s;
        s.image = Name(words[1]);
        s.text = Name(words[2]);
        s.line = line;
        std::set<std::string> seen;
        // Each arrow is a group of three words: what it is, a tag and a side.
        for (size_t i = 3; i < words.size(); i += 3) {
            if (i + 2 >= words.size()) Fail("\"" + words[i] + "\" takes a tag and a side");
            const std::string what = words[i];
            if (!seen.insert(what).second) Fail("\"" + what + "\" is given twice");
            const std::string tag = Name(words[i + 1]), side = Side(words[i + 2]);
            if (what == "arrow") {
                // "arrow" and "road" write the same arrowSide, so they must agree in either order:
                // "arrow hut left road r1 left" passes, and with "right" at the end it fails. A
                // non-empty tag shows that the other one was already read. "arrow2" has a side of
                // its own.
                if (!s.roadTag.empty() && s.arrowSide != side) Fail("the arrow and the road arrow share one side");
                s.arrowTag = tag;
                s.arrowSide = side;
            } else if (what == "arrow2") {
                s.arrowTag2 = tag;
                s.arrowSide2 = side;
            } else if (what == "road") {
                if (!s.arrowTag.empty() && s.arrowSide != side) Fail("the arrow and the road arrow share one side");
                s.roadTag = tag;
                s.arrowSide = side;
            } else {
                Fail("\"step\" takes arrow, arrow2 and road, not \"" + what + "\"");
            }
        }
        // From here on this step is the last one, and the "when" lines that follow attach to it.
        d.steps.push_back(s);
    } else if (key == "when") {
        if (d.steps.empty()) Fail("a condition before the first step");
        if (words.size() < 2) Fail("\"when\" takes a condition type, then tag T and value V");
        ConditionEntry c;
        c.type = words[1];
        if (!kConditions.count(c.type)) Fail("the condition \"" + c.type + "\" is unknown");
        if ((words.size() - 2) % 2 != 0) Fail("\"when\" takes a condition type, then tag T and value V");
        for (size_t i = 2; i + 1 < words.size(); i += 2) {
            // An empty field means not given yet, so a second "tag" or "value" falls through to
            // the fault. This holds for a value of 0 too, as it is stored as the text "0". Pairs
            // is of no use here because a tag is no number.
            if (words[i] == "tag" && c.tag.empty()) c.tag = Name(words[i + 1]);
            else if (words[i] == "value" && c.value.empty()) c.value = std::to_string(NonNegative(words[i + 1]));
            else Fail("\"when\" takes tag T and value V once each, not \"" + words[i] + "\"");
        }
        c.line = line;
        // The 32nd condition is still accepted, the 33rd is not.
        if (d.steps.back().conditions.size() >= 32) Fail("more than 32 conditions on a step");
        d.steps.back().conditions.push_back(c);
    } else {
        Fail("unknown keyword \"" + key + "\"");
    }
}

} // namespace

// Returns 0 for a name of another form: "level07.txt" gives 7, "level7.txt" gives 0. "level00.txt"
// gives 0 as well, so callers cannot tell it from a name that does not fit.
int NumberOfFileName(const std::string& fileName)
{
    // "levelNN.txt" with two digits.
    if (fileName.size() != 11 || fileName.compare(0, 5, "level") != 0 || fileName.compare(7, 4, ".txt") != 0)
        return 0;
    if (!std::isdigit(static_cast<unsigned char>(fileName[5])) || !std::isdigit(static_cast<unsigned char>(fileName[6])))
        return 0;
    return (fileName[5] - '0') * 10 + (fileName[6] - '0');
}

// On success `out` is replaced and `fault` is left as it was; on a fault it is the other way
// round. The work is done on a local copy, so the caller never sees a half-read level.
bool ReadDescription(const std::string& text, const std::string& file, Description& out, std::string& fault)
{
    Description d;
    d.file = file;
    int line = 0;
    std::istringstream lines(text);
    try {
        for (std::string raw; std::getline(lines, raw);) {
            // Counted before any check, so that a fault names the line it is on. Blank lines and
            // comment lines count too.
            ++line;
            if (line > 2000) Fail("more than 2000 lines");
            if (raw.size() > 4000) Fail("a line of more than 4000 characters");
            // This looks at the raw line, so comments must keep to ASCII as well. Tabs and "\r"
            // pass because Split treats them as blanks.
            for (char ch : raw)
                if ((static_cast<unsigned char>(ch) < 32 && ch != '\t' && ch != '\r') || static_cast<unsigned char>(ch) >= 127)
                    Fail("a character outside printable ASCII");
            const size_t hash = raw.find('#');
            // The "#" cuts the line wherever it stands, even inside a word or a note.
            const std::vector<std::string> words = Split(hash == std::string::npos ? raw : raw.substr(0, hash));
            if (words.empty()) continue;
            ReadLine(words, line, d);
        }
        // Has to be stored before `line` is reused below to place the faults about missing parts.
        d.lastLine = line;
        // What is missing is named at the description's first line.
        line = 1;
        if (!d.numberLine) Fail("no \"level\" line");
        if (d.episode.empty()) Fail("no \"episode\" line");
        if (!d.hasSeed) Fail("no \"seed\" line");
        if (d.levelTimeMs == 0) Fail("no \"time\" line");
        if (!d.hasCastle) Fail("no \"castle\" line");
        if (!d.roadLine) Fail("no \"road\" line");
        // A step's conditions come on later lines, so this can be tested only once the whole text
        // is read. The fault is placed at the step's own line.
        for (const StepEntry& s : d.steps)
            if (s.conditions.empty()) {
                line = s.line;
                Fail("the step has no \"when\" line");
            }
    } catch (const LineFault& f) {
        fault = file + ":" + std::to_string(line) + ": " + f.text;
        return false;
    }
    // The number is known to lie between 1 and 39 here, so padding to two digits is enough: 7
    // gives "LEVEL07_PRETEXT" and 12 gives "LEVEL12_PRETEXT".
    if (d.pretext.empty()) d.pretext = "LEVEL" + std::string(d.number < 10 ? "0" : "") + std::to_string(d.number) + "_PRETEXT";
    out = std::move(d);
    return true;
}

} // namespace levelgen
