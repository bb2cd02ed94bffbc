// The sound-effect manager interface: 256 sound ids, instances on channels, volumes.
#pragma once

#include <string>

namespace plat {
class Window;
}

namespace Kit {

class SoundInstance;

class SoundManager
{
public:
    static constexpr int kMaxSounds = 256;

    virtual ~SoundManager() = default;

    // A new instance of the sound on a free channel, or null for an id that holds no sound.
    virtual SoundInstance* GetSoundInstance(int soundId) = 0;
    // Effects volume 0..1, applied to the playing instances.
    virtual void SetVolume(double volume) = 0;
    // The system's wave volume.
    virtual double GetMasterVolume() = 0;
    virtual void SetMasterVolume(double volume) = 0;
    virtual void SetCooperativeWindow(plat::Window* window, bool windowed) = 0;
    virtual int GetNumSounds() = 0;
    // The lowest id that holds no sound, -1 when all hold one.
    virtual int GetFreeSoundId() = 0;
    virtual bool LoadSound(int soundId, const std::string& fileName) = 0;
    virtual bool SetBaseVolume(int soundId, double volume) = 0;
    virtual bool SetBasePan(int soundId, int pan) = 0;
    virtual void ReleaseSound(int soundId) = 0;
};

} // namespace Kit
