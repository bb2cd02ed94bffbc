// The music service: songs loaded under ids, played, paused and faded by id; this base is the
// silent one (loading fails, nothing ever plays).
#pragma once

#include <cstdint>
#include <string>

namespace Kit {

// The key of a song; the game's are 0 (the menu) and 1 to 4 (the game tracks).
using SongId = int32_t;

class MusicInterface
{
public:
    // The fade state every implementation keeps per song.
    struct SongFade
    {
        double volume = 0.0;
        // Added to the volume by each Update; 0 no fade, positive in, negative out.
        double fadeStep = 0.0;
        // Where a fade-in ends and where PlayMusic starts the song.
        double volumeLimit = 1.0;
        // A fade-out that reaches silence stops the song.
        bool stopAtFadeEnd = false;
    };

    // What one Update did to a song.
    enum class FadeResult
    {
        Unchanged, // no fade running: the output is left alone
        Moved,     // set the output level from the new volume
        Stopped,   // stop the song, then set the output level
    };

    MusicInterface() = default;
    virtual ~MusicInterface() = default;
    MusicInterface(const MusicInterface&) = delete;
    MusicInterface& operator=(const MusicInterface&) = delete;

    virtual bool LoadMusic(SongId songId, const std::string& fileName);
    // Starts the song at its volume limit; offset -1 means no position given, 0 the start.
    virtual void PlayMusic(SongId songId, int offset = 0, bool noLoop = false);
    virtual void StopMusic(SongId songId);
    virtual void PauseMusic(SongId songId);
    virtual void ResumeMusic(SongId songId);
    virtual void StopAllMusic();
    virtual void UnloadMusic(SongId songId);
    virtual void UnloadAllMusic();
    virtual void PauseAllMusic();
    virtual void ResumeAllMusic();
    // Starts the song at its current volume and raises it by the speed each update.
    virtual void FadeIn(SongId songId, int offset = -1, double speed = 0.002, bool noLoop = false);
    // Lowers the volume by the speed each update; with stopSong the song stops at silence.
    virtual void FadeOut(SongId songId, bool stopSong = true, double speed = 0.004);
    virtual void FadeOutAll(bool stopSong = true, double speed = 0.004);
    virtual void SetSongVolume(SongId songId, double volume);
    virtual void SetSongVolumeLimit(SongId songId, double limit);
    virtual bool IsPlaying(SongId songId);
    // The global music volume, 0 to 1.
    virtual void SetVolume(double volume);
    virtual void SetMusicAmplify(SongId songId, double amp);
    // Advances the fades; once per fixed update.
    virtual void Update();

protected:
    // One fade step: the step is added to the volume, which is clamped to the limit (the fade-in
    // ends) or to 0 (the fade-out ends, stopping the song when asked).
    static FadeResult StepFade(SongFade& fade);
};

} // namespace Kit
