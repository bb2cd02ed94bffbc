// The content of the player data: the strings of the name and profile dialogs in both string
// tables (the default player name must pass the name rules), and the achievement and level-text
// lists of the level folder, loaded the way the profile manager loads them.
#include "dialogs/PlayerNames.h"
#include "dialogs/ProfileManager.h"

#include "duzeze/appframework/app/AppBase.h"
#include "platform/win/MessageBox.h"
#include "tavro/XmlLoad.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace fs = std::filesystem;

namespace {

class PlayerContent : public ::testing::Test
{
protected:
    fs::path previous = fs::current_path();
    Kit::AppBase app;

    PlayerContent() { fs::current_path(QUORVALE_SOURCE_DIR); }
    ~PlayerContent() override { fs::current_path(previous); }
};

TEST_F(PlayerContent, TheStringsOfThePlayerDialogsAreInBothTables)
{
    const struct {
        const char* file;
        const wchar_t* language;
    } tables[] = {{"res\\xml\\string.xml", L"E"}, {"res\\xml\\string_rus.xml", L"R"}};
    for (const auto& table : tables) {
        SCOPED_TRACE(table.file);
        ASSERT_TRUE(app.LoadPropertiesFile(table.file, true));
        EXPECT_EQ(LookupString("DEFAULT_L"), table.language);
        const std::wstring name = LookupString("DEFAULT_USER_NAME");
        EXPECT_TRUE(Kit::IsValidPlayerName(name));
        EXPECT_LE(name.size(), 9u); // the name dialog's limit
        for (const char* id : {"ENTER_ANOTHER_NAME", "PROFILES_SURE_DELETE", "PLAYER_NOT_STORED"})
            EXPECT_FALSE(app.GetString(id, L"").empty()) << id;
        app.mStringProperties.clear();
    }
}

TEST_F(PlayerContent, TheLevelListsLoad)
{
    pugi::xml_document document;
    ASSERT_TRUE(Kit::LoadXmlDocument(document, "res/xml/levels/achievements.xml"));
    const auto achievements = Kit::ProfileManager::ReadAchievements(document);
    size_t pairs = 0;
    for (const auto& list : achievements)
        pairs += list.size();
    EXPECT_GT(pairs, 0u);
    ASSERT_TRUE(Kit::LoadXmlDocument(document, "res/xml/levels/load_level.xml"));
    const auto texts = Kit::ProfileManager::ReadLevelTexts(document);
    for (int level = 1; level <= 40; ++level)
        EXPECT_FALSE(texts[size_t(level)].image.empty() || texts[size_t(level)].text.empty()) << level;
}

} // namespace
