// The game's player: the end-of-song rules and song changes (seen through a recording music
// interface), the background loop and named loops (on a recording sound manager and on the real
// one), and a failing one-shot sound.
#include "game/NPlayer.h"

#include "FakeGameApp.h"
#include "SoundFakes.h"

#include "duzeze/appframework/app/AppBase.h"
#include "duzeze/appframework/resources/ResourceManager.h"
#include "duzeze/appframework/sound/DSoundManager.h"
#include "duzeze/appframework/sound/SoundInstance.h"
#include "duzeze/appframework/sound/SoundManager.h"
#include "platform/sys/Clock.h"
#include "platform/win/MessageBox.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using gametest::Calls;
using gametest::FakeSounds;
using gametest::RegisterSounds;
// Built from the float 0.02f because the recorded speeds pass through double and std::to_string,
// which prints six decimals: "0.020000".
const std::string kSpeed = std::to_string(double(0.02f));

// Writes the music calls down as text, in order, so that a test can compare whole sequences
// including their arguments.
class RecordingMusic : public Kit::MusicInterface
{
public:
    Calls calls;
    // Filled and emptied by the tests alone. PlayMusic doesn't add to it, so a song counts as
    // ended unless a test inserts its id.
    std::set<Kit::SongId> playing;

    void PlayMusic(Kit::SongId id, int offset, bool noLoop) override
    {
        calls.push_back("PlayMusic " + std::to_string(id) + " " + std::to_string(offset) + " " + (noLoop ? "true" : "false"));
    }
    void SetSongVolume(Kit::SongId id, double v) override
    {
        calls.push_back("SetSongVolume " + std::to_string(id) + " " + std::to_string(v));
    }
    void FadeIn(Kit::SongId id, int offset, double speed, bool noLoop) override
    {
        calls.push_back("FadeIn " + std::to_string(id) + " " + std::to_string(offset) + " " + std::to_string(speed) +
                        " " + (noLoop ? "true" : "false"));
    }
    void FadeOut(Kit::SongId id, bool stop, double speed) override
    {
        calls.push_back("FadeOut " + std::to_string(id) + " " + (stop ? "true" : "false") + " " + std::to_string(speed));
    }
    void FadeOutAll(bool stop, double speed) override
    {
        calls.push_back(std::string("FadeOutAll ") + (stop ? "true" : "false") + " " + std::to_string(speed));
    }
    // Queries are not logged, so polling by the player leaves no trace in the expected lists.
    bool IsPlaying(Kit::SongId id) override { return playing.count(id) > 0; }
};

class NPlayerTest : public ::testing::Test
{
protected:
    Kit::AppBase app;
    // The fades of a repeated song and of stopping go through the game application.
    gametest::FakeGameApp game;
    // Kept under its concrete type so that tests can reach the log and the set of playing songs,
    // while the application sees the plain interface.
    RecordingMusic* music = new RecordingMusic();
    FakeSounds* sounds = new FakeSounds();
    Kit::NPlayer player;

    void SetUp() override
    {
        app.mMusicInterface = music;
        app.mSoundManager = sounds;
        // The names map to the ids seen in the sound log. The id -1 marks a name that is known but
        // has no loaded sound.
        RegisterSounds(app, {{"SND_FON", 3}, {"SND_RAIN", 4}, {"SND_AXE", 5}, {"SND_UNLOADED", -1}});
    }
    // Returns the log and leaves it empty, so a check sees just the calls made since the previous
    // take.
    Calls TakeMusic() { return std::exchange(music->calls, {}); }
    Calls TakeSounds() { return std::exchange(sounds->log, {}); }
};

// The expected calls for a change of song. A negative "from" means that no song was current, and
// the fade-out is left out: Switch(-1, 0) has three entries, Switch(0, 1) has four.
Calls Switch(int from, int to)
{
    Calls c;
    if (from >= 0)
        c.push_back("FadeOut " + std::to_string(from) + " true " + kSpeed);
    c.push_back("PlayMusic " + std::to_string(to) + " 0 true");
    // The volume drops to 0 before the fade-in, so the new song rises from silence.
    c.push_back("SetSongVolume " + std::to_string(to) + " 0.000000");
    c.push_back("FadeIn " + std::to_string(to) + " -1 " + kSpeed + " true");
    return c;
}

TEST_F(NPlayerTest, TheEndOfASongFollowsTheFirstFlagSet)
{
    player.PlayMenuMusic();
    EXPECT_EQ(TakeMusic(), Switch(-1, 0));
    music->playing.insert(0);
    player.UpdateMusic();
    EXPECT_TRUE(TakeMusic().empty()) << "still playing";
    music->playing.clear();
    // With the menu flag set by PlayMenuMusic, all three flags are now up, and the result shows
    // which one wins.
    player.mRepeat = player.mNextTrack = true;
    player.UpdateMusic();
    EXPECT_EQ(TakeMusic(), Switch(0, 0)) << "the menu flag comes first and stays set";
    EXPECT_TRUE(player.mMenu);

    player.mMenu = false;
    player.UpdateMusic();
    // Repeating fades the same song in again without a FadeOut or PlayMusic, unlike the menu case,
    // which goes through a full change from song 0 to song 0.
    EXPECT_EQ(TakeMusic(), (Calls{"SetSongVolume 0 0.000000", "FadeIn 0 -1 " + kSpeed + " true"})) << "repeat";

    player.mRepeat = false;
    // 4 is the last track. The next one wraps to 1 and not to 0, which is the menu song.
    player.mTrackNumber = 4;
    player.UpdateMusic();
    EXPECT_EQ(TakeMusic(), Switch(0, 1)) << "next track after 4 is 1";
    EXPECT_EQ(player.mCurrentSong, 1);

    player.mNextTrack = false;
    // With no flag set the ended song stays current and nothing is started. The next update meets
    // the same state again and acts as soon as a flag is up.
    player.UpdateMusic();
    EXPECT_TRUE(TakeMusic().empty());
    EXPECT_EQ(player.mCurrentSong, 1) << "kept, and tested again at the next update";
    player.mNextTrack = true;
    player.UpdateMusic();
    EXPECT_EQ(TakeMusic(), Switch(1, 2));
    // The recorder's set is still empty, so the player reports silence although it has just
    // started song 2. The answer comes from the music interface, not from the player's own state.
    EXPECT_FALSE(player.IsMusicPlaying());
}

TEST_F(NPlayerTest, StopMusicClearsTheFlagsAndFadesAllOut)
{
    player.mRepeat = true;
    player.PlayMenuMusic();
    player.mNextTrack = true;
    // Drops the calls of starting the menu song, so that the next take holds those of StopMusic
    // alone.
    TakeMusic();
    player.StopMusic();
    EXPECT_FALSE(player.mMenu || player.mRepeat || player.mNextTrack);
    EXPECT_EQ(player.mCurrentSong, -1);
    EXPECT_EQ(TakeMusic(), (Calls{"FadeOutAll true " + kSpeed}));
    // With the flags cleared and the current song at -1, an update must not start anything.
    player.UpdateMusic();
    EXPECT_TRUE(TakeMusic().empty());
}

TEST_F(NPlayerTest, BackgroundLoop)
{
    player.SetBackgroundSound("SND_FON");
    // A log entry reads sound id, instance number, loop or once, and held or auto. Instance
    // numbers run on across sounds, so the third start below is 4#2.
    EXPECT_EQ(TakeSounds(), (Calls{"Play 3#0 loop held"}));
    player.SetBackgroundSound("SND_FON");
    EXPECT_TRUE(TakeSounds().empty()) << "the same loop plays on";
    // Stopped behind the player's back: released and replaced.
    sounds->StopAllSounds();
    TakeSounds();
    player.SetBackgroundSound("SND_FON");
    // The dead instance is released before its replacement starts. Comparing the name alone would
    // have kept a silent loop here.
    EXPECT_EQ(TakeSounds(), (Calls{"Release 3#0", "Play 3#1 loop held"}));
    player.SetBackgroundSound("SND_RAIN");
    EXPECT_EQ(TakeSounds(), (Calls{"Release 3#1", "Play 4#2 loop held"}));
    EXPECT_EQ(player.mBackgroundName, "SND_RAIN");
    player.SetBackgroundSound("SND_NOT_THERE");
    // An unknown name still ends the running loop. Nothing replaces it, and the instance pointer
    // becomes null.
    EXPECT_EQ(TakeSounds(), (Calls{"Release 4#2"}));
    EXPECT_EQ(player.mBackgroundInstance, nullptr);
}

TEST_F(NPlayerTest, NamedLoopsStopOldestFirst)
{
    player.StartLoopSound("SND_RAIN", true);
    // The same name may loop more than once. The two starts give two entries, and one
    // StopLoopSound ends one of them, the older 4#0.
    player.StartLoopSound("SND_RAIN", true);
    player.StartLoopSound("SND_NOT_THERE", true);
    EXPECT_EQ(TakeSounds(), (Calls{"Play 4#0 loop held", "Play 4#1 loop held"}));
    player.StopLoopSound("SND_RAIN");
    EXPECT_EQ(TakeSounds(), (Calls{"Release 4#0"}));
    ASSERT_EQ(player.mLoopedSounds.size(), 1u);
    player.StopLoopSound("SND_NOT_THERE");
    player.PlaySound("SND_NOT_THERE");
    EXPECT_TRUE(TakeSounds().empty()) << "unknown names are silent";
}

TEST_F(NPlayerTest, StopAllSoundsReleasesTheBackgroundOnlyWhilePlaying)
{
    player.SetBackgroundSound("SND_FON");
    player.StartLoopSound("SND_RAIN", true);
    player.StartLoopSound("SND_AXE", true);
    TakeSounds();
    player.StopAllSounds();
    // The background goes first, then the named loops in the order they were started, and the
    // manager's own stop comes last.
    EXPECT_EQ(TakeSounds(), (Calls{"Release 3#0", "Release 4#1", "Release 5#2", "StopAllSounds"}));
    EXPECT_TRUE(player.mLoopedSounds.empty());

    player.SetBackgroundSound("SND_FON");
    player.StartLoopSound("SND_RAIN", true);
    // Both loops are stopped directly on their instances, without the player knowing. The named
    // loop is still released, the background is not.
    player.mBackgroundInstance->Stop();
    player.mLoopedSounds[0].mInstance->Stop();
    TakeSounds();
    player.StopAllSounds();
    EXPECT_EQ(TakeSounds(), (Calls{"Release 4#4", "StopAllSounds"}));
    EXPECT_NE(player.mBackgroundInstance, nullptr) << "a stopped background loop is left alone";
}

TEST(NPlayerRealManager, NamedLoopsOutliveTheManagersStopAndSweep)
{
    plat::ManualClock clock(uint64_t(1000000) * 1000);
    plat::SetClock(&clock);
    // The process id keeps test programs that run at the same time out of each other's directory.
    const std::string dir = "nplayer_" + std::to_string(::getpid());
    std::filesystem::create_directories(dir);
    {
        std::ofstream f(dir + "/loop.wav", std::ios::binary);
        const uint8_t wav[] = {'R', 'I', 'F', 'F', 44, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 16, 0, 0, 0, 1, 0,
                               1, 0, 0x44, 0xAC, 0, 0, 0x88, 0x58, 1, 0, 2, 0, 16, 0, 'd', 'a', 't', 'a', 8, 0, 0, 0,
                               1, 0, 2, 0, 3, 0, 4, 0};
        f.write(reinterpret_cast<const char*>(wav), sizeof wav);
    }
    {
        // The inner scope destroys the player and the application before the directory is removed
        // and the clock is taken away.
        Kit::AppBase app;
        // The window is a made-up non-null pointer; no real window stands behind it.
        app.mSoundManager = new Kit::DSoundManager(reinterpret_cast<plat::Window*>(uintptr_t(0x10)), false);
        // The path goes in without its extension, although the file on disk is loop.wav.
        ASSERT_TRUE(app.mSoundManager->LoadSound(0, dir + "/loop"));
        RegisterSounds(app, {{"SND_LOOP", 0}});
        Kit::NPlayer player;
        player.StartLoopSound("SND_LOOP", true);
        player.StartLoopSound("SND_LOOP", true);
        // The manager stops both instances while the player still holds pointers to them.
        app.mSoundManager->StopAllSounds();
        // The elapsed time and the 40 plays give the manager reason to reuse or sweep stopped
        // instances. The held ones must survive this, because the player releases them in the next
        // lines.
        clock.AdvanceMs(5000);
        for (int i = 0; i < 40; ++i) // channel searches and a sweep
            app.PlaySound(0, false);
        player.StopLoopSound("SND_LOOP");
        player.StopAllSounds();
        EXPECT_TRUE(player.mLoopedSounds.empty());
    }
    std::filesystem::remove_all(dir);
    // The clock is a local object, so the global pointer to it has to be reset before the test
    // returns.
    plat::SetClock(nullptr);
}

// A name of the manifest whose group is not loaded plays nothing, as an unknown one.
TEST_F(NPlayerTest, ASoundNotLoadedIsSilent)
{
    player.PlaySound("SND_UNLOADED");
    player.StartLoopSound("SND_UNLOADED", true);
    player.SetBackgroundSound("SND_UNLOADED");
    EXPECT_TRUE(TakeSounds().empty());
    EXPECT_TRUE(player.mLoopedSounds.empty());
    // The name isn't stored either, so a later call with a playable name is not mistaken for a
    // repeat.
    EXPECT_TRUE(player.mBackgroundName.empty());
}

TEST(NPlayerDeathTest, AnExceptionInPlaySoundEndsTheProgram)
{
    // In this style the child process runs the test program anew instead of going on from a plain
    // fork, which matters once threads exist.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            plat::SetMessageBoxHandler([](const std::string& caption, const std::string& text, unsigned) {
                // EXPECT_DEATH matches its pattern against stderr, so the handler prints caption
                // and text there. It also answers at once, where a real box would wait for a
                // click.
                std::fprintf(stderr, "[%s] %s\n", caption.c_str(), text.c_str());
                return plat::IDOK;
            });
            struct BrokenApp : Kit::AppBase
            {
                void PlaySound(int, bool) override { throw std::runtime_error("broken"); }
            } app;
            RegisterSounds(app, {{"SND_X", 2}});
            Kit::NPlayer().PlaySound("SND_X");
        },
        "\\[FATAL ERROR\\] Some exception on sound 'SND_X'");
}

TEST(NPlayerInstance, OnePlayerForTheProgram)
{
    Kit::NPlayer* p = Kit::NPlayer::Instance();
    ASSERT_NE(p, nullptr);
    // Compares addresses: a second call must return the same object and not an equal new one. The
    // tests above use players of their own, so this one still has its initial state.
    EXPECT_EQ(Kit::NPlayer::Instance(), p);
    EXPECT_EQ(p->mCurrentSong, -1);
    EXPECT_EQ(p->mTrackNumber, 0);
}

} // namespace
