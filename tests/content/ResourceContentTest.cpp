// The content check of the resource manifest and the string tables: everything is read the way
// the program reads it, from the source tree's res/ folder, and the first error is the program's.
#include "duzeze/appframework/app/AppBase.h"
#include "duzeze/appframework/core/Buffer.h"
#include "duzeze/appframework/core/Common.h"
#include "duzeze/appframework/files/PropertiesParser.h"
#include "duzeze/appframework/graphics/Image.h"
#include "duzeze/appframework/resources/ResourceManager.h"
#include "duzeze/appframework/sound/DSoundManager.h"

#include "platform/win/MessageBox.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The program's folder is the source tree; message boxes are collected, not shown.
class Content : public testing::Test
{
protected:
    fs::path previous = fs::current_path();
    std::vector<std::string> boxes;
    Kit::AppBase app;

    Content()
    {
        fs::current_path(QUORVALE_SOURCE_DIR);
        plat::SetMessageBoxHandler([this](const std::string&, const std::string& text, unsigned) {
            boxes.push_back(text);
            return plat::IDOK;
        });
        // Sounds load into a sound manager without an output device, as in a silent run.
        app.mSoundManager = new Kit::DSoundManager(nullptr, false);
    }
    ~Content() override
    {
        plat::SetMessageBoxHandler(nullptr);
        fs::current_path(previous);
    }

    // The ids of a properties file, read with the program's reader.
    std::set<std::string> PropertyIds(const std::string& file)
    {
        std::set<std::string> ids;
        Kit::PropertyTables tables;
        tables.setString = [&ids](const std::string& id, const std::wstring&) { ids.insert(id); };
        tables.addStringArray = [&ids](const std::string& id, const std::vector<std::string>&) {
            ids.insert(id);
        };
        tables.setBoolean = [&ids](const std::string& id, bool) { ids.insert(id); };
        tables.setInteger = [&ids](const std::string& id, int32_t) { ids.insert(id); };
        tables.setDouble = [&ids](const std::string& id, double) { ids.insert(id); };
        Kit::Buffer buffer;
        EXPECT_TRUE(app.ReadBufferFromFile(file, &buffer)) << file;
        Kit::PropertiesParser parser(tables);
        EXPECT_TRUE(parser.ParseBuffer(buffer)) << file << ": " << ToNarrow(parser.GetErrorText());
        return ids;
    }
};

TEST_F(Content, EveryGroupOfTheManifestLoads)
{
    Kit::ResourceManager& rm = *app.mResourceManager;
    ASSERT_TRUE(rm.ParseManifestFile("res\\xml\\resources.xml")) << rm.GetErrorText();
    ASSERT_FALSE(rm.GetGroups().empty());
    for (const auto& [group, records] : rm.GetGroups()) {
        EXPECT_TRUE(rm.LoadResources(group)) << group << ": " << rm.GetErrorText();
        // The loading thread's groups may stay empty until their content exists.
        static const std::set<std::string> mayBeEmpty = {"MAIN_MENU", "MAP_MENU", "INGAME_INTERFACE",
                                                         "LEVELS_SHARED", "EP01", "TUTORIAL",
                                                         "COMICS", "SOUNDS", "BLAST"};
        if (!mayBeEmpty.count(group)) {
            EXPECT_FALSE(records.empty()) << group;
        }
    }
    // Every image that loaded has pixels; nothing was shown.
    for (const auto& [id, record] : rm.GetImageMap()) {
        if (record->mProgramSupplied) continue;
        Kit::Image* image = rm.GetImage(id).GetImage();
        ASSERT_NE(image, nullptr) << id;
        EXPECT_GT(image->mWidth, 0) << id;
        EXPECT_GT(image->mHeight, 0) << id;
    }
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    rm.UnloadGroup("");
}

TEST_F(Content, TheStartUpGroupsAreThere)
{
    Kit::ResourceManager& rm = *app.mResourceManager;
    ASSERT_TRUE(rm.ParseManifestFile("res\\xml\\resources.xml")) << rm.GetErrorText();
    for (const char* group : {"INIT", "LOADING_SCREEN"})
        EXPECT_GT(rm.GetNumResources(group), 0) << group;
    EXPECT_EQ(rm.GetImageMap().count("IMAGE_LOGO"), 1u);
}

TEST_F(Content, TheManifestIsAscii)
{
    std::ifstream in("res/xml/resources.xml", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(bytes.empty());
    for (size_t i = 0; i < bytes.size(); ++i)
        ASSERT_LT(static_cast<unsigned char>(bytes[i]), 0x80u) << "byte " << i;
}

TEST_F(Content, BothStringTablesLoadWithTheSameIds)
{
    for (const char* file : {"res\\xml\\string.xml", "res\\xml\\string_rus.xml"})
        EXPECT_TRUE(app.LoadPropertiesFile(file, true)) << file;
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    const std::set<std::string> english = PropertyIds("res\\xml\\string.xml");
    EXPECT_FALSE(english.empty());
    EXPECT_EQ(PropertyIds("res\\xml\\string_rus.xml"), english);
    EXPECT_EQ(english.count("PROFILE_PATH_NAME"), 1u);
}

} // namespace
