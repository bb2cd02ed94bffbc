// FreeType rendering of system fonts: faces by family and style, metrics, advances and
// grey-scale coverage blended into 32-bit pixels.
#include "platform/gdi/FreeTypeFontEngine.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <mutex>
#include <sys/stat.h>
#include <vector>

namespace plat {

struct FreeTypeFontEngine::Impl
{
    FT_Library library = nullptr;
    // FreeType objects of one library are used by one thread at a time.
    std::mutex lock;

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

std::vector<std::string> FontFolders()
{
    std::vector<std::string> folders;
    if (const char* own = std::getenv("QUORVALE_FONT_DIR"); own && *own)
        folders.push_back(own);
    folders.push_back("/usr/share/fonts/truetype/dejavu");
    folders.push_back("/usr/share/fonts/dejavu");
    folders.push_back("/usr/local/share/fonts/dejavu");
    return folders;
}

std::string FindFile(const std::string& name)
{
    for (const std::string& folder : FontFolders()) {
        const std::string path = folder + "/" + name;
        if (FileExists(path))
            return path;
    }
    return std::string();
}

enum class Family { Sans, Serif, Mono };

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
    return static_cast<int>((v + 63) >> 6);
}
int RoundPixels(FT_Pos v)
{
    return static_cast<int>((v + 32) >> 6);
}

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
        FT_Set_Pixel_Sizes(mFace, 0, static_cast<FT_UInt>(std::max(1, request.pixelHeight)));
        const FT_Size_Metrics& m = mFace->size->metrics;
        mMetrics.ascent = CeilPixels(m.ascender);
        mMetrics.descent = CeilPixels(-m.descender);
        mMetrics.height = mMetrics.ascent + mMetrics.descent;
        const FT_Fixed yScale = m.y_scale;
        mUnderlinePos = RoundPixels(-FT_MulFix(mFace->underline_position, yScale));
        mUnderlineThickness = std::max(1, RoundPixels(FT_MulFix(mFace->underline_thickness, yScale)));
    }

    ~FreeTypeFont() override
    {
        std::lock_guard<std::mutex> guard(mEngine->lock);
        if (mFace)
            FT_Done_Face(mFace);
    }

    const FontRequest& GetRequest() const override { return mRequest; }
    FontMetrics GetMetrics() const override { return mMetrics; }
    std::string GetFaceFile() const override { return mFile; }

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
        const ClipBox box{std::max(0, clip.left), std::max(0, clip.top), std::min(width, clip.right),
                          std::min(height, clip.bottom)};
        if (box.left >= box.right || box.top >= box.bottom)
            return;
        std::lock_guard<std::mutex> guard(mEngine->lock);
        const int baseline = y + mMetrics.ascent;
        int penX = x;
        for (wchar_t ch : text) {
            const FT_UInt index = FT_Get_Char_Index(mFace, static_cast<FT_ULong>(ch));
            if (FT_Load_Glyph(mFace, index, FT_LOAD_DEFAULT | FT_LOAD_TARGET_LIGHT) == 0 &&
                FT_Render_Glyph(mFace->glyph, FT_RENDER_MODE_NORMAL) == 0) {
                const FT_GlyphSlot slot = mFace->glyph;
                const FT_Bitmap& bitmap = slot->bitmap;
                const int left = penX + slot->bitmap_left;
                const int top = baseline - slot->bitmap_top;
                for (unsigned row = 0; row < bitmap.rows; ++row) {
                    const unsigned char* src = bitmap.buffer + static_cast<long>(row) * bitmap.pitch;
                    for (unsigned col = 0; col < bitmap.width; ++col)
                        Blend(pixels, pitch, box, left + int(col), top + int(row), src[col], rgb);
                }
                penX += RoundPixels(slot->advance.x);
            }
        }
        if (mRequest.underline) {
            const int top = baseline + mUnderlinePos - mUnderlineThickness / 2;
            for (int row = top; row < top + mUnderlineThickness; ++row)
                for (int col = x; col < penX; ++col)
                    Blend(pixels, pitch, box, col, row, 255, rgb);
        }
    }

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
    int Advance(wchar_t ch)
    {
        if (!mFace)
            return 0;
        const FT_UInt index = FT_Get_Char_Index(mFace, static_cast<FT_ULong>(ch));
        if (FT_Load_Glyph(mFace, index, FT_LOAD_DEFAULT | FT_LOAD_TARGET_LIGHT) != 0)
            return 0;
        return RoundPixels(mFace->glyph->advance.x);
    }

    static void Blend(uint32_t* pixels, int pitch, const ClipBox& box, int x, int y, unsigned coverage,
                      uint32_t rgb)
    {
        if (coverage == 0 || x < box.left || x >= box.right || y < box.top || y >= box.bottom)
            return;
        uint32_t& p = pixels[static_cast<long>(y) * pitch + x];
        uint32_t out = p & 0xFF000000u;
        for (int shift = 0; shift <= 16; shift += 8) {
            const int dst = int((p >> shift) & 0xFF);
            const int src = int((rgb >> shift) & 0xFF);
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
    if (FT_Init_FreeType(&mImpl->library) != 0)
        mImpl->library = nullptr;
}

FreeTypeFontEngine::~FreeTypeFontEngine() = default;

std::string FreeTypeFontEngine::ResolveFaceFile(const FontRequest& request)
{
    static const char* const kFiles[3][4] = {
        {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSans-Oblique.ttf", "DejaVuSans-BoldOblique.ttf"},
        {"DejaVuSerif.ttf", "DejaVuSerif-Bold.ttf", "DejaVuSerif-Italic.ttf", "DejaVuSerif-BoldItalic.ttf"},
        {"DejaVuSansMono.ttf", "DejaVuSansMono-Bold.ttf", "DejaVuSansMono-Oblique.ttf",
         "DejaVuSansMono-BoldOblique.ttf"},
    };
    const int family = static_cast<int>(detail::FamilyOf(request.face));
    const int style = (request.bold ? 1 : 0) + (request.italic ? 2 : 0);
    for (const char* name : {kFiles[family][style], kFiles[family][request.bold ? 1 : 0], kFiles[family][0],
                             kFiles[0][0]}) {
        std::string path = detail::FindFile(name);
        if (!path.empty())
            return path;
    }
    return std::string();
}

std::unique_ptr<SystemFont> FreeTypeFontEngine::CreateFont(const FontRequest& request)
{
    return std::make_unique<detail::FreeTypeFont>(mImpl, request, ResolveFaceFile(request));
}

} // namespace plat
