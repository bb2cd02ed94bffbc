#include "Generator.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <set>
#include <sstream>

namespace levelgen {

namespace {

// The generator's own small random numbers (a 32-bit xorshift), so that the output depends on
// the description's seed alone.
class Random
{
public:
    explicit Random(uint32_t seed) : state(seed * 2654435761u ^ 0x9E3779B9u)
    {
        if (state == 0) state = 0x6D2B79F5u;
    }
    uint32_t Next()
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    }
    // A whole number in [low, high].
    int Between(int low, int high) { return high <= low ? low : low + int(Next() % uint32_t(high - low + 1)); }

private:
    uint32_t state;
};

std::string Two(int number)
{
    char text[8];
    std::snprintf(text, sizeof text, "%02d", number);
    return text;
}

std::string Escape(const std::string& text)
{
    std::string out;
    for (char ch : text) {
        switch (ch) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += ch;
        }
    }
    return out;
}

// Text inside an XML comment never holds "--".
std::string CommentText(const std::string& text)
{
    std::string out;
    for (char ch : text) {
        if (ch == '-' && !out.empty() && out.back() == '-') continue;
        out += ch;
    }
    if (!out.empty() && out.back() == '-') out += ' ';
    return out;
}

struct Fault
{
    int line;
    std::string text;
};

[[noreturn]] void Fail(int line, const std::string& text)
{
    throw Fault{line, text};
}

std::string Cell(int column, int row)
{
    return "(" + std::to_string(column) + ", " + std::to_string(row) + ")";
}

// A placed item: its entry and template.
struct Placed
{
    ItemEntry entry;
    const Template* t = nullptr;
    bool Clearable() const { return t->type == "obstacle" || t->type == "tree" || t->type == "bridge"; }
    bool Station() const
    {
        return t->type == "building" && (t->subtype == "boatstation" || t->subtype == "balloonstation");
    }
};

// The level laid out on its grid.
struct Layout
{
    // Per cell: 1 free ground, 0 blocked; the kind of blocked ground ("water" or a dry shape's) or
    // of land shape ("ford") for the picture.
    std::vector<int> free = std::vector<int>(size_t(kRows * kColumns), 1);
    std::vector<std::string> ground = std::vector<std::string>(size_t(kRows * kColumns));
    // Per cell: 1 where a boat's lane crosses water. The lane is free ground for the riders, but
    // the picture shows it as calm water, so that it does not read as a strip of land.
    std::vector<int> lane = std::vector<int>(size_t(kRows * kColumns), 0);
    // Per cell: 1 where the picture shows the chasm: its cells, and a balloon's lane across it
    // (free ground for the riders, but the chasm goes on under the balloon).
    std::vector<int> chasm = std::vector<int>(size_t(kRows * kColumns), 0);
    std::vector<int> owner = std::vector<int>(size_t(kRows * kColumns), -1); // index of the item on the cell
    std::vector<Placed> items;
    std::vector<RoadPointEntry> points;
    int startRow = 0, startColumn = 0;
    std::vector<int> reached = std::vector<int>(size_t(kRows * kColumns), 0);

    static size_t At(int row, int column) { return size_t(row) * size_t(kColumns) + size_t(column); }
    static bool InGrid(int row, int column) { return row >= 0 && row < kRows && column >= 0 && column < kColumns; }
    bool Water(int row, int column) const { return ground[At(row, column)] == "water"; }
    // Free ground once everything a worker can clear is gone and the stations work.
    bool Walkable(int row, int column) const
    {
        const size_t i = At(row, column);
        if (!free[i]) return false;
        if (owner[i] < 0) return true;
        const Placed& p = items[size_t(owner[i])];
        return p.Clearable() || p.Station();
    }
    // Free ground under nothing but what a worker can clear.
    bool OpenForRoad(int row, int column) const
    {
        const size_t i = At(row, column);
        return free[i] && (owner[i] < 0 || items[size_t(owner[i])].Clearable());
    }
    bool ItemReached(const Placed& p) const
    {
        std::vector<std::pair<int, int>> cells;
        for (const auto& [dc, dr] : p.t->tiles)
            cells.emplace_back(p.entry.row + dr, p.entry.column + dc);
        if (cells.empty()) cells.emplace_back(p.entry.row, p.entry.column);
        for (const auto& [r, c] : cells)
            for (const auto& [dr, dc] : {std::pair(0, 0), std::pair(-1, 0), std::pair(1, 0), std::pair(0, -1), std::pair(0, 1)})
                if (InGrid(r + dr, c + dc) && reached[At(r + dr, c + dc)]) return true;
        return false;
    }
    bool StartCellReached(const Placed& p) const
    {
        const int r = p.entry.row + p.t->startY, c = p.entry.column + p.t->startX;
        return InGrid(r, c) && reached[At(r, c)];
    }
};

// Marks what can be walked to from the cell; a landing (`landing`) is entered whatever stands on it.
void Flood(Layout& layout, int row, int column, bool landing = false)
{
    std::vector<std::pair<int, int>> stack;
    auto visit = [&](int r, int c) {
        if (!Layout::InGrid(r, c) || layout.reached[Layout::At(r, c)]) return;
        if (!layout.Walkable(r, c) && !(landing && r == row && c == column)) return;
        layout.reached[Layout::At(r, c)] = 1;
        stack.emplace_back(r, c);
    };
    visit(row, column);
    while (!stack.empty()) {
        const auto [r, c] = stack.back();
        stack.pop_back();
        visit(r - 1, c);
        visit(r + 1, c);
        visit(r, c - 1);
        visit(r, c + 1);
    }
}

// The castle's reach: on foot over free ground (cleared and with working stations), and by boat
// or balloon from a reached station to each of its destination points.
void ComputeReach(Layout& layout)
{
    Flood(layout, layout.startRow, layout.startColumn);
    for (bool grown = true; grown;) {
        grown = false;
        for (const Placed& point : layout.items) {
            if (point.t->type != "destpoint") continue;
            std::string station;
            for (const auto& [key, value] : point.entry.attributes)
                if (key == "dest_tag") station = value;
            // A station takes workers on at its start cell, which they must be able to walk to.
            for (const Placed& s : layout.items)
                if (s.Station() && s.entry.tag == station && layout.StartCellReached(s) &&
                    !layout.reached[Layout::At(point.entry.row, point.entry.column)]) {
                    Flood(layout, point.entry.row, point.entry.column, true);
                    grown = grown || layout.reached[Layout::At(point.entry.row, point.entry.column)];
                }
        }
    }
}

const Template& FindTemplate(const TemplateTable& templates, const std::string& name, const std::string& episode, int line)
{
    const auto found = templates.find(name);
    if (found == templates.end()) Fail(line, "the template \"" + name + "\" is none of " + episode + "'s");
    return found->second;
}

void PlaceItem(Layout& layout, const ItemEntry& entry, const Template& t)
{
    const std::string what = "the item " + entry.templateName + " at " + Cell(entry.column, entry.row);
    for (const auto& [dc, dr] : t.tiles) {
        const int r = entry.row + dr, c = entry.column + dc;
        if (!Layout::InGrid(r, c)) Fail(entry.line, what + " leaves the grid");
        if (!layout.free[Layout::At(r, c)]) Fail(entry.line, what + " stands on blocked ground");
    }
    if (t.tiles.empty() && !Layout::InGrid(entry.row, entry.column)) Fail(entry.line, what + " leaves the grid");
    for (const Placed& other : layout.items)
        if (other.entry.tag == entry.tag)
            Fail(entry.line, "the tag \"" + entry.tag + "\" is given twice (line " + std::to_string(other.entry.line) + ")");
    const int index = int(layout.items.size());
    layout.items.push_back(Placed{entry, &t});
    for (const auto& [dc, dr] : t.tiles)
        layout.owner[Layout::At(entry.row + dr, entry.column + dc)] = index;
}

// The road's points from beside the castle to the goal: sections of about 100 pixels along the
// straight line, their inner points moved a little by the seed.
std::vector<RoadPointEntry> RoutePoints(const Description& d, const Layout& layout, Random& random)
{
    int width = 1, height = 1;
    for (const auto& [dc, dr] : layout.items[0].t->tiles) {
        width = std::max(width, dc + 1);
        height = std::max(height, dr + 1);
    }
    const double x0 = (d.castle.column + width) * kCell + 8, y0 = (d.castle.row + height / 2) * kCell + 8;
    const double x1 = d.route.column * kCell + 8, y1 = d.route.row * kCell + 8;
    const int sections = std::max(1, int(std::lround(std::hypot(x1 - x0, y1 - y0) / 100.0)));
    std::vector<RoadPointEntry> points;
    for (int i = 0; i <= sections; ++i) {
        RoadPointEntry p;
        p.x = int(std::lround(x0 + (x1 - x0) * i / sections));
        p.y = int(std::lround(y0 + (y1 - y0) * i / sections));
        if (i > 0 && i < sections) {
            p.x += random.Between(-4, 4);
            p.y += random.Between(-6, 6);
        }
        p.kind = i < d.route.built ? PointKind::Built : PointKind::Empty;
        if (std::find(d.route.bridges.begin(), d.route.bridges.end(), i) != d.route.bridges.end())
            p.kind = PointKind::Bridge;
        p.line = d.route.line;
        points.push_back(p);
    }
    return points;
}

bool IsResourceTag(const std::string& tag)
{
    return tag == "resource_food" || tag == "resource_wood" || tag == "resource_stones" || tag == "resource_gold";
}

// ---- the level file ----

std::string Attr(const std::string& key, const std::string& value)
{
    return " " + key + "=\"" + Escape(value) + "\"";
}
std::string Attr(const std::string& key, int value)
{
    return Attr(key, std::to_string(value));
}

std::string LevelXml(const Description& d, const Layout& layout)
{
    const std::string nn = Two(d.number);
    std::ostringstream x;
    x << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";
    x << "<!-- Level " << d.number << ":";
    for (size_t i = 0; i < d.notes.size(); ++i)
        x << (i ? "\n     " : " ") << CommentText(d.notes[i]);
    x << "\n     Made by tools/levelgen from " << kDescriptionsPath << "/level" << nn
      << ".txt: change the description and run it again. -->\n";
    x << "<root>\n";
    const std::string pad = "\n            ";
    x << "  <settings" << Attr("res_section", "LEVEL" + nn) << Attr("episode_section", d.episode)
      << Attr("bgimage_id", "IMAGE_LEVEL" + nn + "_BG");
    x << pad << "food=\"" << d.food << "\"" << Attr("wood", d.wood) << Attr("gold", d.gold) << Attr("stones", d.stones);
    x << pad << "hourtime_ms=\"" << d.hourTimeMs << "\"" << Attr("leveltime_ms", d.levelTimeMs);
    if (d.bonusTimeMs >= 0) x << Attr("bonustime_ms", d.bonusTimeMs);
    x << pad << "worker_speed=\"" << d.workerSpeed << "\"" << Attr("bonus_speed", d.bonusSpeed);
    x << pad << "road_food=\"" << d.roadFood << "\"" << Attr("road_wood", d.roadWood) << Attr("road_gold", d.roadGold)
      << Attr("road_stones", d.roadStones) << Attr("road_build_ms", d.roadBuildMs);
    x << pad << "min_time_worker_in_building=\"" << d.inBuildingMs << "\"";
    if (d.weather)
        x << pad << "weather_latency_ms=\"" << d.weatherLatencyMs << "\"" << Attr("weather_duration_ms", d.weatherDurationMs)
          << pad << "weather_pause_min_ms=\"" << d.weatherPauseMinMs << "\""
          << Attr("weather_pause_max_ms", d.weatherPauseMaxMs);
    for (const auto& [key, value] : d.extraSettings)
        x << pad << key << "=\"" << Escape(value) << "\"";
    x << Attr("pretext", d.pretext) << "/>\n";

    x << "  <items>\n";
    for (const Placed& p : layout.items) {
        const ItemEntry& e = p.entry;
        x << "    <item" << Attr("name", e.templateName) << Attr("x", e.column) << Attr("y", e.row) << Attr("tag", e.tag);
        for (const auto& [key, value] : e.attributes)
            x << Attr(key, value);
        if (e.gameValues.empty()) {
            x << "/>\n";
            continue;
        }
        x << ">\n      <gamevalues";
        for (const auto& [key, value] : e.gameValues)
            x << Attr(key, value);
        x << "/>\n    </item>\n";
    }
    x << "  </items>\n";

    x << "  <road" << Attr("tag", d.roadTag) << Attr("texture_empty", "IMAGE_" + d.episode + "_ROAD_EMPTY")
      << Attr("texture_normal", "IMAGE_" + d.episode + "_ROAD") << "\n        "
      << "texture_delim=\"IMAGE_" << d.episode << "_ROAD_DELIM\"" << Attr("texture_height", "IMAGE_" + d.episode + "_ROAD_HEIGHT")
      << ">\n";
    for (const RoadPointEntry& p : layout.points) {
        const char* kind = p.kind == PointKind::Built ? "builded" : p.kind == PointKind::Bridge ? "bridge" : "empty";
        x << "    <point" << Attr("x", p.x) << Attr("y", p.y) << Attr("type", kind) << "/>\n";
    }
    x << "  </road>\n";

    x << "  <taskslist>\n";
    for (const TaskEntry& t : d.tasks)
        x << "    <task" << Attr("complete_count", t.count) << Attr("complete_tag", t.tag) << Attr("text", t.text) << "/>\n";
    x << "  </taskslist>\n";
    if (!d.help.empty()) {
        x << "  <helplist>\n";
        for (const HelpEntry& h : d.help)
            x << "    <help" << Attr("item_tag", h.tag) << "/>\n";
        x << "  </helplist>\n";
    }
    if (d.animal.present) {
        x << "  <animals" << Attr("animal", d.animal.templateName) << Attr("gen_min_ms", d.animal.genMinMs)
          << Attr("gen_max_ms", d.animal.genMaxMs) << Attr("shots_count", d.animal.shots)
          << Attr("latency_ms", d.animal.latencyMs);
        if (!d.animal.tooltip.empty()) x << Attr("tooltip", d.animal.tooltip);
        x << ">\n";
        for (const auto& [row, column] : d.animal.cells)
            x << "    <cell" << Attr("row", row) << Attr("column", column) << "/>\n";
        x << "  </animals>\n";
    }
    x << "  <!-- 44 rows of 64 cells: \"1\" free ground, \"0\" water or other blocked ground. -->\n";
    x << "  <passabilities>\n";
    for (int r = 0; r < kRows; ++r) {
        x << "    <row tiles=\"";
        for (int c = 0; c < kColumns; ++c)
            x << (layout.free[Layout::At(r, c)] ? '1' : '0');
        x << "\"/>\n";
    }
    x << "  </passabilities>\n</root>\n";
    return x.str();
}

// ---- the pictures ----

// The cells for which `in` holds as one path of rectangles (runs of a row, merged with the same
// run of the rows below), those on the grid's border reaching 10 pixels past the picture.
std::string CellsPath(const std::function<bool(int, int)>& in)
{
    struct Run
    {
        int c0, c1, r0, r1;
    };
    std::vector<Run> open, done;
    for (int r = 0; r <= kRows; ++r) {
        std::vector<Run> runs;
        for (int c = 0; r < kRows && c < kColumns;) {
            if (!in(r, c)) {
                ++c;
                continue;
            }
            int e = c;
            while (e + 1 < kColumns && in(r, e + 1))
                ++e;
            runs.push_back({c, e, r, r});
            c = e + 1;
        }
        std::vector<Run> next;
        for (Run& run : runs) {
            auto same = std::find_if(open.begin(), open.end(), [&](const Run& o) { return o.c0 == run.c0 && o.c1 == run.c1; });
            if (same != open.end()) {
                same->r1 = r;
                next.push_back(*same);
                open.erase(same);
            } else {
                next.push_back(run);
            }
        }
        for (const Run& o : open)
            done.push_back(o);
        open = next;
    }
    std::sort(done.begin(), done.end(), [](const Run& a, const Run& b) { return a.r0 != b.r0 ? a.r0 < b.r0 : a.c0 < b.c0; });
    std::ostringstream path;
    for (const Run& run : done) {
        const int x0 = run.c0 == 0 ? -10 : run.c0 * kCell;
        const int x1 = run.c1 == kColumns - 1 ? 1034 : (run.c1 + 1) * kCell;
        const int y0 = run.r0 == 0 ? -10 : run.r0 * kCell;
        const int y1 = run.r1 == kRows - 1 ? 724 : (run.r1 + 1) * kCell;
        if (path.tellp() > 0) path << ' ';
        path << 'M' << x0 << ',' << y0 << " L" << x1 << ',' << y0 << " L" << x1 << ',' << y1 << " L" << x0 << ',' << y1 << " Z";
    }
    return path.str();
}

// The look of an episode's ground: its body gradient, the specks of its texture, its big patches,
// the banks along its water and the water itself.
struct Ground
{
    const char* name;
    const char* light;
    const char* body;
    const char* speckDark;  // feColorMatrix constant column: r g b
    const char* speckLight;
    const char* patches;
    const char* bank;
    const char* bankLine;
    const char* waterLight;
    const char* waterBody;
    const char* waterDeep;
    const char* decorDark; // tufts and cracks
    const char* decorLight;
};

const Ground& GroundOf(const std::string& episode)
{
    static const Ground meadow{"meadow", "#86B852", "#679A40", "0.2 0.34 0.1", "0.66 0.82 0.4", "0.6 0.76 0.36",
                               "#C8AE78", "#9A7E50", "#7CC0E8", "#3F8FC8", "#2A6EAA", "#4E7C32", "#F6D65A"};
    static const Ground snow{"snow", "#FFFFFF", "#D4E2EC", "0.6 0.69 0.77", "1 1 1", "0.86 0.91 0.95",
                             "#EEF4F8", "#9AB0C4", "#A8D4EE", "#5E9CC8", "#2E6E9E", "#7E94A8", "#FFFFFF"};
    static const Ground mountain{"mountain", "#B4AC9A", "#8C8478", "0.31 0.29 0.26", "0.78 0.75 0.69", "0.5 0.62 0.34",
                                 "#A9A295", "#4F4A42", "#7CC0E8", "#3F8FC8", "#2A6EAA", "#4F4A42", "#D8D3C6"};
    static const Ground desert{"desert", "#FBE6B0", "#E2C27A", "0.66 0.48 0.23", "1 0.95 0.8", "0.96 0.86 0.6",
                               "#C8A060", "#A87A3A", "#86D4D8", "#3FA0B8", "#24708A", "#A87A3A", "#FFF4D0"};
    if (episode == "EP02") return snow;
    if (episode == "EP03") return mountain;
    if (episode == "EP04") return desert;
    return meadow;
}

std::string Defs(const Ground& g, uint32_t seed)
{
    const int s1 = int(seed % 97) + 1, s2 = int(seed % 89) + 3, s3 = int(seed % 83) + 5;
    std::ostringstream x;
    auto rgb = [](const char* text) {
        std::istringstream in(text);
        std::string r, gg, b;
        in >> r >> gg >> b;
        return "0 0 0 0 " + r + "  0 0 0 0 " + gg + "  0 0 0 0 " + b;
    };
    x << "  <defs>\n";
    x << "    <filter id=\"ground\" filterUnits=\"userSpaceOnUse\" x=\"0\" y=\"0\" width=\"1024\" height=\"714\">\n"
      << "      <feTurbulence type=\"fractalNoise\" baseFrequency=\"0.8 0.5\" numOctaves=\"3\" seed=\"" << s1 << "\" result=\"n\"/>\n"
      << "      <feColorMatrix in=\"n\" type=\"matrix\" result=\"dark\"\n        values=\"" << rgb(g.speckDark) << "  1.7 0 0 0 -0.78\"/>\n"
      << "      <feColorMatrix in=\"n\" type=\"matrix\" result=\"light\"\n        values=\"" << rgb(g.speckLight) << "  0 -1.7 0 0 0.66\"/>\n"
      << "      <feTurbulence type=\"fractalNoise\" baseFrequency=\"0.006\" numOctaves=\"2\" seed=\"" << s2 << "\" result=\"big\"/>\n"
      << "      <feColorMatrix in=\"big\" type=\"matrix\" result=\"patches\"\n        values=\"" << rgb(g.patches) << "  1.3 0 0 0 -0.62\"/>\n"
      << "      <feMerge result=\"specks\"><feMergeNode in=\"patches\"/><feMergeNode in=\"dark\"/><feMergeNode in=\"light\"/></feMerge>\n"
      << "      <feComposite in=\"specks\" in2=\"SourceGraphic\" operator=\"in\" result=\"clip\"/>\n"
      << "      <feMerge><feMergeNode in=\"SourceGraphic\"/><feMergeNode in=\"clip\"/></feMerge>\n"
      << "    </filter>\n";
    x << "    <filter id=\"water\" filterUnits=\"userSpaceOnUse\" x=\"0\" y=\"0\" width=\"1024\" height=\"714\">\n"
      << "      <feTurbulence type=\"fractalNoise\" baseFrequency=\"0.02 0.12\" numOctaves=\"2\" seed=\"" << s3 << "\" result=\"n\"/>\n"
      << "      <feColorMatrix in=\"n\" type=\"matrix\" result=\"glints\"\n"
      << "        values=\"0 0 0 0 0.85  0 0 0 0 0.95  0 0 0 0 1  0 0 1.3 0 -0.82\"/>\n"
      << "      <feComposite in=\"glints\" in2=\"SourceGraphic\" operator=\"in\" result=\"clip\"/>\n"
      << "      <feMerge><feMergeNode in=\"SourceGraphic\"/><feMergeNode in=\"clip\"/></feMerge>\n"
      << "    </filter>\n";
    x << "    <filter id=\"bank\" filterUnits=\"userSpaceOnUse\" x=\"0\" y=\"0\" width=\"1024\" height=\"714\">\n"
      << "      <feTurbulence type=\"fractalNoise\" baseFrequency=\"0.9\" numOctaves=\"2\" seed=\"4\" result=\"n\"/>\n"
      << "      <feColorMatrix in=\"n\" type=\"matrix\" result=\"specks\"\n"
      << "        values=\"0 0 0 0 0.5  0 0 0 0 0.4  0 0 0 0 0.24  1.6 0 0 0 -0.74\"/>\n"
      << "      <feComposite in=\"specks\" in2=\"SourceGraphic\" operator=\"in\" result=\"clip\"/>\n"
      << "      <feMerge><feMergeNode in=\"SourceGraphic\"/><feMergeNode in=\"clip\"/></feMerge>\n"
      << "    </filter>\n";
    x << "    <filter id=\"soft\" x=\"-50%\" y=\"-50%\" width=\"200%\" height=\"200%\"><feGaussianBlur stdDeviation=\"4\"/></filter>\n";
    x << "    <linearGradient id=\"body\" x1=\"0\" y1=\"0\" x2=\"0.3\" y2=\"1\">\n"
      << "      <stop offset=\"0\" stop-color=\"" << g.light << "\"/><stop offset=\"1\" stop-color=\"" << g.body << "\"/>\n"
      << "    </linearGradient>\n";
    x << "    <linearGradient id=\"deep\" x1=\"0\" y1=\"0\" x2=\"0.4\" y2=\"1\">\n"
      << "      <stop offset=\"0\" stop-color=\"" << g.waterLight << "\"/><stop offset=\"0.3\" stop-color=\"" << g.waterBody
      << "\"/><stop offset=\"0.7\" stop-color=\"" << g.waterDeep << "\"/><stop offset=\"1\" stop-color=\"" << g.waterBody << "\"/>\n"
      << "    </linearGradient>\n";
    // The small things of the ground: a tuft, a pebble, a flower, a crack.
    x << "    <g id=\"tuft\" fill=\"none\" stroke=\"" << g.decorDark << "\" stroke-width=\"1.3\" stroke-linecap=\"round\">"
      << "<path d=\"M0,0 L-3,-7 M0,0 L0,-8 M0,0 L3,-6\"/></g>\n";
    x << "    <g id=\"pebble\"><ellipse cx=\"1.5\" cy=\"2.5\" rx=\"6\" ry=\"2.5\" fill=\"#000\" opacity=\"0.25\"/>"
      << "<path d=\"M-6,2 C-7,-2 -3,-5 1,-4 C5,-4 7,-1 6,2 Z\" fill=\"#B9B2A4\" stroke=\"#4F4A42\" stroke-width=\"1.2\"/>"
      << "<path d=\"M-3,-2 C-1,-3 1,-3 2,-3\" stroke=\"#ECE8DE\" stroke-width=\"1.2\" fill=\"none\" stroke-linecap=\"round\"/></g>\n";
    x << "    <g id=\"flower\"><circle r=\"2.2\" fill=\"" << g.decorLight << "\" stroke=\"" << g.decorDark
      << "\" stroke-width=\"0.6\"/><circle r=\"0.8\" fill=\"#F2C64A\"/></g>\n";
    // Blocked dry ground: a tree of the forest, a boulder of the rocks, a reed of the swamp.
    x << "    <g id=\"tree\"><ellipse cx=\"5\" cy=\"3\" rx=\"16\" ry=\"5\" fill=\"#000\" opacity=\"0.3\" filter=\"url(#soft)\"/>"
      << "<rect x=\"-3\" y=\"-8\" width=\"6\" height=\"10\" rx=\"1.5\" fill=\"#7A5230\" stroke=\"#3A2210\" stroke-width=\"1.2\"/>"
      << "<path d=\"M-15,-10 C-18,-22 -8,-30 0,-27 C6,-34 18,-28 16,-18 C22,-12 16,-4 8,-5 C2,-2 -12,-3 -15,-10 Z\" fill=\"#3E7A34\" stroke=\"#1F4A22\" stroke-width=\"1.5\"/>"
      << "<path d=\"M-9,-19 C-7,-24 -3,-25 0,-23\" fill=\"none\" stroke=\"#B6E088\" stroke-width=\"2\" stroke-linecap=\"round\" opacity=\"0.7\"/></g>\n";
    x << "    <g id=\"boulder\"><ellipse cx=\"3\" cy=\"4\" rx=\"12\" ry=\"4\" fill=\"#000\" opacity=\"0.3\" filter=\"url(#soft)\"/>"
      << "<path d=\"M-11,4 C-13,-4 -6,-10 0,-9 C7,-10 12,-4 11,4 Z\" fill=\"#A9A295\" stroke=\"#4F4A42\" stroke-width=\"1.5\"/>"
      << "<path d=\"M-6,-4 C-4,-7 0,-7 2,-7\" stroke=\"#ECE8DE\" stroke-width=\"1.5\" fill=\"none\" stroke-linecap=\"round\"/></g>\n";
    x << "    <g id=\"reed\" fill=\"none\" stroke=\"#5E7A2E\" stroke-width=\"1.4\" stroke-linecap=\"round\">"
      << "<path d=\"M0,0 C-1,-6 -1,-10 0,-14 M3,0 C3,-4 4,-7 6,-10\"/>"
      << "<rect x=\"-1.4\" y=\"-19\" width=\"2.8\" height=\"6\" rx=\"1.4\" fill=\"#7A4A26\" stroke=\"#3A2210\" stroke-width=\"0.8\"/></g>\n";
    x << "  </defs>\n";
    return x.str();
}

// The chasm as the picture draws it: the outline of its hole, the outlines of the ledges inside
// it from the highest down, and the stones along its rim.
struct ChasmPicture
{
    std::string hole;
    std::vector<std::string> ledges;
    struct Stone
    {
        float x, y, scale;
        int shape; // 0 or 1
    };
    std::vector<Stone> stones;
};

// The colours of the chasm's rock, from the lit wall under the far rim down to the dark of the
// depth: the hole's own, then one per ledge.
constexpr const char* kChasmRock[] = {"#9C9484", "#7E766A", "#635C52", "#4A443C", "#332E29", "#1F1B17", "#120F0C"};
constexpr int kChasmLedges = int(std::size(kChasmRock)) - 1;
constexpr int kChasmLitLedges = 3; // the ledges whose walls show cracks

// The chasm: the ground shaded along its rim and a light edge on the rim's stone; inside, the
// rock walls below the far (upper) and left rims, lit from the top left, cracked from top to
// bottom and stepping down ledge by ledge into the dark of the depth, which the near rims drop
// straight into; loose stones lie along the rim.
std::string ChasmSvg(const ChasmPicture& chasm, uint32_t seed)
{
    if (chasm.hole.empty()) return "";
    std::ostringstream x;
    x << "  <!-- The chasm: its rim, its walls falling into shadow and its depth. -->\n";
    x << "  <defs>\n"
      << "    <clipPath id=\"hole\"><path d=\"" << chasm.hole << "\" clip-rule=\"evenodd\"/></clipPath>\n"
      // Cracks and facets running down the walls.
      << "    <filter id=\"cliff\" filterUnits=\"userSpaceOnUse\" x=\"0\" y=\"0\" width=\"1024\" height=\"714\">\n"
      << "      <feTurbulence type=\"fractalNoise\" baseFrequency=\"0.11 0.014\" numOctaves=\"3\" seed=\""
      << int(seed % 79) + 7 << "\" result=\"n\"/>\n"
      << "      <feColorMatrix in=\"n\" type=\"matrix\" result=\"dark\"\n"
      << "        values=\"0 0 0 0 0.16  0 0 0 0 0.14  0 0 0 0 0.12  1.8 0 0 0 -0.86\"/>\n"
      << "      <feColorMatrix in=\"n\" type=\"matrix\" result=\"light\"\n"
      << "        values=\"0 0 0 0 0.8  0 0 0 0 0.77  0 0 0 0 0.7  -1.2 0 0 0 0.3\"/>\n"
      << "      <feMerge result=\"cracks\"><feMergeNode in=\"light\"/><feMergeNode in=\"dark\"/></feMerge>\n"
      << "      <feComposite in=\"cracks\" in2=\"SourceGraphic\" operator=\"in\" result=\"clip\"/>\n"
      << "      <feMerge><feMergeNode in=\"SourceGraphic\"/><feMergeNode in=\"clip\"/></feMerge>\n"
      << "    </filter>\n"
      // Dim rock far down.
      << "    <filter id=\"depth\" filterUnits=\"userSpaceOnUse\" x=\"0\" y=\"0\" width=\"1024\" height=\"714\">\n"
      << "      <feTurbulence type=\"fractalNoise\" baseFrequency=\"0.03 0.05\" numOctaves=\"3\" seed=\""
      << int(seed % 71) + 11 << "\" result=\"n\"/>\n"
      << "      <feColorMatrix in=\"n\" type=\"matrix\" result=\"rock\"\n"
      << "        values=\"0 0 0 0 0.22  0 0 0 0 0.19  0 0 0 0 0.16  0.8 0 0 0 -0.36\"/>\n"
      << "      <feComposite in=\"rock\" in2=\"SourceGraphic\" operator=\"in\" result=\"clip\"/>\n"
      << "      <feMerge><feMergeNode in=\"SourceGraphic\"/><feMergeNode in=\"clip\"/></feMerge>\n"
      << "    </filter>\n"
      << "    <filter id=\"ledge\" x=\"-5%\" y=\"-5%\" width=\"110%\" height=\"110%\"><feGaussianBlur stdDeviation=\"1.2\"/></filter>\n"
      << "    <g id=\"rimstone0\"><ellipse cx=\"1.5\" cy=\"2.5\" rx=\"6.5\" ry=\"2.8\" fill=\"#000\" opacity=\"0.3\"/>"
      << "<path d=\"M-6,2 L-5,-3 L-1,-5 L4,-4 L6,0 L4,3 L-3,4 Z\" fill=\"#A9A295\" stroke=\"#4F4A42\" stroke-width=\"1.2\" stroke-linejoin=\"round\"/>"
      << "<path d=\"M-4,-2 L-1,-4 L3,-3\" stroke=\"#E4E0D6\" stroke-width=\"1.2\" fill=\"none\" stroke-linecap=\"round\"/></g>\n"
      << "    <g id=\"rimstone1\"><ellipse cx=\"1\" cy=\"2\" rx=\"5\" ry=\"2.2\" fill=\"#000\" opacity=\"0.3\"/>"
      << "<path d=\"M-4,2 L-4,-2 L0,-5 L4,-2 L5,2 L1,3 Z\" fill=\"#968E80\" stroke=\"#4F4A42\" stroke-width=\"1.2\" stroke-linejoin=\"round\"/>"
      << "<path d=\"M-3,-1 L0,-3.5\" stroke=\"#E4E0D6\" stroke-width=\"1.2\" fill=\"none\" stroke-linecap=\"round\"/></g>\n"
      << "  </defs>\n";
    // The ground shaded towards the edge, and the rim's stone catching the light.
    x << "  <path d=\"" << chasm.hole << "\" fill=\"none\" stroke=\"#4F4A42\" stroke-width=\"14\" stroke-linejoin=\"round\""
      << " opacity=\"0.35\" filter=\"url(#soft)\"/>\n";
    x << "  <path d=\"" << chasm.hole << "\" fill=\"none\" stroke=\"#D8D3C6\" stroke-width=\"3.5\" stroke-linejoin=\"round\" opacity=\"0.7\"/>\n";
    // The walls and the depth: the hole in the lit rock, each ledge below it darker.
    // The cracks show on the walls; far down in the dark, dim shapes of rock.
    x << "  <g clip-path=\"url(#hole)\">\n    <g filter=\"url(#cliff)\">\n";
    x << "      <path d=\"" << chasm.hole << "\" fill-rule=\"evenodd\" fill=\"" << kChasmRock[0] << "\"/>\n";
    for (size_t i = 0; i < chasm.ledges.size(); ++i) {
        if (int(i) == kChasmLitLedges) x << "    </g>\n    <g filter=\"url(#depth)\">\n";
        x << "      <path d=\"" << chasm.ledges[i] << "\" fill-rule=\"evenodd\" fill=\"" << kChasmRock[i + 1]
          << "\" filter=\"url(#ledge)\"/>\n";
    }
    x << "    </g>\n  </g>\n";
    // The rim's edge in a dark shade of the rock, and its loose stones.
    x << "  <path d=\"" << chasm.hole << "\" fill=\"none\" stroke=\"#3A352F\" stroke-width=\"1.8\" stroke-linejoin=\"round\"/>\n";
    if (!chasm.stones.empty()) {
        x << "  <g>";
        int n = 0;
        for (const ChasmPicture::Stone& stone : chasm.stones)
            x << (n++ % 4 == 0 ? "\n    " : "") << "<use href=\"#rimstone" << stone.shape << "\" transform=\"translate(" << int(std::lround(stone.x))
              << ' ' << int(std::lround(stone.y)) << ") scale(" << stone.scale << ")\"/>";
        x << "\n  </g>\n";
    }
    return x.str();
}

std::string BackgroundSvg(const Description& d, const Layout& layout, const std::string& waterPath, const ChasmPicture& chasm)
{
    const Ground& g = GroundOf(d.episode);
    Random random(d.seed ^ 0xB5297A4Du);
    std::ostringstream x;
    x << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"1024\" height=\"714\" viewBox=\"0 0 1024 714\">\n";
    x << "  <!-- Level " << d.number << "'s background (" << d.episode << ", " << g.name
      << "), made by tools/levelgen from the level's terrain: the water is the same path as in level"
      << Two(d.number) << "_bg_alpha.svg, on the cells the passability rows mark \"0\""
      << (std::count(layout.lane.begin(), layout.lane.end(), 1) > 0 ? ", and the boats' lanes across it calm water too" : "")
      << ". -->\n";
    x << Defs(g, d.seed);
    x << "  <rect width=\"1024\" height=\"714\" fill=\"url(#body)\" filter=\"url(#ground)\"/>\n";

    // The dry shapes, each kind one path.
    for (const char* kind : {"swamp", "rocks", "forest"}) {
        const std::string path = CellsPath([&](int r, int c) { return layout.ground[Layout::At(r, c)] == kind; });
        if (path.empty()) continue;
        const std::string k = kind;
        if (k == "swamp") {
            x << "  <path d=\"" << path << "\" fill=\"#6E7A3A\" stroke=\"#6E7A3A\" stroke-width=\"10\" stroke-linejoin=\"round\" opacity=\"0.5\" filter=\"url(#soft)\"/>\n";
            x << "  <path d=\"" << path << "\" fill=\"#5A6A34\" filter=\"url(#bank)\"/>\n";
        } else if (k == "rocks") {
            x << "  <path d=\"" << path << "\" fill=\"#8C8478\" stroke=\"#8C8478\" stroke-width=\"8\" stroke-linejoin=\"round\" opacity=\"0.6\" filter=\"url(#soft)\"/>\n";
        } else {
            x << "  <path d=\"" << path << "\" fill=\"#2F5A26\" stroke=\"#2F5A26\" stroke-width=\"8\" stroke-linejoin=\"round\" opacity=\"0.7\" filter=\"url(#soft)\"/>\n";
        }
        const char* use = k == "forest" ? "tree" : k == "rocks" ? "boulder" : k == "swamp" ? "reed" : nullptr;
        if (!use) continue;
        x << "  <g>";
        int n = 0;
        for (int r = 0; r < kRows; r += 2)
            for (int c = 0; c < kColumns; c += 2)
                if (layout.ground[Layout::At(r, c)] == kind) {
                    x << (n++ % 6 == 0 ? "\n    " : "") << "<use href=\"#" << use << "\" x=\"" << c * kCell + 8 + random.Between(-4, 4)
                      << "\" y=\"" << r * kCell + 16 + random.Between(-3, 3) << "\"/>";
                }
        x << "\n  </g>\n";
    }

    x << ChasmSvg(chasm, d.seed);

    if (!waterPath.empty()) {
        x << "  <!-- The water with its banks. -->\n";
        x << "  <path d=\"" << waterPath << "\" fill-rule=\"evenodd\" fill=\"" << g.bank << "\" stroke=\"" << g.bank
          << "\" stroke-width=\"22\" stroke-linejoin=\"round\" filter=\"url(#bank)\"/>\n";
        x << "  <path d=\"" << waterPath << "\" fill=\"none\" stroke=\"" << g.bankLine
          << "\" stroke-width=\"22\" stroke-linejoin=\"round\" opacity=\"0.35\" transform=\"translate(0 3)\"/>\n";
        x << "  <path d=\"" << waterPath << "\" fill-rule=\"evenodd\" fill=\"" << g.bankLine << "\" stroke=\"" << g.bankLine
          << "\" stroke-width=\"6\" stroke-linejoin=\"round\"/>\n";
        x << "  <path d=\"" << waterPath << "\" fill-rule=\"evenodd\" fill=\"url(#deep)\" filter=\"url(#water)\"/>\n";
    }
    // Fords: shallow sand with pebbles between the water's stretches.
    const std::string fords = CellsPath([&](int r, int c) { return layout.ground[Layout::At(r, c)] == "ford"; });
    if (!fords.empty()) {
        x << "  <path d=\"" << fords << "\" fill=\"" << g.bank << "\" filter=\"url(#bank)\"/>\n";
        x << "  <g>";
        for (int r = 0; r < kRows; ++r)
            for (int c = 0; c < kColumns; ++c)
                if (layout.ground[Layout::At(r, c)] == "ford" && random.Between(0, 2) == 0)
                    x << "<use href=\"#pebble\" x=\"" << c * kCell + 8 << "\" y=\"" << r * kCell + 10 << "\"/>";
        x << "</g>\n";
    }

    // Tufts, pebbles and flowers on open ground, away from the water and the items.
    x << "  <!-- Tufts, pebbles and flowers on the open ground. -->\n  <g>";
    int placed = 0;
    for (int tries = 0; tries < 600 && placed < 70; ++tries) {
        const int r = random.Between(0, kRows - 1), c = random.Between(0, kColumns - 1);
        const int kind = random.Between(0, 9);
        bool open = true;
        for (int dr = -1; dr <= 1 && open; ++dr)
            for (int dc = -1; dc <= 1 && open; ++dc)
                if (Layout::InGrid(r + dr, c + dc))
                    open = layout.free[Layout::At(r + dr, c + dc)] && layout.owner[Layout::At(r + dr, c + dc)] < 0 &&
                           layout.ground[Layout::At(r + dr, c + dc)].empty() && !layout.chasm[Layout::At(r + dr, c + dc)];
        if (!open) continue;
        const char* use = kind < 5 ? "tuft" : kind < 7 ? "pebble" : "flower";
        x << (placed++ % 6 == 0 ? "\n    " : "") << "<use href=\"#" << use << "\" x=\"" << c * kCell + random.Between(2, 14)
          << "\" y=\"" << r * kCell + random.Between(4, 14) << "\"/>";
    }
    x << "\n  </g>\n</svg>\n";
    return x.str();
}

std::string MaskSvg(const Description& d, const std::string& waterPath)
{
    std::ostringstream x;
    x << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"512\" height=\"357\" viewBox=\"0 0 1024 714\">\n";
    x << "  <!-- Level " << d.number << "'s water mask at half size, made by tools/levelgen: white where the water is (the same path as level"
      << Two(d.number) << "_bg.svg draws), black elsewhere. -->\n";
    x << "  <rect x=\"-10\" y=\"-10\" width=\"1044\" height=\"734\" fill=\"#000000\"/>\n";
    if (!waterPath.empty()) x << "  <path d=\"" << waterPath << "\" fill-rule=\"evenodd\" fill=\"#FFFFFF\"/>\n";
    x << "</svg>\n";
    return x.str();
}

// ---- Shores: the water's outline drawn as smooth, slightly uneven curves ----------------------
//
// Every water shape ("river", "lake") is a rounded rectangle whose edge is moved inward by a small
// wave, and every island a rounded rectangle whose edge is moved outward by one, so the water only
// ever shrinks against its cells (lakes and islands round off much, rivers a little at their ends);
// lanes, fords and the dry shapes keep their cells exactly. The field below is negative in the water
// and is sampled every 2 pixels on odd coordinates (no sample lies on a cell's edge). A cell of a
// water or island shape is water when at least a sixteenth of its samples are; the drawn water is the
// field's water inside the water cells, traced into closed outlines.

constexpr int kSampleStep = 2;
constexpr int kSampleLow = -11;                                  // first sample, left and top
constexpr int kSamplesX = (1024 + 11 - kSampleLow) / kSampleStep + 1; // -11 .. 1035
constexpr int kSamplesY = (714 + 11 - kSampleLow) / kSampleStep + 1;  // -11 .. 725
constexpr float kDry = 1000.0f;
constexpr float kFillet = 48.0f; // where two waters meet
constexpr float kChasmCorner = 40.0f;    // the radius of a chasm's corners
constexpr float kChasmSwell = 18.0f;     // how far a chasm's rim swells in, at most
constexpr float kChasmJag = 10.0f;       // and its spurs of rock
constexpr float kChasmLedgeStep = 8.0f;  // how much deeper each ledge of its walls lies

bool WaterShape(const std::string& kind) { return kind == "river" || kind == "lake"; }

float RoundedBox(float px, float py, float x0, float y0, float x1, float y1, float radius)
{
    const float cx = (x0 + x1) * 0.5f, cy = (y0 + y1) * 0.5f;
    const float hx = (x1 - x0) * 0.5f, hy = (y1 - y0) * 0.5f;
    const float r = std::min(radius, std::min(hx, hy));
    const float qx = std::fabs(px - cx) - (hx - r), qy = std::fabs(py - cy) - (hy - r);
    return std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f) - r;
}

// About the distance to the ellipse in the rectangle (negative inside).
float Oval(float px, float py, float x0, float y0, float x1, float y1)
{
    const float rx = (x1 - x0) * 0.5f, ry = (y1 - y0) * 0.5f;
    const float dx = (px - (x0 + x1) * 0.5f) / rx, dy = (py - (y0 + y1) * 0.5f) / ry;
    return (std::sqrt(dx * dx + dy * dy) - 1.0f) * std::min(rx, ry);
}

struct ShoreField
{
    struct Shape
    {
        int sign; // -1 water, +1 land or dry
        float x0, y0, x1, y1, radius, wave;
        bool oval; // halfway to the ellipse in its rectangle
        float phase[3];
    };
    std::vector<Shape> shapes;

    // With `lanesAsWater` the lanes lay no land over the water (the picture's water; the grid and
    // the moving water keep them as land).
    explicit ShoreField(const Description& d, bool lanesAsWater = false)
    {
        Random random(d.seed ^ 0x5A0E5u);
        for (const TerrainShape& s : d.terrain) {
            Shape shape{};
            const bool water = WaterShape(s.kind), island = s.kind == "island";
            shape.sign = water ? -1 : 1;
            // Sides on the board's border run on past it.
            shape.x0 = s.c0 == 0 ? -400.0f : float(s.c0 * kCell);
            shape.y0 = s.r0 == 0 ? -400.0f : float(s.r0 * kCell);
            shape.x1 = s.c1 == kColumns - 1 ? 1424.0f : float((s.c1 + 1) * kCell);
            shape.y1 = s.r1 == kRows - 1 ? 1114.0f : float((s.r1 + 1) * kCell);
            const float half = float(std::min(s.c1 - s.c0 + 1, s.r1 - s.r0 + 1) * kCell) * 0.5f;
            shape.radius = s.kind == "river" ? std::min(24.0f, half) : water || island ? half : 0.0f;
            shape.wave = s.kind == "river" ? 6.0f : water || island ? 10.0f : 0.0f;
            // A lake or island away from the border is an oval with rounded ends.
            shape.oval = s.kind != "river" && (water || island) && s.c0 > 0 && s.r0 > 0 && s.c1 < kColumns - 1 &&
                         s.r1 < kRows - 1;
            for (float& p : shape.phase)
                p = float(random.Between(0, 628)) / 100.0f;
            if (lanesAsWater && s.kind == "lane") continue;
            shapes.push_back(shape);
        }
    }
    // Negative in the water, positive on land, in pixels (about).
    float At(float x, float y) const
    {
        float f = kDry;
        for (const Shape& s : shapes) {
            float sd = RoundedBox(x, y, s.x0, s.y0, s.x1, s.y1, s.radius);
            if (s.oval) sd = 0.5f * sd + 0.5f * Oval(x, y, s.x0, s.y0, s.x1, s.y1);
            if (s.wave > 0.0f) {
                const float n = (std::sin(0.031f * x + s.phase[0]) + std::sin(0.027f * y + s.phase[1]) +
                                 std::sin(0.019f * (x - y) + s.phase[2])) / 3.0f;
                const float w = s.wave * (n + 1.0f) * 0.5f;
                sd += s.sign < 0 ? w : -w; // water shrinks, islands grow
            }
            if (s.sign > 0) {
                f = std::max(f, -sd);
                continue;
            }
            // Waters meet in a rounded bay, not a corner (a smooth minimum).
            const float h = std::max(kFillet - std::fabs(f - sd), 0.0f) / kFillet;
            f = std::min(f, sd) - h * h * kFillet * 0.25f;
        }
        return f;
    }
    static float SampleX(int i) { return float(kSampleLow + i * kSampleStep); }
    static float SampleY(int j) { return float(kSampleLow + j * kSampleStep); }
    static int CellOf(float v, int count) { return std::clamp(int(std::floor(v / float(kCell))), 0, count - 1); }
};

// Cells of the water and island shapes become water or land by the share of their samples in the
// field's water; lanes, fords and the dry shapes are laid again over them as they were.
void ShapeShores(const Description& d, Layout& layout)
{
    const ShoreField field(d);
    std::vector<int> zone(size_t(kRows * kColumns), 0);
    // Where two waters overlap, the plain ground within two cells of their overlap may take the
    // rounded bay in which they meet.
    for (const TerrainShape& s : d.terrain)
        for (const TerrainShape& t : d.terrain) {
            if (&s == &t || !WaterShape(s.kind) || !WaterShape(t.kind)) continue;
            const int c0 = std::max(s.c0, t.c0), c1 = std::min(s.c1, t.c1), r0 = std::max(s.r0, t.r0), r1 = std::min(s.r1, t.r1);
            if (c0 > c1 || r0 > r1) continue;
            for (int r = std::max(0, r0 - 2); r <= std::min(kRows - 1, r1 + 2); ++r)
                for (int c = std::max(0, c0 - 2); c <= std::min(kColumns - 1, c1 + 2); ++c)
                    if (layout.free[Layout::At(r, c)] && layout.ground[Layout::At(r, c)].empty()) zone[Layout::At(r, c)] = 1;
        }
    for (const TerrainShape& s : d.terrain)
        for (int r = s.r0; r <= s.r1; ++r)
            for (int c = s.c0; c <= s.c1; ++c)
                zone[Layout::At(r, c)] = WaterShape(s.kind) || s.kind == "island" ? 1 : 0;
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c) {
            const size_t i = Layout::At(r, c);
            if (!zone[i]) continue;
            int wet = 0;
            for (int y = 1; y < kCell; y += kSampleStep)
                for (int x = 1; x < kCell; x += kSampleStep)
                    wet += field.At(float(c * kCell + x), float(r * kCell + y)) < 0.0f ? 1 : 0;
            const bool water = wet * 16 >= (kCell / kSampleStep) * (kCell / kSampleStep);
            layout.free[i] = water ? 0 : 1;
            layout.ground[i] = water ? "water" : "";
        }
}

// Closed outlines of the field's inside (negative) within the cells for which `in` holds
// (marching squares over the samples, a ring of outside samples around them), each simplified to
// within a third of a pixel; samples past the picture take the border cell's part.
std::string TracedPath(const std::function<float(float, float)>& fieldAt, const std::function<bool(int, int)>& in)
{
    const int nx = kSamplesX + 2, ny = kSamplesY + 2; // with the dry ring
    std::vector<float> v(size_t(nx) * size_t(ny), kDry);
    bool any = false;
    for (int j = 0; j < kSamplesY; ++j)
        for (int i = 0; i < kSamplesX; ++i) {
            const float x = ShoreField::SampleX(i), y = ShoreField::SampleY(j);
            const int c = ShoreField::CellOf(x, kColumns), r = ShoreField::CellOf(y, kRows);
            if (!in(r, c)) continue;
            const float f = fieldAt(x, y);
            v[size_t(j + 1) * size_t(nx) + size_t(i + 1)] = f;
            any = any || f < 0.0f;
        }
    if (!any) return "";
    auto value = [&](int i, int j) { return v[size_t(j) * size_t(nx) + size_t(i)]; };
    auto px = [](int i) { return ShoreField::SampleX(i - 1); };
    auto py = [](int j) { return ShoreField::SampleY(j - 1); };
    // Edge keys: horizontal edges (i, j)-(i + 1, j) even, vertical (i, j)-(i, j + 1) odd.
    auto hKey = [&](int i, int j) { return (int64_t(j) * nx + i) * 2; };
    auto vKey = [&](int i, int j) { return (int64_t(j) * nx + i) * 2 + 1; };
    std::map<int64_t, std::pair<float, float>> point;
    std::map<int64_t, std::vector<int64_t>> links;
    auto edgePoint = [&](int64_t key) {
        if (point.count(key)) return;
        const int64_t cell = key / 2;
        const int i = int(cell % nx), j = int(cell / nx);
        if (key % 2 == 0) {
            const float a = value(i, j), b = value(i + 1, j);
            point[key] = {px(i) + float(kSampleStep) * a / (a - b), py(j)};
        } else {
            const float a = value(i, j), b = value(i, j + 1);
            point[key] = {px(i), py(j) + float(kSampleStep) * a / (a - b)};
        }
    };
    auto link = [&](int64_t a, int64_t b) {
        edgePoint(a);
        edgePoint(b);
        links[a].push_back(b);
        links[b].push_back(a);
    };
    for (int j = 0; j + 1 < ny; ++j)
        for (int i = 0; i + 1 < nx; ++i) {
            const bool a = value(i, j) < 0, b = value(i + 1, j) < 0, c = value(i + 1, j + 1) < 0, dd = value(i, j + 1) < 0;
            const int kind = (a ? 1 : 0) | (b ? 2 : 0) | (c ? 4 : 0) | (dd ? 8 : 0);
            if (kind == 0 || kind == 15) continue;
            const int64_t top = hKey(i, j), bottom = hKey(i, j + 1), left = vKey(i, j), right = vKey(i + 1, j);
            const bool centre = (value(i, j) + value(i + 1, j) + value(i + 1, j + 1) + value(i, j + 1)) < 0;
            switch (kind) {
            case 1: case 14: link(left, top); break;
            case 2: case 13: link(top, right); break;
            case 4: case 11: link(right, bottom); break;
            case 8: case 7: link(bottom, left); break;
            case 3: case 12: link(left, right); break;
            case 6: case 9: link(top, bottom); break;
            case 5: // a and c wet
                if (centre) { link(left, bottom); link(top, right); } else { link(left, top); link(right, bottom); }
                break;
            case 10: // b and d wet
                if (centre) { link(left, top); link(right, bottom); } else { link(top, right); link(bottom, left); }
                break;
            default: break;
            }
        }
    // Trace the loops in key order, so the output never changes.
    std::set<int64_t> used;
    std::ostringstream path;
    path.setf(std::ios::fixed);
    path.precision(1);
    for (const auto& [start, unused] : links) {
        if (used.count(start)) continue;
        std::vector<std::pair<float, float>> loop;
        int64_t previous = -1, at = start;
        while (!used.count(at)) {
            used.insert(at);
            loop.push_back(point[at]);
            const std::vector<int64_t>& next = links[at];
            int64_t step = -1;
            for (int64_t n : next)
                if (n != previous && !used.count(n)) { step = n; break; }
            if (step < 0) break;
            previous = at;
            at = step;
        }
        if (loop.size() < 3) continue;
        // Douglas-Peucker on the loop, split at its first point and the point farthest from it.
        std::vector<char> keep(loop.size(), 0);
        std::function<void(size_t, size_t)> simplify = [&](size_t from, size_t to) {
            const auto [x0, y0] = loop[from % loop.size()];
            const auto [x1, y1] = loop[to % loop.size()];
            const float dx = x1 - x0, dy = y1 - y0, length = std::hypot(dx, dy);
            float worst = 0.0f;
            size_t at = from;
            for (size_t k = from + 1; k < to; ++k) {
                const auto [x, y] = loop[k % loop.size()];
                const float dist = length > 0.0f ? std::fabs(dy * (x - x0) - dx * (y - y0)) / length : std::hypot(x - x0, y - y0);
                if (dist > worst) worst = dist, at = k;
            }
            if (worst > 0.33f) {
                keep[at % loop.size()] = 1;
                simplify(from, at);
                simplify(at, to);
            }
        };
        size_t far = 0;
        for (size_t k = 1; k < loop.size(); ++k)
            if (std::hypot(loop[k].first - loop[0].first, loop[k].second - loop[0].second) >
                std::hypot(loop[far].first - loop[0].first, loop[far].second - loop[0].second))
                far = k;
        keep[0] = keep[far] = 1;
        simplify(0, far);
        simplify(far, loop.size());
        bool first = true;
        for (size_t k = 0; k < loop.size(); ++k) {
            if (!keep[k]) continue;
            if (path.tellp() > 0 && first) path << ' ';
            path << (first ? "M" : " L") << loop[k].first << ',' << loop[k].second;
            first = false;
        }
        path << " Z";
    }
    return path.str();
}

// The outlines of the field's water inside the water cells. With `lanesAsWater` the boats' lanes
// over the water are water too (the picture's water).
std::string ShorePath(const Description& d, const Layout& layout, bool lanesAsWater = false)
{
    const ShoreField field(d, lanesAsWater);
    return TracedPath([&field](float x, float y) { return field.At(x, y); },
                      [&](int r, int c) { return layout.Water(r, c) || (lanesAsWater && layout.lane[Layout::At(r, c)]); });
}

// ---- The chasm: a hole with an uneven rocky rim ----------------------------------------------
//
// Each chasm shape is a rectangle with rounded corners whose edge is moved inward by a wave of the
// seed (long swells and short jags), so the hole never leaves its cells and its rim is no cell's
// edge; sides on the board's border run on past it. Overlapping chasms are one hole.

struct ChasmField
{
    struct Shape
    {
        float x0, y0, x1, y1, radius, swell, jag;
        float phase[5];
    };
    std::vector<Shape> shapes;

    explicit ChasmField(const Description& d)
    {
        Random random(d.seed ^ 0xC4A53u);
        for (const TerrainShape& s : d.terrain) {
            if (s.kind != "chasm") continue;
            Shape shape{};
            shape.x0 = s.c0 == 0 ? -400.0f : float(s.c0 * kCell);
            shape.y0 = s.r0 == 0 ? -400.0f : float(s.r0 * kCell);
            shape.x1 = s.c1 == kColumns - 1 ? 1424.0f : float((s.c1 + 1) * kCell);
            shape.y1 = s.r1 == kRows - 1 ? 1114.0f : float((s.r1 + 1) * kCell);
            // A narrow chasm keeps most of its width open.
            const float half = float(std::min(s.c1 - s.c0 + 1, s.r1 - s.r0 + 1) * kCell) * 0.5f;
            shape.radius = std::min(kChasmCorner, half);
            shape.swell = std::min(kChasmSwell, half * 0.3f);
            shape.jag = std::min(kChasmJag, half * 0.15f);
            for (float& p : shape.phase)
                p = float(random.Between(0, 628)) / 100.0f;
            shapes.push_back(shape);
        }
    }
    // Negative in the hole, in pixels (about).
    float At(float x, float y) const
    {
        float f = kDry;
        for (const Shape& s : shapes) {
            float sd = RoundedBox(x, y, s.x0, s.y0, s.x1, s.y1, s.radius);
            // Every term runs along both directions, so that every side of the rim wanders.
            const float swell = std::sin(0.041f * x + 0.033f * y + s.phase[0]) + std::sin(0.029f * x - 0.047f * y + s.phase[1]) +
                                std::sin(0.017f * x + 0.013f * y + s.phase[2]);
            // Spurs of rock: sharp where they reach furthest into the hole.
            const float spur = 1.0f - 0.5f * (std::fabs(std::sin(0.07f * x + 0.061f * y + s.phase[3])) +
                                              std::fabs(std::sin(0.058f * x - 0.066f * y + s.phase[4])));
            const float rough = (std::sin(0.29f * x + 0.23f * y + 1.7f * s.phase[0]) + 1.0f) * 0.5f;
            sd += s.swell * std::clamp(0.5f + swell * 0.25f, 0.0f, 1.0f) + s.jag * (spur + 0.3f * rough) / 1.3f;
            f = std::min(f, sd);
        }
        return f;
    }
};

// The chasm's hole inside the cells the picture shows as chasm; its ledges, each the hole moved a
// step further down and right with an edge that wanders by the seed, so that the walls under the
// far and left rims show as bands; loose stones of the seed's sizes and turns at some points of
// the rim, on the ground beside the hole and inside the picture.
ChasmPicture ChasmOf(const Description& d, const Layout& layout)
{
    ChasmPicture chasm;
    const ChasmField field(d);
    if (field.shapes.empty()) return chasm;
    const auto in = [&](int r, int c) { return layout.chasm[Layout::At(r, c)] && !layout.Water(r, c); };
    chasm.hole = TracedPath([&field](float x, float y) { return field.At(x, y); }, in);
    if (chasm.hole.empty()) return chasm;
    Random random(d.seed ^ 0x1ED6Eu);
    for (int k = 1; k <= kChasmLedges; ++k) {
        const float dx = 2.2f * float(k), dy = kChasmLedgeStep * float(k);
        const float p0 = float(random.Between(0, 628)) / 100.0f, p1 = float(random.Between(0, 628)) / 100.0f;
        chasm.ledges.push_back(TracedPath(
            [&](float x, float y) {
                return field.At(x - dx, y - dy) + 3.0f * std::sin(0.047f * x + p0) + 2.0f * std::sin(0.13f * x + p1);
            },
            in));
    }
    std::istringstream words(chasm.hole);
    int step = 0;
    for (std::string word; words >> word;) {
        float x = 0, y = 0;
        if (word == "Z" || std::sscanf(word.c_str() + 1, "%f,%f", &x, &y) != 2) continue;
        if (++step % 4 != 0 || random.Between(0, 3) != 0) continue;
        // Out of the hole along the field's rise.
        const float gx = field.At(x + 1.0f, y) - field.At(x - 1.0f, y), gy = field.At(x, y + 1.0f) - field.At(x, y - 1.0f);
        const float length = std::hypot(gx, gy);
        if (length <= 0.0f) continue;
        x += gx / length * 5.0f;
        y += gy / length * 5.0f;
        const int c = int(std::floor(x / float(kCell))), r = int(std::floor(y / float(kCell)));
        if (x < 8.0f || x > 1016.0f || y < 8.0f || y > 706.0f || !Layout::InGrid(r, c) || layout.Water(r, c)) continue;
        chasm.stones.push_back({x, y, float(random.Between(5, 10)) / 10.0f, random.Between(0, 1)});
    }
    return chasm;
}

void CheckLevel(const Description& d, const TemplateTable& templates, Layout& layout, Random& random)
{
    // The terrain, shape by shape.
    for (const TerrainShape& s : d.terrain)
        for (int r = s.r0; r <= s.r1; ++r)
            for (int c = s.c0; c <= s.c1; ++c) {
                const size_t i = Layout::At(r, c);
                const bool water = s.kind == "river" || s.kind == "lake";
                const bool land = s.kind == "island" || s.kind == "lane" || s.kind == "ford";
                layout.lane[i] = s.kind == "lane" && (layout.ground[i] == "water" || layout.lane[i]) ? 1 : 0;
                layout.chasm[i] = s.kind == "chasm" || (s.kind == "lane" && layout.chasm[i]) ? 1 : 0;
                layout.free[i] = land ? 1 : 0;
                layout.ground[i] = water ? "water" : s.kind == "ford" ? "ford" : land ? "" : s.kind;
            }
    ShapeShores(d, layout);

    // The castle, the items, then the scattered ones.
    const Template& castle = FindTemplate(templates, d.castle.templateName, d.episode, d.castle.line);
    if (castle.type != "building" || castle.subtype != "castle")
        Fail(d.castle.line, "the template \"" + castle.name + "\" is no castle");
    PlaceItem(layout, d.castle, castle);
    for (const ItemEntry& item : d.items)
        PlaceItem(layout, item, FindTemplate(templates, item.templateName, d.episode, item.line));
    layout.startRow = d.castle.row + castle.startY;
    layout.startColumn = d.castle.column + castle.startX;
    if (!Layout::InGrid(layout.startRow, layout.startColumn))
        Fail(d.castle.line, "the castle's start cell " + Cell(layout.startColumn, layout.startRow) + " lies outside the grid");
    if (!layout.free[Layout::At(layout.startRow, layout.startColumn)])
        Fail(d.castle.line, "the castle's start cell " + Cell(layout.startColumn, layout.startRow) + " is on blocked ground");
    if (layout.owner[Layout::At(layout.startRow, layout.startColumn)] >= 0)
        Fail(d.castle.line, "the castle's start cell " + Cell(layout.startColumn, layout.startRow) + " is under the item " +
                                layout.items[size_t(layout.owner[Layout::At(layout.startRow, layout.startColumn)])].entry.templateName);

    layout.points = d.route.present ? RoutePoints(d, layout, random) : d.points;
    for (const ScatterEntry& s : d.scatters) {
        const Template& t = FindTemplate(templates, s.templateName, d.episode, s.line);
        int placed = 0;
        for (int tries = 0; tries < 400 * s.count && placed < s.count; ++tries) {
            const int c = random.Between(s.c0, s.c1), r = random.Between(s.r0, s.r1);
            bool room = true;
            for (const auto& [dc, dr] : t.tiles) {
                const int rr = r + dr, cc = c + dc;
                room = room && Layout::InGrid(rr, cc) && layout.free[Layout::At(rr, cc)] && layout.owner[Layout::At(rr, cc)] < 0 &&
                       !(rr == layout.startRow && cc == layout.startColumn);
                // Keep clear of the road's points.
                for (const RoadPointEntry& p : layout.points)
                    room = room && !(std::abs(p.x / kCell - cc) <= 1 && std::abs(p.y / kCell - rr) <= 1);
            }
            if (!room) continue;
            ItemEntry entry;
            entry.templateName = s.templateName;
            entry.column = c;
            entry.row = r;
            entry.tag = s.tagPrefix + "_" + std::to_string(++placed);
            entry.line = s.line;
            PlaceItem(layout, entry, t);
        }
        if (placed < s.count)
            Fail(s.line, "the area has room for " + std::to_string(placed) + " of the " + std::to_string(s.count) + " items");
    }

    // The road: at least one section, at most 2700 pixels (the road's samples).
    const int roadLine = d.route.present ? d.route.line : d.roadLine;
    if (layout.points.size() < 2) Fail(roadLine, "a road of fewer than two points");
    double length = 0.0;
    for (size_t i = 1; i < layout.points.size(); ++i)
        length += std::hypot(double(layout.points[i].x - layout.points[i - 1].x), double(layout.points[i].y - layout.points[i - 1].y));
    if (length > 2700.0) Fail(roadLine, "a road of " + std::to_string(int(length)) + " pixels, over 2700");

    ComputeReach(layout);
    bool emptySection = false;
    for (size_t i = 0; i + 1 < layout.points.size(); ++i) {
        const RoadPointEntry& a = layout.points[i];
        const RoadPointEntry& b = layout.points[i + 1];
        if (a.kind != PointKind::Empty) continue;
        emptySection = true;
        const float cx = (float(a.x) + float(b.x)) * 0.5f, cy = (float(a.y) + float(b.y)) * 0.5f;
        const int column = int(std::trunc(cx)) / kCell, row = int(std::trunc(cy)) / kCell;
        const std::string what = "road section " + std::to_string(i) + "'s centre " + Cell(column, row);
        if (!Layout::InGrid(row, column) || !layout.OpenForRoad(row, column)) Fail(a.line, what + " is not on free ground");
        if (!layout.reached[Layout::At(row, column)]) Fail(a.line, what + " lies out of the castle's reach");
    }

    auto item = [&layout](const std::string& tag) -> const Placed* {
        for (const Placed& p : layout.items)
            if (p.entry.tag == tag) return &p;
        return nullptr;
    };
    for (const Placed& p : layout.items)
        if (p.t->type == "destpoint") {
            std::string station;
            for (const auto& [key, value] : p.entry.attributes)
                if (key == "dest_tag") station = value;
            const Placed* s = item(station);
            if (!s || !s->Station())
                Fail(p.entry.line, "the destination point names the station \"" + station + "\", which is no transport station of the level");
        }
    for (const TaskEntry& t : d.tasks) {
        if (IsResourceTag(t.tag)) {
            const int stock = t.tag == "resource_food"    ? d.food
                              : t.tag == "resource_wood"  ? d.wood
                              : t.tag == "resource_gold"  ? d.gold
                                                          : d.stones;
            if (stock >= t.count)
                Fail(t.line, "the starting stock already holds the " + std::to_string(t.count) + " the task " + t.tag +
                                 " asks for");
            continue;
        }
        if (t.tag == d.roadTag) continue;
        if (const Placed* p = item(t.tag)) {
            if (!layout.ItemReached(*p))
                Fail(t.line, "the task's item " + t.tag + " lies out of the castle's reach");
            continue;
        }
        bool made = false;
        for (const auto& [name, tt] : templates)
            made = made || tt.tag == t.tag;
        if (!made) Fail(t.line, "the task names \"" + t.tag + "\", which no item, road or resource of the level has");
    }
    for (const HelpEntry& h : d.help)
        if (!item(h.tag)) Fail(h.line, "the help tag \"" + h.tag + "\" names no item of the level");
    if (d.animal.present) {
        const auto found = templates.find(d.animal.templateName);
        if (found == templates.end() || found->second.type != "animal")
            Fail(d.animal.line, "the animal \"" + d.animal.templateName + "\" is no animal template of " + d.episode);
        if (d.animal.cells.empty()) Fail(d.animal.line, "the animal has no spawn cell");
        for (size_t i = 0; i < d.animal.cells.size(); ++i) {
            const auto [row, column] = d.animal.cells[i];
            const std::string what = "the spawn cell (row " + std::to_string(row) + ", column " + std::to_string(column) + ")";
            if (!Layout::InGrid(row, column)) Fail(d.animal.cellLines[i], what + " lies outside the grid");
            if (!layout.free[Layout::At(row, column)] || layout.owner[Layout::At(row, column)] >= 0)
                Fail(d.animal.cellLines[i], what + " is not on free ground");
            if (!layout.reached[Layout::At(row, column)]) Fail(d.animal.cellLines[i], what + " lies out of the castle's reach");
        }
    }
    for (const BreakEntry& b : d.breaks) {
        const Placed* p = item(b.buildingTag);
        if (!p || p->t->type != "building")
            Fail(b.line, "the breakdown names \"" + b.buildingTag + "\", which is no building of the level");
        // Every standing stage the building can reach needs a broken template of its kind and
        // level to turn into.
        std::set<std::string> seen;
        for (const Template* stage = p->t; stage && seen.insert(stage->name).second;) {
            bool broken = stage->status != "normal";
            for (const auto& [name, other] : templates)
                broken = broken || (other.type == stage->type && other.subtype == stage->subtype &&
                                    other.level == stage->level && other.status == "broken");
            if (!broken)
                Fail(b.line, "the breakdown names \"" + b.buildingTag + "\", whose stage \"" + stage->name +
                                 "\" has no broken template");
            const auto next = templates.find(stage->nextLevel);
            stage = next == templates.end() ? nullptr : &next->second;
        }
    }
    // The tags of what the level's buildings and generators put on the board, at every stage
    // they can reach (a farm's baskets): an arrow may point at the first of them to appear.
    std::set<std::string> madeTags;
    for (const Placed& p : layout.items) {
        std::set<std::string> seen;
        for (const Template* stage = p.t; stage && seen.insert(stage->name).second;) {
            for (const std::string& name : stage->makes)
                if (const auto made = templates.find(name); made != templates.end() && !made->second.tag.empty())
                    madeTags.insert(made->second.tag);
            const auto next = templates.find(stage->nextLevel);
            stage = next == templates.end() ? nullptr : &next->second;
        }
    }
    for (const StepEntry& s : d.steps) {
        for (const std::string& tag : {s.arrowTag, s.arrowTag2})
            if (!tag.empty() && tag != "animal" && !item(tag) && !madeTags.count(tag))
                Fail(s.line, "the step's arrow points at \"" + tag + "\", which names no item of the level");
        if (!s.roadTag.empty() && s.roadTag != d.roadTag)
            Fail(s.line, "the step's road arrow names \"" + s.roadTag + "\", which is not the level's road");
        if (!s.roadTag.empty() && !emptySection)
            Fail(s.line, "the step's road arrow points at the road, which has no empty section");
    }
}

} // namespace

std::string LevelPath(int number)
{
    return "res/xml/levels/level" + Two(number) + ".xml";
}
std::string BackgroundPath(int number)
{
    return "tools/imagegen/art/images/levels/level" + Two(number) + "_bg.svg";
}
std::string MaskPath(int number)
{
    return "tools/imagegen/art/images/levels/level" + Two(number) + "_bg_alpha.svg";
}

bool ReadTemplates(const std::string& xml, const std::string& episode, TemplateTable& table, std::string& fault)
{
    pugi::xml_document doc;
    const pugi::xml_parse_result parsed = doc.load_buffer(xml.data(), xml.size());
    if (!parsed) {
        fault = std::string("the templates do not parse: ") + parsed.description();
        return false;
    }
    if (!doc.child("root")) {
        fault = "the templates have no <root>";
        return false;
    }
    table.clear();
    for (pugi::xml_node group : doc.child("root").children("templates")) {
        const std::string own = group.attribute("episode").value();
        if (!own.empty() && own != episode) continue;
        for (const char* name : {"buildings", "resources", "different", "animals"})
            for (pugi::xml_node element : group.child(name).children("template")) {
                Template t;
                t.name = element.attribute("name").value();
                t.type = element.attribute("type").value();
                t.subtype = element.attribute("subtype").value();
                t.tag = element.attribute("tag").value();
                for (pugi::xml_node tile : element.child("tiles").children("tile")) {
                    const int sx = tile.attribute("sx").as_int(), sy = tile.attribute("sy").as_int();
                    const std::string pattern = tile.attribute("pattern").value();
                    for (size_t i = 0; i < pattern.size() && i < 64; ++i)
                        if (pattern[i] == '1') t.tiles.emplace_back(sx + int(i), sy);
                }
                const pugi::xml_node values = element.child("gamevalues");
                t.startX = values.attribute("start_x").as_int();
                t.startY = values.attribute("start_y").as_int();
                t.status = values.attribute("status").value();
                t.nextLevel = values.attribute("next_level").value();
                t.level = values.attribute("level").as_int();
                std::string made;
                for (const char* c = values.attribute("resources").value();; ++c) {
                    if (*c == ',' || *c == '\0') {
                        if (!made.empty()) t.makes.push_back(made);
                        made.clear();
                        if (*c == '\0') break;
                    } else if (*c != ' ') {
                        made += *c;
                    }
                }
                if (!t.name.empty()) table.emplace(t.name, t);
            }
    }
    return true;
}

bool GenerateLevel(const Description& d, const TemplateTable& templates, LevelFiles& out, std::string& fault)
{
    Layout layout;
    Random random(d.seed);
    try {
        CheckLevel(d, templates, layout, random);
    } catch (const Fault& f) {
        fault = d.file + ":" + std::to_string(f.line) + ": " + f.text;
        return false;
    }
    const std::string water = ShorePath(d, layout);
    out.files[LevelPath(d.number)] = LevelXml(d, layout);
    out.files[BackgroundPath(d.number)] = BackgroundSvg(d, layout, ShorePath(d, layout, true), ChasmOf(d, layout));
    out.files[MaskPath(d.number)] = MaskSvg(d, water);
    return true;
}

std::string BrokenFile(const std::vector<Description>& levels)
{
    std::ostringstream x;
    x << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
         "<!-- The breakdowns of each level: a building (by its tag) breaks \"time_ms\" after it was finished,\n"
         "     \"count\" times. Made by tools/levelgen from the \"break\" lines of tools/levelgen/levels. -->\n"
         "<broken>\n";
    for (const Description& d : levels) {
        if (d.breaks.empty()) continue;
        x << "  <level index=\"" << d.number << "\">\n";
        for (const BreakEntry& b : d.breaks) {
            x << "    <b" << Attr("building_tag", b.buildingTag);
            if (b.hasTime) x << Attr("time_ms", b.timeMs);
            if (b.hasCount) x << Attr("count", b.count);
            x << "/>\n";
        }
        x << "  </level>\n";
    }
    x << "</broken>\n";
    return x.str();
}

std::string TutorialFile(const std::vector<Description>& levels)
{
    std::ostringstream x;
    x << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
         "<!-- The tutorial steps of the levels: a picture, a text and an arrow, shown when one of the step's\n"
         "     conditions matches. Made by tools/levelgen from the \"step\" and \"when\" lines of\n"
         "     tools/levelgen/levels. -->\n"
         "<tutorials>\n";
    for (const Description& d : levels) {
        if (d.steps.empty()) continue;
        x << "  <level index=\"" << d.number << "\">\n";
        for (const StepEntry& s : d.steps) {
            x << "    <t" << Attr("image", s.image) << Attr("text", s.text);
            if (!s.arrowTag.empty()) x << Attr("arrow_tag", s.arrowTag);
            if (!s.roadTag.empty()) x << Attr("road_tag", s.roadTag);
            if (!s.arrowSide.empty()) x << Attr("arrow_side", s.arrowSide);
            if (!s.arrowTag2.empty()) x << Attr("arrow_tag2", s.arrowTag2) << Attr("arrow_side2", s.arrowSide2);
            x << ">\n";
            for (const ConditionEntry& c : s.conditions) {
                x << "      <condition" << Attr("type", c.type);
                if (!c.tag.empty()) x << Attr("tag", c.tag);
                if (!c.value.empty()) x << Attr("value", c.value);
                x << "/>\n";
            }
            x << "    </t>\n";
        }
        x << "  </level>\n";
    }
    x << "</tutorials>\n";
    return x.str();
}

} // namespace levelgen
