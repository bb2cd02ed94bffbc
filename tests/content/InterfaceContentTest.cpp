// The content check of the in-level interface: the bars, the round indicator, the task icons, the
// check mark, the cross and the floating gains' icons load from the manifest group "INGAME_INTERFACE" with their cel shapes, and both
// string tables hold the interface's texts; the first fault names its id.
#include "duzeze/appframework/app/AppBase.h"
#include "duzeze/appframework/graphics/Image.h"
#include "duzeze/appframework/resources/ResourceManager.h"
#include "platform/win/MessageBox.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// An image id with the cel grid it must have.
struct ImageShape
{
    const char* id;
    int32_t columns;
    int32_t rows;
};

const ImageShape kImages[] = {
    {"IMAGE_II_PROGRESS_NORMAL", 1, 1},
    {"IMAGE_II_PROGRESS_CRITICAL", 1, 1},
    {"IMG_II_BAR_BONUS", 1, 1},
    {"IMG_II_BUILDING_HOR_BAR", 1, 2},
    {"IMG_II_BUILDING_BUTTONS", 1, 9},
    {"IMG_II_ANIMAL_VER_BAR", 2, 1},
    {"IMG_II_ROUND_BAR", 3, 1},
    {"IMG_II_ROUND_BAR_ARC", 1, 1},
    {"IMG_II_TASK_I", 1, 1},
    {"IMG_II_TASK_C", 1, 1},
    {"IMAGE_II_RES_CHECK", 1, 1},
    {"IMG_II_CROSS", 1, 1},
    {"IMG_II_FLOAT_FOOD", 1, 1},
    {"IMG_II_FLOAT_WOOD", 1, 1},
    {"IMG_II_FLOAT_GOLD", 1, 1},
    {"IMG_II_FLOAT_STONES", 1, 1},
};

const char* const kStrings[] = {"HEAD_COLOR",
                                "LINES_COLOR",
                                "GAME_PATH_BLOCKED",
                                "GAME_NOT_ENOUGH_RESOURCES",
                                "GAME_NOT_ENOUGH_UNITS",
                                "GAME_ANIMAL_ON_MAP",
                                "GAME_TIP_NEED",
                                "GAME_TIP_GIVES",
                                "GAME_TASK_X_LEFT",
                                "ITEM_CASTLE",
                                "ITEM_FOOD",
                                "ITEM_WOOD"};

size_t CountOf(const std::wstring& text, const std::wstring& part)
{
    size_t count = 0;
    for (size_t at = text.find(part); at != std::wstring::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

class ContentInterface : public testing::Test
{
protected:
    fs::path previous = fs::current_path();

    ContentInterface()
    {
        fs::current_path(QUORVALE_SOURCE_DIR);
        plat::SetMessageBoxHandler(
            [](const std::string&, const std::string&, unsigned) { return plat::IDOK; });
    }
    ~ContentInterface() override
    {
        plat::SetMessageBoxHandler(nullptr);
        fs::current_path(previous);
    }

    // The first fault of the images, as the program loads them, or empty.
    static std::string CheckImages(Kit::AppBase& app)
    {
        Kit::ResourceManager& rm = *app.mResourceManager;
        if (!rm.ParseManifestFile("res\\xml\\resources.xml")) return "the manifest: " + rm.GetErrorText();
        if (!rm.LoadResources("INGAME_INTERFACE")) return "INGAME_INTERFACE: " + rm.GetErrorText();
        for (const ImageShape& shape : kImages) {
            Kit::Image* image = LookupImage(shape.id, false);
            if (!image) return std::string(shape.id) + ": missing";
            if (image->mNumCols != shape.columns || image->mNumRows != shape.rows)
                return std::string(shape.id) + ": " + std::to_string(image->mNumCols) + " x " +
                       std::to_string(image->mNumRows) + " cels, not " + std::to_string(shape.columns) +
                       " x " + std::to_string(shape.rows);
        }
        return "";
    }

    // The first fault of the strings of one table, or empty.
    static std::string CheckStrings(Kit::AppBase& app, const std::string& file)
    {
        app.mStringsFile = file;
        if (!app.LoadStringTable()) return file + ": does not load";
        for (const char* id : kStrings)
            if (app.GetString(id).empty()) return file + ": " + id + " missing";
        const size_t numbers = CountOf(LookupString("GAME_TASK_X_LEFT"), L"%d");
        if (numbers != 1)
            return file + ": GAME_TASK_X_LEFT holds " + std::to_string(numbers) + " \"%d\", not one";
        return "";
    }
};

TEST_F(ContentInterface, TheBarsIconsAndCheckMarkLoadWithTheirCels)
{
    Kit::AppBase app;
    EXPECT_EQ("", CheckImages(app));
    app.mResourceManager->UnloadGroup("");
}

TEST_F(ContentInterface, BothStringTablesHoldTheInterfaceTexts)
{
    for (const char* file : {"res\\xml\\string.xml", "res\\xml\\string_rus.xml"}) {
        Kit::AppBase app;
        EXPECT_EQ("", CheckStrings(app, file));
    }
}

} // namespace
