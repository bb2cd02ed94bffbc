// A backend without a thread: it mixes 441 frames for every 10 ms of the program's clock, whenever
// the mixer is entered, and hands them to Consume.
#pragma once

#include "platform/audio/AudioBackend.h"
#include "platform/audio/AudioMixer.h"

#include <cstdint>
#include <vector>

namespace plat {

class ClockedAudioBackend : public AudioBackend, public AudioMixer::Pump
{
public:
    static constexpr uint32_t kFramesPerStep = 441;
    static constexpr uint64_t kStepMicros = 10000;

    bool Open(AudioMixer& mixer) override;
    void Close() override;
    void CatchUp(AudioMixer& mixer) override;

protected:
    // Opens the destination; false fails the Open.
    virtual bool Begin() { return true; }
    // Takes `frames` mixed frames (interleaved stereo).
    virtual void Consume(const int16_t* samples, uint32_t frames) = 0;
    // Closes the destination.
    virtual void End() {}

private:
    AudioMixer* mMixer = nullptr;
    uint64_t mStartMicros = 0;
    uint64_t mFramesDone = 0;
    std::vector<int16_t> mBlock;
};

} // namespace plat
