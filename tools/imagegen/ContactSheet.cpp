// The contact sheet, drawn with cairo: a grey checkerboard shows each picture's transparent parts.
#include "ContactSheet.h"

#include <cairo.h>
#include <pugixml.hpp>

#include <algorithm>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>

namespace imagegen {
namespace {

namespace fs = std::filesystem;

// All in pixels. Inside the margins a page has 2048 - 2 * 16 = 2016 pixels across, and a picture
// can be at most 2016 - 34 = 1982 high, because its label sits above it.
constexpr int kPageWidth = 2048;
constexpr int kPageHeight = 2048;
constexpr int kMargin = 16;
// Holds two lines of text, with baselines 12 and 27 pixels below the tile's top; the picture
// starts under them.
constexpr int kLabelHeight = 34;

struct SurfaceFree
{
    void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct CairoFree
{
    void operator()(cairo_t* c) const { cairo_destroy(c); }
};
using Surface = std::unique_ptr<cairo_surface_t, SurfaceFree>;

// The ids the manifest gives each picture file (relative to resDir's parent, as it names them).
std::map<std::string, std::string> ManifestIds(const fs::path& resDir)
{
    std::map<std::string, std::string> ids;
    pugi::xml_document doc;
    // A manifest that is missing or does not parse gives an empty map, so the sheet is still
    // drawn, without ids.
    if (!doc.load_file((resDir / "xml/resources.xml").c_str())) return ids;
    for (pugi::xml_node group : doc.child("ResourceManifest").children("Resources")) {
        // These hold for the Image nodes that follow a SetDefaults, up to the next one, so the
        // order of the nodes matters. Each group starts with both empty.
        std::string path, prefix;
        for (pugi::xml_node node : group.children()) {
            const std::string name = node.name();
            if (name == "SetDefaults") {
                path = node.attribute("path").as_string();
                prefix = node.attribute("idprefix").as_string();
            } else if (name == "Image") {
                const std::string file = path + "/" + node.attribute("path").as_string();
                // The first use of a file creates an empty entry. Further ids for the same file
                // are appended, giving "A, B".
                std::string& id = ids[file];
                id += (id.empty() ? "" : ", ") + prefix + node.attribute("id").as_string();
            }
        }
    }
    return ids;
}

// Owning its surface makes a tile movable but not copyable.
struct Tile
{
    fs::path file;
    std::string label;
    Surface picture;
    int width = 0; // as drawn (scaled down when wider than the page)
    int height = 0;
    double scale = 1.0;
};

// Page 1 keeps the given name; page 3 of out/sheet.png is out/sheet-3.png.
fs::path PagePath(const fs::path& file, int page)
{
    if (page == 1) return file;
    fs::path out = file;
    out.replace_filename(file.stem().string() + "-" + std::to_string(page) + file.extension().string());
    return out;
}

// The cells are 8 pixels wide and the clip trims those at the edges: a width of 20 takes three
// columns, the last cut to 4. Save and restore keep that clip from affecting later drawing.
void Checkerboard(cairo_t* cr, double x, double y, double w, double h)
{
    cairo_save(cr);
    cairo_rectangle(cr, x, y, w, h);
    cairo_clip(cr);
    for (int cy = 0; cy * 8 < h; ++cy)
        for (int cx = 0; cx * 8 < w; ++cx) {
            const double v = (cx + cy) % 2 ? 0.78 : 0.9;
            cairo_set_source_rgb(cr, v, v, v);
            cairo_rectangle(cr, x + cx * 8, y + cy * 8, 8, 8);
            cairo_fill(cr);
        }
    cairo_restore(cr);
}

} // namespace

std::vector<fs::path> WriteContactSheet(const fs::path& resDir, const fs::path& file)
{
    const std::map<std::string, std::string> ids = ManifestIds(resDir);
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(resDir))
        if (entry.is_regular_file() && entry.path().extension() == ".png") files.push_back(entry.path());
    // Directory iteration has no defined order; sorting makes the layout repeatable.
    std::sort(files.begin(), files.end());
    if (files.empty()) throw std::runtime_error("no pictures below " + resDir.string());

    std::vector<Tile> tiles;
    for (const fs::path& path : files) {
        Tile tile;
        tile.file = path;
        tile.picture.reset(cairo_image_surface_create_from_png(path.c_str()));
        // On failure cairo returns a surface in an error state, not null, so the status has to be
        // asked.
        if (cairo_surface_status(tile.picture.get()) != CAIRO_STATUS_SUCCESS)
            throw std::runtime_error("cannot read " + path.string());
        const int w = cairo_image_surface_get_width(tile.picture.get());
        const int h = cairo_image_surface_get_height(tile.picture.get());
        // The scale starts at 1 at most, so small pictures are not enlarged, and the height may
        // lower it further. A 4032 x 1000 picture gets 2016 / 4032 = 0.5 and is drawn 2016 x 500.
        tile.scale = std::min(1.0, double(kPageWidth - 2 * kMargin) / w);
        tile.scale = std::min(tile.scale, double(kPageHeight - 2 * kMargin - kLabelHeight) / h);
        // Truncation could give 0 for a very thin picture, such as one 1 pixel high at 0.5.
        tile.width = std::max(1, int(w * tile.scale));
        tile.height = std::max(1, int(h * tile.scale));
        // The prefix is "res" whatever resDir is called, with forward slashes, to match the keys
        // from ManifestIds.
        const std::string relative = ("res" / fs::relative(path, resDir)).generic_string();
        auto id = ids.find(relative);
        tile.label = (id != ids.end() ? id->second + "  " : std::string()) + std::to_string(w) + " x " +
                     std::to_string(h) + (tile.scale < 1.0 ? " (scaled)" : "") + "\n" + relative;
        tiles.push_back(std::move(tile));
    }

    // Rows of tiles, left to right; a new page when the next row does not fit.
    struct Placed
    {
        // Points into tiles, which must not grow or be reordered from here on.
        const Tile* tile;
        int x, y, page;
    };
    std::vector<Placed> placed;
    int x = kMargin, y = kMargin, rowHeight = 0, page = 1;
    for (const Tile& tile : tiles) {
        // The cell is at least 300 wide to give the label room beside a narrow picture. Six such
        // cells fit in a row, at x = 16, 332 and so on to 1596; a seventh would end at 2212, past
        // 2032.
        const int w = std::max(tile.width, 300), h = tile.height + kLabelHeight;
        if (x + w > kPageWidth - kMargin) {
            x = kMargin;
            y += rowHeight + kMargin;
            rowHeight = 0;
        }
        // A tall tile can trigger this in the middle of a row; the tiles already placed in that
        // row stay on the old page. The largest tile is 1982 + 34 = 2016 high and ends exactly at
        // 2032, so an empty page can hold it.
        if (y + h > kPageHeight - kMargin) {
            ++page;
            x = kMargin;
            y = kMargin;
            rowHeight = 0;
        }
        placed.push_back({&tile, x, y, page});
        x += w + kMargin;
        rowHeight = std::max(rowHeight, h);
    }

    std::vector<fs::path> written;
    for (int p = 1; p <= page; ++p) {
        // The page is cut off one margin below its lowest tile. Each page has at least one tile,
        // so the height is not zero.
        int bottom = 0;
        for (const Placed& item : placed)
            if (item.page == p)
                bottom = std::max(bottom, item.y + item.tile->height + kLabelHeight + kMargin);
        Surface sheet(cairo_image_surface_create(CAIRO_FORMAT_RGB24, kPageWidth, bottom));
        std::unique_ptr<cairo_t, CairoFree> cr(cairo_create(sheet.get()));
        cairo_set_source_rgb(cr.get(), 0.16, 0.17, 0.2);
        cairo_paint(cr.get());
        cairo_select_font_face(cr.get(), "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
        cairo_set_font_size(cr.get(), 12);
        for (const Placed& item : placed) {
            if (item.page != p) continue;
            const Tile& tile = *item.tile;
            const std::string first = tile.label.substr(0, tile.label.find('\n'));
            const std::string second = tile.label.substr(tile.label.find('\n') + 1);
            cairo_set_source_rgb(cr.get(), 0.95, 0.9, 0.75);
            cairo_move_to(cr.get(), item.x, item.y + 12);
            cairo_show_text(cr.get(), first.c_str());
            cairo_set_source_rgb(cr.get(), 0.7, 0.72, 0.76);
            cairo_move_to(cr.get(), item.x, item.y + 27);
            cairo_show_text(cr.get(), second.c_str());
            const double top = item.y + kLabelHeight;
            Checkerboard(cr.get(), item.x, top, tile.width, tile.height);
            cairo_save(cr.get());
            // Translating before scaling keeps the offset in page pixels. The restore below drops
            // both, so the next tile's text is drawn unscaled.
            cairo_translate(cr.get(), item.x, top);
            cairo_scale(cr.get(), tile.scale, tile.scale);
            cairo_set_source_surface(cr.get(), tile.picture.get(), 0, 0);
            cairo_paint(cr.get());
            cairo_restore(cr.get());
        }
        const fs::path out = PagePath(file, p);
        // A bare file name has no parent folder to create.
        if (out.has_parent_path()) fs::create_directories(out.parent_path());
        // If a page fails, the pages before it are already on disk.
        if (cairo_surface_write_to_png(sheet.get(), out.c_str()) != CAIRO_STATUS_SUCCESS)
            throw std::runtime_error("cannot write " + out.string());
        written.push_back(out);
    }
    return written;
}

} // namespace imagegen
