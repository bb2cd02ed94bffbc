// Songs as samples or tracker modules of the sample-music library, the plain-WAV cache of decoded
// Ogg Vorbis files, and the shared fade rules.
#include "duzeze/appframework/sound/FModMusicInterface.h"

#include "duzeze/appframework/core/Common.h"
#include "duzeze/appframework/sound/FMOD_INSTANCE.h"
#include "platform/sys/Files.h"
#include "platform/sys/UserFilePath.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace Kit {
namespace detail {

// Plays songs that are either tracker modules or decoded samples, choosing the library call by
// whether the record's mModule is set. Loaders build a record and hand it to Insert, after which
// songs are reached by id; for a sample song that id is also the channel number. Decoded Ogg files
// are written out as WAV files, so later loads can skip the decoding. Fades only set a step on the
// record, and Update has to be called repeatedly to move the volume and stop finished songs. One
// recursive mutex guards the song map.
void PutLe32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(v >> (8 * i)));
}

// Low byte first, as RIFF fields require: 0x1234 is stored as 34 12.
void PutLe16(std::vector<uint8_t>& out, uint16_t v)
{
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}

} // namespace detail

FModMusicInterface::FModMusicInterface(plat::Window*)
{
    // The global is null until someone has acquired it, so the copy must come second. The count
    // held here keeps that copy valid until the destructor.
    AcquireFmodInstance();
    mFmod = gFmodInstance;
}

FModMusicInterface::~FModMusicInterface()
{
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    ReleaseFmodInstance();
    mFmod = nullptr;
    mSongs.clear();
}

// The callers hold mMutex while they use the returned pointer, which points into the map. An
// unknown id gives null, and they treat that as nothing to do.
FModSongRecord* FModMusicInterface::Find(SongId songId)
{
    auto it = mSongs.find(songId);
    return it == mSongs.end() ? nullptr : &it->second;
}

// Multiplies global volume, the song's fade volume and the scale for its kind, then truncates to
// an integer: 0.5 x 0.5 x 100 gives 25. A module is set through its own handle, a sample through
// the channel numbered songId.
void FModMusicInterface::SetLevel(SongId songId, const FModSongRecord& song)
{
    if (song.mModule)
        mFmod->FMUSIC_SetMasterVolume(song.mModule,
                                      int32_t(mGlobalVolume * song.mFade.volume * double(mTrackerVolumeScale)));
    else
        mFmod->FSOUND_SetVolume(songId, int32_t(mGlobalVolume * song.mFade.volume * double(mSampleVolumeScale)));
}

void FModMusicInterface::SetLoopMode(SongId songId, const FModSongRecord& song)
{
    mFmod->FSOUND_SetLoopMode(songId, song.mLoop ? plat::FSOUND_LOOP_NORMAL : plat::FSOUND_LOOP_OFF);
}

void FModMusicInterface::Stop(SongId songId, FModSongRecord& song)
{
    if (song.mModule)
        mFmod->FMUSIC_StopSong(song.mModule);
    else
        mFmod->FSOUND_StopSound(songId);
}

// Takes over the record's sample. The first song under an id stays: a second sample for it is
// freed, and the loaders still return true in that case, so true does not prove that the new file
// is the one stored.
void FModMusicInterface::Insert(SongId songId, FModSongRecord song)
{
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    if (mSongs.count(songId)) {
        if (song.mSample)
            mFmod->FSOUND_Sample_Free(song.mSample);
        return;
    }
    mSongs.emplace(songId, song);
}

bool FModMusicInterface::LoadMusic(SongId songId, const std::string& fileName)
{
    FModSongRecord song;
    song.mModule = mFmod->FMUSIC_LoadSong(fileName.c_str());
    if (!song.mModule)
        return false;
    Insert(songId, song);
    return true;
}

// An empty result switches the cache off: LoadCachedOggSample then neither looks for a cached file
// nor writes one.
std::string FModMusicInterface::CachedSampleName(const std::string& name)
{
    return plat::UserFilePath(GetAppDataFolder(), "cached\\" + GetFileName(name, true) + ".wav").value_or(std::string());
}

plat::FmodSample* FModMusicInterface::LoadCachedOggSample(const std::string& name)
{
    const std::string cached = CachedSampleName(name);
    if (!cached.empty()) {
        // The folder is made before the lookup because the write further down needs it too;
        // opening a file for writing does not create its directories.
        MakeDirectoryTree(GetFileDirectory(cached));
        if (plat::FmodSample* sample = mFmod->FSOUND_Sample_Load(plat::FSOUND_FREE, cached.c_str(), 0, 0))
            return sample; // whatever loads is used: its age is not looked at
    }
    plat::FmodSample* sample = mFmod->FSOUND_Sample_Load(plat::FSOUND_FREE, (name + ".ogg").c_str(), 0, 0);
    // Null when the Ogg file did not load either; without a cache name the decoded sample is
    // returned as it is.
    if (!sample || cached.empty())
        return sample;

    // The WAV header has to describe the decoded data, so channel count, bit depth and rate are
    // read back from the sample.
    const uint32_t mode = mFmod->FSOUND_Sample_GetMode(sample);
    int32_t frequency = 0;
    mFmod->FSOUND_Sample_GetDefaults(sample, &frequency, nullptr, nullptr, nullptr);
    const uint16_t channels = (mode & plat::FSOUND_MONO) ? 1 : 2;
    const uint16_t bits = (mode & plat::FSOUND_8BITS) ? 8 : 16;
    const uint16_t align = uint16_t(channels * bits / 8);
    // The library reports the length in samples, while the header and the write need bytes. For
    // 16-bit stereo align is 2 x 16 / 8 = 4, so 1000 samples become 4000 bytes.
    const uint32_t length = mFmod->FSOUND_Sample_GetLength(sample) * align;
    void *p1 = nullptr, *p2 = nullptr;
    uint32_t n1 = 0, n2 = 0;
    // The sample is still playable when it cannot be locked; only the cache file is given up.
    if (!mFmod->FSOUND_Sample_Lock(sample, 0, int32_t(length), &p1, &p2, &n1, &n2))
        return sample;
    if (FILE* out = plat::OpenFile(cached, "wb")) {
        std::vector<uint8_t> head;
        head.insert(head.end(), {'R', 'I', 'F', 'F'});
        // The RIFF size leaves out its own 8-byte chunk header: 44 header bytes minus 8 is 36, so
        // 4000 data bytes give 4036.
        detail::PutLe32(head, length + 36);
        head.insert(head.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
        // A format chunk of 16 bytes followed by format tag 1 means plain PCM.
        detail::PutLe32(head, 16);
        detail::PutLe16(head, 1);
        detail::PutLe16(head, channels);
        detail::PutLe32(head, uint32_t(frequency));
        // Bytes per second: 4 bytes at 44100 Hz gives 176400.
        detail::PutLe32(head, uint32_t(align) * uint32_t(frequency));
        detail::PutLe16(head, align);
        detail::PutLe16(head, bits);
        head.insert(head.end(), {'d', 'a', 't', 'a'});
        detail::PutLe32(head, length);
        bool ok = std::fwrite(head.data(), 1, head.size(), out) == head.size() &&
                  std::fwrite(p1, 1, length, out) == length;
        // fclose stands first in the condition so that the file is closed even after a failed
        // write, and so that an error while flushing counts as a failure.
        ok = std::fclose(out) == 0 && ok;
        if (!ok)
            plat::RemoveFile(cached); // a short file would load as a broken song on the next run
    }
    mFmod->FSOUND_Sample_Unlock(sample, p1, p2, n1, n2);
    return sample;
}

// Decoding runs without the lock, so other songs can be controlled meanwhile; only Insert takes
// it.
bool FModMusicInterface::LoadSample(SongId songId, const std::string& name, bool loop)
{
    FModSongRecord song;
    song.mSample = LoadCachedOggSample(name);
    if (!song.mSample)
        return false;
    song.mLoop = loop;
    Insert(songId, song);
    return true;
}

// Loads both parts through the cache, allocates one sample as long as both together, and copies
// the raw data of the second behind the first. The parts are freed on every path, so only the
// joined sample is left to the record.
bool FModMusicInterface::LoadJoinedSample(SongId songId, const std::string& first, const std::string& second,
                                          bool loop)
{
    plat::FmodSample* a = LoadCachedOggSample(first);
    // The second file is not tried when the first failed, so at most one sample needs freeing
    // below.
    plat::FmodSample* b = a ? LoadCachedOggSample(second) : nullptr;
    if (!a || !b) {
        if (a)
            mFmod->FSOUND_Sample_Free(a);
        return false;
    }
    int32_t freqA = 0, freqB = 0;
    mFmod->FSOUND_Sample_GetDefaults(a, &freqA, nullptr, nullptr, nullptr);
    mFmod->FSOUND_Sample_GetDefaults(b, &freqB, nullptr, nullptr, nullptr);
    const uint32_t modeA = mFmod->FSOUND_Sample_GetMode(a), modeB = mFmod->FSOUND_Sample_GetMode(b);
    const uint32_t lengthA = mFmod->FSOUND_Sample_GetLength(a), lengthB = mFmod->FSOUND_Sample_GetLength(b);
    // The bytes are joined without conversion, so one rate and one mode must describe both parts.
    if (freqA != freqB || modeA != modeB) {
        // Both sources are given back; nothing else holds them.
        mFmod->FSOUND_Sample_Free(a);
        mFmod->FSOUND_Sample_Free(b);
        return false;
    }
    // This length counts samples, whereas the locks below take bytes, hence the factor
    // bytesPerSample.
    plat::FmodSample* joined = mFmod->FSOUND_Sample_Alloc(plat::FSOUND_FREE, int32_t(lengthA + lengthB),
                                                          modeA | plat::FSOUND_LOOP_NORMAL, freqA, 255, 128, 0);
    const uint32_t bytesPerSample = ((modeA & plat::FSOUND_MONO) ? 1 : 2) * ((modeA & plat::FSOUND_8BITS) ? 1 : 2);
    void *j1 = nullptr, *j2 = nullptr;
    uint32_t jn1 = 0, jn2 = 0;
    if (joined &&
        mFmod->FSOUND_Sample_Lock(joined, 0, int32_t((lengthA + lengthB) * bytesPerSample), &j1, &j2, &jn1, &jn2)) {
        void *p1 = nullptr, *p2 = nullptr;
        uint32_t n1 = 0, n2 = 0;
        if (mFmod->FSOUND_Sample_Lock(a, 0, int32_t(lengthA * bytesPerSample), &p1, &p2, &n1, &n2)) {
            std::memcpy(j1, p1, std::min(n1, jn1));
            mFmod->FSOUND_Sample_Unlock(a, p1, p2, n1, n2);
        }
        // The second part starts right after the first: 1000 samples of 16-bit stereo put it at
        // byte 4000.
        const uint32_t at = lengthA * bytesPerSample;
        if (mFmod->FSOUND_Sample_Lock(b, 0, int32_t(lengthB * bytesPerSample), &p1, &p2, &n1, &n2)) {
            // The test keeps the unsigned jn1 - at from wrapping round to a huge copy size.
            if (at < jn1)
                std::memcpy(static_cast<uint8_t*>(j1) + at, p1, std::min(n1, jn1 - at));
            mFmod->FSOUND_Sample_Unlock(b, p1, p2, n1, n2);
        }
        mFmod->FSOUND_Sample_Unlock(joined, j1, j2, jn1, jn2);
    }
    mFmod->FSOUND_Sample_Free(a);
    mFmod->FSOUND_Sample_Free(b);
    if (!joined)
        return false;
    mFmod->FSOUND_Sample_SetLoopPoints(joined, int32_t(lengthA), int32_t(lengthB));
    FModSongRecord song;
    song.mSample = joined;
    song.mLoop = loop;
    Insert(songId, song);
    return true;
}

void FModMusicInterface::PlayMusic(SongId songId, int offset, bool noLoop)
{
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    FModSongRecord* song = Find(songId);
    if (!song)
        return;
    // Starting a song cancels a fade under way and goes straight to the song's volume limit.
    song->mFade.volume = song->mFade.volumeLimit;
    song->mFade.fadeStep = 0.0;
    if (!song->mModule) {
        // Looping and level are channel settings, so they follow the call that starts the channel.
        // A sample song loops by its stored mLoop; offset and noLoop affect modules only.
        mFmod->FSOUND_PlaySound(songId, song->mSample);
        SetLoopMode(songId, *song);
        SetLevel(songId, *song);
        return;
    }
    SetLevel(songId, *song);
    mFmod->FMUSIC_SetLooping(song->mModule, noLoop ? 1 : 2);
    mFmod->FMUSIC_PlaySong(song->mModule);
    mFmod->FMUSIC_SetOrder(song->mModule, offset);
}

void FModMusicInterface::StopMusic(SongId songId)
{
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    if (FModSongRecord* song = Find(songId)) {
        // With the volume at zero, a later FadeIn rises from silence, while PlayMusic sets it back
        // to the limit.
        song->mFade.volume = 0.0;
        Stop(songId, *song);
    }
}

void FModMusicInterface::PauseMusic(SongId songId)
{
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    if (FModSongRecord* song = Find(songId)) {
        if (song->mModule)
            mFmod->FMUSIC_SetPaused(song->mModule, 1);
        else
            mFmod->FSOUND_SetPaused(songId, 1);
    }
}

void FModMusicInterface::ResumeMusic(SongId songId)
{
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    if (FModSongRecord* song = Find(songId)) {
        if (song->mModule)
            mFmod->FMUSIC_SetPaused(song->mModule, 0);
        else
            mFmod->FSOUND_SetPaused(songId, 0);
    }
}

void FModMusicInterface::StopAllMusic()
{
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    for (auto& entry : mSongs) {
        entry.second.mFade.volume = 0.0;
        Stop(entry.first, entry.second);
    }
}

void FModMusicInterface::FadeIn(SongId songId, int offset, double speed, bool noLoop)
{
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    FModSongRecord* song = Find(songId);
    if (!song)
        return;
    // The volume is left alone, so a FadeIn during a fade-out turns round at the current level
    // instead of jumping.
    song->mFade.fadeStep = speed;
    if (!song->mModule) {
        // A sample that is already playing is not started again, which would send it back to its
        // beginning.
        if (!mFmod->FSOUND_IsPlaying(songId)) {
            mFmod->FSOUND_PlaySound(songId, song->mSample);
            SetLoopMode(songId, *song);
        }
        SetLevel(songId, *song);
        return;
    }
    SetLevel(songId, *song);
    mFmod->FMUSIC_SetLooping(song->mModule, noLoop ? 1 : 2);
    if (!mFmod->FMUSIC_IsPlaying(song->mModule))
        mFmod->FMUSIC_PlaySong(song->mModule);
    // An offset of -1, the default, keeps a module's current position; other values move it even
    // when it was already playing.
    if (offset != -1)
        mFmod->FMUSIC_SetOrder(song->mModule, offset);
}

void FModMusicInterface::FadeOut(SongId songId, bool stopSong, double speed)
{
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    if (FModSongRecord* song = Find(songId)) {
        // Callers pass a positive speed; the sign makes the step go down. Nothing is heard until
        // Update applies it.
        song->mFade.fadeStep = -speed;
        song->mFade.stopAtFadeEnd = stopSong;
    }
}

void FModMusicInterface::FadeOutAll(bool stopSong, double speed)
{
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    for (auto& entry : mSongs) {
        entry.second.mFade.fadeStep = -speed;
        entry.second.mFade.stopAtFadeEnd = stopSong;
    }
}

// Changes the level at once but leaves fadeStep as it is, so a fade that was set is not cancelled.
void FModMusicInterface::SetSongVolume(SongId songId, double volume)
{
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    if (FModSongRecord* song = Find(songId)) {
        song->mFade.volume = volume;
        SetLevel(songId, *song);
    }
}

bool FModMusicInterface::IsPlaying(SongId songId)
{
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    FModSongRecord* song = Find(songId);
    if (!song)
        return false;
    return song->mModule ? mFmod->FMUSIC_IsPlaying(song->mModule) != 0 : mFmod->FSOUND_IsPlaying(songId) != 0;
}

// The level is sent again for each stored song because the global volume is multiplied in when a
// level is sent, not kept in the records.
void FModMusicInterface::SetVolume(double volume)
{
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    mGlobalVolume = volume;
    for (auto& entry : mSongs)
        SetLevel(entry.first, entry.second);
}

void FModMusicInterface::Update()
{
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    for (auto& entry : mSongs) {
        const FadeResult result = StepFade(entry.second.mFade);
        // The stop comes from here, not from FadeOut, once StepFade reports the end of a stopping
        // fade.
        if (result == FadeResult::Stopped)
            Stop(entry.first, entry.second);
        // Songs whose fade did not move cost no library call; a song just stopped still gets its
        // final level.
        if (result != FadeResult::Unchanged)
            SetLevel(entry.first, entry.second);
    }
}

} // namespace Kit
