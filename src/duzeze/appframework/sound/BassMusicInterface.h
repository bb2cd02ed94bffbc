// Music through the streaming-music library: Ogg Vorbis, WAV and MP3 files as streams, anything
// else as tracker music, with the shared fade rules. Every operation holds one lock, as songs load
// on the loading thread while the main thread runs the fades.
#pragma once

#include "duzeze/appframework/sound/BassSongRecord.h"
#include "duzeze/appframework/sound/MusicInterface.h"

#include <map>
#include <mutex>

namespace plat {
class Window;
}

namespace Kit {

class BASS_INSTANCE;

class BassMusicInterface : public MusicInterface
{
public:
    // Binds and starts the library on the (hidden) window; a missing library ends the program.
    explicit BassMusicInterface(plat::Window* window);
    ~BassMusicInterface() override;

    bool LoadMusic(SongId songId, const std::string& fileName) override;
    // Whether the file itself would load as a song, asked without the library (a run with no
    // audio device loads none): it is read through the pak layer and, for an Ogg Vorbis, WAV or
    // MP3 file, opened as a stream; tracker music is taken as it is read.
    static bool SongFileLoads(const std::string& fileName);
    void PlayMusic(SongId songId, int offset = 0, bool noLoop = false) override;
    void StopMusic(SongId songId) override;
    void PauseMusic(SongId songId) override;
    void ResumeMusic(SongId songId) override;
    void StopAllMusic() override;
    void UnloadMusic(SongId songId) override;
    void UnloadAllMusic() override;
    void PauseAllMusic() override;
    void ResumeAllMusic() override;
    void FadeIn(SongId songId, int offset = -1, double speed = 0.002, bool noLoop = false) override;
    void FadeOut(SongId songId, bool stopSong = true, double speed = 0.004) override;
    void FadeOutAll(bool stopSong = true, double speed = 0.004) override;
    void SetSongVolume(SongId songId, double volume) override;
    void SetSongVolumeLimit(SongId songId, double limit) override;
    bool IsPlaying(SongId songId) override;
    void SetVolume(double volume) override;
    void SetMusicAmplify(SongId songId, double amp) override;
    void Update() override;

    std::map<SongId, BassSongRecord> mSongs;
    // The global volume a music volume of 1.0 gives with a version-1 library.
    int32_t mMaxVersion1Volume = 40;

private:
    BassSongRecord* Find(SongId songId);
    // BASS_ChannelSetAttributes(channel, -1, trunc(volume x 100), -101).
    void SetLevel(const BassSongRecord& song);
    void PlayStream(BassSongRecord& song, int offset, uint32_t loopFlag);
    void FreeHandles(BassSongRecord& song);

    std::recursive_mutex mMutex;
    BASS_INSTANCE* mBass = nullptr;
};

} // namespace Kit
