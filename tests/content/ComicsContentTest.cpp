// The comics the game plays: every chain loads page by page through the comics reader and ends
// without a cycle, every page has a time, a text in both string tables and two to four layers of
// the "COMICS" group that keep the picture window covered, and the screen's frame leaves the
// window clear.
#include "dialogs/ComicsDlg.h"
#include "dialogs/ComicsXml.h"

#include "duzeze/appframework/app/AppBase.h"
#include "duzeze/appframework/graphics/MemoryImage.h"
#include "duzeze/appframework/resources/ResourceManager.h"
#include "tavro/XmlLoad.h"

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const char* const kChains[] = {"comics_01", "after_episode_comics_1", "after_episode_comics_2",
                               "after_episode_comics_3", "after_episode_comics_4"};

std::set<std::string> StringIds(const char* file)
{
    std::set<std::string> ids;
    pugi::xml_document document;
    if (!document.load_file(file))
        return ids;
    for (pugi::xml_node node : document.child("Properties").children("String"))
        ids.insert(node.attribute("id").value());
    return ids;
}

class ContentComics : public ::testing::Test
{
protected:
    fs::path previous = fs::current_path();
    Kit::AppBase app;

    void SetUp() override
    {
        fs::current_path(QUORVALE_SOURCE_DIR);
        ASSERT_TRUE(app.mResourceManager->ParseManifestFile("res/xml/resources.xml"));
        ASSERT_TRUE(app.mResourceManager->LoadResources("COMICS")) << "every picture of the group loads";
    }
    void TearDown() override
    {
        app.mResourceManager->UnloadGroup("COMICS");
        fs::current_path(previous);
    }

    // The page names of a chain, first to last; stops at a repeated name (which the test reports).
    std::vector<std::string> Chain(const std::string& first)
    {
        std::vector<std::string> names;
        std::set<std::string> seen;
        for (std::string name = first; !name.empty();) {
            if (!seen.insert(name).second) {
                ADD_FAILURE() << first << ": the chain comes back to " << name;
                break;
            }
            names.push_back(name);
            Kit::ComicsXml page;
            page.Load(name);
            name = page.mNext;
        }
        return names;
    }
};

TEST_F(ContentComics, EveryChainLoadsAndEndsAfterThreeToFivePages)
{
    std::set<std::string> all;
    for (const char* first : kChains) {
        const std::vector<std::string> names = Chain(first);
        EXPECT_GE(names.size(), 3u) << first;
        EXPECT_LE(names.size(), 5u) << first;
        for (const std::string& name : names) {
            EXPECT_TRUE(fs::is_regular_file("res/xml/comics/" + name + ".xml")) << name;
            EXPECT_TRUE(all.insert(name).second) << name << " belongs to two chains";
        }
    }
    // No page file that no chain reaches.
    for (const auto& entry : fs::directory_iterator("res/xml/comics"))
        EXPECT_TRUE(all.count(entry.path().stem().string())) << entry.path() << " is in no chain";
}

TEST_F(ContentComics, EveryPageHasATimeATextAndLayersOfTheComicsGroup)
{
    const std::set<std::string> english = StringIds("res/xml/string.xml");
    const std::set<std::string> russian = StringIds("res/xml/string_rus.xml");
    ASSERT_FALSE(english.empty());
    ASSERT_FALSE(russian.empty());
    const auto& images = app.mResourceManager->GetImageMap();
    for (const char* first : kChains)
        for (const std::string& name : Chain(first)) {
            const std::string file = "res/xml/comics/" + name + ".xml";
            pugi::xml_document document;
            ASSERT_TRUE(Kit::LoadXmlDocument(document, file)) << file;
            const pugi::xml_node comics = document.child("comics");
            ASSERT_TRUE(comics) << file;
            EXPECT_GE(comics.attribute("time_ms").as_int(), 5000) << file;
            EXPECT_LE(comics.attribute("time_ms").as_int(), 8000) << file;
            int layers = 0;
            for (pugi::xml_node layer : comics.children()) {
                ++layers;
                EXPECT_STREQ(layer.name(), "layer") << file;
                EXPECT_GT(layer.attribute("zoom_start").as_float(), 0.0f) << file << " " << layer.attribute("image").value();
            }
            EXPECT_GE(layers, 2) << file;
            EXPECT_LE(layers, 4) << file;

            Kit::ComicsXml page;
            page.Load(name);
            EXPECT_GT(page.mPageTime, 0) << file;
            ASSERT_FALSE(page.mTextId.empty()) << file;
            EXPECT_TRUE(english.count(page.mTextId)) << file << ": " << page.mTextId;
            EXPECT_TRUE(russian.count(page.mTextId)) << file << ": " << page.mTextId;
            EXPECT_EQ(int(page.mLayers.size()), layers) << file << ": every layer names a picture";
            for (const Kit::ComicsLayer& layer : page.mLayers) {
                const auto found = images.find(layer.mImageId);
                ASSERT_NE(found, images.end()) << file << ": " << layer.mImageId;
                EXPECT_EQ(found->second->mGroup, "COMICS") << file << ": " << layer.mImageId;
                for (const float zoom : {layer.mZoomStart, layer.mZoomEnd}) {
                    EXPECT_GE(zoom, 100.0f) << file << ": " << layer.mImageId;
                    EXPECT_LE(zoom, 130.0f) << file << ": " << layer.mImageId;
                }
            }
        }
}

// The first layer covers the whole window all page long: its edges move evenly with the page
// time, so covering it at the start and at the end is enough.
TEST_F(ContentComics, TheFirstLayerKeepsThePictureWindowCovered)
{
    const float halfWidth = Kit::ComicsDlg::kWindowWidth / 2.0f;
    const float halfHeight = Kit::ComicsDlg::kWindowHeight / 2.0f;
    EXPECT_EQ(Kit::ComicsDlg::kWindowX + halfWidth, Kit::ComicsDlg::kOriginX);
    EXPECT_EQ(Kit::ComicsDlg::kWindowY + halfHeight, Kit::ComicsDlg::kOriginY);
    for (const char* first : kChains)
        for (const std::string& name : Chain(first)) {
            Kit::ComicsXml page;
            page.Load(name);
            ASSERT_FALSE(page.mLayers.empty()) << name;
            const Kit::ComicsLayer start = page.mLayers[0];
            Kit::ComicsLayer end = start;
            for (int t = 10; t < page.mPageTime; t += 10)
                end.Step();
            const Kit::ComicsLayer* ends[] = {&start, &end};
            for (const Kit::ComicsLayer* layer : ends) {
                const float w = float(layer->mImage->mWidth) * layer->mZoom / 200.0f;
                const float h = float(layer->mImage->mHeight) * layer->mZoom / 200.0f;
                EXPECT_LE(layer->mDrawX - w, -halfWidth) << name;
                EXPECT_GE(layer->mDrawX + w, halfWidth) << name;
                EXPECT_LE(layer->mDrawY - h, -halfHeight) << name;
                EXPECT_GE(layer->mDrawY + h, halfHeight) << name;
            }
            // And it hides everything behind it.
            auto* picture = dynamic_cast<Kit::MemoryImage*>(start.mImage);
            ASSERT_NE(picture, nullptr) << name;
            const uint32_t* pixels = picture->GetPixels();
            const size_t count = size_t(start.mImage->mWidth) * size_t(start.mImage->mHeight);
            size_t clear = 0;
            for (size_t i = 0; i < count; ++i)
                clear += (pixels[i] >> 24) != 0xFF;
            EXPECT_EQ(clear, 0u) << name << ": " << start.mImageId << " is not opaque";
        }
}

// A layer whose picture is ground along its whole lower edge (a land, the castle's hill, the
// bridge's river) keeps that edge below the picture window from the page's start to its end, so
// that no straight cut shows with the layers behind it (a road, a river) sticking out below.
TEST_F(ContentComics, AGroundLayersLowerEdgeStaysBelowThePictureWindow)
{
    const float halfHeight = Kit::ComicsDlg::kWindowHeight / 2.0f;
    int grounds = 0;
    for (const char* first : kChains)
        for (const std::string& name : Chain(first)) {
            Kit::ComicsXml page;
            page.Load(name);
            for (const Kit::ComicsLayer& start : page.mLayers) {
                auto* picture = dynamic_cast<Kit::MemoryImage*>(start.mImage);
                ASSERT_NE(picture, nullptr) << name << ": " << start.mImageId;
                const int width = picture->GetWidth(), height = picture->GetHeight();
                int ground = 0;
                for (int x = 0; x < width; ++x)
                    ground += (picture->GetPixels()[size_t(height - 1) * size_t(width) + size_t(x)] >> 24) >= 0x80;
                if (ground < width) continue;
                ++grounds;
                Kit::ComicsLayer end = start;
                for (int t = 10; t < page.mPageTime; t += 10)
                    end.Step();
                for (const Kit::ComicsLayer* layer : {&start, static_cast<const Kit::ComicsLayer*>(&end)})
                    EXPECT_GE(layer->mDrawY + float(height) * layer->mZoom / 200.0f, halfHeight)
                        << name << ": " << start.mImageId << " ends inside the window";
            }
        }
    EXPECT_GT(grounds, 10);
}

// Where the castle's people walk over the bridge, they stand on its deck from the page's start to
// its end: their lowest covered row (their feet) at most 12 pixels below the bridge's top edge and
// not above it, and every one of them between the bridge's ends.
TEST_F(ContentComics, ThePeopleOnTheBridgeStandOnItsDeck)
{
    // The covered rows and columns of a picture (alpha at least one half).
    struct Extent
    {
        int left, top, right, bottom; // inclusive
    };
    auto extent = [](const Kit::ComicsLayer& layer) {
        auto* picture = dynamic_cast<Kit::MemoryImage*>(layer.mImage);
        Extent e{INT32_MAX, INT32_MAX, -1, -1};
        if (!picture) return e;
        for (int y = 0; y < picture->GetHeight(); ++y)
            for (int x = 0; x < picture->GetWidth(); ++x)
                if ((picture->GetPixels()[size_t(y) * size_t(picture->GetWidth()) + size_t(x)] >> 24) >= 0x80) {
                    e.left = std::min(e.left, x), e.top = std::min(e.top, y);
                    e.right = std::max(e.right, x), e.bottom = std::max(e.bottom, y);
                }
        return e;
    };
    // A picture's row or column as drawn, relative to the comics' origin.
    auto drawnY = [](const Kit::ComicsLayer& layer, float row) {
        return layer.mDrawY + (row - float(layer.mImage->mHeight) / 2.0f) * layer.mZoom / 100.0f;
    };
    auto drawnX = [](const Kit::ComicsLayer& layer, float column) {
        return layer.mDrawX + (column - float(layer.mImage->mWidth) / 2.0f) * layer.mZoom / 100.0f;
    };
    int pages = 0;
    for (const char* first : kChains)
        for (const std::string& name : Chain(first)) {
            Kit::ComicsXml page;
            page.Load(name);
            const Kit::ComicsLayer* bridge = nullptr;
            for (const Kit::ComicsLayer& layer : page.mLayers) {
                if (layer.mImageId == "IMAGE_COMICS_BRIDGE") bridge = &layer;
                if (layer.mImageId != "IMAGE_COMICS_PEOPLE" || !bridge) continue;
                ++pages;
                const Extent deck = extent(*bridge), people = extent(layer);
                ASSERT_GE(deck.bottom, 0) << name;
                ASSERT_GE(people.bottom, 0) << name;
                Kit::ComicsLayer bridgeEnd = *bridge, peopleEnd = layer;
                for (int t = 10; t < page.mPageTime; t += 10) {
                    bridgeEnd.Step();
                    peopleEnd.Step();
                }
                const std::pair<const Kit::ComicsLayer*, const Kit::ComicsLayer*> moments[] = {{bridge, &layer},
                                                                                              {&bridgeEnd, &peopleEnd}};
                for (const auto& [b, p] : moments) {
                    const float top = drawnY(*b, float(deck.top)), feet = drawnY(*p, float(people.bottom + 1));
                    EXPECT_GE(feet, top) << name << ": the people float above the bridge";
                    EXPECT_LE(feet, top + 12.0f) << name << ": the people stand below the bridge's deck";
                    EXPECT_GE(drawnX(*p, float(people.left)), drawnX(*b, float(deck.left))) << name;
                    EXPECT_LE(drawnX(*p, float(people.right + 1)), drawnX(*b, float(deck.right + 1))) << name;
                }
            }
        }
    EXPECT_GE(pages, 1);
}

TEST_F(ContentComics, TheFrameLeavesThePictureWindowClear)
{
    auto* frame = dynamic_cast<Kit::MemoryImage*>(LookupImage("IMAGE_COMICS_FRAME", true));
    ASSERT_NE(frame, nullptr);
    ASSERT_EQ(frame->mWidth, 1024);
    ASSERT_EQ(frame->mHeight, 768);
    const uint32_t* pixels = frame->GetPixels();
    auto alpha = [&](int x, int y) { return pixels[y * 1024 + x] >> 24; };
    const int x0 = Kit::ComicsDlg::kWindowX, y0 = Kit::ComicsDlg::kWindowY;
    const int x1 = x0 + Kit::ComicsDlg::kWindowWidth - 1, y1 = y0 + Kit::ComicsDlg::kWindowHeight - 1;
    for (const auto& [x, y] : {std::pair{x0 + 12, y0 + 12}, std::pair{x1 - 12, y0 + 12}, std::pair{x0 + 12, y1 - 12},
                               std::pair{x1 - 12, y1 - 12}, std::pair{512, 302}})
        EXPECT_EQ(alpha(x, y), 0u) << x << "," << y;
    for (const auto& [x, y] : {std::pair{x0 - 1, 302}, std::pair{x1 + 1, 302}, std::pair{512, y0 - 1},
                               std::pair{512, y1 + 1}, std::pair{20, 20}, std::pair{512, 740}})
        EXPECT_EQ(alpha(x, y), 0xFFu) << x << "," << y;
}

} // namespace
