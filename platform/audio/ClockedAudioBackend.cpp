// The clock-driven pull shared by the headless and file backends.
#include "platform/audio/ClockedAudioBackend.h"

#include "platform/sys/Clock.h"

#include <algorithm>

namespace plat {

// Turns elapsed clock time into mixed audio: Open notes the start time and registers the object as
// the mixer's pump, CatchUp mixes the frames that are due and hands them to Consume, and Close
// catches up once more before it detaches. Begin runs before the mixer's lock is taken and End
// after it is dropped.
bool ClockedAudioBackend::Open(AudioMixer& mixer)
{
    if (!Begin())
        return false;
    std::lock_guard<std::mutex> lock(mixer.Mutex());
    mMixer = &mixer;
    mStartMicros = GetClock().NowMicros();
    mFramesDone = 0;
    mixer.SetPumpLocked(this);
    return true;
}

void ClockedAudioBackend::Close()
{
    if (!mMixer)
        return;
    {
        std::lock_guard<std::mutex> lock(mMixer->Mutex());
        CatchUp(*mMixer);
        mMixer->SetPumpLocked(nullptr);
    }
    mMixer = nullptr;
    End();
}

void ClockedAudioBackend::CatchUp(AudioMixer& mixer)
{
    const uint64_t now = GetClock().NowMicros();
    const uint64_t elapsed = now > mStartMicros ? now - mStartMicros : 0;
    // Counted from the start in whole steps, so rounding does not pile up: 25000 microseconds are
    // 2 steps, 882 frames.
    const uint64_t due = elapsed / kStepMicros * kFramesPerStep;
    constexpr uint32_t kChunk = 4410;
    if (mBlock.size() < size_t(kChunk) * AudioMixer::kChannels)
        mBlock.resize(size_t(kChunk) * AudioMixer::kChannels);
    while (mFramesDone < due) {
        const uint32_t frames = uint32_t(std::min<uint64_t>(kChunk, due - mFramesDone));
        mixer.MixLocked(mBlock.data(), frames);
        Consume(mBlock.data(), frames);
        mFramesDone += frames;
    }
}

} // namespace plat
