// FreeType rendering of system fonts: faces by family and style (found as fontconfig says),
// metrics, advances and grey-scale coverage blended into 32-bit pixels.
#include "platform/gdi/FreeTypeFontEngine.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <map>
#include <mutex>
#include <sys/stat.h>
#include <vector>

namespace plat {

// Turns a font request into a font file and renders that file's glyphs into memory. CreateFont
// asks ResolveFaceFile for a path, which is searched for through FindFace and FontconfigFace and
// remembered per family and style, and builds a FreeTypeFont on it. Every font shares ownership of
// the Impl, so the library outlives the faces opened from it, and takes the Impl's lock around its
// FreeType calls. A font whose file is missing or cannot be opened still exists, but measures zero
// and draws nothing.
struct FreeTypeFontEngine::Impl
{
    FT_Library library = nullptr;
    // FreeType objects of one library are used by one thread at a time.
    std::mutex lock;

    // Runs when the engine and the last font have let go of the shared pointer. FT_Done_FreeType
    // also destroys faces still open, so it must come after each font's FT_Done_Face.
    ~Impl()
    {
        if (library)
            FT_Done_FreeType(library);
    }
};

namespace detail {
namespace {

bool FileExists(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The folders searched by file name after fontconfig: where the DejaVu packages put their faces,
// or the colon-separated list QUORVALE_FONT_FOLDERS gives in their place (empty: none).
std::vector<std::string> FixedFolders()
{
    const char* set = std::getenv("QUORVALE_FONT_FOLDERS");
    if (!set)
        return {"/usr/share/fonts/truetype/dejavu", "/usr/share/fonts/dejavu",
                "/usr/local/share/fonts/dejavu"};
    std::vector<std::string> folders;
    std::string rest = set;
    // Empty entries are skipped: "/a::/b" yields "/a" and "/b". At the last entry end is the
    // string's size, so start moves one past it and the loop stops.
    for (size_t start = 0; start <= rest.size();) {
        size_t end = rest.find(':', start);
        if (end == std::string::npos) end = rest.size();
        if (end > start) folders.push_back(rest.substr(start, end - start));
        start = end + 1;
    }
    return folders;
}

std::string FindInFolder(const std::string& folder, const char* name)
{
    const std::string path = folder + "/" + name;
    return FileExists(path) ? path : std::string();
}

// The system's font configuration (FONTCONFIG_FILE names another), loaded on first use and given
// back at exit (fontconfig keeps blocks of its own until then); null where it cannot be loaded.
FcConfig* SystemFontConfig()
{
    struct Loaded
    {
        FcConfig* config = FcInitLoadConfigAndFonts();
        ~Loaded()
        {
            if (config) FcConfigDestroy(config);
        }
    };
    // A failed load is kept as well: the null stays for the rest of the process and is not tried
    // again.
    static const Loaded loaded;
    return loaded.config;
}

// A face fontconfig knows: the first scalable face in its order of preference for the family and
// style whose file is there, and with `exact`, only one of that family in that style.
std::string FontconfigFace(const char* family, bool bold, bool italic, bool exact)
{
    // Held for the whole search, so the configuration is loaded and queried by one thread at a
    // time.
    static std::mutex lock;
    std::lock_guard<std::mutex> guard(lock);
    FcConfig* config = SystemFontConfig();
    if (!config) return std::string();
    FcPattern* pattern = FcPatternCreate();
    if (!pattern) return std::string();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    // FcFontSort expects a pattern that has been through both substitutions. The configuration's
    // rules can add other families here, so a sorted face need not belong to the family asked for.
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    // FcFalse turns trimming off. With it on, a face that adds no new characters to those before
    // it would be dropped, and the exact search could miss a face that is installed.
    FcFontSet* sorted = FcFontSort(config, pattern, FcFalse, nullptr, &result);
    FcPatternDestroy(pattern);
    std::string found;
    for (int i = 0; sorted && i < sorted->nfont && found.empty(); ++i) {
        FcPattern* font = sorted->fonts[i];
        FcChar8* file = nullptr;
        FcBool scalable = FcFalse;
        if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch || !file ||
            FcPatternGetBool(font, FC_SCALABLE, 0, &scalable) != FcResultMatch || !scalable)
            continue;
        if (exact) {
            bool named = false;
            FcChar8* name = nullptr;
            // A face can carry several family names, for instance one per language; a match with
            // one of them is enough, ignoring case.
            for (int n = 0; !named && FcPatternGetString(font, FC_FAMILY, n, &name) == FcResultMatch; ++n)
                named = name && FcStrCmpIgnoreCase(name, reinterpret_cast<const FcChar8*>(family)) == 0;
            // These defaults stand when the face gives no plain integer for weight or slant, so
            // such a face counts as regular and upright.
            int weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN;
            FcPatternGetInteger(font, FC_WEIGHT, 0, &weight);
            FcPatternGetInteger(font, FC_SLANT, 0, &slant);
            // Demibold and heavier count as bold, and oblique counts as italic. The second matters
            // for the sans and mono faces asked for here, whose slanted styles are oblique.
            if (!named || (weight >= FC_WEIGHT_DEMIBOLD) != bold || (slant != FC_SLANT_ROMAN) != italic)
                continue;
        }
        // Copied, because the file name belongs to the font set that is destroyed below.
        const std::string path = reinterpret_cast<const char*>(file);
        if (FileExists(path)) found = path;
    }
    if (sorted) FcFontSetDestroy(sorted);
    return found;
}

// One face the program asks for by its file name and by its family and style.
struct FaceName
{
    const char* file;
    const char* family;
    bool bold;
    bool italic;
};

// A face's file: in QUORVALE_FONT_DIR, then where fontconfig has that face, then in the fixed
// folders.
std::string FindFace(const FaceName& face)
{
    // An empty variable counts as unset, and a folder without the file just lets the search go on.
    if (const char* own = std::getenv("QUORVALE_FONT_DIR"); own && *own)
        if (std::string path = FindInFolder(own, face.file); !path.empty()) return path;
    if (std::string path = FontconfigFace(face.family, face.bold, face.italic, true); !path.empty())
        return path;
    for (const std::string& folder : FixedFolders())
        if (std::string path = FindInFolder(folder, face.file); !path.empty()) return path;
    return std::string();
}

// The values index the rows of kFaces and kGeneric in ResolveFaceFile, so the orders must stay the
// same.
enum class Family { Sans, Serif, Mono };

// Looks for known words in the lower-cased name, mono words first, so "DejaVu Sans Mono" is Mono.
// A name containing "sans" skips the serif words, which keeps "MS Sans Serif" out of Serif; "Times
// New Roman" is Serif, and an unknown or empty name is Sans.
Family FamilyOf(const std::string& face)
{
    std::string lower;
    for (char c : face)
        lower.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    for (const char* mono : {"mono", "courier", "console", "consolas", "fixed", "terminal"})
        if (lower.find(mono) != std::string::npos)
            return Family::Mono;
    if (lower.find("sans") == std::string::npos)
        for (const char* serif : {"serif", "times", "georgia", "roman", "garamond", "book"})
            if (lower.find(serif) != std::string::npos)
                return Family::Serif;
    return Family::Sans;
}

// Fixed-point 26.6 to whole pixels, rounded up (metrics) or to nearest (advances).
int CeilPixels(FT_Pos v)
{
    // 12.25 pixels is 784 in 26.6, and (784 + 63) >> 6 = 13; an exact 768 stays 12.
    return static_cast<int>((v + 63) >> 6);
}
int RoundPixels(FT_Pos v)
{
    // Halves go upward: 1.5 pixels is 96, and (96 + 32) >> 6 = 2, while -96 gives -1.
    return static_cast<int>((v + 32) >> 6);
}

// One face at one pixel height. The face has a single glyph slot that each load overwrites, so a
// glyph must be used up before the lock is released.
class FreeTypeFont : public SystemFont
{
public:
    FreeTypeFont(std::shared_ptr<FreeTypeFontEngine::Impl> engine, const FontRequest& request, std::string file)
        : mEngine(std::move(engine)), mRequest(request), mFile(std::move(file))
    {
        std::lock_guard<std::mutex> guard(mEngine->lock);
        if (!mEngine->library || mFile.empty() || FT_New_Face(mEngine->library, mFile.c_str(), 0, &mFace) != 0) {
            mFace = nullptr;
            return;
        }
        // Width 0 means the same as the height, and a requested height below 1 is raised to 1.
        FT_Set_Pixel_Sizes(mFace, 0, static_cast<FT_UInt>(std::max(1, request.pixelHeight)));
        const FT_Size_Metrics& m = mFace->size->metrics;
        mMetrics.ascent = CeilPixels(m.ascender);
        // FreeType's y axis points up, so the descender is normally negative; negating it makes
        // descent a distance below the baseline.
        mMetrics.descent = CeilPixels(-m.descender);
        mMetrics.height = mMetrics.ascent + mMetrics.descent;
        const FT_Fixed yScale = m.y_scale;
        // The face's underline values are in font units; multiplying by y_scale gives 26.6 pixels.
        // The position is negated because pixel rows count downward, and the thickness is kept at
        // 1 or more so that small fonts still show a line.
        mUnderlinePos = RoundPixels(-FT_MulFix(mFace->underline_position, yScale));
        mUnderlineThickness = std::max(1, RoundPixels(FT_MulFix(mFace->underline_thickness, yScale)));
    }

    ~FreeTypeFont() override
    {
        // Closing a face changes the library's own list of faces, hence the lock. The guard is
        // released before mEngine is, so the mutex is still alive when it is unlocked.
        std::lock_guard<std::mutex> guard(mEngine->lock);
        if (mFace)
            FT_Done_Face(mFace);
    }

    const FontRequest& GetRequest() const override { return mRequest; }
    FontMetrics GetMetrics() const override { return mMetrics; }
    std::string GetFaceFile() const override { return mFile; }

    // Adds up advances rounded one glyph at a time, the same steps DrawText moves its pen by,
    // without kerning or line breaks.
    int MeasureText(const std::wstring& text) override
    {
        std::lock_guard<std::mutex> guard(mEngine->lock);
        int width = 0;
        for (wchar_t ch : text)
            width += Advance(ch);
        return width;
    }

    void DrawText(uint32_t* pixels, int width, int height, int pitch, int x, int y, const std::wstring& text,
                  uint32_t rgb, const ClipBox& clip) override
    {
        if (!pixels || !mFace)
            return;
        // The clip is cut down to the surface here, so Blend's single box test also keeps writes
        // inside the pixel buffer.
        const ClipBox box{std::max(0, clip.left), std::max(0, clip.top), std::min(width, clip.right),
                          std::min(height, clip.bottom)};
        if (box.left >= box.right || box.top >= box.bottom)
            return;
        std::lock_guard<std::mutex> guard(mEngine->lock);
        // y is the top of the text line, not its baseline.
        const int baseline = y + mMetrics.ascent;
        int penX = x;
        for (wchar_t ch : text) {
            // A character the face lacks gives index 0, the face's missing-glyph shape, which is
            // drawn and advanced like others.
            const FT_UInt index = FT_Get_Char_Index(mFace, static_cast<FT_ULong>(ch));
            // The load flags must match those in Advance, or drawn and measured widths would drift
            // apart. A glyph that fails to load or render is skipped and does not move the pen.
            if (FT_Load_Glyph(mFace, index, FT_LOAD_DEFAULT | FT_LOAD_TARGET_LIGHT) == 0 &&
                FT_Render_Glyph(mFace->glyph, FT_RENDER_MODE_NORMAL) == 0) {
                const FT_GlyphSlot slot = mFace->glyph;
                const FT_Bitmap& bitmap = slot->bitmap;
                const int left = penX + slot->bitmap_left;
                const int top = baseline - slot->bitmap_top;
                for (unsigned row = 0; row < bitmap.rows; ++row) {
                    // The row is made signed before multiplying because a bitmap's pitch may be
                    // negative.
                    const unsigned char* src = bitmap.buffer + static_cast<long>(row) * bitmap.pitch;
                    for (unsigned col = 0; col < bitmap.width; ++col)
                        Blend(pixels, pitch, box, left + int(col), top + int(row), src[col], rgb);
                }
                penX += RoundPixels(slot->advance.x);
            }
        }
        if (mRequest.underline) {
            // Centres the line on the underline position: baseline 20, position 2 and thickness 3
            // fill rows 21 to 23. It runs from x to the final pen position, so spaces are
            // underlined too.
            const int top = baseline + mUnderlinePos - mUnderlineThickness / 2;
            for (int row = top; row < top + mUnderlineThickness; ++row)
                for (int col = x; col < penX; ++col)
                    Blend(pixels, pitch, box, col, row, 255, rgb);
        }
    }

    // Returns one glyph's coverage with rows packed to its width, without the bitmap's padding,
    // and left and top relative to pen and baseline. On failure the result stays as
    // default-constructed.
    GlyphCoverage RenderGlyph(wchar_t ch) override
    {
        GlyphCoverage out;
        if (!mFace)
            return out;
        std::lock_guard<std::mutex> guard(mEngine->lock);
        const FT_UInt index = FT_Get_Char_Index(mFace, static_cast<FT_ULong>(ch));
        if (FT_Load_Glyph(mFace, index, FT_LOAD_DEFAULT | FT_LOAD_TARGET_LIGHT) != 0 ||
            FT_Render_Glyph(mFace->glyph, FT_RENDER_MODE_NORMAL) != 0)
            return out;
        const FT_GlyphSlot slot = mFace->glyph;
        const FT_Bitmap& bitmap = slot->bitmap;
        out.left = slot->bitmap_left;
        out.top = slot->bitmap_top;
        out.width = int(bitmap.width);
        out.height = int(bitmap.rows);
        out.advance = RoundPixels(slot->advance.x);
        out.coverage.resize(size_t(out.width) * out.height);
        for (int row = 0; row < out.height; ++row)
            for (int col = 0; col < out.width; ++col)
                out.coverage[size_t(row) * out.width + col] = bitmap.buffer[long(row) * bitmap.pitch + col];
        return out;
    }

private:
    // The caller must already hold the engine's lock; the mutex is not recursive, so taking it
    // here would deadlock MeasureText.
    int Advance(wchar_t ch)
    {
        if (!mFace)
            return 0;
        const FT_UInt index = FT_Get_Char_Index(mFace, static_cast<FT_ULong>(ch));
        if (FT_Load_Glyph(mFace, index, FT_LOAD_DEFAULT | FT_LOAD_TARGET_LIGHT) != 0)
            return 0;
        return RoundPixels(mFace->glyph->advance.x);
    }

    // Mixes rgb into one pixel by coverage, 0 to 255, and leaves pixels outside the box alone. The
    // pitch counts pixels, not bytes, since it indexes 32-bit values.
    static void Blend(uint32_t* pixels, int pitch, const ClipBox& box, int x, int y, unsigned coverage,
                      uint32_t rgb)
    {
        if (coverage == 0 || x < box.left || x >= box.right || y < box.top || y >= box.bottom)
            return;
        uint32_t& p = pixels[static_cast<long>(y) * pitch + x];
        // The destination's top byte is kept; only the three colour bytes are mixed.
        uint32_t out = p & 0xFF000000u;
        for (int shift = 0; shift <= 16; shift += 8) {
            const int dst = int((p >> shift) & 0xFF);
            const int src = int((rgb >> shift) & 0xFF);
            // The 127 takes the sign of the difference, so rounding is to nearest both ways: 100
            // towards 200 at coverage 128 is 100 + 12927 / 255 = 150, and 200 towards 100 is also
            // 150. Coverage 255 gives exactly the source.
            const int mixed = dst + ((src - dst) * int(coverage) + (src >= dst ? 127 : -127)) / 255;
            out |= uint32_t(mixed) << shift;
        }
        p = out;
    }

    std::shared_ptr<FreeTypeFontEngine::Impl> mEngine;
    FontRequest mRequest;
    std::string mFile;
    FT_Face mFace = nullptr;
    FontMetrics mMetrics;
    int mUnderlinePos = 1;
    int mUnderlineThickness = 1;
};

} // namespace
} // namespace detail

FreeTypeFontEngine::FreeTypeFontEngine() : mImpl(std::make_shared<Impl>())
{
    // A null library is the mark of failure that the FreeTypeFont constructor checks before
    // opening a face.
    if (FT_Init_FreeType(&mImpl->library) != 0)
        mImpl->library = nullptr;
}

FreeTypeFontEngine::~FreeTypeFontEngine() = default;

std::string FreeTypeFontEngine::ResolveFaceFile(const FontRequest& request)
{
    using detail::FaceName;
    // Rows follow Family; columns follow the style number below: 0 plain, 1 bold, 2 slanted, 3
    // both.
    static const FaceName kFaces[3][4] = {
        {{"DejaVuSans.ttf", "DejaVu Sans", false, false},
         {"DejaVuSans-Bold.ttf", "DejaVu Sans", true, false},
         {"DejaVuSans-Oblique.ttf", "DejaVu Sans", false, true},
         {"DejaVuSans-BoldOblique.ttf", "DejaVu Sans", true, true}},
        {{"DejaVuSerif.ttf", "DejaVu Serif", false, false},
         {"DejaVuSerif-Bold.ttf", "DejaVu Serif", true, false},
         {"DejaVuSerif-Italic.ttf", "DejaVu Serif", false, true},
         {"DejaVuSerif-BoldItalic.ttf", "DejaVu Serif", true, true}},
        {{"DejaVuSansMono.ttf", "DejaVu Sans Mono", false, false},
         {"DejaVuSansMono-Bold.ttf", "DejaVu Sans Mono", true, false},
         {"DejaVuSansMono-Oblique.ttf", "DejaVu Sans Mono", false, true},
         {"DejaVuSansMono-BoldOblique.ttf", "DejaVu Sans Mono", true, true}},
    };
    static const char* const kGeneric[3] = {"sans-serif", "serif", "monospace"};
    const int family = static_cast<int>(detail::FamilyOf(request.face));
    const int style = (request.bold ? 1 : 0) + (request.italic ? 2 : 0);
    // Resolved once a process for each family and style.
    static std::mutex lock;
    static std::map<int, std::string> resolved;
    {
        // The lock is not held during the search, so two threads may resolve the same key at once;
        // emplace then keeps the first result.
        std::lock_guard<std::mutex> guard(lock);
        if (auto it = resolved.find(family * 4 + style); it != resolved.end()) return it->second;
    }
    std::string path;
    // The slant is given up first, then the weight, then the family: bold italic Mono tries
    // BoldOblique, Bold, the plain mono face and last DejaVuSans.ttf.
    for (const FaceName* face :
         {&kFaces[family][style], &kFaces[family][request.bold ? 1 : 0], &kFaces[family][0], &kFaces[0][0]}) {
        path = detail::FindFace(*face);
        if (!path.empty()) break;
    }
    // Without those faces, whatever face the system prefers for the kind of family and the style.
    if (path.empty()) path = detail::FontconfigFace(kGeneric[family], request.bold, request.italic, false);
    std::lock_guard<std::mutex> guard(lock);
    // The key is unique per pair, since style is below 4: bold italic Serif is 1 * 4 + 3 = 7. An
    // empty path is remembered too, so fonts or folder settings that appear later go unnoticed.
    resolved.emplace(family * 4 + style, path);
    return path;
}

std::unique_ptr<SystemFont> FreeTypeFontEngine::CreateFont(const FontRequest& request)
{
    return std::make_unique<detail::FreeTypeFont>(mImpl, request, ResolveFaceFile(request));
}

} // namespace plat
