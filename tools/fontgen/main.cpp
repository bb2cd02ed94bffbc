// fontgen: makes the program's image fonts from the installed DejaVu faces: for each font a glyph
// image (white glyphs whose alpha is their coverage) and a font descriptor in the command form,
// in the program's code page. The output depends only on the faces and this file.
//
//   fontgen OUT_FOLDER      writes main.txt, main.png, title.txt, title.png, title_outline.png,
//                           small.txt, small.png and the level board's default.*, ingame_task_10.*
//                           and menu_brown_14.*, the blast game's mg_fly_21.*, and the panel's and
//                           effects' ingame_count_13.*, ingame_butt_12.*, menu_white_14.*,
//                           ingame_fly_13.* and menu_final_20.*, into OUT_FOLDER (res/fonts in the
//                           repository)
#include "duzeze/appframework/files/ImageLib.h"

#include "platform/gdi/SystemFont.h"
#include "platform/sys/TextCodec.h"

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
    plat::GlyphCoverage coverage;
    int x = 0, y = 0; // in the glyph image
};

// Grows the coverage by radius pixels in every direction (the largest value within the square).
plat::GlyphCoverage Dilate(const plat::GlyphCoverage& in, int radius)
{
    plat::GlyphCoverage out = in;
    if (in.width == 0 || in.height == 0)
        return out;
    out.width = in.width + 2 * radius;
    out.height = in.height + 2 * radius;
    out.left = in.left - radius;
    out.top = in.top + radius;
    out.coverage.assign(size_t(out.width) * out.height, 0);
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x) {
            int best = 0;
            for (int dy = -radius; dy <= radius; ++dy)
                for (int dx = -radius; dx <= radius; ++dx) {
                    const int sx = x - radius + dx, sy = y - radius + dy;
                    if (sx >= 0 && sy >= 0 && sx < in.width && sy < in.height)
                        best = std::max(best, int(in.coverage[size_t(sy) * in.width + sx]));
                }
            out.coverage[size_t(y) * out.width + x] = static_cast<uint8_t>(best);
        }
    return out;
}

// Packs the glyphs in rows of the given width; returns the image.
ImageLib::Image Pack(std::vector<Glyph>& glyphs, int width)
{
    int x = 1, y = 1, rowHeight = 0;
    for (Glyph& g : glyphs) {
        if (g.coverage.width == 0)
            continue;
        if (x + g.coverage.width + 1 > width) {
            x = 1;
            y += rowHeight + 1;
            rowHeight = 0;
        }
        g.x = x;
        g.y = y;
        x += g.coverage.width + 1;
        rowHeight = std::max(rowHeight, g.coverage.height);
    }
    ImageLib::Image image(width, y + rowHeight + 1);
    std::fill(image.mBits.begin(), image.mBits.end(), 0x00FFFFFFu);
    for (const Glyph& g : glyphs)
        for (int row = 0; row < g.coverage.height; ++row)
            for (int col = 0; col < g.coverage.width; ++col) {
                const uint32_t a = g.coverage.coverage[size_t(row) * g.coverage.width + col];
                image.mBits[size_t(g.y + row) * width + g.x + col] = (a << 24) | 0xFFFFFFu;
            }
    return image;
}

std::vector<Glyph> Render(plat::SystemFont& font, int grow)
{
    std::vector<Glyph> glyphs;
    for (unsigned char code : CharacterSet()) {
        Glyph g;
        g.code = code;
        g.coverage = font.RenderGlyph(plat::Cp1251ToWideChar(code));
        if (grow > 0)
            g.coverage = Dilate(g.coverage, grow);
        glyphs.push_back(std::move(g));
    }
    return glyphs;
}

// One layer's image map, widths and offsets as defines and commands.
void WriteLayer(std::ostream& out, const std::string& layer, const std::string& image,
                const std::vector<Glyph>& glyphs, int ascent)
{
    out << "LayerSetImage " << layer << " '" << image << "';\n";
    out << "Define " << layer << "Rects (";
    for (size_t i = 0; i < glyphs.size(); ++i) {
        const Glyph& g = glyphs[i];
        out << (i ? " " : "") << "(" << g.x << " " << g.y << " " << g.coverage.width << " " << g.coverage.height
            << ")";
        if (i % 8 == 7)
            out << "\n    ";
    }
    out << ");\n";
    out << "Define " << layer << "Offsets (";
    for (size_t i = 0; i < glyphs.size(); ++i) {
        const Glyph& g = glyphs[i];
        out << (i ? " " : "") << "(" << g.coverage.left << " " << ascent - g.coverage.top << ")";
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

bool MakeFont(const std::string& folder, const FontSpec& spec)
{
    plat::FontRequest request;
    request.face = spec.face;
    request.pixelHeight = spec.pixelHeight;
    request.bold = spec.bold;
    auto font = plat::GetFontEngine().CreateFont(request);
    const plat::FontMetrics metrics = font->GetMetrics();

    std::vector<Glyph> glyphs = Render(*font, 0);
    const std::string imageName = std::string(spec.name) + ".png";
    if (!ImageLib::WritePNGImage(folder + "/" + imageName, Pack(glyphs, 256)))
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
        out << (i ? " " : "") << glyphs[i].coverage.advance;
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
        std::vector<Glyph> outline = Render(*font, 2);
        const std::string outlineName = std::string(spec.name) + "_outline.png";
        if (!ImageLib::WritePNGImage(folder + "/" + outlineName, Pack(outline, 256)))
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
    if (argc != 2) {
        std::fprintf(stderr, "usage: fontgen OUT_FOLDER\n");
        return 2;
    }
    const std::string folder = argv[1];
    std::filesystem::create_directories(folder);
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
        if (!MakeFont(folder, spec)) {
            std::fprintf(stderr, "fontgen: cannot write %s into %s\n", spec.name, folder.c_str());
            return 1;
        }
    }
    return 0;
}
