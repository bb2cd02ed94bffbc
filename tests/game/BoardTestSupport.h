// Helpers of the board tests: a headless application whose resource manager holds the fixture
// manifest's images and fonts, the event queue, fatal data errors thrown, a fresh content folder
// for small level files, and a recording music interface.
#pragma once

#include "StubFont.h"
#include "ContentRoot.h"
#include "TestParticles.h"

#include <optional>

#include "game/LevelBoard.h"
#include "game/managers/UnitsManager.h"
#include "game/LevelData.h"
#include "game/NPlayer.h"
#include "game/Resources.h"
#include "game/interface/EffectsLayer.h"

#include "duzeze/appframework/app/AppBase.h"
#include "duzeze/appframework/graphics/Font.h"
#include "duzeze/appframework/resources/ResourceManager.h"
#include "duzeze/appframework/sound/MusicInterface.h"
#include "platform/win/MessageBox.h"
#include "tavro/EventsManager.h"
#include "tavro/CompleteEvent.h"
#include "tavro/FatalDataError.h"
#include "tavro/TagEvent.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace boardtest {

using testing_content::ContentRoot;

// The texts of the CompleteEvents delivered, by code.
class CompleteLog : public Kit::EventListener
{
public:
    std::vector<std::pair<int32_t, std::string>> entries;
    void OnEvent(Kit::Event* event) override
    {
        if (auto* complete = dynamic_cast<Kit::CompleteEvent*>(event))
            entries.emplace_back(event->type, complete->text);
    }
    int Count(int32_t code, const std::string& text) const
    {
        int n = 0;
        for (const auto& [type, tag] : entries)
            n += type == code && tag == text ? 1 : 0;
        return n;
    }
};

// Every event delivered, in order: (type, sender, tag text of a TagEvent, parameter 1).
struct RecordedEvent
{
    int32_t type;
    void* sender;
    std::string text;
    intptr_t param1 = 0;
};

class EventRecorder : public Kit::EventListener
{
public:
    std::vector<RecordedEvent> events;
    void OnEvent(Kit::Event* event) override
    {
        auto* tagged = dynamic_cast<Kit::TagEvent*>(event);
        events.push_back({event->type, event->sender, tagged ? tagged->text : std::string(), event->param1});
    }
    int Count(int32_t type) const
    {
        int n = 0;
        for (const auto& e : events)
            n += e.type == type ? 1 : 0;
        return n;
    }
};

// The task comets the board asks its effects layer for, in order.
class RecordingEffects : public Kit::EffectsLayer
{
public:
    struct Comet
    {
        std::string name;
        FPoint from;
        FPoint to;
    };
    std::vector<Comet> comets;
    void StartTaskComet(const std::string& name, FPoint from, FPoint to) override
    {
        comets.push_back({name, from, to});
    }
};

using testfont::StubFont;

// Loads the manifest's images as the application does and gives every font record a stub font.
class FixtureResources : public Kit::ResourceManager
{
public:
    using Kit::ResourceManager::ResourceManager;
    bool LoadFont(FontRes* res) override
    {
        res->mFont = new StubFont();
        return true;
    }
};

// Records the songs the player switches to.
class RecordingMusic : public Kit::MusicInterface
{
public:
    std::vector<Kit::SongId> played;
    void PlayMusic(Kit::SongId id, int, bool) override { played.push_back(id); }
    void SetSongVolume(Kit::SongId, double) override {}
    void FadeIn(Kit::SongId, int, double, bool) override {}
    void FadeOut(Kit::SongId, bool, double) override {}
    void FadeOutAll(bool, double) override {}
    bool IsPlaying(Kit::SongId) override { return false; }
};

// A passability row of the width: free ground ("1") everywhere.
inline std::string FreeRow(int width)
{
    return std::string(size_t(width), '1');
}

// The fixture every board test starts from. The working folder is a fresh copy of the fixture
// content; Level() writes a level file there and loads it.
class BoardFixture : public testing::Test
{
protected:
    std::filesystem::path root = ContentRoot::Fresh();
    std::unique_ptr<ContentRoot> cwd;
    std::unique_ptr<Kit::AppBase> app;
    RecordingMusic* music = new RecordingMusic();
    Kit::FatalDataErrorHook previousHook = nullptr;
    EventRecorder recorder;
    // The effects' textures are images of the application: they go before it.
    std::optional<testparticles::Installed> particles{std::in_place}; // the board's effects play the shipped files

    BoardFixture()
    {
        std::filesystem::copy(std::filesystem::path(QUORVALE_TEST_DATA) / "board", root,
                              std::filesystem::copy_options::recursive);
        cwd = std::make_unique<ContentRoot>(root);
        plat::SetMessageBoxHandler([](const std::string&, const std::string&, unsigned) { return plat::IDOK; });
        app = std::make_unique<Kit::AppBase>();
        app->mWidth = 1024;
        app->mHeight = 768;
        app->mMusicInterface = music;
        delete app->mResourceManager;
        app->mResourceManager = new FixtureResources(app.get());
        app->SetString("LINES_COLOR", L"^00ff00^");
        // The board's own tests run boards without a castle and add their workers themselves;
        // the workers' tests switch the staffing back on.
        Kit::UnitsManager::staffed = false;
        EXPECT_TRUE(app->mResourceManager->ParseManifestFile("manifest.xml")) << app->mResourceManager->GetErrorText();
        EXPECT_TRUE(app->mResourceManager->LoadResources("BOARD")) << app->mResourceManager->GetErrorText();
        new Kit::EventsManager();
        Kit::GetEventsManager()->AddListener(&recorder);
        previousHook = Kit::SetFatalDataErrorHook(&Kit::ThrowFatalDataError);
        Kit::Resources::SetInstance(Kit::MakeShared<Kit::Resources>());
        Kit::NPlayer* player = Kit::NPlayer::Instance();
        player->mTrackNumber = 0;
        player->mNextTrack = false;
        player->mCurrentSong = -1;
    }

    ~BoardFixture() override
    {
        Kit::UnitsManager::staffed = true;
        gCurrentBoard = nullptr;
        Kit::Resources::ReleaseInstance();
        Kit::SetFatalDataErrorHook(previousHook);
        Kit::ReleaseEventsManager();
        Kit::NPlayer* player = Kit::NPlayer::Instance();
        player->mCurrentSong = -1;
        player->mTrackNumber = 0;
        player->mNextTrack = false;
        particles.reset();
        app.reset();
        plat::SetMessageBoxHandler(nullptr);
        cwd.reset();
    }

    // Starts a level as the level screen does: the event queue forgets its listeners (the
    // recorder listens again), then the board's Init.
    void InitBoard(Kit::LevelBoard& board, int columns, int rows, int level, Kit::SharedPtr<LevelData> data)
    {
        Kit::GetEventsManager()->Clear();
        Kit::GetEventsManager()->AddListener(&recorder);
        board.Init(columns, rows, level, std::move(data));
    }

    // Writes res/xml/levels/<name>.xml with the body below <root> and loads it.
    Kit::SharedPtr<LevelData> Level(const std::string& body, const std::string& name = "leveltest")
    {
        ContentRoot::Write("res/xml/levels/" + name + ".xml",
                           "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<root>\n" + body + "\n</root>\n");
        auto data = Kit::MakeShared<LevelData>();
        EXPECT_TRUE(data->Load(name));
        return data;
    }

    // The passabilities element of the rows.
    static std::string Rows(const std::vector<std::string>& rows)
    {
        std::string text = "<passabilities>";
        for (const auto& row : rows)
            text += "<row tiles=\"" + row + "\"/>";
        return text + "</passabilities>";
    }

    // A level body: settings, items and the passability rows.
    static std::string Body(const std::string& items, const std::vector<std::string>& rows,
                            const std::string& settings = "")
    {
        return "<settings bgimage_id=\"IMAGE_BG_TEST\" " + settings + "/>\n<items>" + items + "</items>\n" +
               Rows(rows);
    }

    static std::string Item(const std::string& name, int x, int y, const std::string& extra = "")
    {
        return "<item name=\"" + name + "\" x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) + "\" " +
               extra + "/>";
    }
};

} // namespace boardtest
