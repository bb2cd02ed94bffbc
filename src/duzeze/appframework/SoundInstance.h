// One playing (or ready) copy of a loaded sound on one channel.
#pragma once

namespace Kit {

class SoundInstance
{
public:
    virtual ~SoundInstance() = default;

    // Stops, then plays from the current position.
    virtual void Play(bool looping, bool releaseWhenDone) = 0;
    // Pan added to the sound's base pan.
    virtual void SetPan(int pan) = 0;
    virtual void SetVolume(double volume) = 0;
    virtual void Stop() = 0;
    virtual bool IsPlaying() = 0;
    virtual void Release() = 0;
};

} // namespace Kit
