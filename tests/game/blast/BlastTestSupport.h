// Helpers of the blast tests: a headless application whose resources hand out small pictures of
// the blast game's sizes, a fresh content folder with the start-rise animation, the event queue,
// recorded sounds, scripted random numbers and a recording game application.
#pragma once

#include "../StubFont.h"
#include "../ContentRoot.h"
#include "../FakeGameApp.h"
#include "TestParticles.h"

#include <optional>

#include "game/blast/BlastField.h"
#include "game/blast/BlastLevel.h"
#include "game/blast/BlastRandom.h"
#include "game/blast/Element.h"

#include "duzeze/appframework/app/AppBase.h"
#include "duzeze/appframework/graphics/Font.h"
#include "duzeze/appframework/graphics/ImageRef.h"
#include "duzeze/appframework/graphics/MemoryImage.h"
#include "duzeze/appframework/resources/ResourceManager.h"
#include "tavro/EventsManager.h"
#include "tavro/effects/xml/XmlEffect.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace blasttest {

using testing_content::ContentRoot;

// The colour of each picture: every element kind its own.
inline uint32_t KindColour(const std::string& id)
{
    static const std::map<std::string, uint32_t> colours = {
        {"IMG_B_E_YELLOW", 0xFFFFFF00}, {"IMG_B_E_RED", 0xFFFF0000},       {"IMG_B_E_BLUE", 0xFF0000FF},
        {"IMG_B_E_GREEN", 0xFF00FF00},  {"IMG_B_E_BOMB", 0xFF808080},      {"IMG_B_E_UNBREAKABLE", 0xFF604020},
        {"IMG_B_RESULT_BAR_LIGHT", 0xFF202020}};
    auto found = colours.find(id);
    return found == colours.end() ? 0xFFFFFFFF : found->second;
}

using testfont::StubFont;

// Pictures made in memory at the sizes the blast game expects; an unknown id throws as the
// resource manager's lookup does.
class BlastResources : public Kit::ResourceManager
{
public:
    using Kit::ResourceManager::ResourceManager;

    std::map<std::string, std::unique_ptr<Kit::MemoryImage>> images;
    StubFont font;
    std::vector<std::string> lookups;

    Kit::MemoryImage* Make(const std::string& id, int w, int h, int cols, int rows, uint32_t argb)
    {
        auto image = std::make_unique<Kit::MemoryImage>();
        std::vector<uint32_t> pixels(size_t(w) * size_t(h), argb);
        // Each cel of a multi-cel picture gets its own blue value, so a test can tell cels apart.
        if (cols * rows > 1)
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) {
                    const int cel = (y / (h / rows)) * cols + x / (w / cols);
                    pixels[size_t(y) * size_t(w) + size_t(x)] = (argb & 0xFFFFFF00u) | uint32_t(40 * cel + 10);
                }
        image->SetPixels(pixels.data(), w, h, true);
        image->mNumCols = cols;
        image->mNumRows = rows;
        Kit::MemoryImage* raw = image.get();
        images[id] = std::move(image);
        return raw;
    }
    void MakeAll()
    {
        for (const char* id : {"IMG_B_E_YELLOW", "IMG_B_E_RED", "IMG_B_E_BLUE", "IMG_B_E_GREEN", "IMG_B_E_BOMB",
                               "IMG_B_E_UNBREAKABLE"})
            Make(id, 32, 32, 1, 1, KindColour(id));
        Make("IMG_B_RESULT_BAR", 128, 448, 4, 1, 0xFF10A000);
        Make("IMG_B_RESULT_BAR_LIGHT", 32, 64, 1, 1, KindColour("IMG_B_RESULT_BAR_LIGHT"));
        Make("IMG_B_MINIGAME_NECKLACE", 64, 256, 1, 4, 0xFFC0C0C0);
        Make("TUT_TUTORIAL_BG", 556, 400, 1, 1, 0xFF503010);
    }
    Kit::ImageRef GetImageThrow(const std::string& id) override
    {
        lookups.push_back(id);
        auto found = images.find(id);
        if (found == images.end()) throw std::runtime_error("image not loaded: " + id);
        Kit::ImageRef ref;
        ref.AssignUnshared(found->second.get());
        return ref;
    }
    Kit::Font* GetFontThrow(const std::string&) override { return &font; }
};

// Random numbers from a script, then the low end of each range.
struct ScriptedRandom
{
    std::deque<int32_t> ints;
    std::deque<float> floats;
    bool fallBackToReal = false;
};

// The fixture every blast test starts from.
class BlastFixture : public testing::Test
{
protected:
    std::filesystem::path root = ContentRoot::Fresh();
    std::unique_ptr<ContentRoot> cwd;
    std::unique_ptr<Kit::AppBase> app;
    BlastResources* resources = nullptr;
    gametest::FakeGameApp game;
    std::vector<std::string> sounds;
    ScriptedRandom random;
    // The effects' textures are images of the application: they go before it.
    std::optional<testparticles::Installed> particles{std::in_place}; // the bombs, explosions and comets play the shipped files

    BlastFixture()
    {
        std::filesystem::create_directories(root / "res/animations");
        std::filesystem::copy_file(std::filesystem::path(QUORVALE_SOURCE_DIR) / "res/animations/blast_move_lines_up.xml",
                                   root / "res/animations/blast_move_lines_up.xml");
        cwd = std::make_unique<ContentRoot>(root);
        Kit::XmlEffect::ClearScriptCache();
        app = std::make_unique<Kit::AppBase>();
        app->mWidth = 1024;
        app->mHeight = 768;
        delete app->mResourceManager;
        resources = new BlastResources(app.get());
        app->mResourceManager = resources;
        resources->MakeAll();
        app->SetString("GAME_WIN_TEXT_MG", L"Won!");
        new Kit::EventsManager();
        Kit::SetBlastSoundHook([this](const std::string& name) { sounds.push_back(name); });
        Kit::SetBlastRandomIntHook([this](int32_t low, int32_t high) {
            if (random.ints.empty()) return random.fallBackToReal ? ::RandomInt(low, high) : low;
            const int32_t v = random.ints.front();
            random.ints.pop_front();
            return std::clamp(v, low, high);
        });
        Kit::SetBlastRandomFloatHook([this](float low, float high) {
            if (random.floats.empty()) return random.fallBackToReal ? ::RandomFloat(low, high) : low;
            const float v = random.floats.front();
            random.floats.pop_front();
            return v;
        });
    }

    ~BlastFixture() override
    {
        Kit::SetBlastSoundHook(nullptr);
        Kit::SetBlastRandomIntHook(nullptr);
        Kit::SetBlastRandomFloatHook(nullptr);
        Kit::ReleaseEventsManager();
        Kit::ResetBlastElementImages();
        particles.reset();
        app.reset();
        cwd.reset();
    }

    int Count(const std::string& sound) const { return int(std::count(sounds.begin(), sounds.end(), sound)); }

    // A level: red and blue plain kinds, collect red, no start lines, rows every 3000 ms.
    static Kit::BlastLevel Level(int32_t startLines = 0, int32_t need = 25, int32_t collect = Kit::BLAST_RED)
    {
        Kit::BlastLevel level;
        level.stepTime = 250;
        level.needCount = need;
        level.startLines = startLines;
        level.index = 10;
        level.collectKind = collect;
        level.plainKinds.Set({Kit::BLAST_RED, Kit::BLAST_BLUE}, {5, 5});
        return level;
    }

    // An element of the kind at rest in the cell, on the field.
    static Kit::Element* Put(Kit::BlastField& field, int32_t row, int32_t column, int32_t kind)
    {
        Kit::Element* element = field.pool->Acquire();
        element->SetKind(kind);
        Kit::BlastField::SetElementRow(element, row, column);
        element->onField = true;
        field.grid.At(row, column) = element;
        return element;
    }

    // Fills cells from a picture of rows ending at row 13: '.' empty, r red, b blue, g green,
    // y yellow, u unbreakable, s super bomb.
    static void Picture(Kit::BlastField& field, const std::vector<std::string>& rows)
    {
        const int32_t first = 14 - int32_t(rows.size());
        for (size_t i = 0; i < rows.size(); ++i)
            for (int32_t c = 0; c < int32_t(rows[i].size()); ++c) {
                const char k = rows[i][size_t(c)];
                const int32_t kind = k == 'r'   ? Kit::BLAST_RED
                                     : k == 'b' ? Kit::BLAST_BLUE
                                     : k == 'g' ? Kit::BLAST_GREEN
                                     : k == 'y' ? Kit::BLAST_YELLOW
                                     : k == 'u' ? Kit::BLAST_UNBREAKABLE
                                     : k == 's' ? Kit::BLAST_SUPER_BOMB
                                                : -1;
                if (kind >= 0) Put(field, first + int32_t(i), c, kind);
            }
    }

    // Steps the field's updates.
    static void Run(Kit::BlastField& field, int updates)
    {
        for (int i = 0; i < updates; ++i)
            field.OnUpdate();
    }

    // Steps until the start rise has ended (play running).
    static void RunUntilRunning(Kit::BlastField& field)
    {
        for (int i = 0; i < 1000 && !field.running; ++i)
            field.OnUpdate();
        ASSERT_TRUE(field.running);
    }

    // The grid as text, row by row: '.' empty, else the kind's digit (hex).
    static std::string Rows(Kit::BlastField& field, int32_t first, int32_t last)
    {
        std::string text;
        for (int32_t r = first; r <= last; ++r) {
            for (int32_t c = 0; c < 12; ++c) {
                const Kit::Element* e = field.grid.At(r, c);
                text += e ? "0123456789abcdefg"[e->kind] : '.';
            }
            text += '\n';
        }
        return text;
    }
};

} // namespace blasttest
