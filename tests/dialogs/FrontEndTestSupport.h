// The surroundings of the front-end tests: the source tree as the program's folder (manifest,
// strings, scripts), an application with its widget tree, a dialogs file of the tests, the
// recording game application with the router and the player data, and recorded music and sounds.
#pragma once

#include "dialogs/DialogManager.h"
#include "dialogs/NDialog.h"
#include "dialogs/ProfileManager.h"
#include "game/NPlayer.h"
#include "tests/game/FakeGameApp.h"
#include "tests/game/SoundFakes.h"

#include "duzeze/appframework/app/AppBase.h"
#include "duzeze/appframework/graphics/MemoryImage.h"
#include "duzeze/appframework/raster/TriangleFill.h"
#include "duzeze/appframework/resources/ResourceManager.h"
#include "duzeze/appframework/sound/MusicInterface.h"
#include "duzeze/appframework/widgets/ButtonWidget.h"
#include "duzeze/appframework/widgets/WidgetManager.h"
#include "platform/win/MessageBox.h"
#include "tavro/EventsManager.h"
#include "tavro/XmlDialogManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace frontendtest {

// Songs that play until stopped; every fade-out stops them all.
class SongRecorder : public Kit::MusicInterface
{
public:
    std::set<Kit::SongId> playing;
    std::vector<Kit::SongId> started;
    void PlayMusic(Kit::SongId id, int, bool) override
    {
        playing.insert(id);
        started.push_back(id);
    }
    void FadeOutAll(bool, double) override { playing.clear(); }
    void FadeOut(Kit::SongId id, bool, double) override { playing.erase(id); }
    bool IsPlaying(Kit::SongId id) override { return playing.count(id) > 0; }
};

class FrontEnd : public ::testing::Test
{
protected:
    std::filesystem::path previousFolder = std::filesystem::current_path();
    Kit::AppBase app;
    SongRecorder* music = new SongRecorder();
    gametest::FakeSounds* soundManager = new gametest::FakeSounds();
    std::vector<std::string> soundNames; // by sound id
    std::vector<std::string> boxes;
    std::unique_ptr<Kit::XmlDialogManager> descriptions;
    gametest::FakeGameApp game;
    Kit::ProfileManager profiles;
    Kit::DialogManager* router = nullptr;

    explicit FrontEnd(const std::string& dialogsFile = "router.xml")
    {
        std::filesystem::current_path(QUORVALE_SOURCE_DIR);
        app.mWidth = 1024;
        app.mHeight = 768;
        Kit::InitTriangleFillTable(); // as the game application does for the skewed pictures
        app.mWidgetManager->SetDrawAndWindowRects(Kit::Rect(0, 0, 1024, 768), Kit::Rect(0, 0, 1024, 768));
        app.mMusicInterface = music;
        app.LoadStringTable();
        app.mResourceManager->ParseManifestFile("res\\xml\\resources.xml");
        app.mResourceManager->LoadResources("INIT");
        // The blast screen's field needs its pictures.
        app.mResourceManager->LoadResources("BLAST");
        // Every sound of the manifest gets an id, and the sound manager records what is played.
        app.mSoundManager = soundManager;
        for (const auto& [name, record] : app.mResourceManager->GetSoundMap()) {
            static_cast<Kit::ResourceManager::SoundRes*>(record.get())->mSoundId.store(int(soundNames.size()));
            soundNames.push_back(name);
        }
        plat::SetMessageBoxHandler([this](const std::string&, const std::string& text, unsigned) {
            boxes.push_back(text);
            return plat::IDOK;
        });
        ResetPlayer();
        new Kit::EventsManager();
        descriptions = std::make_unique<Kit::XmlDialogManager>(&app, std::string(QUORVALE_TEST_DATA) + "/frontend/" + dialogsFile);
        router = new Kit::DialogManager(&app);
        game.dialogManager = Kit::SharedPtr<Kit::DialogManager>(router);
        game.profileManager = &profiles;
    }
    ~FrontEnd() override
    {
        // The screens and popups go with the application; the router first.
        game.dialogManager.Reset();
        for (auto& entry : std::map<std::string, Kit::Dialog*>(app.mDialogMap))
            app.KillDialog(entry.second);
        app.FlushDeletedWidgets();
        plat::SetMessageBoxHandler(nullptr);
        ResetPlayer();
        Kit::ReleaseEventsManager();
        std::filesystem::current_path(previousFolder);
    }

    static void ResetPlayer()
    {
        Kit::NPlayer* player = Kit::NPlayer::Instance();
        player->mCurrentSong = -1;
        player->mMenu = player->mRepeat = player->mNextTrack = false;
        player->mBackgroundInstance = nullptr;
        player->mBackgroundName.clear();
        player->mLoopedSounds.clear();
    }

    Kit::WidgetManager& Tree() { return *app.mWidgetManager; }

    // Steps the screen fade (as the frames do) until no fade runs.
    void FinishFades(int limit = 200)
    {
        for (int i = 0; i < limit && Tree().mFadeTweener.GetTweenCount() > 0; ++i)
            Tree().mFadeTweener.Step(10);
    }
    // Steps until the picture is black (the switch has happened).
    void FinishFadeIn(int limit = 200)
    {
        for (int i = 0; i < limit && !Tree().mFadeTweener.HasTween(router->GetFadeOut()); ++i)
            Tree().mFadeTweener.Step(10);
    }

    // Drops the screen the router is about to bring, with its fade (for requests whose screen
    // the test does not bring in).
    void CancelNextScreen()
    {
        delete router->mNextDialog;
        router->mNextDialog = nullptr;
        router->mNextKind = Kit::DialogKind::None;
        router->mPendingChange = Kit::DialogKind::None;
        Tree().mFadeTweener.RemoveAllTweens();
        Tree().mFadeAlpha = 0.0f;
    }

    // How often the sound was started.
    int Count(const std::string& sound) const
    {
        const auto at = std::find(soundNames.begin(), soundNames.end(), sound);
        if (at == soundNames.end())
            return 0;
        const std::string prefix = "Play " + std::to_string(at - soundNames.begin()) + "#";
        return int(std::count_if(soundManager->log.begin(), soundManager->log.end(),
                                 [&](const std::string& line) { return line.rfind(prefix, 0) == 0; }));
    }

    // The position of the widget in the tree's top level, -1 when absent.
    int TreeIndex(const Kit::Widget* widget)
    {
        int i = 0;
        for (Kit::Widget* child : Tree().mChildren) {
            if (child == widget)
                return i;
            ++i;
        }
        return -1;
    }

    // The screen image as the frame draws the tree: every widget over a black canvas.
    std::vector<uint32_t> DrawTree()
    {
        Kit::MemoryImage canvas;
        canvas.CreateBlank(1024, 768);
        std::vector<uint32_t> black(1024 * 768, 0xFF000000u);
        canvas.SetPixels(black.data(), 1024, 768, true);
        Kit::Image* screen = Tree().mScreenImage;
        Tree().mScreenImage = &canvas;
        Tree().InvalidateTree();
        Tree().DrawFrame();
        Tree().mScreenImage = screen;
        return std::vector<uint32_t>(canvas.GetPixels(), canvas.GetPixels() + 1024 * 768);
    }
    // How many of the picture's opaque pixels show unchanged on the screen drawn at (x, y), and
    // how many opaque pixels it has.
    static std::pair<int, int> PictureShown(const std::vector<uint32_t>& screen, Kit::Image* picture, int x, int y)
    {
        auto* image = dynamic_cast<Kit::MemoryImage*>(picture);
        if (!image)
            return {0, 0};
        const uint32_t* bits = image->GetPixels();
        int shown = 0, opaque = 0;
        for (int py = 0; py < image->GetHeight(); ++py)
            for (int px = 0; px < image->GetWidth(); ++px) {
                const uint32_t pixel = bits[py * image->GetWidth() + px];
                if (pixel >> 24 != 0xFFu)
                    continue;
                ++opaque;
                shown += screen[size_t((y + py) * 1024 + x + px)] == pixel ? 1 : 0;
            }
        return {shown, opaque};
    }

    template <class T>
    static T& Control(Kit::NDialog& dialog, const std::string& id)
    {
        return dynamic_cast<T&>(*dialog.FindControl(id));
    }
    // Clicks a button of the dialog as a release over it does.
    static void Click(Kit::NDialog& dialog, const std::string& id)
    {
        dialog.OnButtonClicked(&Control<Kit::ButtonWidget>(dialog, id));
    }
    // Presses a control of the dialog: "Escape" and "Enter" are those keys, anything else the id
    // of a button to click.
    static void Press(Kit::NDialog& dialog, const std::string& control)
    {
        if (control == "Escape")
            dialog.OnKeyDown(27);
        else if (control == "Enter")
            dialog.OnKeyDown(13);
        else
            Click(dialog, control);
    }

    // Where the player is: "quit" once the application shuts down; during a screen change the
    // screen it brings ("to MapMenu", "to level 7", "replay level 7"); otherwise the dialog on top
    // of the router's stack ("level" for a running level).
    std::string Where() const
    {
        if (app.IsShuttingDown())
            return "quit";
        if (router->mPendingChange != Kit::DialogKind::None) {
            if (router->mPendingChange == Kit::DialogKind::Level)
                return (router->mReplayMarker == 2 ? "replay level " : "to level ") + std::to_string(router->mLevelIndex);
            return "to " + (router->mNextDialog ? router->mNextDialog->GetDialogName() : std::string("nothing"));
        }
        if (router->GetStackSize() == 0)
            return "nothing";
        const Kit::NDialog* top = router->GetStackDialog(router->GetStackSize() - 1);
        return top ? top->mName : "level";
    }
};

} // namespace frontendtest
