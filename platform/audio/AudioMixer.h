// The one mixer: 44100 Hz, stereo, signed 16 bits; every front's voices are summed here.
#pragma once

#include "platform/audio/MixerVoice.h"

#include <cstdint>
#include <mutex>
#include <vector>

namespace plat {

class AudioMixer
{
public:
    static constexpr uint32_t kRate = 44100;
    static constexpr uint32_t kChannels = 2;
    static constexpr uint32_t kBytesPerFrame = 4;
    static constexpr uint32_t kMaxWaveOutVolume = 65535;

    // Something that catches up with the program's clock whenever the mixer is entered (the
    // headless and file outputs, which have no thread of their own).
    class Pump
    {
    public:
        virtual ~Pump() = default;
        // Called with the lock held; mixes what is due through MixLocked.
        virtual void CatchUp(AudioMixer& mixer) = 0;
    };

    AudioMixer() = default;
    AudioMixer(const AudioMixer&) = delete;
    AudioMixer& operator=(const AudioMixer&) = delete;

    // Takes the lock (held briefly by every front call) after letting the pump catch up.
    std::unique_lock<std::mutex> Enter();

    // Mixes `frames` interleaved stereo frames into `out`; takes the lock. The output pull.
    void Mix(int16_t* out, uint32_t frames);
    // The same with the lock already held.
    void MixLocked(int16_t* out, uint32_t frames);

    // With the lock held: voices join when their buffer is made and leave when it is freed.
    void AddVoiceLocked(MixerVoice* voice);
    void RemoveVoiceLocked(MixerVoice* voice);

    // Live voices (buffers and streams), playing or not.
    size_t GetVoiceCount();

    // The final gain on everything mixed: 0 to 65535 (initially 65535).
    void SetWaveOutVolume(uint32_t volume);
    uint32_t GetWaveOutVolume();

    // With the lock held: installs or removes the clock-driven pump.
    void SetPumpLocked(Pump* pump) { mPump = pump; }
    std::mutex& Mutex() { return mMutex; }

private:
    std::mutex mMutex;
    std::vector<MixerVoice*> mVoices;
    std::vector<double> mAcc;
    uint32_t mWaveOut = kMaxWaveOutVolume;
    Pump* mPump = nullptr;
};

// The process's mixer, which the opened output pulls from.
AudioMixer& ProcessAudioMixer();

} // namespace plat
