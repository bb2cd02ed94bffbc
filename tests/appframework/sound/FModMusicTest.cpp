// Music through the sample-music library: cached samples of Ogg Vorbis files, joined samples,
// the fades, and the sound manager's use of the library with its mp3 flag.
#include "appframework/SoundTestSupport.h"

#include "duzeze/appframework/sound/FMOD_INSTANCE.h"
#include "duzeze/appframework/sound/FModMusicInterface.h"
#include "platform/audio/FmodLike.h"
#include "platform/audio/MusicModuleExports.h"
#include "platform/sys/ModuleTable.h"

#include <cmath>
#include <map>

using namespace soundtest;

namespace {

// Widening the float keeps its rounding: the double is just under 0.02 (about 0.01999999955), not
// the literal 0.02. It serves as the fade step below.
const double kGameSpeed = double(0.02f);
const fs::path kSounds = fs::path(QUORVALE_SOURCE_DIR) / "res/sounds";

// Log shared by the Record functions and the tests. Entries are compared as whole strings in call
// order, so changing the wording of one breaks the expectations that name it. A test that looks at
// a later stretch clears it first.
std::vector<std::string> gCalls;

plat::FmodBool RecordHwnd(plat::WindowHandle w)
{
    gCalls.push_back("hwnd");
    return plat::FSOUND_SetHWND(w);
}
plat::FmodBool RecordBufferSize(int32_t ms)
{
    gCalls.push_back("buffer " + std::to_string(ms));
    return plat::FSOUND_SetBufferSize(ms);
}
// Numbers go in as decimal text in argument order, so a 44100 Hz start with 64 channels and flags
// 2 reads "init 44100 64 2". The real function's result is passed on, so the caller behaves as it
// would without the log.
plat::FmodBool RecordInit(int32_t rate, int32_t channels, uint32_t flags)
{
    gCalls.push_back("init " + std::to_string(rate) + " " + std::to_string(channels) + " " + std::to_string(flags));
    return plat::FSOUND_Init(rate, channels, flags);
}
void RecordClose()
{
    gCalls.push_back("close");
    plat::FSOUND_Close();
}
plat::FmodBool RecordLoopPoints(plat::FmodSample* s, int32_t a, int32_t b)
{
    gCalls.push_back("loop " + std::to_string(a) + " " + std::to_string(b));
    return plat::FSOUND_Sample_SetLoopPoints(s, a, b);
}

// Our "fmod.dll" with a few entry points that note their calls before doing the work.
void InstallRecordingFmod()
{
    // The keys are decorated stdcall names: an underscore, the function and the bytes of its
    // arguments, so three 4-byte arguments give @12. They have to match the export table letter
    // for letter. A key that matches no export replaces nothing, and that function then goes
    // unlogged.
    const std::map<std::string, plat::ModuleProc> fakes = {
        {"_FSOUND_SetHWND@4", reinterpret_cast<plat::ModuleProc>(&RecordHwnd)},
        {"_FSOUND_SetBufferSize@4", reinterpret_cast<plat::ModuleProc>(&RecordBufferSize)},
        {"_FSOUND_Init@12", reinterpret_cast<plat::ModuleProc>(&RecordInit)},
        {"_FSOUND_Close@0", reinterpret_cast<plat::ModuleProc>(&RecordClose)},
        {"_FSOUND_Sample_SetLoopPoints@12", reinterpret_cast<plat::ModuleProc>(&RecordLoopPoints)},
    };
    // Works on a copy of the export table. An entry whose name is not among the fakes keeps its
    // own procedure, so the rest of the library runs as usual.
    auto exports = plat::FmodLikeExports();
    for (auto& e : exports)
        if (auto it = fakes.find(e.name); it != fakes.end())
            e.proc = it->second;
    plat::InstallModule("fmod.dll", exports);
    gCalls.clear();
}

// Puts the recording library in place, starts it on a mixer that the test can read from, and only
// then builds the interface under test. A null window is passed, and no window or init call shows
// up in the log for it.
class FModMusic : public SoundFixture
{
protected:
    plat::AudioMixer mixer;
    std::unique_ptr<Kit::FModMusicInterface> music;

    void SetUp() override
    {
        SoundFixture::SetUp();
        InstallRecordingFmod();
        plat::FmodLikeUseMixer(&mixer);
        // Called directly and not through the module table, so it leaves no entry in the log and a
        // test starts with an empty one.
        plat::FSOUND_Init(44100, 64, 2);
        music = std::make_unique<Kit::FModMusicInterface>(nullptr);
    }
    void TearDown() override
    {
        // The interface goes first, while the library is still open and its module installed. The
        // mixer is a member and outlives TearDown, so detaching it here keeps the library from
        // holding a pointer to a dead object.
        music.reset();
        plat::FSOUND_Close();
        plat::FmodLikeUseMixer(nullptr);
        plat::ResetModules();
        SoundFixture::TearDown();
    }
    // LoadSample caches by file name alone: loading dir + "/menu" gives cached/menu.wav with no
    // folder in between. The sound manager keeps the folders, so its cached files are not found
    // through this helper.
    fs::path Cached(const std::string& file) { return userFolder / "cached" / file; }
};

// Reads a little-endian number. The top byte is widened before the shift, since a value of 0x80 or
// more would not fit a signed int. There is no bounds check: at + 3 must lie inside the vector.
uint32_t U32(const std::vector<uint8_t>& b, size_t at)
{
    return uint32_t(b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t(b[at + 3]) << 24);
}

TEST_F(FModMusic, DecodedSamplesAreCachedAsPlainWave)
{
    fs::copy_file(kSounds / "axe.ogg", dir + "/menu.ogg");
    ASSERT_TRUE(music->LoadSample(0, dir + "/menu", false));
    const auto file = ReadFile(Cached("menu.wav"));
    // 0.25 * 22050 is 5512.5 and lround takes the half upward, so there are 5513 frames, 11026
    // bytes of data and a file of 11070 bytes.
    const uint32_t frames = uint32_t(std::lround(0.25 * 22050)), bytes = frames * 2;
    ASSERT_EQ(file.size(), 44u + bytes);
    EXPECT_EQ(std::string(file.begin(), file.begin() + 4), "RIFF");
    EXPECT_EQ(U32(file, 4), bytes + 36);
    EXPECT_EQ(std::string(file.begin() + 8, file.begin() + 16), "WAVEfmt ");
    EXPECT_EQ(U32(file, 16), 16u);
    EXPECT_EQ(file[20] | file[21] << 8, 1);     // PCM
    EXPECT_EQ(file[22] | file[23] << 8, 1);     // mono
    EXPECT_EQ(U32(file, 24), 22050u);
    // Bytes per second: 22050 frames of 2 bytes each.
    EXPECT_EQ(U32(file, 28), 44100u);
    EXPECT_EQ(file[32] | file[33] << 8, 2);
    EXPECT_EQ(file[34] | file[35] << 8, 16);
    EXPECT_EQ(std::string(file.begin() + 36, file.begin() + 40), "data");
    EXPECT_EQ(U32(file, 40), bytes);

    // The next run reads the cache; the Ogg file is not needed any more.
    fs::remove(dir + "/menu.ogg");
    // A new interface starts without songs, so the sample that loads next can come only from the
    // cached file.
    music.reset();
    music = std::make_unique<Kit::FModMusicInterface>(nullptr);
    ASSERT_TRUE(music->LoadSample(0, dir + "/menu", false));
    EXPECT_EQ(plat::FSOUND_Sample_GetLength(music->mSongs[0].mSample), frames);
}

// The cached file is stereo at 8000 Hz, unlike the mono Ogg, which tells the two apart. Six 16-bit
// values in two channels make 3 frames. The folder "elsewhere" holds no source, so the file name
// alone leads to the cache; with neither source nor cached file, loading fails.
TEST_F(FModMusic, AForeignCachedFileIsUsedAsItIs)
{
    fs::copy_file(kSounds / "axe.ogg", dir + "/menu.ogg");
    WriteFile(Cached("menu.wav"), Wave({FmtChunk(1, 2, 8000, 16), DataChunk(Pcm16({1, 2, 3, 4, 5, 6}))}));
    ASSERT_TRUE(music->LoadSample(0, "elsewhere/menu", true));
    plat::FmodSample* s = music->mSongs[0].mSample;
    EXPECT_EQ(plat::FSOUND_Sample_GetLength(s), 3u);
    EXPECT_EQ(plat::FSOUND_Sample_GetMode(s) & plat::FSOUND_STEREO, plat::FSOUND_STEREO);
    EXPECT_FALSE(music->LoadSample(1, dir + "/nothing", false));
}

TEST_F(FModMusic, SampleSongsPlayFadeAndStop)
{
    // One second of a constant 1000, so the mixed value depends on the volumes alone and not on
    // the play position.
    WriteFile(Cached("tone.wav"), Wave({FmtChunk(1, 1, 44100, 16), DataChunk(Pcm16(std::vector<int16_t>(44100, 1000)))}));
    ASSERT_TRUE(music->LoadSample(3, "x/tone", false));
    music->PlayMusic(3, 5000, false); // offset and no-loop are not used
    EXPECT_TRUE(music->IsPlaying(3));
    std::vector<int16_t> out(2);
    mixer.Mix(out.data(), 1);
    EXPECT_EQ(out[0], 1000) << "full volume on channel 3, whatever the offset";
    music->SetVolume(0.5);
    music->SetSongVolume(3, 0.5);
    mixer.Mix(out.data(), 1);
    // The overall and the song volume multiply: 1000 * 0.5 * 0.5 = 250.
    EXPECT_EQ(out[0], 250);
    // At 0.0, a fade-out stops the song on the next update.
    music->SetSongVolume(3, 0.0);
    // FadeOut only sets the fade up, so the song still plays after it. The first Update takes the
    // volume from 0.0 to below zero, which ends the fade and, with the stop flag set, the song.
    music->FadeOut(3, true, kGameSpeed);
    EXPECT_TRUE(music->IsPlaying(3));
    music->Update();
    EXPECT_FALSE(music->IsPlaying(3));
    EXPECT_FALSE(music->IsPlaying(4));
}

TEST_F(FModMusic, JoinedSamplesLoopBetweenTheirParts)
{
    // Each part is filled with its own value, so the seam shows in the joined data: index 999 is
    // the last frame of the first part and 1000 the first of the second.
    WriteFile(Cached("a.wav"), Wave({FmtChunk(1, 1, 22050, 16), DataChunk(Pcm16(std::vector<int16_t>(1000, 1)))}));
    WriteFile(Cached("b.wav"), Wave({FmtChunk(1, 1, 22050, 16), DataChunk(Pcm16(std::vector<int16_t>(3000, 2)))}));
    WriteFile(Cached("s.wav"), Wave({FmtChunk(1, 2, 22050, 16), DataChunk(Pcm16(std::vector<int16_t>(20, 3)))}));
    // Counted before the join, because the library may already hold samples. A successful join
    // adds exactly one, the joined sample itself.
    const int samplesBefore = plat::FmodLikeSampleCount();
    ASSERT_TRUE(music->LoadJoinedSample(0, "a", "b", true));
    EXPECT_EQ(gCalls, (std::vector<std::string>{"loop 1000 3000"}));
    plat::FmodSample* joined = music->mSongs[0].mSample;
    EXPECT_EQ(plat::FSOUND_Sample_GetLength(joined), 4000u);
    EXPECT_EQ(plat::FmodLikeSampleCount(), samplesBefore + 1) << "the two parts are freed";
    void *p1, *p2;
    uint32_t n1, n2;
    // The range is in bytes: 4000 mono frames of 2 bytes. The sample must be unlocked with the
    // same pointers and sizes that the lock returned.
    ASSERT_EQ(plat::FSOUND_Sample_Lock(joined, 0, 8000, &p1, &p2, &n1, &n2), 1);
    const auto* s = static_cast<const int16_t*>(p1);
    EXPECT_EQ(s[999], 1);
    EXPECT_EQ(s[1000], 2);
    EXPECT_EQ(s[3999], 2);
    plat::FSOUND_Sample_Unlock(joined, p1, p2, n1, n2);

    EXPECT_FALSE(music->LoadJoinedSample(1, "a", "s", false)) << "mono with stereo";
    EXPECT_EQ(plat::FmodLikeSampleCount(), samplesBefore + 1) << "a failed join frees both parts";
    // The first part loads before the second is found missing, so the unchanged count shows that
    // it was freed on this path too.
    EXPECT_FALSE(music->LoadJoinedSample(1, "a", "missing", false));
    EXPECT_EQ(plat::FmodLikeSampleCount(), samplesBefore + 1);
}

TEST_F(FModMusic, TrackerModulesAreNotDecoded)
{
    // The file exists, so the refusal is about its kind. No song entry may be left behind for the
    // id.
    EXPECT_FALSE(music->LoadMusic(0, (kSounds / "axe.ogg").string()));
    EXPECT_TRUE(music->mSongs.empty());
}

TEST_F(FModMusic, SoundManagerWithTheMp3Flag)
{
    // The fixture's own interface and library session are closed first, so that the manager's
    // start is the one that gets logged. The direct close is not recorded.
    music.reset();
    plat::FSOUND_Close();
    gCalls.clear();
    {
        // The inner scope matters: the manager's destructor closes the library, and the log is
        // cleared just before it so that "close" stands alone afterwards.
        Kit::DSoundManager manager(kWindow, true);
        EXPECT_EQ(gCalls, (std::vector<std::string>{"hwnd", "buffer 200", "init 44100 64 2"}));
        // A sound that exists only as .mp3 has no decoder.
        std::ofstream(dir + "/only.mp3") << "ID3";
        EXPECT_FALSE(manager.LoadSound(0, dir + "/only"));
        // A WAV through the library's loader is taken as the manager's sound.
        WriteFile(dir + "/viafmod.mp3", Wave({FmtChunk(1, 1, 11025, 16), DataChunk(Pcm16({5, 6, 7}))}));
        ASSERT_TRUE(manager.LoadSound(1, dir + "/viafmod"));
        plat::IDirectSoundBuffer* b = Kit::DSoundManagerTest::Buffer(manager, 1);
        EXPECT_EQ(FormatOf(b).samplesPerSec, 11025u);
        EXPECT_EQ(BytesOf(b), Pcm16({5, 6, 7}));
        // Here the folder is part of the cached path, unlike the samples that LoadSample caches.
        EXPECT_TRUE(fs::exists(userFolder / "cached" / dir / "viafmod.wav")) << "cached like an Ogg sound";
        gCalls.clear();
    }
    EXPECT_EQ(gCalls, (std::vector<std::string>{"close"}));
    EXPECT_EQ(Kit::gFmodInstance, nullptr);
    // Starts the library again so that the Close in TearDown has a session to end.
    plat::FSOUND_Init(44100, 64, 2);
}

} // namespace
