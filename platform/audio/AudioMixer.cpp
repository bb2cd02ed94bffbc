// Summing, the wave-out gain, rounding and saturation.
#include "platform/audio/AudioMixer.h"

#include <algorithm>
#include <cmath>

namespace plat {

// Sums the voices as doubles, applies one gain to the total and writes clipped 16-bit samples. The
// count and volume calls go through Enter, so a clock-driven output first mixes what is due under
// the old settings; Mix, the output's own pull, locks directly.
std::unique_lock<std::mutex> AudioMixer::Enter()
{
    std::unique_lock<std::mutex> lock(mMutex);
    if (mPump)
        mPump->CatchUp(*this);
    return lock;
}

void AudioMixer::Mix(int16_t* out, uint32_t frames)
{
    std::lock_guard<std::mutex> lock(mMutex);
    MixLocked(out, frames);
}

void AudioMixer::MixLocked(int16_t* out, uint32_t frames)
{
    const size_t n = size_t(frames) * kChannels;
    if (mAcc.size() < n)
        mAcc.resize(n);
    std::fill(mAcc.begin(), mAcc.begin() + n, 0.0);
    for (MixerVoice* v : mVoices)
        v->MixInto(mAcc.data(), frames);
    const double master = double(mWaveOut) / double(kMaxWaveOutVolume);
    for (size_t i = 0; i < n; ++i) {
        // The clamp follows the gain, so a sum of 60000 at half gain survives as 30000; it must
        // precede the cast, which is undefined out of range.
        double s = std::round(mAcc[i] * master);
        s = std::clamp(s, -32768.0, 32767.0);
        out[i] = int16_t(s);
    }
}

void AudioMixer::AddVoiceLocked(MixerVoice* voice) { mVoices.push_back(voice); }

void AudioMixer::RemoveVoiceLocked(MixerVoice* voice)
{
    // A pointer that is not listed changes nothing.
    mVoices.erase(std::remove(mVoices.begin(), mVoices.end(), voice), mVoices.end());
}

size_t AudioMixer::GetVoiceCount()
{
    auto lock = Enter();
    return mVoices.size();
}

void AudioMixer::SetWaveOutVolume(uint32_t volume)
{
    auto lock = Enter();
    mWaveOut = std::min(volume, kMaxWaveOutVolume);
}

uint32_t AudioMixer::GetWaveOutVolume()
{
    auto lock = Enter();
    return mWaveOut;
}

AudioMixer& ProcessAudioMixer()
{
    static AudioMixer mixer;
    return mixer;
}

} // namespace plat
