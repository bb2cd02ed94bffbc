// Music through the streaming-music library: what the interface asks of the library (seen through
// a recording library installed as "bass.dll"), the fades, and a real run on our own library.
#include "appframework/AppTestSupport.h"

#include "duzeze/appframework/sound/BASS_INSTANCE.h"
#include "duzeze/appframework/sound/BassMusicInterface.h"
#include "platform/audio/MusicModuleExports.h"
#include "platform/audio/WaveOutVolume.h"
#include "platform/sys/ModuleTable.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using plat::BassBool;
using plat::BassHandle;

// Widening the float gives about 0.01999999955, slightly less than 0.02. Fifty steps therefore add
// up to just under 1.0, and a full fade needs a fifty-first update. The level numbers in the fade
// tests depend on this.
const double kGameSpeed = double(0.02f);

// What the recording library was asked, one line per call.
struct Recorder
{
    std::vector<std::string> calls;
    // State by handle as the fakes set it: 0 after a stop, 1 after a play, 3 after a pause.
    std::map<BassHandle, uint32_t> active;
    // Streams and tracker music draw from the same counter. It starts well above 0, because a
    // handle of 0 means that the load failed.
    BassHandle next = 100;
    bool tracker = false; // BASS_MusicLoad gives a handle
} gRec;

// The fakes are plain functions without a context argument, so they can reach the log only through
// the global recorder.
void Note(const std::string& s) { gRec.calls.push_back(s); }
std::string N(int64_t v) { return std::to_string(v); }

// The two init fakes differ in parameter count as well as in what they log. The version 1 fake
// also records the device.
BassBool FakeInit2(int32_t, uint32_t, uint32_t, plat::WindowHandle, const void*) { Note("init2"); return 1; }
BassBool FakeInit1(int32_t device, uint32_t, uint32_t, plat::WindowHandle) { Note("init1 " + N(device)); return 1; }
BassBool FakeFree() { Note("free"); return 1; }
BassBool FakeStop() { Note("bass-stop"); return 1; }
BassBool FakeStart() { Note("start"); return 1; }
uint32_t FakeSetConfig(uint32_t o, uint32_t v) { Note("config " + N(o) + " " + N(v)); return 1; }
BassBool FakeGlobal(int32_t a, int32_t b, int32_t c) { Note("global " + N(a) + " " + N(b) + " " + N(c)); return 1; }
BassBool FakeSetVolume(uint32_t v) { Note("volume " + N(v)); return 1; }
// Logged as "stop" with a handle, so that it can't be confused with "bass-stop", which halts the
// whole library.
BassBool FakeChannelStop(BassHandle h) { Note("stop " + N(h)); gRec.active[h] = 0; return 1; }
BassBool FakeChannelPlay(BassHandle h, BassBool r) { Note("play " + N(h) + " " + N(r)); gRec.active[h] = 1; return 1; }
BassBool FakeChannelPause(BassHandle h) { Note("pause " + N(h)); gRec.active[h] = 3; return 1; }
BassBool FakeAttributes(BassHandle h, int32_t f, int32_t l, int32_t p)
{
    // A change of level must pass exactly -1 and -101 for the other two values. Anything else is
    // logged as "attributes?", which matches no expected list and so fails the test.
    Note(f == -1 && p == -101 ? "level " + N(h) + " " + N(l) : "attributes?");
    return 1;
}
// The cast back to a signed number makes a sign-extended position print as negative, which the
// tracker test relies on.
BassBool FakePosition(BassHandle h, uint64_t p) { Note("pos " + N(h) + " " + N(int64_t(p))); return 1; }
BassBool FakeFlags(BassHandle h, uint32_t f) { Note("flags " + N(h) + " " + N(f)); return 1; }
// Polling is not logged, so the expected lists don't depend on how often the interface asks. A
// handle that was never played gets a new entry of 0 and so counts as stopped.
uint32_t FakeIsActive(BassHandle h) { return gRec.active[h]; }
// Takes one parameter more than the version 1 loader. Without the tracker switch it returns 0 and
// leaves the counter alone, so a failed load uses up no handle.
BassHandle FakeMusicLoad2(BassBool, const void*, uint32_t, uint32_t, uint32_t f, uint32_t)
{
    Note("music " + N(f));
    return gRec.tracker ? gRec.next++ : 0;
}
BassHandle FakeMusicLoad1(BassBool, const void*, uint32_t, uint32_t, uint32_t f)
{
    Note("music1 " + N(f));
    return gRec.tracker ? gRec.next++ : 0;
}
BassBool FakeMusicFree(BassHandle h) { Note("musicfree " + N(h)); return 1; }
// Logs the memory flag, offset, length and flags. "stream 1 0 10 0" is a stream from memory at
// offset 0, ten bytes long, with no flags.
BassHandle FakeStream(BassBool m, const void*, uint64_t o, uint64_t len, uint32_t f)
{
    Note("stream " + N(m) + " " + N(int64_t(o)) + " " + N(int64_t(len)) + " " + N(f));
    return gRec.next++;
}
BassBool FakeStreamFree(BassHandle h) { Note("streamfree " + N(h)); return 1; }
BassBool FakeAmplify(BassHandle h, uint32_t a, uint32_t v) { Note("amp " + N(h) + " " + N(a) + " " + N(v)); return 1; }

// The cast drops the signature. The interface calls through the type it expects for the detected
// version, so the fake installed under a name must have that very signature.
template <class F> plat::ModuleProc P(F* f) { return reinterpret_cast<plat::ModuleProc>(f); }

// Installs the recording library: version 2, or version 1 (no BASS_SetConfig) with or without
// BASS_SetGlobalVolumes.
void InstallRecorder(int version, bool globalVolumes = true)
{
    // The reset puts the handles back to 100 and turns the tracker switch off, so a test must set
    // that switch after this call.
    gRec = Recorder();
    // BASS_Init and BASS_MusicLoad are chosen by version, because their callers pass a different
    // number of arguments.
    std::map<std::string, plat::ModuleProc> fakes = {
        {"BASS_Init", version == 2 ? P(&FakeInit2) : P(&FakeInit1)},
        {"BASS_Free", P(&FakeFree)},
        {"BASS_Stop", P(&FakeStop)},
        {"BASS_Start", P(&FakeStart)},
        {"BASS_SetConfig", P(&FakeSetConfig)},
        {"BASS_SetGlobalVolumes", P(&FakeGlobal)},
        {"BASS_SetVolume", P(&FakeSetVolume)},
        {"BASS_ChannelStop", P(&FakeChannelStop)},
        {"BASS_ChannelPlay", P(&FakeChannelPlay)},
        {"BASS_ChannelPause", P(&FakeChannelPause)},
        {"BASS_ChannelSetAttributes", P(&FakeAttributes)},
        {"BASS_ChannelSetPosition", P(&FakePosition)},
        {"BASS_ChannelSetFlags", P(&FakeFlags)},
        {"BASS_ChannelIsActive", P(&FakeIsActive)},
        {"BASS_MusicLoad", version == 2 ? P(&FakeMusicLoad2) : P(&FakeMusicLoad1)},
        {"BASS_MusicFree", P(&FakeMusicFree)},
        {"BASS_StreamCreateFile", P(&FakeStream)},
        {"BASS_StreamFree", P(&FakeStreamFree)},
        {"BASS_MusicSetAttribute", P(&FakeAmplify)},
    };
    std::vector<plat::ModuleExport> exports;
    // The loop runs over the built-in exports and not over the fakes, so a name without a fake
    // keeps its real function and the binding still finds what it requires.
    for (const plat::ModuleExport& e : plat::BassLikeExports()) {
        // The missing name is what makes the binding choose version 1. It must go together with
        // the version 1 fakes chosen above.
        if (e.name == "BASS_SetConfig" && version == 1)
            continue;
        if (e.name == "BASS_SetGlobalVolumes" && !globalVolumes)
            continue;
        auto it = fakes.find(e.name);
        exports.push_back({e.name, it != fakes.end() ? it->second : e.proc});
    }
    plat::InstallModule("bass.dll", exports);
}

class BassMusic : public ::testing::Test
{
protected:
    // The process id keeps test processes that run side by side out of each other's files.
    std::string dir = "bassmusic_" + std::to_string(::getpid());
    std::unique_ptr<Kit::BassMusicInterface> music;

    void SetUp() override
    {
        // A directory with a dot in its name, holding a file without an extension, checks that the
        // dot is not taken for the start of one.
        fs::create_directories(dir + "/music.old");
        for (const char* name : {"song.ogg", "SONG.OGG", "theme.MOD", "theme", "music.old/intro", "other.wav"})
            std::ofstream(dir + "/" + name) << "0123456789";
    }
    void TearDown() override
    {
        // The interface goes first, because its destructor still calls the library to stop and
        // free it. The modules are put back after that.
        music.reset();
        plat::ResetModules();
        fs::remove_all(dir);
    }

    void Start(int version = 2, bool globalVolumes = true)
    {
        // The recorder must be installed before the interface is built, since the constructor
        // binds "bass.dll" and starts it. Those startup calls are then cleared, so a test sees
        // only its own.
        InstallRecorder(version, globalVolumes);
        music = std::make_unique<Kit::BassMusicInterface>(nullptr);
        gRec.calls.clear();
    }
    // Loads "song.ogg" under the id and returns its stream handle.
    BassHandle LoadStream(Kit::SongId id, const char* name = "song.ogg")
    {
        // The next handle is read before the load, which works because loading a stream takes
        // exactly one handle from the counter.
        const BassHandle h = gRec.next;
        EXPECT_TRUE(music->LoadMusic(id, dir + "/" + name));
        gRec.calls.clear();
        return h;
    }
    std::vector<std::string> Take()
    {
        auto c = std::move(gRec.calls);
        // A moved-from vector has an unspecified state, so it is cleared explicitly before the
        // fakes write to it again.
        gRec.calls.clear();
        return c;
    }
};

using Calls = std::vector<std::string>;

TEST_F(BassMusic, StartAndEndOfTheLibrary)
{
    InstallRecorder(2);
    {
        // A value other than the maximum is set first, so that a start which changed the volume
        // and did not put it back would show.
        plat::SetWaveOutVolume(40000);
        Kit::BassMusicInterface m(nullptr);
        EXPECT_EQ(Take(), (Calls{"init2", "config 0 2000", "start"}));
        EXPECT_EQ(plat::GetWaveOutVolume(), 40000u) << "the wave-out volume makes a round trip";
        plat::SetWaveOutVolume(65535);
    }
    // The block has ended, so these are the destructor's calls: stop the output, then free the
    // library.
    EXPECT_EQ(Take(), (Calls{"bass-stop", "free"}));
    InstallRecorder(1);
    { Kit::BassMusicInterface m(nullptr); }
    // Without BASS_SetConfig there is no config step between init and start.
    EXPECT_EQ(Take(), (Calls{"init1 -1", "start", "bass-stop", "free"}));
    // With the last interface gone, the shared binding must be released too.
    EXPECT_EQ(Kit::gBassInstance, nullptr);
}

TEST_F(BassMusic, UnknownIdsDoNothing)
{
    Start();
    music->PlayMusic(5);
    music->StopMusic(5);
    music->PauseMusic(5);
    music->ResumeMusic(5);
    music->UnloadMusic(5);
    music->FadeIn(5, -1, kGameSpeed, true);
    music->FadeOut(5, true, kGameSpeed);
    music->SetSongVolume(5, 0.5);
    music->SetSongVolumeLimit(5, 0.5);
    music->SetMusicAmplify(5, 1.0);
    music->Update();
    EXPECT_FALSE(music->IsPlaying(5));
    EXPECT_TRUE(Take().empty());
    // A missing file fails before the library is asked for anything, so the log stays empty.
    EXPECT_FALSE(music->LoadMusic(5, dir + "/missing.ogg"));
    EXPECT_TRUE(Take().empty());
}

TEST_F(BassMusic, ExtensionsChooseStreamOrTrackerMusic)
{
    Start();
    struct Case
    {
        const char* name;
        bool stream;
    };
    // Upper-case names are treated like lower-case ones, and a name without an extension counts as
    // tracker music. The streams come first, so they get ids 0 to 2.
    const Case cases[] = {{"song.ogg", true}, {"SONG.OGG", true}, {"other.wav", true}, {"theme.MOD", false},
                          {"theme", false}, {"music.old/intro", false}};
    int id = 0;
    for (const Case& c : cases) {
        const bool loaded = music->LoadMusic(id++, dir + "/" + c.name);
        const Calls calls = Take();
        ASSERT_EQ(calls.size(), 1u) << c.name;
        // Exactly one loader is tried for each file, with no fallback to the other. For tracker
        // music the expected flags are 0x204, printed as 516.
        EXPECT_EQ(calls[0], c.stream ? "stream 1 0 10 0" : "music " + N(0x204)) << c.name;
        EXPECT_EQ(loaded, c.stream) << c.name << ": our library has no tracker decoder";
    }
    // The three failed tracker loads leave no entry behind. The presence of id 0 is checked before
    // the index operator is used, as that would add an empty song for a missing id.
    EXPECT_EQ(music->mSongs.size(), 3u);
    ASSERT_TRUE(music->mSongs.count(0));
    EXPECT_NE(music->mSongs[0].mFileData, nullptr) << "a stream keeps its file";
}

TEST_F(BassMusic, TrackerMusicPlaysFromAnOrder)
{
    Start(1);
    // Set after Start, which resets the recorder. With it on, the tracker load gets handle 100 and
    // succeeds.
    gRec.tracker = true;
    ASSERT_TRUE(music->LoadMusic(0, dir + "/theme"));
    EXPECT_EQ(Take(), (Calls{"music1 4"}));
    EXPECT_EQ(music->mSongs[0].mFileData, nullptr) << "the buffer is freed at once";
    music->PlayMusic(0, 3, false);
    // Order 3 is sent with the top bit set, 0x80000003, which as a signed 32-bit number is
    // -2147483645. Tracker music is positioned before it is played, and play gets 0 so that it
    // does not restart and lose the position. A third argument of false means looping and gives
    // flags 4.
    EXPECT_EQ(Take(), (Calls{"level 100 100", "stop 100", "stop 100", "pos 100 " + N(int64_t(int32_t(0x80000003u))),
                             "flags 100 4", "play 100 0"}));
    music->FadeIn(0, -1, kGameSpeed, true);
    // With -1 as the position nothing is positioned: the song is simply played from its start, and
    // its flags are left as they were.
    EXPECT_EQ(Take(), (Calls{"stop 100", "level 100 100", "play 100 1"}));
    music->SetMusicAmplify(0, 0.5);
    EXPECT_EQ(Take(), (Calls{"amp 100 0 50"}));
}

TEST_F(BassMusic, ASecondLoadUnderAnIdKeepsTheFirstAndFreesTheNew)
{
    Start();
    const BassHandle first = LoadStream(0);
    EXPECT_TRUE(music->LoadMusic(0, dir + "/other.wav"));
    // The new stream is created first and freed once the id turns out to be taken, so the handles
    // are 100 and 101 and 101 is given back. The call still returns true, because a song is loaded
    // under that id.
    EXPECT_EQ(Take(), (Calls{"stream 1 0 10 0", "streamfree " + N(first + 1)}));
    EXPECT_EQ(music->mSongs[0].mStreamHandle, first);
}

TEST_F(BassMusic, PlayMusicRestartsAtTheLimitWithoutLoop)
{
    Start();
    const BassHandle h = LoadStream(0);
    music->PlayMusic(0, 0, true);
    // The volume goes to the song's limit, 1.0 by default, so the level is 100. An offset of 0
    // needs no position call.
    EXPECT_EQ(Take(), (Calls{"level " + N(h) + " 100", "stop " + N(h), "flags " + N(h) + " 0", "play " + N(h) + " 1"}));
    music->PlayMusic(0, 1000, false);
    // For a stream the position comes after play: play with 1 restarts it from the beginning,
    // which would undo an offset set earlier.
    EXPECT_EQ(Take(), (Calls{"level " + N(h) + " 100", "stop " + N(h), "flags " + N(h) + " 4", "play " + N(h) + " 1",
                             "pos " + N(h) + " 1000"}));
    EXPECT_TRUE(music->IsPlaying(0));
}

TEST_F(BassMusic, FadeInFromSilenceEndsOnTheFiftyFirstUpdate)
{
    Start();
    const BassHandle h = LoadStream(0);
    music->SetSongVolume(0, 0.0);
    music->FadeIn(0, -1, kGameSpeed, true);
    // The first level call is from SetSongVolume, the other four from FadeIn. The level is set
    // before play, so the song starts silent and not with a burst at the old volume.
    EXPECT_EQ(Take(), (Calls{"level " + N(h) + " 0", "stop " + N(h), "level " + N(h) + " 0", "flags " + N(h) + " 0",
                             "play " + N(h) + " 0"}));
    for (int n = 1; n <= 50; ++n) {
        music->Update();
        // Levels are cut down to whole numbers, not rounded. After one update the volume is
        // 0.01999999955, giving 1 and not 2; after fifty it is 0.99999998, giving 99.
        ASSERT_EQ(Take(), (Calls{"level " + N(h) + " " + N(2 * n - 1)})) << "update " << n;
    }
    music->Update();
    // The fifty-first step would pass 1.0, so the volume is held at the limit. The step then
    // becomes 0, which marks the song as having no fade.
    EXPECT_EQ(Take(), (Calls{"level " + N(h) + " 100"}));
    EXPECT_EQ(music->mSongs[0].mFade.fadeStep, 0.0);
    music->Update();
    EXPECT_TRUE(Take().empty()) << "no fade: the level is not set again";
}

TEST_F(BassMusic, FadeOutFromFullStopsOnTheFiftyFirstUpdate)
{
    Start();
    const BassHandle h = LoadStream(0);
    music->PlayMusic(0, 0, true);
    music->FadeOut(0, true, kGameSpeed);
    Take();
    for (int n = 1; n <= 50; ++n) {
        music->Update();
        // One call per update means that the level changes and the song is not stopped yet. After
        // fifty updates about 0.00000002 is left, still above zero.
        ASSERT_EQ(Take().size(), 1u) << "update " << n;
    }
    music->Update();
    // The volume falls below zero here and is set to exactly 0. The channel is stopped before its
    // level is changed.
    EXPECT_EQ(Take(), (Calls{"stop " + N(h), "level " + N(h) + " 0"}));
    EXPECT_EQ(music->mSongs[0].mFade.volume, 0.0);
}

TEST_F(BassMusic, FadeInStartsFromTheCurrentVolumeAndLimitsHold)
{
    Start();
    const BassHandle h = LoadStream(0);
    music->SetSongVolume(0, 0.6);
    music->FadeIn(0, -1, kGameSpeed, true);
    music->Update();
    music->Update();
    music->Update();
    std::vector<std::string> levels;
    // Keeps the number from each level call and drops the stop, flags and play calls in between.
    for (const std::string& c : Take())
        if (c.rfind("level ", 0) == 0)
            levels.push_back(c.substr(c.rfind(' ') + 1));
    // The first 60 is from SetSongVolume, the second from FadeIn, which keeps the current volume
    // instead of starting at zero. The updates reach just under 0.62, 0.64 and 0.66, cut down to
    // 61, 63 and 65.
    EXPECT_EQ(levels, (std::vector<std::string>{"60", "60", "61", "63", "65"}));

    music->SetSongVolume(0, 0.8);
    music->SetSongVolumeLimit(0, 0.5);
    // Lowering the limit below the current volume takes effect at once: 80 drops to 50 without
    // waiting for an update.
    EXPECT_EQ(Take(), (Calls{"level " + N(h) + " 80", "level " + N(h) + " 50"}));
    music->PlayMusic(0, 0, true);
    EXPECT_EQ(Take().front(), "level " + N(h) + " 50");
}

TEST_F(BassMusic, SilentSongsAndFadeOuts)
{
    Start();
    const BassHandle a = LoadStream(0);
    const BassHandle b = LoadStream(1);
    // A song at 0.0 without a fade is not faded out ...
    music->PlayMusic(0, 0, true);
    music->SetSongVolume(0, 0.0);
    // The song is still playing, but its volume is already 0 and no fade is under way, so this
    // request is ignored.
    music->FadeOut(0, true, kGameSpeed);
    Take();
    music->Update();
    EXPECT_TRUE(Take().empty());
    // ... but FadeOutAll stops it on the next update.
    music->FadeOutAll(true, kGameSpeed);
    music->Update();
    // One update is enough for both songs. The second was loaded but never played, and it is
    // stopped as well.
    EXPECT_EQ(Take(), (Calls{"stop " + N(a), "level " + N(a) + " 0", "stop " + N(b), "level " + N(b) + " 0"}));

    // Two song changes within one update: the song faded in by the first is faded out by the second.
    music->PlayMusic(0, 0, true);
    music->FadeOut(0, true, kGameSpeed);
    music->PlayMusic(1, 0, true);
    music->SetSongVolume(1, 0.0);
    // This gives the song a fade while its volume is still 0.0. That running fade is why the
    // fade-out on the next line is not ignored as in the first case; without it, the song would
    // keep playing silently.
    music->FadeIn(1, -1, kGameSpeed, true);
    music->FadeOut(1, true, kGameSpeed);
    Take();
    music->Update();
    const Calls calls = Take();
    // The first song is still fading in the same update and adds its own level call, so the stop
    // is searched for instead of comparing the whole list.
    EXPECT_NE(std::find(calls.begin(), calls.end(), "stop " + N(b)), calls.end());
}

TEST_F(BassMusic, GlobalVolumeByVersion)
{
    Start(2);
    music->SetVolume(0.35);
    // The same 0.35 becomes 35 through BASS_SetConfig and 14 through the older functions, so the
    // two scales must not be mixed.
    EXPECT_EQ(Take(), (Calls{"config 6 35", "config 5 35"}));
    // The old interface must go before the next Start. The binding is shared and counted, so a new
    // interface built while the old one lives would keep the version 2 binding instead of loading
    // the library just installed.
    music.reset();
    Start(1);
    music->SetVolume(0.35);
    EXPECT_EQ(Take(), (Calls{"global 14 14 14"}));
    music.reset();
    Start(1, false);
    music->SetVolume(0.35);
    EXPECT_EQ(Take(), (Calls{"volume 14"})) << "a library with only the output volume uses it";
}

TEST_F(BassMusic, PauseAllAndResumeAll)
{
    Start();
    const BassHandle a = LoadStream(0), b = LoadStream(1), c = LoadStream(2);
    music->PlayMusic(0, 0, true);
    music->PlayMusic(1, 0, true);
    music->PauseMusic(1);
    Take();
    music->PauseAllMusic();
    // Just the song that is playing gets paused. The second is paused already, and the third was
    // never started.
    EXPECT_EQ(Take(), (Calls{"pause " + N(a)}));
    music->ResumeAllMusic();
    // Resuming does not remember who paused a song, so the one paused by hand plays again too.
    // Play gets 0, which continues from the paused position.
    EXPECT_EQ(Take(), (Calls{"play " + N(a) + " 0", "play " + N(b) + " 0"}));
    EXPECT_FALSE(music->IsPlaying(2));
    (void)c;
}

TEST_F(BassMusic, UnloadFreesStreams)
{
    Start();
    const BassHandle a = LoadStream(0), b = LoadStream(1);
    music->UnloadMusic(0);
    // The stream is stopped before it is freed, and the other song is untouched. UnloadAllMusic
    // then deals only with what is left.
    EXPECT_EQ(Take(), (Calls{"stop " + N(a), "streamfree " + N(a)}));
    music->UnloadAllMusic();
    EXPECT_EQ(Take(), (Calls{"stop " + N(b), "streamfree " + N(b)}));
    EXPECT_TRUE(music->mSongs.empty());
}

TEST(BassMusicApp, UnmuteAppliesTheStoredMusicVolume)
{
    InstallRecorder(2);
    {
        Kit::AppBase app;
        // The pointer is handed to the application, and the test does not delete it.
        app.mMusicInterface = new Kit::BassMusicInterface(nullptr);
        app.SetMusicVolume(0.35);
        app.Mute();
        // Clearing after Mute leaves just the calls made by Unmute, which must send the volume set
        // earlier without being given it again.
        gRec.calls.clear();
        app.Unmute();
        const Calls calls = gRec.calls;
        EXPECT_EQ(calls, (Calls{"config 6 35", "config 5 35"}));
    }
    // This test has no fixture, so it puts the modules back itself, after the block has ended the
    // application.
    plat::ResetModules();
}

// A real run: songs load on one thread while another runs fades.
TEST(BassMusicThreads, LoadingWhileUpdating)
{
    const std::string dir = "bassthreads_" + std::to_string(::getpid());
    fs::create_directories(dir);
    {
        std::ofstream f(dir + "/tone.wav", std::ios::binary);
        // No recorder is installed in this test, so the built-in library gets the content and
        // needs a real WAV file, unlike the ten digits used by the fixture.
        const uint8_t head[] = {'R', 'I', 'F', 'F', 44, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ', 16, 0, 0, 0, 1, 0,
                                1, 0, 0x44, 0xAC, 0, 0, 0x88, 0x58, 1, 0, 2, 0, 16, 0, 'd', 'a', 't', 'a', 8, 0, 0, 0,
                                1, 0, 2, 0, 3, 0, 4, 0};
        f.write(reinterpret_cast<const char*>(head), sizeof head);
    }
    {
        Kit::BassMusicInterface m(nullptr);
        std::atomic<bool> done{false};
        // Two hundred loads go to twenty ids. The first twenty add songs, and the other 180 take
        // the path that frees the new stream again, while the main thread walks the same songs.
        std::thread loader([&] {
            for (int i = 0; i < 200; ++i)
                m.LoadMusic(i % 20, dir + "/tone.wav");
            done = true;
        });
        for (int i = 0; i < 10000; ++i) {
            m.Update();
            // Restarting a fade now and then gives Update something to change. An id that is not
            // loaded yet is simply ignored, so the threads need no starting order.
            if (i % 100 == 0) {
                m.SetSongVolume(i % 20, 0.0);
                m.FadeIn(i % 20, -1, kGameSpeed, true);
                m.IsPlaying(i % 20);
            }
        }
        // The loader must have finished before the song map is read directly below, and before the
        // interface it uses is destroyed at the end of the block.
        loader.join();
        EXPECT_TRUE(done);
        EXPECT_EQ(m.mSongs.size(), 20u);
    }
    fs::remove_all(dir);
}

} // namespace
