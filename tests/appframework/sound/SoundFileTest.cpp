/*
 * Checks how the sound manager reads WAV, AU and Ogg files and how it keeps decoded Ogg data in a
 * cache. The tests write small files byte by byte, load them by a name without extension, and
 * compare the format and bytes of the resulting buffer. For the cache they also read the written
 * file back and then change the source, its time or the place it comes from, to see when the
 * cached data is still accepted. Failed loads have to leave both the id and the number of live
 * buffers as they were.
 */
#include "appframework/SoundTestSupport.h"

#include "appframework/TestFiles.h"
#include "duzeze/appframework/files/PakFile.h"
#include "duzeze/appframework/files/PakInterface.h"
#include "platform/sys/Excerpt.h"
#include "platform/sys/TextCodec.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>

#include <cmath>
#include <cstring>

using namespace soundtest;
using Kit::DSoundManager;
using Kit::DSoundManagerTest;

namespace {

const fs::path kSounds = fs::path(QUORVALE_SOURCE_DIR) / "res/sounds";

// Sets access and modification time to a whole second, with no fraction, so that the time stored
// in a cache file can be predicted. A failed ASSERT leaves only this helper; the calling test goes
// on.
void SetMTime(const fs::path& p, time_t seconds)
{
    const timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, p.c_str(), times, 0), 0);
}

// The manager is a member, so it is built before SetUp runs and destroyed after TearDown.
class SoundFile : public SoundFixture
{
protected:
    DSoundManager m{kWindow, false};
    plat::IDirectSoundBuffer* Buffer(int id) { return DSoundManagerTest::Buffer(m, id); }
};

// The format chunk after the data asks for stereo, 44100 Hz and 8 bits, and none of it is applied.
// The sound gets mono, 22050 Hz and 16 bits, with its bytes unchanged.
TEST_F(SoundFile, DataBeforeFormatUsesTheDefaults)
{
    const auto pcm = Pcm16({1, 2, 3, 4});
    WriteFile(dir + "/early.wav", Wave({DataChunk(pcm), FmtChunk(1, 2, 44100, 8)}));
    ASSERT_TRUE(m.LoadSound(0, dir + "/early"));
    const auto f = FormatOf(Buffer(0));
    EXPECT_EQ(f.channels, 1);
    EXPECT_EQ(f.samplesPerSec, 22050u);
    EXPECT_EQ(f.bitsPerSample, 16);
    EXPECT_EQ(BytesOf(Buffer(0)), pcm);
}

// The reader has to move on by the size each chunk states. The LIST chunk takes 8 + 3 = 11 bytes
// and the format chunk starts right after it; rounding up to an even offset would miss it by one
// byte. Format chunks of 18 and 40 bytes carry extra bytes that must not be read as the next
// chunk.
TEST_F(SoundFile, LongerFormatChunksAndUnknownChunksAreSteppedOver)
{
    for (uint32_t size : {16u, 18u, 40u}) {
        std::vector<uint8_t> other;
        PutTag(other, "LIST");
        Put32(other, 3); // odd size: no padding byte follows
        other.insert(other.end(), {'a', 'b', 'c'});
        const auto pcm = Pcm16({-5, 7, 300});
        WriteFile(dir + "/f.wav", Wave({other, FmtChunk(1, 1, 11025, 16, size), DataChunk(pcm)}));
        // The same id is loaded in each round, so a load also replaces the sound that was there.
        ASSERT_TRUE(m.LoadSound(1, dir + "/f")) << size;
        EXPECT_EQ(FormatOf(Buffer(1)).samplesPerSec, 11025u) << size;
        EXPECT_EQ(BytesOf(Buffer(1)), pcm) << size;
    }
}

// The WAV is found first, but its format tag is not 1, so the loader goes on to the Ogg of the
// same name. The WAV claims stereo at 44100 Hz, so mono at 22050 Hz can only have come from the
// Ogg.
TEST_F(SoundFile, NonPcmWaveFallsThroughToTheOgg)
{
    fs::copy_file(kSounds / "axe.ogg", dir + "/x.ogg");
    for (uint16_t tag : {uint16_t(3), uint16_t(0xFFFE)}) {
        WriteFile(dir + "/x.wav", Wave({FmtChunk(tag, 2, 44100, 16), DataChunk(Pcm16({1, 2}))}));
        // Without this the second round could take the sound cached by the first and would not
        // show that the Ogg is reached again.
        fs::remove_all(userFolder / "cached");
        ASSERT_TRUE(m.LoadSound(0, dir + "/x")) << tag;
        const auto f = FormatOf(Buffer(0));
        EXPECT_EQ(f.channels, 1) << "the Ogg's format";
        EXPECT_EQ(f.samplesPerSec, 22050u);
    }
}

TEST_F(SoundFile, WaveDataBeyondTheFileIsRejectedAndTheIdStaysFree)
{
    auto bytes = Wave({FmtChunk(1, 1, 22050, 16), DataChunk(Pcm16({1, 2, 3, 4}))});
    bytes.resize(bytes.size() - 2); // the chunk claims 8 bytes, 6 are there
    WriteFile(dir + "/short.wav", bytes);
    // Taken before the load, so that a buffer created for the sound and not released on failure
    // would show up as one too many.
    const size_t live = LiveBuffers();
    EXPECT_FALSE(m.LoadSound(0, dir + "/short"));
    EXPECT_EQ(LiveBuffers(), live);
    EXPECT_EQ(m.GetFreeSoundId(), 0);
    EXPECT_EQ(m.GetNumSounds(), 0);
}

// An AU header is six big-endian fields of 4 bytes, hence the data offset 24. Each one-byte code
// becomes a 16-bit sample, so 7 codes give 14 bytes.
TEST_F(SoundFile, MuLawTable)
{
    std::vector<uint8_t> au;
    PutTag(au, ".snd");
    PutBE32(au, 24);
    const std::vector<uint8_t> codes = {0x00, 0x01, 0x7F, 0x80, 0x81, 0xF0, 0xFF};
    PutBE32(au, uint32_t(codes.size()));
    PutBE32(au, 1);
    PutBE32(au, 8000);
    PutBE32(au, 1);
    au.insert(au.end(), codes.begin(), codes.end());
    WriteFile(dir + "/mu.au", au);
    ASSERT_TRUE(m.LoadSound(0, dir + "/mu"));
    EXPECT_EQ(FormatOf(Buffer(0)).bitsPerSample, 16);
    // Codes that differ only in the top bit give opposite values: 0x00 and 0x80 are -1020 and
    // 1020, 0x01 and 0x81 are -30592 and 30592. Both 0x7F and 0xFF give 0.
    EXPECT_EQ(BytesOf(Buffer(0)), Pcm16({-1020, -30592, 0, 1020, 30592, 120, 0}));
}

TEST_F(SoundFile, AuEncodings)
{
    // The size goes into the header as given, apart from the real data length, so a case can claim
    // more than it holds. The resize fills the gap up to the data offset with zeros; an offset
    // under 24 would cut the header short.
    auto au = [&](uint32_t encoding, std::vector<uint8_t> data, uint32_t size, uint32_t offset = 24) {
        std::vector<uint8_t> a;
        PutTag(a, ".snd");
        PutBE32(a, offset);
        PutBE32(a, size);
        PutBE32(a, encoding);
        PutBE32(a, 8000);
        PutBE32(a, 1);
        a.resize(offset, 0);
        a.insert(a.end(), data.begin(), data.end());
        return a;
    };
    // Encoding 2 holds signed 8-bit samples, while the buffer wants them unsigned, so each moves
    // by 0x80: 0x00 becomes 0x80, 0x7F becomes 0xFF and 0x80 becomes 0x00. The offset of 32 puts 8
    // zero bytes before the data, which must not be played.
    WriteFile(dir + "/lin.au", au(2, {0x00, 0x7F, 0x80, 0xFF}, 4, 32));
    ASSERT_TRUE(m.LoadSound(0, dir + "/lin"));
    EXPECT_EQ(FormatOf(Buffer(0)).bitsPerSample, 8);
    EXPECT_EQ(BytesOf(Buffer(0)), (std::vector<uint8_t>{0x80, 0xFF, 0x00, 0x7F}));

    WriteFile(dir + "/mu.au", au(1, {0xFF, 0xFF, 0xFF}, 3));
    ASSERT_TRUE(m.LoadSound(1, dir + "/mu"));
    EXPECT_EQ(BytesOf(Buffer(1)).size(), 6u);

    // Ids 0 and 1 are in use by now, so 2 has to remain the lowest free id after each failure.
    const size_t live = LiveBuffers();
    struct Bad
    {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    // 0x80000000 is the first size that no longer fits a signed 32-bit number. The third case is
    // over by a single byte, 3 claimed and 2 there.
    const Bad bad[] = {
        {"encoding 3", au(3, {1, 2}, 2)},
        {"size 0x80000000", au(1, {1, 2}, 0x80000000u)},
        {"size beyond the file", au(2, {1, 2}, 3)},
        {"no magic", std::vector<uint8_t>(40, 0)},
    };
    for (const Bad& b : bad) {
        WriteFile(dir + "/bad.au", b.bytes);
        EXPECT_FALSE(m.LoadSound(2, dir + "/bad")) << b.what;
        EXPECT_EQ(LiveBuffers(), live) << b.what;
        EXPECT_EQ(m.GetFreeSoundId(), 2) << b.what;
    }
}

class SoundCache : public SoundFile
{
protected:
    // Keeps the folders of the name, so "folder/axe" maps to cached/folder/axe.wav. The name must
    // be relative: appending an absolute path would replace the user folder.
    fs::path CachedPath(const std::string& name) { return userFolder / "cached" / (name + ".wav"); }
};

// Refused names have a drive prefix, start with a slash of either kind, climb with ".." or, like
// "ab", are just two characters long. The answer is then an empty string, not a path. Backslashes
// in accepted names become slashes, so both spellings share one cache file.
TEST_F(SoundCache, NamesThatAreNeverCached)
{
    for (const char* name : {"c:x", "/x", "\\x", "ab", "a/../../x", "a\\..\\x"})
        EXPECT_EQ(DSoundManager::CachedFileName(name), "") << name;
    EXPECT_EQ(DSoundManager::CachedFileName("res\\sounds\\axe"), (userFolder / "cached/res/sounds/axe.wav").string());
    SetAppDataFolder("");
    EXPECT_EQ(DSoundManager::CachedFileName("res/sounds/axe"), "") << "no data folder";
}

TEST_F(SoundCache, OggIsDecodedOnceAndCachedWithItsSourceTime)
{
    const std::string name = dir + "/abcde"; // with ".ogg": a 16-byte source name
    const std::string source = name + ".ogg";
    // The offsets checked below are fixed numbers that hold for a 16-byte source name only. A
    // different folder name length would shift everything after byte 62.
    ASSERT_EQ(source.size(), 16u);
    fs::copy_file(kSounds / "axe.ogg", source);
    SetMTime(source, 1000000000);

    ASSERT_TRUE(m.LoadSound(0, name));
    const auto pcm = BytesOf(Buffer(0));
    ASSERT_EQ(pcm.size(), size_t(std::lround(0.25 * 22050)) * 2);
    const auto file = ReadFile(CachedPath(name));
    // 87 bytes come before the samples: 12 for RIFF and WAVE, 24 for the format chunk, 34 for "dep
    // ", 9 for "xor " and 8 for the data header.
    ASSERT_EQ(file.size(), 87 + pcm.size());
    auto u32 = [&](size_t at) { return uint32_t(file[at] | file[at + 1] << 8 | file[at + 2] << 16 | uint32_t(file[at + 3]) << 24); };
    auto u16 = [&](size_t at) { return uint16_t(file[at] | file[at + 1] << 8); };
    EXPECT_EQ(std::memcmp(file.data(), "RIFF", 4), 0);
    EXPECT_EQ(u32(4), pcm.size() + 36);
    EXPECT_EQ(std::memcmp(file.data() + 8, "WAVEfmt ", 8), 0);
    EXPECT_EQ(u32(16), 16u);
    EXPECT_EQ(u16(20), 1);
    EXPECT_EQ(u16(22), 1);
    EXPECT_EQ(u32(24), 22050u);
    EXPECT_EQ(u32(28), 44100u);
    EXPECT_EQ(u16(32), 2);
    EXPECT_EQ(u16(34), 16);
    EXPECT_EQ(std::memcmp(file.data() + 36, "dep ", 4), 0);
    // The record holds a 2-byte name length, the name itself and an 8-byte time: 2 + 16 + 8 = 26.
    EXPECT_EQ(u32(40), 16u + 10);
    EXPECT_EQ(u16(44), 16);
    EXPECT_EQ(std::string(file.begin() + 46, file.begin() + 62), source);
    // The time is a Windows FILETIME, in steps of 100 ns since 1601, low half first. For Unix
    // second 1000000000 that is (1000000000 + 11644473600) * 10000000 = 0x01C138D144FF8000.
    EXPECT_EQ(u32(62), 0x44FF8000u);
    EXPECT_EQ(u32(66), 0x01C138D1u);
    EXPECT_EQ(std::memcmp(file.data() + 70, "xor ", 4), 0);
    EXPECT_EQ(u32(74), 1u);
    // The mask is read from the file and not expected to have a certain value. Each data byte is
    // stored XORed with it, so the same operation gives the sample byte back.
    const uint8_t mask = file[78];
    EXPECT_EQ(std::memcmp(file.data() + 79, "data", 4), 0);
    EXPECT_EQ(u32(83), pcm.size());
    for (size_t i = 0; i < pcm.size(); ++i)
        ASSERT_EQ(uint8_t(file[87 + i] ^ mask), pcm[i]) << i;

    // The source's bytes change but its time does not: the cache is used.
    fs::copy_file(kSounds / "stamp.ogg", source, fs::copy_options::overwrite_existing);
    // Copying over the file gave it a new time; setting the old one again leaves the content as
    // the only difference.
    SetMTime(source, 1000000000);
    ASSERT_TRUE(m.LoadSound(0, name));
    EXPECT_EQ(BytesOf(Buffer(0)), pcm);
    // A new time: decoded again, and the cache rewritten.
    SetMTime(source, 1000000001);
    ASSERT_TRUE(m.LoadSound(0, name));
    // 0.3 * 22050 = 6615 frames, or 13230 bytes, against 11026 for the first sound, so the size
    // alone tells which one was loaded.
    const size_t stampBytes = size_t(std::lround(0.3 * 22050)) * 2;
    EXPECT_EQ(BytesOf(Buffer(0)).size(), stampBytes);
    EXPECT_EQ(ReadFile(CachedPath(name)).size(), 87 + stampBytes);
    // Neither an Ogg nor a cache any more: nothing loads.
    fs::remove(source);
    EXPECT_FALSE(m.LoadSound(0, name)) << "the cache's source time no longer matches";
}

// A cache file that cannot be written whole (here files of this process may hold only 4 KiB, as
// under "ulimit -f 4") is removed, the sound plays from its source, and the failure is told once on
// stderr with the file and the system's reason, however many sounds fail.
TEST_F(SoundCache, ACacheFileThatCannotBeWrittenIsRemovedAndToldOnce)
{
    for (const char* name : {"a", "b", "c"})
        fs::copy_file(kSounds / "axe.ogg", dir + "/" + name + ".ogg");
    rlimit old{};
    ::getrlimit(RLIMIT_FSIZE, &old);
    // Writing past the limit raises SIGXFSZ, which by default ends the process. When it is ignored
    // the write fails with an error instead, and the loader gets to handle it.
    void (*oldSignal)(int) = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    // Only the soft limit is lowered, so the process may raise it again afterwards. The cache file
    // would take 87 + 11026 = 11113 bytes and cannot fit in 4096.
    small.rlim_cur = 4096;
    // Capturing starts before the limit is lowered. The limit covers each file the process writes,
    // so it is lifted again right after the two loads.
    testing::internal::CaptureStderr();
    ::setrlimit(RLIMIT_FSIZE, &small);
    const bool loaded = m.LoadSound(0, dir + "/a") && m.LoadSound(1, dir + "/b");
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldSignal);
    // Loaded with the old limit back in force: the earlier failures must not have switched caching
    // off.
    const bool third = m.LoadSound(2, dir + "/c");
    const std::string told = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(loaded);
    EXPECT_TRUE(third);
    EXPECT_FALSE(fs::exists(CachedPath(dir + "/a")));
    EXPECT_FALSE(fs::exists(CachedPath(dir + "/b")));
    EXPECT_TRUE(fs::exists(CachedPath(dir + "/c")));
    EXPECT_EQ(told,
              "The sound cache file " +
                  plat::Cp1251ToUtf8(plat::ExcerptPathCp1251(DSoundManager::CachedFileName(dir + "/a"))) +
                  " could not be written (File too large); the sounds that are not cached are decoded from "
                  "their sources\n");
}

TEST_F(SoundCache, PakOnlySoundCachesTimeZeroAndStaysValid)
{
    const std::string name = dir + "/packed";
    const std::string pak = dir + "/sounds.pak";
    const auto ogg = ReadFile(kSounds / "axe.ogg");
    std::vector<uint8_t> pcm;
    // Remembered so that it can be put back before the local pack interface goes out of scope; the
    // shared pointer would otherwise point to a destroyed object.
    PakInterfaceBase* const published = GetSharedPakInterface();
    {
        testfiles::WritePak(pak, {{dir + "\\packed.ogg", ogg}});
        PakInterface packs;
        ASSERT_TRUE(packs.AddPakFile(pak));
        SetSharedPakInterface(&packs);
        ASSERT_FALSE(fs::exists(name + ".ogg")) << "the sound is only inside the archive";
        ASSERT_TRUE(m.LoadSound(0, name));
        pcm = BytesOf(Buffer(0));
        const auto file = ReadFile(CachedPath(name));
        ASSERT_GT(file.size(), 46 + (name.size() + 4) + 8);
        // The time follows the 46 bytes before the name and the name with its ".ogg". The size
        // check above comes first so that the loop stays inside the file.
        const size_t time = 46 + name.size() + 4;
        for (size_t i = 0; i < 8; ++i)
            EXPECT_EQ(file[time + i], 0) << "no source on disk: time 0";
        SetSharedPakInterface(published);
    }
    // Without the archive the cache still validates (time 0 on both sides).
    ASSERT_TRUE(m.LoadSound(0, name));
    EXPECT_EQ(BytesOf(Buffer(0)), pcm);
}

// Without a "dep " chunk there is no source time to compare, and without an "xor " chunk the
// samples are taken as they stand. No source file exists here at all.
TEST_F(SoundCache, CachedFileWithoutSourceRecordIsAlwaysUsed)
{
    const std::string name = dir + "/plain";
    WriteFile(CachedPath(name), Wave({FmtChunk(1, 1, 8000, 16), DataChunk(Pcm16({9, 8, 7}))}));
    ASSERT_TRUE(m.LoadSound(0, name));
    EXPECT_EQ(BytesOf(Buffer(0)), Pcm16({9, 8, 7}));
}

TEST_F(SoundCache, WaveSoundsAreNeverCached)
{
    const std::string name = MakeWave("w", 10);
    ASSERT_TRUE(m.LoadSound(0, name));
    EXPECT_FALSE(fs::exists(CachedPath(name)));
    EXPECT_TRUE(fs::exists(userFolder / "cached" / dir)) << "its folder is made before the first try";
}

} // namespace
