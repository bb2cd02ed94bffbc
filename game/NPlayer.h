// The game's one front for music and sound effects: song changes with cross-fades and what
// follows a song's end, one background loop, named loops and one-shot sounds by resource name.
#pragma once

#include "duzeze/appframework/sound/MusicInterface.h"

#include <string>
#include <vector>

namespace Kit {

class SoundInstance;

// A looping sound started by name.
struct LoopedSound
{
    std::string mName;
    SoundInstance* mInstance = nullptr;
};

class NPlayer
{
public:
    // The fade speed of every song change: 0.02 in single precision, widened.
    static constexpr double kFadeSpeed = double(0.02f);

    // The one player, created on first use; it lives to the end of the program.
    static NPlayer* Instance();

    NPlayer() = default;
    // Frees its own fields only; no sound is stopped.
    virtual ~NPlayer() = default;
    NPlayer(const NPlayer&) = delete;
    NPlayer& operator=(const NPlayer&) = delete;

    // Fades the current song out and the given one in (played once).
    void SwitchMusic(SongId song);
    bool IsMusicPlaying();
    // Once per update: when the current song has ended, the menu song again, the same song again,
    // or the next game track, by the first flag set.
    void UpdateMusic();
    void PlayMenuMusic();
    // Tracks 1 to 4, then 1 again.
    void PlayNextTrack();
    void StopMusic();

    // Keeps the background loop when it is this sound and still plays, else replaces it.
    void SetBackgroundSound(std::string name);
    void StartBackgroundSound(std::string name);
    // Gives the background loop back while it plays.
    void StopBackgroundSound();
    // Once; a name not in the manifest plays nothing.
    void PlaySound(std::string name);
    void StartLoopSound(std::string name, bool looping);
    // Gives back the oldest named loop of that name.
    void StopLoopSound(std::string name);
    void StopAllSounds();

    // Told of every sound asked for ("play", "start", "stop" and the name), whether or not the
    // manifest has it; for the test programs' logs. Null: nobody listens.
    using SoundObserver = void (*)(const char* what, const std::string& name);
    SoundObserver mSoundObserver = nullptr;

    SongId mCurrentSong = -1;
    int mTrackNumber = 0;
    bool mNextTrack = false;
    bool mRepeat = false;
    bool mMenu = false;
    std::vector<LoopedSound> mLoopedSounds;
    SoundInstance* mBackgroundInstance = nullptr;
    std::string mBackgroundName;
};

} // namespace Kit
