#include "appframework/AppTestSupport.h"

#include "duzeze/appframework/app/AppBase.h"
#include "duzeze/appframework/graphics/FontData.h"
#include "duzeze/appframework/graphics/Graphics.h"
#include "duzeze/appframework/graphics/ImageFont.h"
#include "duzeze/appframework/graphics/StandaloneAppServices.h"
#include "duzeze/appframework/resources/ResourceManager.h"

#include "platform/sys/TextCodec.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

namespace fs = std::filesystem;

namespace {

const fs::path kFonts = fs::path(QUORVALE_SOURCE_DIR) / "res/fonts";

// Every font descriptor of res/fonts loads the way the program loads it, without an error, and
// gives every Latin and Cyrillic letter and digit a width.
TEST(FontContent, EveryDescriptorLoadsAndCoversLatinAndCyrillic)
{
    int fonts = 0;
    for (const auto& entry : fs::directory_iterator(kFonts)) {
        if (entry.path().extension() != ".txt")
            continue;
        ++fonts;
        const std::string file = entry.path().string();
        Kit::StandaloneAppServices app;
        Kit::ImageFont font(&app, file);
        EXPECT_TRUE(font.GetFontData()->mInitialized) << file;
        EXPECT_TRUE(app.GetFatalErrors().empty()) << file << ": " << app.GetFatalErrors().front();
        EXPECT_GT(font.GetHeight(), 0) << file;
        EXPECT_GT(font.GetAscent(), 0) << file;
        std::string letters = "0123456789ABCXYZabcxyz\xA8\xB8";
        for (int c = 0xC0; c <= 0xFF; ++c)
            letters.push_back(static_cast<char>(c));
        for (char c : letters)
            EXPECT_GT(font.CharWidth(c), 0) << file << ": character " << int(static_cast<unsigned char>(c));
        // Drawing a line queues glyphs for every character that has a glyph image.
        Kit::Graphics g(nullptr);
        std::vector<Kit::Rect> rects;
        font.DrawTextLayers(&g, 0, 20, plat::Cp1251ToWide("Ab \xC0\xFF"), Kit::Color::White, g.GetClipRect(),
                            &rects, nullptr);
        EXPECT_GE(rects.size(), 4u) << file;
    }
    EXPECT_GE(fonts, 3);
}

// The manifest names every font of res/fonts, the ones the program asks for among them, and each
// loads through the resource manager as the program loads it.
TEST(FontContent, TheManifestLoadsEveryFont)
{
    const fs::path previous = fs::current_path();
    fs::current_path(QUORVALE_SOURCE_DIR);
    apptest::BoxRecorder boxes;
    {
        Kit::AppBase app;
        Kit::ResourceManager& rm = *app.mResourceManager;
        ASSERT_TRUE(rm.ParseManifestFile("res/xml/resources.xml")) << rm.GetErrorText();
        std::set<std::string> named, groups;
        for (const auto& [id, res] : rm.GetFontMap()) {
            named.insert(fs::path(res->mPath).filename().string());
            groups.insert(res->mGroup);
        }
        for (const auto& entry : fs::directory_iterator("res/fonts"))
            if (entry.path().extension() == ".txt") {
                EXPECT_EQ(named.count(entry.path().filename().string()), 1u) << entry.path() << " is in no Font";
            }
        for (const std::string& group : groups)
            EXPECT_TRUE(rm.LoadResources(group)) << group << ": " << rm.GetErrorText();
        for (const char* id : {"FONT_MAIN", "FONT_TITLE", "FONT_SMALL", "FONT_INGAME_FLY_13"}) {
            auto* font = dynamic_cast<Kit::ImageFont*>(rm.GetFont(id));
            ASSERT_NE(font, nullptr) << id;
            EXPECT_TRUE(font->GetFontData()->mInitialized) << id;
            EXPECT_GT(font->MeasureString(L"Quorvale"), 0) << id;
        }
        rm.UnloadGroup("");
    }
    fs::current_path(previous);
    EXPECT_TRUE(boxes.boxes.empty()) << boxes.boxes.front();
}

} // namespace
