// Music through the sample-music library: tracker modules, and Ogg Vorbis files decoded into
// samples that are cached as plain WAV files in the per-user folder. The library is set up by the
// sound manager (its mp3 flag); this class only binds it. Every operation holds one lock.
#pragma once

#include "duzeze/appframework/sound/FModSongRecord.h"
#include "duzeze/appframework/sound/MusicInterface.h"

#include <map>
#include <mutex>

namespace plat {
class Window;
}

namespace Kit {

class FMOD_INSTANCE;

class FModMusicInterface : public MusicInterface
{
public:
    // Binds the library (a missing one ends the program); the window is not used.
    explicit FModMusicInterface(plat::Window* window);
    ~FModMusicInterface() override;

    bool LoadMusic(SongId songId, const std::string& fileName) override;
    void PlayMusic(SongId songId, int offset = 0, bool noLoop = false) override;
    void StopMusic(SongId songId) override;
    void PauseMusic(SongId songId) override;
    void ResumeMusic(SongId songId) override;
    void StopAllMusic() override;
    void FadeIn(SongId songId, int offset = -1, double speed = 0.002, bool noLoop = false) override;
    void FadeOut(SongId songId, bool stopSong = true, double speed = 0.004) override;
    void FadeOutAll(bool stopSong = true, double speed = 0.004) override;
    void SetSongVolume(SongId songId, double volume) override;
    bool IsPlaying(SongId songId) override;
    void SetVolume(double volume) override;
    void Update() override;

    // Two files (names without extension) joined into one looping-capable sample; false when
    // either cannot be loaded or their frequency or mode differ.
    virtual bool LoadJoinedSample(SongId songId, const std::string& first, const std::string& second, bool loop);
    // One Ogg Vorbis file (name without extension) as a sample song.
    virtual bool LoadSample(SongId songId, const std::string& name, bool loop);

    // The sample of "name.ogg", through the cached WAV "cached/<file name>.wav" of the per-user
    // folder (used whenever it loads; written after decoding). Null when neither loads.
    plat::FmodSample* LoadCachedOggSample(const std::string& name);
    // The cached file of a name; empty without a per-user folder or for a name that cannot be one.
    static std::string CachedSampleName(const std::string& name);

    std::map<SongId, FModSongRecord> mSongs;
    double mGlobalVolume = 1.0;
    int32_t mTrackerVolumeScale = 100;
    int32_t mSampleVolumeScale = 100;

private:
    FModSongRecord* Find(SongId songId);
    void SetLevel(SongId songId, const FModSongRecord& song);
    void SetLoopMode(SongId songId, const FModSongRecord& song);
    void Stop(SongId songId, FModSongRecord& song);
    // Stores the record unless the id is taken; a taken id frees the new sample.
    void Insert(SongId songId, FModSongRecord song);

    std::recursive_mutex mMutex;
    FMOD_INSTANCE* mFmod = nullptr;
};

} // namespace Kit
