// The content check of the heads-up panel and the level's effects: the pictures load from
// "INGAME_INTERFACE" (and the weather's from "LEVELS_SHARED") with their shapes, the fonts load, and
// both string tables hold the panel's and the effects' texts; the first fault names its id.
#include "game/interface/RibbonTip.h"

#include "duzeze/appframework/app/AppBase.h"
#include "duzeze/appframework/graphics/Font.h"
#include "duzeze/appframework/graphics/Image.h"
#include "duzeze/appframework/resources/ResourceManager.h"
#include "platform/win/MessageBox.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// An image id with its cel grid and, where it matters, its size (0: any).
struct ImageShape
{
    const char* id;
    int32_t columns;
    int32_t rows;
    int32_t width;
    int32_t height;
};

const ImageShape kImages[] = {
    {"IMAGE_II_MAINBAR_BG", 1, 1, 1024, 54},
    {"IMAGE_II_SIGN_MOON", 1, 1, 1024, 54},
    {"IMAGE_II_MAINBAR_BONUS_COVER", 1, 1, 270, 54},
    {"IMG_SH_BONUS", 1, 4, 0, 0},
    {"IMAGE_MAIN_BUTTON", 3, 1, 234, 48},
    {"IMAGE_II_RIBBON_START", 1, 1, 0, 0},
    {"IMAGE_II_RIBBON_TEXT_LEFT", 1, 1, 600, 58},
    {"IMAGE_II_RIBBON_TEXT_RIGHT", 1, 1, 0, 58},
    {"IMG_II_CROSS", 1, 1, 0, 0},
    {"IMG_II_FLOAT_FOOD", 1, 1, 0, 0},
    {"IMG_II_FLOAT_WOOD", 1, 1, 0, 0},
    {"IMG_II_FLOAT_GOLD", 1, 1, 0, 0},
    {"IMG_II_FLOAT_STONES", 1, 1, 0, 0},
    {"TUT_TUTORIAL_BG", 1, 1, 556, 400},
    {"IMG_SH_RAINDROP", 1, 1, 0, 0},
    {"IMG_SH_SNOWFLAKE", 1, 1, 0, 0},
    {"IMG_SH_SAND", 1, 1, 0, 0},
};

const char* const kFonts[] = {"FONT_INGAME_COUNT_13", "FONT_INGAME_BUTT_12", "FONT_MENU_WHITE_14",
                              "FONT_INGAME_FLY_13", "FONT_MENU_FINAL_20"};

const char* const kStrings[] = {"INGAME_MENU_BTN", "TOPTIP_TOTAL_TIME", "TOPTIP_FOOD", "TOPTIP_WOOD",
                                "TOPTIP_GOLD",     "TOPTIP_STONES",     "GAME_WIN_TEXT", "CLICK_TO_START"};

// The fault of one image against its shape, or empty.
std::string ShapeFault(const ImageShape& shape, Kit::Image* image)
{
    if (!image) return std::string(shape.id) + ": missing";
    if (image->mNumCols != shape.columns || image->mNumRows != shape.rows)
        return std::string(shape.id) + ": " + std::to_string(image->mNumCols) + " x " + std::to_string(image->mNumRows) +
               " cels, not " + std::to_string(shape.columns) + " x " + std::to_string(shape.rows);
    if ((shape.width && image->GetWidth() != shape.width) || (shape.height && image->GetHeight() != shape.height))
        return std::string(shape.id) + ": " + std::to_string(image->GetWidth()) + " x " +
               std::to_string(image->GetHeight()) + " pixels, not " + std::to_string(shape.width) + " x " +
               std::to_string(shape.height);
    return "";
}

class ContentHud : public testing::Test
{
protected:
    fs::path previous = fs::current_path();

    ContentHud()
    {
        fs::current_path(QUORVALE_SOURCE_DIR);
        plat::SetMessageBoxHandler([](const std::string&, const std::string&, unsigned) { return plat::IDOK; });
    }
    ~ContentHud() override
    {
        plat::SetMessageBoxHandler(nullptr);
        fs::current_path(previous);
    }

    // The first fault of the pictures and fonts, as the program loads them, or empty. `lookup` may
    // stand in for the manager's lookup (to show that a wrong shape is caught).
    static std::string CheckContent(Kit::AppBase& app,
                                    const std::function<Kit::Image*(const char*)>& lookup = nullptr)
    {
        Kit::ResourceManager& rm = *app.mResourceManager;
        if (!rm.ParseManifestFile("res\\xml\\resources.xml")) return "the manifest: " + rm.GetErrorText();
        for (const char* group : {"INGAME_INTERFACE", "LEVELS_SHARED"})
            if (!rm.LoadResources(group)) return std::string(group) + ": " + rm.GetErrorText();
        for (const ImageShape& shape : kImages) {
            Kit::Image* image = lookup ? lookup(shape.id) : LookupImage(shape.id, false);
            const std::string fault = ShapeFault(shape, image);
            if (!fault.empty()) return fault;
        }
        Kit::Image* background = LookupImage("IMAGE_II_MAINBAR_BG", false);
        Kit::Image* moon = lookup ? lookup("IMAGE_II_SIGN_MOON") : LookupImage("IMAGE_II_SIGN_MOON", false);
        if (moon->GetWidth() != background->GetWidth() || moon->GetHeight() != background->GetHeight())
            return "IMAGE_II_SIGN_MOON: not the size of IMAGE_II_MAINBAR_BG";
        for (const char* id : kFonts) {
            Kit::Font* font = rm.GetFont(id);
            if (!font) return std::string(id) + ": missing";
            if (font->MeasureString(L"+0123456789()") <= 0 || font->MeasureString(L"Меню") <= 0)
                return std::string(id) + ": does not measure its digits or Cyrillic";
        }
        return "";
    }
};

TEST_F(ContentHud, ThePanelsAndEffectsPicturesAndFontsLoadWithTheirShapes)
{
    Kit::AppBase app;
    EXPECT_EQ("", CheckContent(app));
    app.mResourceManager->UnloadGroup("");
}

// A ribbon's text sits in its middle: the right end the game adds past the text leaves as wide a
// margin to the ribbon's right tip as the text keeps from its left tip (56 pixels), so that its last
// letter does not run into the fold. The valley's expert ribbon, in both languages.
TEST_F(ContentHud, ARibbonsTextSitsInItsMiddle)
{
    Kit::AppBase app;
    ASSERT_EQ("", CheckContent(app));
    Kit::Font* font = app.mResourceManager->GetFont("FONT_MENU_BROWN_14");
    ASSERT_NE(font, nullptr);
    for (const char* table : {"res\\xml\\string.xml", "res\\xml\\string_rus.xml"}) {
        ASSERT_TRUE(app.LoadPropertiesFile(table, true)) << table;
        const std::wstring text = app.GetString("VALLEY_EXPERT_RIBBON", L"");
        ASSERT_FALSE(text.empty()) << table;
        Kit::RibbonTip ribbon;
        ribbon.font = font;
        ribbon.Show(Kit::RibbonTipAtOnce, 512.0f, 300.0f, text);
        int32_t width = 0, height = 0;
        ribbon.MeasureText(width, height);
        const float leftMargin = 56.0f;
        const float rightMargin = ribbon.boxWidth - 56.0f - float(width);
        EXPECT_NEAR(rightMargin, leftMargin, 4.0f) << table;
        EXPECT_LE(ribbon.boxWidth, 600.0f) << table << ": longer than the ribbon's picture";
        app.mStringProperties.clear();
    }
    app.mResourceManager->UnloadGroup("");
}

TEST_F(ContentHud, AWrongShapeIsNamed)
{
    // The checks themselves: a button strip of one cel, a bonus strip of four columns and a
    // background of the wrong height are each named.
    struct Case
    {
        const char* id;
        const char* standIn; // a loaded picture of the wrong shape
        const char* fault;
    };
    const Case cases[] = {
        {"IMAGE_MAIN_BUTTON", "IMG_II_CROSS", "IMAGE_MAIN_BUTTON: 1 x 1 cels, not 3 x 1"},
        {"IMG_SH_BONUS", "IMG_II_CROSS", "IMG_SH_BONUS: 1 x 1 cels, not 1 x 4"},
        {"IMAGE_II_MAINBAR_BG", "TUT_TUTORIAL_BG", "IMAGE_II_MAINBAR_BG: 556 x 400 pixels, not 1024 x 54"},
        {"IMAGE_II_SIGN_MOON", "IMAGE_II_MAINBAR_BONUS_COVER", "IMAGE_II_SIGN_MOON: 270 x 54 pixels, not 1024 x 54"},
    };
    for (const Case& c : cases) {
        Kit::AppBase other;
        const std::string fault = CheckContent(other, [&](const char* id) {
            return LookupImage(std::string(id) == c.id ? c.standIn : id, false);
        });
        EXPECT_EQ(fault, c.fault);
        other.mResourceManager->UnloadGroup("");
    }
}

TEST_F(ContentHud, BothStringTablesHoldThePanelsTexts)
{
    for (const char* file : {"res\\xml\\string.xml", "res\\xml\\string_rus.xml"}) {
        Kit::AppBase app;
        app.mStringsFile = file;
        ASSERT_TRUE(app.LoadStringTable()) << file;
        for (const char* id : kStrings)
            EXPECT_FALSE(app.GetString(id).empty()) << file << ": " << id;
        // The win text has two lines.
        EXPECT_NE(app.GetString("GAME_WIN_TEXT").find(L"\\n"), std::wstring::npos) << file;
    }
}

} // namespace
