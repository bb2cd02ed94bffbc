// The sound-effect service: sounds loaded into ids 0-255, played through at most 32 channels.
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
    // True when sound output exists.
    virtual bool IsInitialized() = 0;
    // An id already holding that name, else a new id (from 255 down) loaded with it; -1 on failure.
    virtual int LoadSoundByName(const std::string& name) = 0;
    // Loads the sound file of that name (without extension) into the id.
    virtual bool LoadSound(unsigned int id, const std::string& name) = 0;
    virtual void ReleaseSound(unsigned int id) = 0;
    // The effects volume, 0 to 1, re-applied to every instance.
    virtual void SetVolume(double volume) = 0;
    virtual bool SetBaseVolume(unsigned int id, double volume) = 0;
    virtual bool SetBasePan(unsigned int id, int pan) = 0;
    // A new instance of the id in a free channel, or null.
    virtual SoundInstance* GetSoundInstance(unsigned int id) = 0;
    virtual void ReleaseSounds() = 0;
    virtual void ReleaseChannels() = 0;
    // The process's wave-out volume, 0 to 1.
    virtual double GetMasterVolume() = 0;
    virtual void SetMasterVolume(double volume) = 0;
    virtual void Flush() = 0;
    virtual void SetCooperativeWindow(plat::Window* window, bool flag) = 0;
    virtual void StopAllSounds() = 0;
    virtual int GetFreeSoundId() = 0;
    virtual int GetNumSounds() = 0;
};

} // namespace Kit
