// One playing (or playable) copy of a loaded sound, handed out by the sound manager.
#pragma once

namespace Kit {

class SoundInstance
{
public:
    virtual ~SoundInstance() = default;
    // Stops and gives the instance back; the manager deletes it later.
    virtual void Release() = 0;
    virtual void SetBaseVolume(double volume) = 0;
    // DirectSound pan units: -10000 full left, 10000 full right.
    virtual void SetBasePan(int pan) = 0;
    // Semitone steps away from the sound's own rate (may be fractional or negative).
    virtual void AdjustPitch(double steps) = 0;
    virtual void SetVolume(double volume) = 0;
    virtual void SetPan(int pan) = 0;
    // Starts from the beginning; false when it did not start. With auto-release the instance gives
    // itself back once it has played out; the caller must not touch it after that.
    virtual bool Play(bool looping, bool autoRelease) = 0;
    // Stops, rewinds and clears auto-release.
    virtual void Stop() = 0;
    virtual bool IsPlaying() = 0;
    virtual bool IsReleased() = 0;
    // The caller's volume (not the base or effective one).
    virtual double GetVolume() = 0;
};

} // namespace Kit
