// One stream of the streaming-music front: Ogg Vorbis or PCM WAV bytes in memory, decoded as it
// plays, resampled to the mixer's rate, with a level, a pan, a loop flag and a play state.
#pragma once

#include "platform/audio/MixerVoice.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace plat {

class OggMemoryDecoder;

class BassStream : public MixerVoice
{
public:
    enum class State
    {
        Stopped,
        Playing,
        Paused,
    };

    // Null when the bytes are neither. The bytes stay the caller's.
    static std::unique_ptr<BassStream> Open(const uint8_t* data, size_t size);
    ~BassStream() override;

    // Everything below runs with the mixer's lock held.
    void Play(bool restart);
    void Stop();
    void Pause();
    // 1 playing, 3 paused, 0 stopped or ended.
    uint32_t Activity() const;
    // False beyond the end.
    bool SetBytePosition(uint64_t position);
    void SetLoop(bool loop) { mLoop = loop; }
    void SetLevel(int32_t level) { mLevel = level; }
    void SetPan(int32_t pan) { mPan = pan; }
    // 0 the stream's own rate.
    void SetFrequency(uint32_t frequency) { mFrequency = frequency; }
    // The global stream level 0 to 100 and whether the output runs.
    void SetGlobal(const uint32_t* level, const bool* running)
    {
        mGlobalLevel = level;
        mRunning = running;
    }

    int Channels() const { return mChannels; }
    uint32_t Rate() const { return mRate; }

    void MixInto(double* acc, uint32_t frames) override;

private:
    BassStream() = default;
    // The next decoded frame (both sides; mono is copied); false at the end of a stream that does
    // not loop.
    bool Fetch(int16_t frame[2]);
    bool Refill();
    bool SeekFrame(uint64_t frame);
    void Prime();

    std::unique_ptr<OggMemoryDecoder> mOgg;
    // PCM WAV: the caller's sample bytes.
    const uint8_t* mPcm = nullptr;
    uint64_t mPcmFrames = 0;
    int mBits = 16;

    int mChannels = 0;
    uint32_t mRate = 0;
    uint64_t mNextFrame = 0; // the decoder's position
    int16_t mBlock[2 * 1024];
    uint32_t mBlockFrames = 0;
    uint32_t mBlockAt = 0;

    // Interpolation between the current and the next frame.
    bool mPrimed = false;
    bool mHaveA = false;
    bool mHaveB = false;
    int16_t mA[2] = {0, 0};
    int16_t mB[2] = {0, 0};
    uint32_t mPhase = 0;

    State mState = State::Stopped;
    bool mEnded = false;
    bool mLoop = false;
    int32_t mLevel = 100;
    int32_t mPan = 0;
    uint32_t mFrequency = 0;
    const uint32_t* mGlobalLevel = nullptr;
    const bool* mRunning = nullptr;
};

} // namespace plat
