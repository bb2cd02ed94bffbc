// imagegen: makes the pictures of res/ from their sources, deterministically.
//   imagegen                       every picture: the SVG sources below art/ (rendered by
//                                  librsvg) into res/; the glyph pages' sources below art/fonts
//                                  (written by fontgen) give white pages whose alpha is coverage
//   imagegen --svg ARTDIR OUTDIR   the SVG sources below ARTDIR; art/images/x.svg gives
//                                  OUTDIR/images/x.png
//   imagegen --sheet FILE.png [RESDIR]
//                                  the contact sheet of every picture below RESDIR (res/ by
//                                  default): FILE.png, then FILE-2.png … when it needs more pages
#include "ContactSheet.h"
#include "SvgArt.h"

#include "duzeze/appframework/files/ImageLib.h"

#include "ToolHelp.h"

#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <set>
#include <stdexcept>
#include <string>

namespace fs = std::filesystem;

// The rendering libraries keep caches (fonts, type registrations) for the life of the process.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\nleak:libglib-2.0.so\nleak:libgobject-2.0.so\nleak:librsvg-2.so\n"
           "leak:libpango-1.0.so\nleak:libpangoft2-1.0.so\nleak:libpangocairo-1.0.so\nleak:libcairo.so\n"
           "leak:libharfbuzz.so\nleak:libfreetype.so\nleak:libgio-2.0.so\n";
}

namespace {

void Write(const fs::path& path, const ImageLib::Image& image)
{
    fs::create_directories(path.parent_path());
    if (!ImageLib::WritePNGImage(path.string(), image))
        throw std::runtime_error("cannot write " + path.string());
}

// A glyph page is white coverage: every pixel white, its alpha what the glyphs cover (so the page
// stays white where a scaled draw blends in its transparent pixels).
bool IsGlyphPage(const fs::path& output)
{
    return !output.empty() && *output.begin() == "fonts";
}

void Whiten(ImageLib::Image& image)
{
    for (uint32_t& p : image.mBits)
        p |= 0x00FFFFFFu;
}

std::set<fs::path> RenderSvgTree(const fs::path& artDir, const fs::path& outDir)
{
    std::set<fs::path> files;
    for (const auto& source : imagegen::FindSvgSources(artDir)) {
        ImageLib::ImagePtr image = imagegen::RenderSvg(source.svg);
        if (IsGlyphPage(source.output))
            Whiten(*image);
        Write(outDir / source.output, *image);
        files.insert(source.output.lexically_normal());
    }
    return files;
}

const char kUsage[] = "usage: imagegen [--svg ARTDIR OUTDIR | --sheet FILE.png [RESDIR]]\n";

// Whether the command line is one of the three forms of the usage; the names after "--svg" and
// "--sheet" are names, never options.
bool IsUsableCommandLine(int argc, char** argv)
{
    if (argc == 1) return true;
    if (std::strcmp(argv[1], "--sheet") == 0)
        return (argc == 3 || argc == 4) && !tools::HasOptionAmong(argc, argv, 2);
    if (std::strcmp(argv[1], "--svg") == 0) return argc == 4 && !tools::HasOptionAmong(argc, argv, 2);
    return false;
}

int Run(int argc, char** argv)
{
    const fs::path root = IMAGEGEN_ROOT_DIR;
    const fs::path source = IMAGEGEN_SOURCE_DIR;
    if (argc > 1 && std::strcmp(argv[1], "--sheet") == 0) {
        const auto pages = imagegen::WriteContactSheet(argc > 3 ? fs::path(argv[3]) : root / "res", argv[2]);
        for (const auto& page : pages)
            std::printf("imagegen: contact sheet %s\n", page.c_str());
        return 0;
    }
    if (argc > 1 && std::strcmp(argv[1], "--svg") == 0) {
        const auto files = RenderSvgTree(argv[2], argv[3]);
        std::printf("imagegen: %zu pictures in %s\n", files.size(), argv[3]);
        return 0;
    }
    const fs::path out = root / "res";
    const auto rendered = RenderSvgTree(source / "art", out);
    std::printf("imagegen: %zu pictures in %s\n", rendered.size(), out.c_str());
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (tools::ShowHelpWhenAsked(argc, argv, kUsage)) return 0;
    if (!IsUsableCommandLine(argc, argv)) return tools::ShowUsageError(kUsage);
    try {
        return Run(argc, argv);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "imagegen: %s\n", e.what());
        return 1;
    }
}
