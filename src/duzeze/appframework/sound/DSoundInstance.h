// One playing copy of a loaded sound: a duplicate of the id's buffer with its own volume, pan and pitch.
#pragma once

#include "duzeze/appframework/sound/SoundInstance.h"

#include <cstdint>

namespace plat {
class IDirectSoundBuffer;
}

namespace Kit {

class DSoundManager;

class DSoundInstance : public SoundInstance
{
public:
    // A null source gives a silent instance. A failed duplication shows the error and ends the program.
    DSoundInstance(DSoundManager* manager, plat::IDirectSoundBuffer* source);
    ~DSoundInstance() override;

    void Release() override;
    void SetBaseVolume(double volume) override;
    void SetBasePan(int pan) override;
    void AdjustPitch(double steps) override;
    void SetVolume(double volume) override;
    void SetPan(int pan) override;
    bool Play(bool looping, bool autoRelease) override;
    void Stop() override;
    bool IsPlaying() override;
    bool IsReleased() override;
    double GetVolume() override;

    bool GetAutoRelease() const { return mAutoRelease; }
    void SetAutoRelease(bool autoRelease) { mAutoRelease = autoRelease; }
    plat::IDirectSoundBuffer* GetBuffer() const { return mOwnBuffer; }

private:
    void ApplyVolume();
    void ApplyPan();

    DSoundManager* mManager;
    plat::IDirectSoundBuffer* mSourceBuffer;
    plat::IDirectSoundBuffer* mOwnBuffer = nullptr;
    bool mAutoRelease = false;
    bool mHasPlayed = false;
    bool mReleased = false;
    int32_t mBasePan = 0;
    double mBaseVolume = 1.0;
    int32_t mPan = 0;
    double mVolume = 1.0;
    uint32_t mDefaultFrequency = 44100;
};

} // namespace Kit
