// The music interface; this base is the silent one (every operation does nothing).
#pragma once

#include <string>

namespace Kit {

class MusicInterface
{
public:
    MusicInterface() = default;
    virtual ~MusicInterface() = default;

    virtual bool LoadMusic(int songId, const std::string& fileName) { (void)songId; (void)fileName; return false; }
    virtual void PlayMusic(int songId, int offset = 0, bool noLoop = false) { (void)songId; (void)offset; (void)noLoop; }
    virtual void StopMusic(int songId) { (void)songId; }
    virtual void PauseMusic(int songId) { (void)songId; }
    virtual void ResumeMusic(int songId) { (void)songId; }
    virtual void StopAllMusic() {}
    virtual void UnloadMusic(int songId) { (void)songId; }
    virtual void UnloadAllMusic() {}
    virtual void PauseAllMusic() {}
    virtual void ResumeAllMusic() {}
    // Starts the song at volume 0 and raises it by the speed each update.
    virtual void FadeIn(int songId, int offset = -1, double speed = 0.002, bool noLoop = false)
    {
        (void)songId; (void)offset; (void)speed; (void)noLoop;
    }
    virtual void FadeOut(int songId, bool stopSong = true, double speed = 0.004) { (void)songId; (void)stopSong; (void)speed; }
    virtual void FadeOutAll(bool stopSong = true, double speed = 0.004) { (void)stopSong; (void)speed; }
    virtual void SetSongVolume(int songId, double volume) { (void)songId; (void)volume; }
    virtual bool IsPlaying(int songId) { (void)songId; return false; }
    // Music volume 0..1.
    virtual void SetVolume(double volume) { (void)volume; }
    virtual void SetMusicAmplify(int songId, double amp) { (void)songId; (void)amp; }
    // Advances fades; once per fixed update.
    virtual void Update() {}
};

} // namespace Kit
