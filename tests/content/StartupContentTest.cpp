// The content of the game's start: the splash list and its pictures, the pictures, font and
// strings of the start-up screens and of the main menu's scene, the loading thread's groups and
// the scene's animation scripts, each loaded the way the program loads it.
#include "dialogs/LogoDlg.h"

#include "duzeze/appframework/app/AppBase.h"
#include "duzeze/appframework/graphics/Font.h"
#include "duzeze/appframework/graphics/Image.h"
#include "duzeze/appframework/graphics/MemoryImage.h"
#include "duzeze/appframework/resources/ResourceManager.h"
#include "platform/win/MessageBox.h"
#include "tavro/FatalDataError.h"
#include "tavro/XmlLoad.h"
#include "tavro/effects/xml/XmlEffect.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Runs each test from the source tree with message boxes captured instead of shown. The members
// are built before the constructor body runs, so previous holds the old working directory and app
// is created before the change. The destructor body runs before the members go, so app is
// destroyed with the handler removed and the old directory back.
class StartupContent : public ::testing::Test
{
protected:
    fs::path previous = fs::current_path();
    std::vector<std::string> boxes;
    Kit::AppBase app;

    StartupContent()
    {
        fs::current_path(QUORVALE_SOURCE_DIR);
        // The handler keeps a pointer to this fixture, so the destructor has to remove it.
        // Answering IDOK lets the caller go on as if the box had been confirmed.
        plat::SetMessageBoxHandler([this](const std::string&, const std::string& text, unsigned) {
            boxes.push_back(text);
            return plat::IDOK;
        });
    }
    ~StartupContent() override
    {
        plat::SetMessageBoxHandler(nullptr);
        fs::current_path(previous);
    }
};

TEST_F(StartupContent, TheSplashListNamesPicturesOver50PixelsThatDecode)
{
    pugi::xml_document document;
    ASSERT_TRUE(Kit::LoadXmlDocument(document, "res/splash.xml"));
    const std::vector<Kit::SplashFrame> frames = Kit::LogoDlg::ReadSplash(document);
    ASSERT_GE(frames.size(), 2u);
    for (const Kit::SplashFrame& frame : frames) {
        std::unique_ptr<Kit::MemoryImage> picture(app.LoadImageFile(frame.imagePath, true));
        ASSERT_NE(picture, nullptr) << frame.imagePath;
        EXPECT_GT(picture->mWidth, 50) << frame.imagePath;
        EXPECT_GT(picture->mHeight, 50) << frame.imagePath;
        EXPECT_GT(frame.timeMs, 0) << frame.imagePath;
    }
    std::unique_ptr<Kit::MemoryImage> icon(app.LoadImageFile("res/images/icon.png", false));
    ASSERT_NE(icon, nullptr);
}

TEST_F(StartupContent, TheStartUpAndSceneResourcesLoadWithTheirShapes)
{
    Kit::ResourceManager& rm = *app.mResourceManager;
    ASSERT_TRUE(rm.ParseManifestFile("res\\xml\\resources.xml")) << rm.GetErrorText();
    // Stops at the first group that fails, since the shape checks below dereference the images
    // without testing for null.
    for (const char* group : {"INIT", "LOADING_SCREEN", "MAIN_MENU_ONLY"})
        ASSERT_TRUE(rm.LoadResources(group)) << group << ": " << rm.GetErrorText();
    for (const char* id : {"IMAGE_CURSOR", "IMAGE_CURSOR_BUSY", "IMAGE_MAIN_FRONT", "IMAGE_MAIN_BRANCH_1",
                           "IMAGE_MAIN_BRANCH_2", "IMAGE_MAIN_SPRUSE_1", "IMAGE_MAIN_SPRUSE_2", "IMAGE_MAIN_HAT"})
        EXPECT_NE(LookupImage(id, false), nullptr) << id;
    Kit::Image* background = LookupImage("IMAGE_LOADING_BG");
    EXPECT_EQ(background->mWidth, 1024);
    EXPECT_EQ(background->mHeight, 768);
    Kit::Image* bar = LookupImage("IMAGE_LOADING_BAR_LOADING");
    EXPECT_EQ(bar->mNumRows, 2);
    EXPECT_EQ(bar->GetCelWidth(), 502);
    EXPECT_EQ(bar->GetCelHeight(), 50);
    EXPECT_GT(LookupImage("IMAGE_MAIN_CLOUDS")->mWidth, 1024) << "the clouds scroll round";
    // An eye sheet may lay its cels out in columns or rows; only the product, at least two cels,
    // counts.
    for (const char* id : {"IMAGE_MAIN_EYES_LEFT", "IMAGE_MAIN_EYES_MAIN", "IMAGE_MAIN_EYES_RIGHT"})
        EXPECT_GE(LookupImage(id)->mNumCols * LookupImage(id)->mNumRows, 2) << id;
    Kit::Image* rabbit = LookupImage("IMAGE_MAIN_RABBIT");
    EXPECT_EQ(rabbit->mNumCols, 2);
    EXPECT_EQ(rabbit->mNumRows, 1);
    // An exact count, as many as the IMAGE_MAIN_ ids checked above, so a picture added to the
    // group needs this number changed and a check of its own.
    EXPECT_EQ(rm.GetNumResources("MAIN_MENU_ONLY"), 11);
    EXPECT_TRUE(boxes.empty());
}

// Reads the ids from the XML itself, without loading a resource, so a group passes by being
// declared; its contents are not looked at.
TEST_F(StartupContent, TheLoadingThreadsGroupsAreInTheManifest)
{
    pugi::xml_document document;
    ASSERT_TRUE(Kit::LoadXmlDocument(document, "res/xml/resources.xml"));
    std::set<std::string> groups;
    for (pugi::xml_node node : document.child("ResourceManifest").children("Resources"))
        groups.insert(node.attribute("id").value());
    for (const char* group : {"INIT", "LOADING_SCREEN", "MAIN_MENU_ONLY", "MAIN_MENU", "MAP_MENU",
                              "INGAME_INTERFACE", "LEVELS_SHARED", "EP01", "TUTORIAL", "COMICS", "SOUNDS", "BLAST"})
        EXPECT_EQ(groups.count(group), 1u) << group;
}

TEST_F(StartupContent, TheStringsOfTheStartAreInBothTables)
{
    for (const char* file : {"res\\xml\\string.xml", "res\\xml\\string_rus.xml"}) {
        ASSERT_TRUE(app.LoadPropertiesFile(file, true)) << file;
        // The empty default makes a missing id fail just like an empty text.
        for (const char* id : {"PROFILE_PATH_NAME", "TITLE_TEXT", "TITLE_VERSION", "LOADING_PLEASE_WAIT",
                               "HELLO_TEMP", "HELLO", "HELLO_EXCLAMATION", "FATAL_ERROR", "EXIT_QUESTION",
                               "YESNO_DEFAULT", "MESSAGE_DEFAULT", "ITEM_INFO_DEFAULT", "TUTORIAL_DEFAULT",
                               "VALLEY_TUTORIAL_TEXT"})
            EXPECT_FALSE(app.GetString(id, L"").empty()) << file << " " << id;
        // Without this the Russian pass could find strings left over from the English table and
        // hide a gap.
        app.mStringProperties.clear();
    }
}

TEST_F(StartupContent, TheSplashAndSceneScriptsHaveWhatTheScreensUse)
{
    // The hook outlasts this test unless it is put back. While this one is set, a fatal data error
    // arrives as an exception, which EXPECT_NO_THROW catches and reports, so control still reaches
    // the line that restores the old hook.
    const Kit::FatalDataErrorHook previous = Kit::SetFatalDataErrorHook(&Kit::ThrowFatalDataError);
    Kit::XmlEffect logo;
    EXPECT_NO_THROW({
        logo.Load("logo");
        logo.GetAction("wait_logo");
        logo.Start();
    });
    for (const char* name : {"branch1", "branch2", "spruse1", "spruse2", "hat"}) {
        // A fresh effect for each script, so nothing loaded from the one before can carry over.
        Kit::XmlEffect effect;
        EXPECT_NO_THROW({
            effect.Load(name);
            effect.Start();
        }) << name;
    }
    Kit::SetFatalDataErrorHook(previous);
}

} // namespace
