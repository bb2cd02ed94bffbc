// fontgen: makes the program's image fonts from the installed DejaVu faces: for each font a font
// descriptor in the command form, in the program's code page, and the SVG source of its glyph page:
// every glyph a white path made from its unhinted outline, the pen at a whole pixel of its cell.
// imagegen renders the sources into the pages (white glyphs whose alpha is their coverage). The
// output depends only on the faces and this file.
//
//   fontgen OUT_FOLDER SVG_FOLDER
//                           writes main.txt, title.txt, small.txt, the level board's default.txt,
//                           ingame_task_10.txt and menu_brown_14.txt, the blast game's
//                           mg_fly_21.txt, and the panel's and effects' ingame_count_13.txt,
//                           ingame_butt_12.txt, menu_white_14.txt, ingame_fly_13.txt and
//                           menu_final_20.txt into OUT_FOLDER (res/fonts in the repository), and
//                           each page's source (main.svg, title.svg, title_outline.svg …) into
//                           SVG_FOLDER (tools/imagegen/art/fonts)
#include "platform/gdi/SystemFont.h"
#include "platform/sys/TextCodec.h"

#include "ToolHelp.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The characters every font covers, as code-page bytes: printable ASCII, Ё ё №, А-я.
std::vector<unsigned char> CharacterSet()
{
    std::vector<unsigned char> out;
    for (int c = 32; c < 127; ++c)
        out.push_back(static_cast<unsigned char>(c));
    for (int c : {0xA8, 0xB8, 0xB9})
        out.push_back(static_cast<unsigned char>(c));
    for (int c = 0xC0; c <= 0xFF; ++c)
        out.push_back(static_cast<unsigned char>(c));
    return out;
}

// A character written in a descriptor list: quoted, with the quote that does not clash.
std::string Quoted(unsigned char c)
{
    if (c == '\'')
        return "\"'\"";
    if (c == '\\')
        return "'\\\\'";
    return "'" + std::string(1, static_cast<char>(c)) + "'";
}

struct Glyph
{
    unsigned char code = 0;
    std::string path; // the outline as SVG path data, in pixels, relative to the pen on the baseline
    // The cell in the page: its size and the place of its top-left relative to the pen (top counts
    // upward), whole pixels around the outline's control box with a pixel to spare on each side.
    int left = 0, top = 0, width = 0, height = 0;
    int advance = 0;
    int x = 0, y = 0; // the cell in the page
};

// 26.6 fixed point as an exact decimal number of pixels.
std::string Pixels(FT_Pos v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.6f", double(v) / 64.0);
    std::string out = text;
    while (out.back() == '0')
        out.pop_back();
    if (out.back() == '.')
        out.pop_back();
    return out == "-0" ? "0" : out;
}

struct PathWriter
{
    std::string d;
    void Point(const FT_Vector* p)
    {
        // y up in the outline, down in the page
        d += Pixels(p->x) + " " + Pixels(-p->y);
    }
    static int MoveTo(const FT_Vector* to, void* user)
    {
        auto* w = static_cast<PathWriter*>(user);
        if (!w->d.empty())
            w->d += "Z";
        w->d += "M";
        w->Point(to);
        return 0;
    }
    static int LineTo(const FT_Vector* to, void* user)
    {
        auto* w = static_cast<PathWriter*>(user);
        w->d += "L";
        w->Point(to);
        return 0;
    }
    static int ConicTo(const FT_Vector* control, const FT_Vector* to, void* user)
    {
        auto* w = static_cast<PathWriter*>(user);
        w->d += "Q";
        w->Point(control);
        w->d += " ";
        w->Point(to);
        return 0;
    }
    static int CubicTo(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user)
    {
        auto* w = static_cast<PathWriter*>(user);
        w->d += "C";
        w->Point(c1);
        w->d += " ";
        w->Point(c2);
        w->d += " ";
        w->Point(to);
        return 0;
    }
};

int FloorPixels(FT_Pos v)
{
    return int((v & ~FT_Pos(63)) >> 6);
}
int CeilPixels(FT_Pos v)
{
    return FloorPixels(v + 63);
}

// The glyphs of the character set: unhinted outlines, their cells grown by grow pixels for a
// stroke of that half-width, and advances rounded to whole pixels.
bool Outlines(FT_Face face, int grow, std::vector<Glyph>& glyphs)
{
    glyphs.clear();
    for (unsigned char code : CharacterSet()) {
        Glyph g;
        g.code = code;
        const FT_UInt index = FT_Get_Char_Index(face, FT_ULong(plat::Cp1251ToWideChar(code)));
        if (FT_Load_Glyph(face, index, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0 ||
            face->glyph->format != FT_GLYPH_FORMAT_OUTLINE)
            return false;
        FT_Outline& outline = face->glyph->outline;
        g.advance = int((face->glyph->advance.x + 32) >> 6);
        if (outline.n_points > 0) {
            PathWriter writer;
            FT_Outline_Funcs funcs{};
            funcs.move_to = &PathWriter::MoveTo;
            funcs.line_to = &PathWriter::LineTo;
            funcs.conic_to = &PathWriter::ConicTo;
            funcs.cubic_to = &PathWriter::CubicTo;
            if (FT_Outline_Decompose(&outline, &funcs, &writer) != 0)
                return false;
            g.path = writer.d + "Z";
            FT_BBox box;
            FT_Outline_Get_CBox(&outline, &box);
            const int pad = grow + 1;
            g.left = FloorPixels(box.xMin) - pad;
            g.top = CeilPixels(box.yMax) + pad;
            g.width = CeilPixels(box.xMax) + pad - g.left;
            g.height = g.top - (FloorPixels(box.yMin) - pad);
        }
        glyphs.push_back(std::move(g));
    }
    return true;
}

// Packs the cells in rows of the given width, a pixel apart; returns the page's height.
int Pack(std::vector<Glyph>& glyphs, int width)
{
    int x = 1, y = 1, rowHeight = 0;
    for (Glyph& g : glyphs) {
        if (g.width == 0)
            continue;
        if (x + g.width + 1 > width) {
            x = 1;
            y += rowHeight + 1;
            rowHeight = 0;
        }
        g.x = x;
        g.y = y;
        x += g.width + 1;
        rowHeight = std::max(rowHeight, g.height);
    }
    return y + rowHeight + 1;
}

// The page's SVG source: every glyph a white path with its pen at a whole pixel of its cell;
// stroke, when above 0, is the width of a round-joined stroke that grows the glyphs by half of it.
bool WritePage(const std::string& file, const std::string& title, std::vector<Glyph>& glyphs, int stroke)
{
    const int width = 256;
    const int height = Pack(glyphs, width);
    std::ostringstream out;
    out << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << width << "\" height=\"" << height
        << "\">\n";
    out << "<!-- " << title << "; made by fontgen -->\n";
    out << "<g fill=\"#FFFFFF\"";
    if (stroke > 0)
        out << " stroke=\"#FFFFFF\" stroke-width=\"" << stroke << "\" stroke-linejoin=\"round\"";
    out << ">\n";
    for (const Glyph& g : glyphs)
        if (!g.path.empty())
            out << "<path transform=\"translate(" << g.x - g.left << " " << g.y + g.top << ")\" d=\"" << g.path
                << "\"/>\n";
    out << "</g>\n</svg>\n";
    std::ofstream svg(file, std::ios::binary);
    svg << out.str();
    return bool(svg);
}

// One layer's image map, widths and offsets as defines and commands.
void WriteLayer(std::ostream& out, const std::string& layer, const std::string& image,
                const std::vector<Glyph>& glyphs, int ascent)
{
    out << "LayerSetImage " << layer << " '" << image << "';\n";
    out << "Define " << layer << "Rects (";
    for (size_t i = 0; i < glyphs.size(); ++i) {
        const Glyph& g = glyphs[i];
        out << (i ? " " : "") << "(" << g.x << " " << g.y << " " << g.width << " " << g.height << ")";
        if (i % 8 == 7)
            out << "\n    ";
    }
    out << ");\n";
    out << "Define " << layer << "Offsets (";
    for (size_t i = 0; i < glyphs.size(); ++i) {
        const Glyph& g = glyphs[i];
        out << (i ? " " : "") << "(" << g.left << " " << ascent - g.top << ")";
        if (i % 12 == 11)
            out << "\n    ";
    }
    out << ");\n";
    out << "LayerSetCharOffsets " << layer << " Chars " << layer << "Offsets;\n";
    out << "LayerSetImageMap " << layer << " Chars " << layer << "Rects;\n";
}

struct FontSpec
{
    const char* name;
    const char* face;
    int pixelHeight;
    bool bold;
    const char* effect; // "shadow", "outline" or ""
    const char* colour = nullptr; // a colour multiplier of the glyphs, "(r g b a)", or none
};

// Frees the FreeType objects of one font.
struct FaceHolder
{
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    ~FaceHolder()
    {
        if (face)
            FT_Done_Face(face);
        if (library)
            FT_Done_FreeType(library);
    }
};

bool MakeFont(const std::string& folder, const std::string& artFolder, const FontSpec& spec)
{
    plat::FontRequest request;
    request.face = spec.face;
    request.pixelHeight = spec.pixelHeight;
    request.bold = spec.bold;
    auto font = plat::GetFontEngine().CreateFont(request);
    const plat::FontMetrics metrics = font->GetMetrics();

    FaceHolder ft;
    if (FT_Init_FreeType(&ft.library) != 0 || FT_New_Face(ft.library, font->GetFaceFile().c_str(), 0, &ft.face) != 0 ||
        FT_Set_Pixel_Sizes(ft.face, 0, FT_UInt(spec.pixelHeight)) != 0) {
        std::fprintf(stderr, "fontgen: cannot open the face of %s (%s)\n", spec.name, font->GetFaceFile().c_str());
        return false;
    }
    const std::string title = std::string(spec.name) + ": " + spec.face + (spec.bold ? " bold" : "") + ", " +
                              std::to_string(spec.pixelHeight) + " pixels";

    std::vector<Glyph> glyphs;
    if (!Outlines(ft.face, 0, glyphs))
        return false;
    const std::string imageName = std::string(spec.name) + ".png";
    if (!WritePage(artFolder + "/" + spec.name + ".svg", title, glyphs, 0))
        return false;

    std::ostringstream out;
    out << "# " << spec.name << ": " << spec.face << (spec.bold ? " bold" : "") << ", " << spec.pixelHeight
        << " pixels; made by fontgen\n";
    out << "SetDefaultPointSize " << spec.pixelHeight << ";\n";
    out << "Define Chars (";
    for (size_t i = 0; i < glyphs.size(); ++i) {
        out << (i ? " " : "") << Quoted(glyphs[i].code);
        if (i % 16 == 15)
            out << "\n    ";
    }
    out << ");\n";
    out << "Define Widths (";
    for (size_t i = 0; i < glyphs.size(); ++i) {
        out << (i ? " " : "") << glyphs[i].advance;
        if (i % 16 == 15)
            out << "\n    ";
    }
    out << ");\n\n";

    out << "CreateLayer Main;\n";
    WriteLayer(out, "Main", imageName, glyphs, metrics.ascent);
    out << "LayerSetCharWidths Main Chars Widths;\n";
    out << "LayerSetAscent Main " << metrics.ascent << ";\n";
    out << "LayerSetHeight Main " << metrics.height << ";\n";
    out << "LayerSetLineSpacingOffset Main 0;\n";
    if (spec.colour)
        out << "LayerSetColorMult Main " << spec.colour << ";\n";

    const std::string effect = spec.effect;
    if (effect == "shadow") {
        out << "\n# a soft shadow one pixel right and down, under the text\n";
        out << "CreateLayerFrom Shadow Main;\n";
        out << "LayerSetColorMult Shadow (0 0 0 0.5);\n";
        out << "LayerSetOffset Shadow (1 1);\n";
        out << "LayerSetBaseOrder Shadow -1;\n";
    } else if (effect == "outline") {
        // the glyphs grown by two pixels: a round-joined stroke four pixels wide over the fill
        std::vector<Glyph> outline;
        if (!Outlines(ft.face, 2, outline))
            return false;
        const std::string outlineName = std::string(spec.name) + "_outline.png";
        if (!WritePage(artFolder + "/" + spec.name + "_outline.svg", title + ", grown by 2 pixels", outline, 4))
            return false;
        out << "\n# a dark outline two pixels wide, under the text; the tag NOOUTLINE leaves it out\n";
        out << "CreateLayer Outline;\n";
        WriteLayer(out, "Outline", outlineName, outline, metrics.ascent);
        out << "LayerSetCharWidths Outline Chars Widths;\n";
        out << "LayerSetAscent Outline " << metrics.ascent << ";\n";
        out << "LayerSetHeight Outline " << metrics.height << ";\n";
        out << "LayerSetColorMult Outline (0 0 0 0.9);\n";
        out << "LayerExcludeTags Outline ('NOOUTLINE');\n";
        out << "LayerSetBaseOrder Outline -1;\n";
    }

    std::ofstream file(folder + "/" + spec.name + ".txt", std::ios::binary);
    file << out.str();
    return bool(file);
}

} // namespace

int main(int argc, char** argv)
{
    const char usage[] = "usage: fontgen OUT_FOLDER SVG_FOLDER\n";
    if (tools::ShowHelpWhenAsked(argc, argv, usage)) return 0;
    // An option it does not know is no file to read or write.
    if (argc != 3 || tools::HasOptionAmong(argc, argv)) return tools::ShowUsageError(usage);
    const std::string folder = argv[1];
    const std::string artFolder = argv[2];
    std::filesystem::create_directories(folder);
    std::filesystem::create_directories(artFolder);
    const FontSpec specs[] = {
        {"main", "DejaVu Sans", 15, false, "shadow"},
        {"title", "DejaVu Sans", 28, true, "outline"},
        {"small", "DejaVu Sans", 11, false, ""},
        // The level board's fonts: its default, the tooltips and the evening ribbon.
        {"default", "DejaVu Sans", 13, false, ""},
        {"ingame_task_10", "DejaVu Sans", 10, false, ""},
        {"menu_brown_14", "DejaVu Sans", 14, true, "shadow", "(0.5 0.3 0.12 1)"},
        // The blast game's floating score texts.
        {"mg_fly_21", "DejaVu Sans", 21, true, "outline", "(1 0.85 0.35 1)"},
        // The heads-up panel's counters and menu button, the click ribbon, the floating gains and
        // the level-won panel.
        {"ingame_count_13", "DejaVu Sans", 13, true, "shadow"},
        {"ingame_butt_12", "DejaVu Sans", 12, true, "shadow"},
        {"menu_white_14", "DejaVu Sans", 14, true, "shadow"},
        {"ingame_fly_13", "DejaVu Sans", 13, true, "outline"},
        {"menu_final_20", "DejaVu Serif", 20, true, "outline"},
    };
    for (const FontSpec& spec : specs) {
        if (!MakeFont(folder, artFolder, spec)) {
            std::fprintf(stderr, "fontgen: cannot write %s into %s\n", spec.name, folder.c_str());
            return 1;
        }
    }
    return 0;
}
