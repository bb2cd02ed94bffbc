// The sound manager of the application. Without an audio device (no window, or headless) it is
// silent: it keeps its settings and plays nothing.
#pragma once

#include "duzeze/appframework/SoundManager.h"

#include <string>

namespace Kit {

class DSoundManager : public SoundManager
{
public:
    // With a null window no sound device is used.
    DSoundManager(plat::Window* window, bool useFMOD);
    ~DSoundManager() override;

    SoundInstance* GetSoundInstance(int soundId) override;
    void SetVolume(double volume) override { mVolume = volume; }
    double GetMasterVolume() override { return mMasterVolume; }
    void SetMasterVolume(double volume) override { mMasterVolume = volume; }
    void SetCooperativeWindow(plat::Window* window, bool windowed) override;
    int GetNumSounds() override;
    int GetFreeSoundId() override;
    bool LoadSound(int soundId, const std::string& fileName) override;
    bool SetBaseVolume(int soundId, double volume) override;
    bool SetBasePan(int soundId, int pan) override;
    void ReleaseSound(int soundId) override;

    double GetVolume() const { return mVolume; }
    bool HasDevice() const { return mWindow != nullptr; }

private:
    plat::Window* mWindow;
    bool mUseFMOD;
    double mVolume = 1.0;
    double mMasterVolume = 1.0;
    bool mLoaded[kMaxSounds] = {};
    std::string mFileNames[kMaxSounds];
    double mBaseVolumes[kMaxSounds];
    int mBasePans[kMaxSounds] = {};
};

} // namespace Kit
