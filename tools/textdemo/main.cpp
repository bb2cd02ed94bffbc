// textdemo: draws a page of text into a PNG: a title in the outlined title font, a paragraph with
// colour tags word-wrapped in the main image font (centred and left-justified), Cyrillic text,
// the small font, and lines in system fonts (plain, bold, shadowed, underlined).
//
//   textdemo OUT.png [RES_ROOT]    RES_ROOT is the folder holding res/ (default: the source tree)
#include "duzeze/appframework/display/SysFont.h"
#include "duzeze/appframework/files/ImageLib.h"
#include "duzeze/appframework/graphics/FontData.h"
#include "duzeze/appframework/graphics/Graphics.h"
#include "duzeze/appframework/graphics/ImageFont.h"
#include "duzeze/appframework/graphics/MemoryImage.h"
#include "duzeze/appframework/graphics/StandaloneAppServices.h"

#include "platform/sys/TextCodec.h"

#include "ToolHelp.h"

#include <cstdio>
#include <memory>
#include <string>

namespace {

// Renders one fixed page off screen and saves it as a PNG. Three image fonts are loaded from the
// resource root, then draw into a memory image through one Graphics object, whose current font and
// colour carry over from call to call. System fonts fill the lower part. The finished pixels are
// copied to a separate image, the drawing objects are released, and the copy is written out. If an
// image font does not load, the run ends before anything is drawn or written.
std::unique_ptr<Kit::ImageFont> LoadFont(Kit::AppServices* app, const std::string& root, const char* name)
{
    auto font = std::make_unique<Kit::ImageFont>(app, root + "/res/fonts/" + name + ".txt");
    // The constructor returns no result, so a failed load is read from this flag; the null
    // returned here makes main exit with 1.
    if (!font->GetFontData()->mInitialized) {
        std::fprintf(stderr, "textdemo: font %s did not load\n", name);
        return nullptr;
    }
    return font;
}

} // namespace

int main(int argc, char** argv)
{
    const char usage[] = "usage: textdemo OUT.png [RES_ROOT]\n";
    if (tools::ShowHelpWhenAsked(argc, argv, usage)) return 0;
    // An option it does not know is no file to read or write.
    if (argc < 2 || argc > 3 || tools::HasOptionAmong(argc, argv)) return tools::ShowUsageError(usage);
    const std::string root = argc == 3 ? argv[2] : TEXTDEMO_ROOT_DIR;
    Kit::StandaloneAppServices app;
    Kit::SetAppServices(&app);

    auto title = LoadFont(&app, root, "title");
    auto main = LoadFont(&app, root, "main");
    auto small = LoadFont(&app, root, "small");
    if (!title || !main || !small)
        return 1;

    const int width = 640, height = 480;
    auto image = std::make_unique<Kit::MemoryImage>(&app);
    image->CreateBlank(width, height);
    Kit::Graphics g(image.get());
    g.SetColor(Kit::Color(0x2E, 0x4A, 0x3A));
    g.FillRect(0, 0, width, height);
    g.SetColor(Kit::Color(0x3C, 0x60, 0x4A));
    // The panel spans x 16 to 624. Paragraphs start at 28 and are 584 wide, ending at 612, which
    // leaves 12 pixels free on both sides.
    g.FillRect(16, 70, width - 32, 250);

    g.SetFont(title.get());
    g.SetColor(Kit::Color(0xFF, 0xD8, 0x60));
    const std::wstring heading = L"Quorvale: text";
    // The y passed to DrawString is the baseline, so adding the ascent puts the top of the text at
    // 20.
    g.DrawString(heading, (width - title->MeasureString(heading)) / 2, 20 + title->GetAscent());

    g.SetFont(main.get());
    g.SetColor(Kit::Color(0xF0, 0xF0, 0xE8));
    const std::wstring paragraph =
        L"Build roads from the ^FFD060^castle^oldclr^ and send your workers out: they gather "
        L"^90E070^food^oldclr^, ^C89050^wood^oldclr^, ^B0B0B0^stone^oldclr^ and ^FFD700^gold^oldclr^ "
        L"before the level clock runs out.\nA line feed starts a new line; long lines wrap at spaces, "
        L"and a caret is written ^^.";
    int y = 84;
    // The returned height moves y on, so each later block starts below the wrapped text however
    // many lines it took.
    y += g.DrawWrappedText(Kit::Rect(28, y, width - 56, 0), paragraph);
    y += 12;
    y += g.DrawWrappedText(Kit::Rect(28, y, width - 56, 0),
                           L"This paragraph is centred within the same width, to show justification.", -1, 0);
    y += 12;
    g.SetColor(Kit::Color(0xE0, 0xE8, 0xFF));
    // The bytes are in code page 1251 and must become wide characters before drawing; 0xCF, for
    // instance, becomes U+041F.
    const std::wstring russian = plat::Cp1251ToWide("\xCF\xF0\xE8\xE2\xE5\xF2, \xEC\xE8\xF0! "
                                                    "\xD1\xF2\xF0\xEE\xE9\xF2\xE5 \xE4\xEE\xF0\xEE\xE3\xE8.");
    g.DrawString(russian, 28, y + main->GetAscent());

    g.SetFont(small.get());
    g.SetColor(Kit::Color(0xC8, 0xD8, 0xC8));
    g.DrawString(L"The small font: 0123456789 (menus, tips and counters)", 28, 300 + small->GetAscent());

    // System fonts.
    int sy = 345;
    Kit::SysFont plain("Arial", 12);
    Kit::SysFont bold("Arial", 12, true);
    Kit::SysFont underline("Times New Roman", 14, false, false, true);
    Kit::SysFont shadowed("Tahoma", 16);
    shadowed.mDrawShadow = true;
    Kit::SysFont simulated("Arial", 12);
    simulated.mSimulateBold = true;
    struct Line
    {
        Kit::SysFont* font;
        const wchar_t* text;
    } lines[] = {
        {&plain, L"System font: Arial 12 (DejaVu Sans here)"},
        {&bold, L"Bold system font"},
        {&simulated, L"Simulated bold: drawn twice, one pixel apart"},
        {&underline, L"Serif, underlined"},
        {&shadowed, L"Shadowed system font"},
    };
    g.SetColor(Kit::Color::White);
    for (const Line& line : lines) {
        g.SetFont(line.font);
        g.DrawString(line.text, 28, sy + line.font->GetAscent());
        // Fonts differ in height, so each line advances by its own font's spacing plus a 2 pixel
        // gap.
        sy += line.font->GetLineSpacing() + 2;
    }

    ImageLib::Image out(width, height);
    const uint32_t* pixels = image->GetPixels();
    for (int i = 0; i < width * height; ++i)
        out.mBits[i] = pixels[i] | 0xFF000000u;
    // The image and its fonts were built with the app services, so they go while those are still
    // registered. Nothing may draw through g or read pixels after this; out holds its own copy.
    image.reset();
    title.reset();
    main.reset();
    small.reset();
    Kit::SetAppServices(nullptr);
    if (!ImageLib::WritePNGImage(argv[1], out)) {
        std::fprintf(stderr, "textdemo: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
