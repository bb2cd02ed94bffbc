// The surroundings of the valley tests: a fresh content folder with the board fixture's pictures
// and the tiny valley of tests/data/valley, an application with its widget tree and the test
// dialogs, the router and a real profile manager behind the recording game application, recorded
// sounds, and helpers that set up a player's results and build the valleys screen.
#pragma once

#include "dialogs/DialogManager.h"
#include "dialogs/NValleyField.h"
#include "dialogs/ProfileManager.h"
#include "dialogs/ValleysDlg.h"
#include "effects/NPyroEffect.h"
#include "game/NPlayer.h"
#include "game/Resources.h"
#include "game/managers/UnitsManager.h"
#include "tests/dialogs/FrontEndTestSupport.h"
#include "tests/game/ContentRoot.h"
#include "tests/game/FakeGameApp.h"
#include "tests/game/SoundFakes.h"
#include "tests/game/StubFont.h"
#include "tests/TestParticles.h"

#include "duzeze/appframework/app/AppBase.h"
#include "duzeze/appframework/raster/TriangleFill.h"
#include "duzeze/appframework/resources/ResourceManager.h"
#include "duzeze/appframework/sound/MusicInterface.h"
#include "duzeze/appframework/widgets/WidgetManager.h"
#include "platform/win/MessageBox.h"
#include "tavro/EventsManager.h"
#include "tavro/FatalDataError.h"
#include "tavro/NButton.h"
#include "tavro/XmlDialogManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace valleytest {

using testing_content::ContentRoot;

// Stub fonts for every font record; the groups unloaded are recorded.
class ValleyResources : public Kit::ResourceManager
{
public:
    using Kit::ResourceManager::ResourceManager;
    // Group names in the order of the calls. A group unloaded twice stands here twice.
    std::vector<std::string> unloaded;
    bool LoadFont(FontRes* res) override
    {
        // Each font record gets a stub object of its own and reports success, so a group that
        // lists fonts loads without a font file being read.
        res->mFont = new testfont::StubFont();
        return true;
    }
    void UnloadGroup(const std::string& group) override
    {
        // The name is noted before the base class does the real unloading, so a call is on record
        // even if the base call throws.
        unloaded.push_back(group);
        Kit::ResourceManager::UnloadGroup(group);
    }
};

// The constructor builds the application, its resources, the router and the profile manager; the
// destructor takes them down again in an order of its own. A test first sets the player's results
// with Finish, Stored and Unlock, then calls Open, and from there drives the returned field
// directly with Frames or mouse calls. Results set after Open come too late for a screen that has
// already been prepared.
class ValleyFixture : public testing::Test
{
protected:
    std::filesystem::path root = ContentRoot::Fresh();
    std::unique_ptr<ContentRoot> cwd;
    // Constructed in place, before the constructor's body runs. It is an optional so that the
    // destructor can end it while the application still exists.
    std::optional<testparticles::Installed> particles{std::in_place};
    std::unique_ptr<Kit::AppBase> app;
    // Handed to the application in the constructor. The fixture keeps the pointer only to read
    // what was started and does not delete it.
    frontendtest::SongRecorder* music = new frontendtest::SongRecorder();
    gametest::FakeSounds* sounds = new gametest::FakeSounds();
    ValleyResources* resources = nullptr;
    std::vector<std::string> soundNames; // names[id - 1]
    // Filled by the message sink set in the constructor, one entry for each text an effect
    // reports.
    std::vector<std::string> effectFailures;
    std::unique_ptr<Kit::XmlDialogManager> descriptions;
    std::unique_ptr<gametest::FakeGameApp> game;
    std::unique_ptr<Kit::ProfileManager> profiles;
    // A plain view of the router. The shared pointer in game->dialogManager holds it, so this
    // pointer is dead once that one is reset.
    Kit::DialogManager* router = nullptr;
    Kit::FatalDataErrorHook previousHook = nullptr;
    Kit::ValleysDlg* screen = nullptr; // built by Open, owned by the application once added

    // The order matters: content folder, application, resource manager, manifests, then the global
    // managers, and last the router and the profiles, which are hung into the game application.
    ValleyFixture()
    {
        namespace fs = std::filesystem;
        // The board's files go into an empty folder, so this copy needs no overwrite option. The
        // valley's files follow with overwriting on: where both have a file of the same name, the
        // valley's one stays.
        fs::copy(fs::path(QUORVALE_TEST_DATA) / "board", root, fs::copy_options::recursive);
        fs::copy(fs::path(QUORVALE_TEST_DATA) / "valley", root,
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        // The manifests below are named without a folder, so this has to come before they are
        // parsed.
        cwd = std::make_unique<ContentRoot>(root);
        // Answers every message box with OK at once, so a test run cannot stop at a window that
        // waits for a click.
        plat::SetMessageBoxHandler([](const std::string&, const std::string&, unsigned) { return plat::IDOK; });
        app = std::make_unique<Kit::AppBase>();
        app->mWidth = 1024;
        app->mHeight = 768;
        Kit::InitTriangleFillTable();
        // Both rectangles are equal, so drawing and window coordinates are the same and tests can
        // use one set of numbers.
        app->mWidgetManager->SetDrawAndWindowRects(Kit::Rect(0, 0, 1024, 768), Kit::Rect(0, 0, 1024, 768));
        app->mMusicInterface = music;
        // The application holds its resource manager by plain pointer. The one it made itself is
        // deleted here, or the assignment below would lose it.
        delete app->mResourceManager;
        resources = new ValleyResources(app.get());
        app->mResourceManager = resources;
        EXPECT_TRUE(resources->ParseManifestFile("manifest.xml")) << resources->GetErrorText();
        EXPECT_TRUE(resources->ParseManifestFile("valley_manifest.xml")) << resources->GetErrorText();
        EXPECT_TRUE(resources->LoadResources("BOARD")) << resources->GetErrorText();
        // The place in this list gives the sound's id: SND_FON is 1, SND_MENU_SCROLL is 8. Played
        // looks names up in the same list, so the ids registered and the ids counted cannot drift
        // apart.
        soundNames = {"SND_FON",           "SND_VALLEY_S_PART",      "SND_HAPPY",           "SND_VALLEY_S_FINAL",
                      "SND_VALLEY_ITEM_NEW", "SND_VALLEY_HACK_STONES", "SND_UPGRADE_COMPLETE", "SND_MENU_SCROLL"};
        std::map<std::string, int> ids;
        for (size_t i = 0; i < soundNames.size(); ++i)
            ids[soundNames[i]] = int(i + 1);
        gametest::RegisterSounds(*app, ids);
        app->mSoundManager = sounds;
        // The expected texts in the tests are put together from these strings, the colour marks
        // included. A changed string here changes what the tooltip and ribbon tests have to
        // expect.
        for (const auto& [id, text] : std::map<std::string, std::wstring>{
                 {"GAME_ROAD_BLOCKED", L"Road blocked"}, {"GAME_SCULPTURE_INPROGRESS", L"in progress"},
                 {"VALLEY_SCORE", L"Score: "}, {"VALLEY_EXPERT_RIBBON", L"Expert!"}, {"VALLEY_NEW_RIBBON", L"New:"},
                 {"HEAD_COLOR", L"^ffff00^"}, {"LINES_COLOR", L"^00ff00^"}, {"HOUSE_A_NEW", L"Mill"},
                 {"HOUSE_A_NEWER", L"Great mill"}, {"HOUSE_B_NEW", L"Bakery"}, {"HOUSE_C_SITE", L"Site"},
                 {"BRIDGE_A", L"Old bridge"}, {"HOUSE_B", L"Ruined house"}, {"VALLEY_BRIDGE_BROKEN", L"Broken"}, {"RELIC_A", L"Relic"}, {"SCULPTURE_1", L"Statue one"},
                 {"SCULPTURE_2", L"Statue two"}, {"LEGATE", L"Legate"}, {"TREE", L"Tree"}})
            app->SetString(id, text);
        // The sink captures this fixture, so the destructor has to clear it before the fixture is
        // gone.
        Kit::NPyroEffect::messageSink = [this](const std::string& text) { effectFailures.push_back(text); };
        Kit::NPyroEffect::ForgetShownFailures();
        // A fatal data error becomes an exception that fails the test. The hook found here is kept
        // and put back at the end.
        previousHook = Kit::SetFatalDataErrorHook(&Kit::ThrowFatalDataError);
        // The pointer is not kept. The destructor gives the object up through
        // ReleaseEventsManager.
        new Kit::EventsManager();
        Kit::Resources::SetInstance(Kit::MakeShared<Kit::Resources>());
        Kit::UnitsManager::staffed = true;
        ResetPlayer();
        // Read from the test data by its full path, not from the copied content folder.
        descriptions = std::make_unique<Kit::XmlDialogManager>(app.get(), std::string(QUORVALE_TEST_DATA) +
                                                                              "/frontend/router.xml");
        game = std::make_unique<gametest::FakeGameApp>();
        profiles = std::make_unique<Kit::ProfileManager>();
        // 41 entries, index 0 to 40, so a level number from 1 to 40 is its own index in Unlock.
        profiles->mAchievements.assign(41, {});
        router = new Kit::DialogManager(app.get());
        game->dialogManager = Kit::SharedPtr<Kit::DialogManager>(router);
        game->profileManager = profiles.get();
    }

    // Takes things down from the outside in: router, dialogs, game application and profiles,
    // global managers, then the application, and the content folder last.
    ~ValleyFixture() override
    {
        game->dialogManager.Reset();
        // Walks over a copy of the map, because killing a dialog may take its entry out of the
        // application's map and break an iterator into it.
        for (auto& entry : std::map<std::string, Kit::Dialog*>(app->mDialogMap))
            app->KillDialog(entry.second);
        // Killed dialogs are deleted only when flushed. This happens here, while the managers they
        // may still use exist.
        app->FlushDeletedWidgets();
        // The global may still point at the field of a screen that has just been deleted.
        gCurrentBoard = nullptr;
        game.reset();
        profiles.reset();
        descriptions.reset();
        Kit::Resources::ReleaseInstance();
        Kit::ReleaseEventsManager();
        Kit::SetFatalDataErrorHook(previousHook);
        Kit::NPyroEffect::messageSink = nullptr;
        ResetPlayer();
        particles.reset();
        app.reset();
        plat::SetMessageBoxHandler(nullptr);
        cwd.reset();
    }

    // The player is a single instance that outlives a fixture, so its state is cleared before and
    // after each test. With song -1 and no background name, the next Prepare starts its music
    // afresh.
    static void ResetPlayer()
    {
        Kit::NPlayer* player = Kit::NPlayer::Instance();
        player->mCurrentSong = -1;
        player->mMenu = player->mRepeat = player->mNextTrack = false;
        player->mBackgroundInstance = nullptr;
        player->mBackgroundName.clear();
        player->mLoopedSounds.clear();
    }

    // ----- the player -----
    // Levels 1 to count finished; those listed as expert with state 2, each scored 100.
    void Finish(int count, const std::set<int>& expert = {}, int score = 0)
    {
        // Starts from the record already there, so only state and score change. The score is the
        // third argument, 0 unless given: Finish(5, {}, 250) makes a total of 1250. Levels above
        // count are left alone, even when they are listed as expert.
        for (int n = 1; n <= count; ++n) {
            Kit::LevelRecord record = profiles->mProfile.GetRecord(n);
            record.SetState(expert.count(n) ? 2 : 1);
            record.SetScore(score);
            profiles->mProfile.SetRecord(n, record);
        }
    }
    // The progress summary as the map stored it.
    void Stored(int finished, std::array<uint32_t, 4> expert = {})
    {
        // Changes the summary only, not the level records. Finish(1) with Stored(0) therefore
        // leaves one finished level that the summary does not know yet, which is what the reveal
        // tests start from.
        profiles->mProfile.SetFinishedCount(uint32_t(finished));
        for (int e = 0; e < 4; ++e)
            profiles->mProfile.SetExpertCount(e, expert[size_t(e)]);
    }
    void Unlock(int level, const std::string& base, const std::string& newer)
    {
        // Pairs add up: several calls for one level give it several replacements. The level must
        // lie within the 41 entries made in the constructor.
        profiles->mAchievements[size_t(level)].push_back(Kit::AchievementPair{base, newer});
    }

    // ----- the screen -----
    // The valleys screen built and prepared as the router does, without the fade.
    Kit::NValleyField& Open(int mode, bool expert = false)
    {
        // Overwrites the pointer to an earlier screen, so a test that opens twice releases the
        // first one before.
        screen = new Kit::ValleysDlg(app.get(), mode, expert);
        screen->Prepare();
        router->Push(Kit::DialogKind::Valleys, screen);
        screen->OnBecameCurrent();
        app->AddDialog(screen);
        // The field exists from Prepare until the screen's Release, which sets mField to null. The
        // reference must not be used after that.
        return *screen->mField;
    }
    // Frame steps of 10 ms each.
    static void Frames(Kit::NValleyField& field, int count)
    {
        for (int i = 0; i < count; ++i)
            field.OnUpdateFraction(1.0f);
    }

    int Played(const std::string& name) const { return sounds->Played(soundNames, name); }

    static Kit::SharedPtr<Kit::LevelItem> Item(Kit::NValleyField& field, const std::string& name)
    {
        return field.FindItemByName(name);
    }
    // The texts of the ribbons the field holds, in slot order.
    static std::vector<std::wstring> Ribbons(Kit::NValleyField& field);
    // Steps until the named signal of the reveal has fired.
    static void RunUntilFired(Kit::NValleyField& field, const std::string& name, int limit = 1000)
    {
        // A signal counts as fired once its name has left the queue. A name that was not queued at
        // all therefore returns at once. The default limit of 1000 steps is 10 s of the field's
        // time.
        for (int i = 0; i < limit; ++i) {
            const auto& queue = field.signals->signalNames;
            if (std::find(queue.begin(), queue.end(), name) == queue.end())
                return;
            Frames(field, 1);
        }
        ADD_FAILURE() << name << " never fired";
    }
};

} // namespace valleytest

#include "game/interface/RibbonTip.h"

namespace valleytest {

// Defined down here because the dynamic_cast needs the complete RibbonTip type, and inline because
// more than one test file includes this header.
inline std::vector<std::wstring> ValleyFixture::Ribbons(Kit::NValleyField& field)
{
    std::vector<std::wstring> texts;
    // The moving items come first, then those still waiting. Items of other kinds are skipped.
    for (auto* list : {&field.movingItems.items, &field.movingItems.pending})
        for (Kit::IMoveItem* item : *list)
            if (auto* ribbon = dynamic_cast<Kit::RibbonTip*>(item))
                texts.push_back(ribbon->text);
    return texts;
}

} // namespace valleytest
