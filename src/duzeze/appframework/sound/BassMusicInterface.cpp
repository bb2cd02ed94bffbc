// Songs as streams or tracker music of the streaming-music library, with the shared fade rules.
#include "duzeze/appframework/sound/BassMusicInterface.h"

#include "duzeze/appframework/files/PakFile.h"
#include "duzeze/appframework/sound/BASS_INSTANCE.h"
#include "platform/audio/BassStream.h"
#include "platform/audio/WaveOutVolume.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <new>

namespace Kit {
namespace detail {

// Plays songs held by id, each either a stream (wav, ogg, mp3) or tracker music, through the
// shared BASS binding. LoadMusic reads the file and stores a record with one handle and its fade
// state; the play, pause and volume methods find that record and act on its channel. FadeIn and
// FadeOut only set a fade step, and Update has to be called repeatedly to carry the fades out. The
// song map is guarded by a recursive mutex, since some public methods call others while holding
// it. The private helpers do not lock and rely on their callers for it.
constexpr uint32_t kLoopFlag = plat::BASS_SAMPLE_LOOP;

// What follows the name's last '.', in lower case (even when that '.' belongs to a folder).
std::string LowerExtension(const std::string& name)
{
    // A name without a dot gives an empty extension, which LoadMusic treats as tracker music.
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos)
        return {};
    std::string ext = name.substr(dot + 1);
    for (char& c : ext)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}

// The whole file through the pak layer; false when it cannot be opened or read.
bool ReadWholePakFile(const std::string& name, std::unique_ptr<uint8_t[]>& data, uint32_t& size)
{
    PakFileHandle* f = PakOpen(name, "rb");
    if (!f)
        return false;
    // The size is found by seeking to the end; the second seek is needed so that the read starts
    // at the first byte.
    PakSeek(f, 0, SEEK_END);
    const long end = PakTell(f);
    PakSeek(f, 0, SEEK_SET);
    if (end < 0) {
        PakClose(f);
        return false;
    }
    size = uint32_t(end);
    // An empty file still gets one byte, so that a null pointer means only that the allocation
    // failed.
    data.reset(new (std::nothrow) uint8_t[size ? size : 1]);
    const bool ok = data && PakRead(data.get(), 1, size, f) == size;
    PakClose(f);
    return ok;
}

} // namespace detail

BassMusicInterface::BassMusicInterface(plat::Window* window)
{
    AcquireBassInstance();
    // AcquireBassInstance ends the program when the library is missing, so this pointer is not
    // null and needs no test later.
    mBass = gBassInstance;
    // Starting the library must leave the process's wave-out volume as it was.
    const uint32_t waveOut = plat::GetWaveOutVolume();
    const auto handle = reinterpret_cast<plat::WindowHandle>(window);
    // Only the init field of the detected version is filled; the other one is null and must not be
    // called.
    if (mBass->mVersion2) {
        mBass->BASS_Init2(1, 44100, 0, handle, nullptr);
        // The buffer length is in milliseconds, so this is two seconds.
        mBass->BASS_SetConfig(plat::BASS_CONFIG_BUFFER, 2000);
    } else {
        mBass->BASS_Init(-1, 44100, 0, handle);
    }
    plat::SetWaveOutVolume(waveOut);
    mBass->BASS_Start();
    mMaxVersion1Volume = 40;
}

BassMusicInterface::~BassMusicInterface()
{
    // The library is stopped and freed before the binding is released, because that release may
    // unload the DLL and end the use of mBass. The file data must outlast BASS_Free, since open
    // streams read from them.
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    mBass->BASS_Stop();
    mBass->BASS_Free();
    ReleaseBassInstance();
    mBass = nullptr;
    mSongs.clear(); // BASS_Free released every handle; the file data go now
}

BassSongRecord* BassMusicInterface::Find(SongId songId)
{
    auto it = mSongs.find(songId);
    return it == mSongs.end() ? nullptr : &it->second;
}

void BassMusicInterface::SetLevel(const BassSongRecord& song)
{
    // The level is a whole percentage, cut rather than rounded: volume 0.5 gives 50, and 0.29
    // gives 28 because the product falls just short of 29. The values -1 and -101 tell BASS to
    // keep the frequency and the pan.
    mBass->BASS_ChannelSetAttributes(song.Channel(), -1, int32_t(song.mFade.volume * 100.0), -101);
}

void BassMusicInterface::FreeHandles(BassSongRecord& song)
{
    // The handle goes before the data a stream reads from. The handle fields are not cleared, so
    // callers must drop the record right afterwards, as the unload methods and LoadMusic do.
    if (song.mStreamHandle)
        mBass->BASS_StreamFree(song.mStreamHandle);
    else if (song.mMusicHandle)
        mBass->BASS_MusicFree(song.mMusicHandle);
    song.mFileData.reset();
}

bool BassMusicInterface::LoadMusic(SongId songId, const std::string& fileName)
{
    const std::string ext = detail::LowerExtension(fileName);
    BassSongRecord song;
    uint32_t size = 0;
    if (!detail::ReadWholePakFile(fileName, song.mFileData, size))
        return false;
    // The file is read before the lock is taken, so a slow read does not hold up Update or
    // playback calls.
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    if (ext == "wav" || ext == "ogg" || ext == "mp3") {
        // The stream plays straight from this memory, so the record keeps the buffer until the
        // handle is freed. Moving the record into the map does not move the buffer itself.
        song.mStreamHandle = mBass->BASS_StreamCreateFile(plat::BASS_TRUE, song.mFileData.get(), 0, size, 0);
    } else {
        if (mBass->mVersion2)
            song.mMusicHandle = mBass->BASS_MusicLoad2(plat::BASS_TRUE, song.mFileData.get(), 0, size,
                                                       plat::BASS_SAMPLE_LOOP | plat::BASS_MUSIC_RAMP, 0);
        else
            song.mMusicHandle = mBass->BASS_MusicLoad(plat::BASS_TRUE, song.mFileData.get(), 0, size,
                                                      plat::BASS_SAMPLE_LOOP);
        // BASS takes in tracker music completely while loading, so the file data are no longer
        // needed.
        song.mFileData.reset();
    }
    if (!song.mMusicHandle && !song.mStreamHandle)
        return false;
    // A known id still counts as success, even if the name given now is a different file.
    if (mSongs.count(songId)) {
        // The id keeps its song; what this load made is given back.
        FreeHandles(song);
        return true;
    }
    mSongs.emplace(songId, std::move(song));
    return true;
}

bool BassMusicInterface::SongFileLoads(const std::string& fileName)
{
    const std::string ext = detail::LowerExtension(fileName);
    std::unique_ptr<uint8_t[]> data;
    uint32_t size = 0;
    // ReadWholePakFile accepts an empty file, so size 0 is turned down separately here.
    if (!detail::ReadWholePakFile(fileName, data, size) || size == 0)
        return false;
    // Streams are opened as a trial and closed again at once. For other extensions a non-empty
    // file is enough; its content is not examined.
    if (ext == "wav" || ext == "ogg" || ext == "mp3")
        return plat::BassStream::Open(data.get(), size) != nullptr;
    return true;
}

void BassMusicInterface::PlayStream(BassSongRecord& song, int offset, uint32_t loopFlag)
{
    // Offset -1 continues from the current position, 0 restarts, and a positive offset restarts
    // and then jumps. The jump has to come after the play call, because the restart would move the
    // position back to the start.
    mBass->PlayStreamWithFlags(song.mStreamHandle, offset != -1 ? plat::BASS_TRUE : plat::BASS_FALSE, loopFlag);
    if (offset > 0)
        mBass->BASS_ChannelSetPosition(song.mStreamHandle, uint64_t(int64_t(offset)));
}

void BassMusicInterface::PlayMusic(SongId songId, int offset, bool noLoop)
{
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    BassSongRecord* song = Find(songId);
    if (!song)
        return;
    // Playing cancels a running fade and goes straight to the song's limit. The level is set
    // before the channel starts, so nothing is heard at the old volume.
    song->mFade.volume = song->mFade.volumeLimit;
    song->mFade.fadeStep = 0.0;
    song->mFade.stopAtFadeEnd = noLoop;
    SetLevel(*song);
    mBass->BASS_ChannelStop(song->Channel());
    const uint32_t loopFlag = noLoop ? 0 : detail::kLoopFlag;
    if (song->mMusicHandle)
        mBass->PlayMusicFromOrder(song->mMusicHandle, offset,
                                  loopFlag | (mBass->mVersion2 ? plat::BASS_MUSIC_POSRESET | plat::BASS_MUSIC_RAMP : 0));
    else
        PlayStream(*song, offset, loopFlag);
}

void BassMusicInterface::StopMusic(SongId songId)
{
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    if (BassSongRecord* song = Find(songId)) {
        song->mFade.volume = 0.0;
        mBass->BASS_ChannelStop(song->Channel());
    }
}

void BassMusicInterface::PauseMusic(SongId songId)
{
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    // The fade state is not touched, so Update keeps stepping the fade of a paused song.
    if (BassSongRecord* song = Find(songId))
        mBass->BASS_ChannelPause(song->Channel());
}

void BassMusicInterface::ResumeMusic(SongId songId)
{
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    if (BassSongRecord* song = Find(songId))
        mBass->ContinueChannel(song->Channel());
}

void BassMusicInterface::StopAllMusic()
{
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    for (auto& entry : mSongs) {
        entry.second.mFade.volume = 0.0;
        mBass->BASS_ChannelStop(entry.second.Channel());
    }
}

void BassMusicInterface::UnloadMusic(SongId songId)
{
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    // StopMusic locks the mutex again on the same thread, which works only because it is
    // recursive.
    StopMusic(songId);
    auto it = mSongs.find(songId);
    if (it == mSongs.end())
        return;
    FreeHandles(it->second);
    mSongs.erase(it);
}

void BassMusicInterface::UnloadAllMusic()
{
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    StopAllMusic();
    for (auto& entry : mSongs)
        FreeHandles(entry.second);
    mSongs.clear();
}

void BassMusicInterface::PauseAllMusic()
{
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    // Only playing channels are paused, so stopped songs stay stopped.
    for (auto& entry : mSongs)
        if (mBass->BASS_ChannelIsActive(entry.second.Channel()) == plat::BASS_ACTIVE_PLAYING)
            mBass->BASS_ChannelPause(entry.second.Channel());
}

void BassMusicInterface::ResumeAllMusic()
{
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    // The paused test matters because ContinueChannel would also start a stopped song. Songs
    // paused one by one through PauseMusic are resumed here too.
    for (auto& entry : mSongs)
        if (mBass->BASS_ChannelIsActive(entry.second.Channel()) == plat::BASS_ACTIVE_PAUSED)
            mBass->ContinueChannel(entry.second.Channel());
}

void BassMusicInterface::FadeIn(SongId songId, int offset, double speed, bool noLoop)
{
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    BassSongRecord* song = Find(songId);
    if (!song)
        return;
    // The volume is not reset, so the fade starts from the current one: 0 after StopMusic, or a
    // middle value when a fade-out is interrupted.
    song->mFade.fadeStep = speed;
    song->mFade.stopAtFadeEnd = noLoop;
    mBass->BASS_ChannelStop(song->Channel());
    SetLevel(*song);
    const uint32_t loopFlag = noLoop ? 0 : detail::kLoopFlag;
    if (song->mMusicHandle) {
        // For tracker music -1 means a restart from the beginning, whereas PlayStream takes -1 as
        // continuing.
        if (offset == -1)
            mBass->RestartChannel(song->mMusicHandle);
        else
            mBass->PlayMusicFromOrder(song->mMusicHandle, offset,
                                      loopFlag | (mBass->mVersion2 ? plat::BASS_MUSIC_RAMP : 0));
    } else {
        PlayStream(*song, offset, loopFlag);
    }
}

void BassMusicInterface::FadeOut(SongId songId, bool stopSong, double speed)
{
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    BassSongRecord* song = Find(songId);
    if (!song)
        return;
    // A silent song is left alone, unless its fade-in has begun: then it fades out too.
    if (song->mFade.volume != 0.0 || song->mFade.fadeStep > 0.0)
        song->mFade.fadeStep = -speed;
    // This is stored even when the fade step was left alone.
    song->mFade.stopAtFadeEnd = stopSong;
}

void BassMusicInterface::FadeOutAll(bool stopSong, double speed)
{
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    for (auto& entry : mSongs) {
        // Unlike FadeOut, this gives silent songs the negative step too.
        entry.second.mFade.fadeStep = -speed;
        entry.second.mFade.stopAtFadeEnd = stopSong;
    }
}

void BassMusicInterface::SetSongVolume(SongId songId, double volume)
{
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    if (BassSongRecord* song = Find(songId)) {
        // The fade step stays as it is, so a running fade goes on from this volume.
        song->mFade.volume = volume;
        SetLevel(*song);
    }
}

void BassMusicInterface::SetSongVolumeLimit(SongId songId, double limit)
{
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    if (BassSongRecord* song = Find(songId)) {
        song->mFade.volumeLimit = limit;
        // A limit of 0.5 lowers a volume of 0.8 to 0.5 but leaves 0.3 alone. Raising the limit
        // does not raise the volume.
        song->mFade.volume = std::min(song->mFade.volume, limit);
        SetLevel(*song);
    }
}

bool BassMusicInterface::IsPlaying(SongId songId)
{
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    BassSongRecord* song = Find(songId);
    return song && mBass->BASS_ChannelIsActive(song->Channel()) == plat::BASS_ACTIVE_PLAYING;
}

void BassMusicInterface::SetVolume(double volume)
{
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    if (mBass->mVersion2) {
        // The cast goes through int32_t because converting a negative double directly to an
        // unsigned type is undefined.
        const auto level = uint32_t(int32_t(volume * 100.0));
        mBass->BASS_SetConfig(plat::BASS_CONFIG_GVOL_MUSIC, level);
        mBass->BASS_SetConfig(plat::BASS_CONFIG_GVOL_STREAM, level);
        return;
    }
    // Version 1 volumes are scaled to mMaxVersion1Volume: with 40, a volume of 0.5 gives 20.
    const auto v = int32_t(double(mMaxVersion1Volume) * volume);
    if (mBass->BASS_SetGlobalVolumes)
        mBass->BASS_SetGlobalVolumes(v, v, v);
    else
        mBass->BASS_SetVolume(uint32_t(v)); // a library with only the output volume
}

void BassMusicInterface::SetMusicAmplify(SongId songId, double amp)
{
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    // The factor becomes a whole percentage, so 1.5 is passed as 150.
    if (BassSongRecord* song = Find(songId))
        mBass->SetAmplification(song->Channel(), int(amp * 100.0));
}

void BassMusicInterface::Update()
{
    std::lock_guard<std::recursive_mutex> lock(mMutex);
    for (auto& entry : mSongs) {
        BassSongRecord& song = entry.second;
        // Each call advances each song's fade by one step, so how often Update runs sets the pace
        // of the fades.
        const FadeResult result = StepFade(song.mFade);
        if (result == FadeResult::Stopped)
            mBass->BASS_ChannelStop(song.Channel());
        // A song that has just stopped gets its level set as well, so the channel matches the
        // stored volume when it is next used.
        if (result != FadeResult::Unchanged)
            SetLevel(song);
    }
}

} // namespace Kit
