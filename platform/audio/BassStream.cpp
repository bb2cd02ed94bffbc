// Streams decoded while they play: the WAV and Ogg Vorbis sources, looping and resampling.
#include "platform/audio/BassStream.h"

#include "platform/audio/AudioMixer.h"
#include "platform/audio/OggMemoryDecoder.h"
#include "platform/audio/WavePcm.h"

#include <algorithm>
#include <cstring>

namespace plat {

namespace {
// Sources above this rate are refused: the resampler steps through every source frame, and a
// rate of gigahertz (a damaged header) would take minutes per mixed block.
constexpr uint32_t kMaxSourceRate = 384000;
} // namespace

// Tries the bytes as WAV first and as Ogg Vorbis second; null when neither fits or the rate is out
// of range. WAV samples are not copied: mPcm points into the WAV data and is read during mixing.
std::unique_ptr<BassStream> BassStream::Open(const uint8_t* data, size_t size)
{
    std::unique_ptr<BassStream> s(new BassStream());
    WavePcm wave;
    if (ParseWavePcm(data, size, wave)) {
        if (wave.rate > kMaxSourceRate)
            return nullptr;
        s->mPcm = wave.data;
        s->mBits = wave.bits;
        s->mChannels = wave.channels;
        s->mRate = wave.rate;
        // Rounds down, dropping a partial last frame: 1003 bytes of 16-bit stereo, 4 bytes a
        // frame, give 250 frames.
        s->mPcmFrames = wave.available / uint64_t(wave.channels * wave.bits / 8);
        return s;
    }
    s->mOgg = OggMemoryDecoder::Open(data, size);
    if (!s->mOgg)
        return nullptr;
    s->mChannels = s->mOgg->Channels();
    s->mRate = s->mOgg->Rate();
    if (s->mRate == 0 || s->mRate > kMaxSourceRate)
        return nullptr;
    return s;
}

BassStream::~BassStream() = default;

bool BassStream::SeekFrame(uint64_t frame)
{
    if (mOgg) {
        if (!mOgg->Seek(frame))
            return false;
    } else if (frame > mPcmFrames) {
        return false;
    }
    // Emptying the block makes the next Fetch decode from here, and clearing mPrimed makes MixInto
    // reload its pair of frames.
    mNextFrame = frame;
    mBlockFrames = mBlockAt = 0;
    mPrimed = false;
    return true;
}

bool BassStream::Refill()
{
    mBlockAt = 0;
    const uint32_t capacity = uint32_t(std::size(mBlock)) / 2;
    if (mOgg) {
        int16_t raw[2 * 1024];
        const uint32_t got = mOgg->Read(raw, capacity);
        for (uint32_t i = 0; i < got; ++i) {
            // The block is stereo: mono repeats its one sample on both sides, stereo takes samples
            // 2i and 2i + 1.
            mBlock[2 * i] = raw[i * mChannels];
            mBlock[2 * i + 1] = raw[i * mChannels + mChannels - 1];
        }
        mBlockFrames = got;
    } else {
        // The min keeps the unsigned subtraction from wrapping if the position lies past the end.
        const uint64_t left = mPcmFrames - std::min(mNextFrame, mPcmFrames);
        const uint32_t n = uint32_t(std::min<uint64_t>(left, capacity));
        const size_t align = size_t(mChannels) * (mBits / 8);
        for (uint32_t i = 0; i < n; ++i) {
            const uint8_t* f = mPcm + size_t(mNextFrame + i) * align;
            for (int c = 0; c < 2; ++c) {
                const int ch = std::min(c, mChannels - 1);
                // 8-bit WAV is unsigned around 128: 0 becomes -32768, 128 becomes 0 and 255
                // becomes 32512.
                mBlock[2 * i + c] = mBits == 16 ? int16_t(Le16(f + 2 * ch)) : int16_t((int(f[ch]) - 128) * 256);
            }
        }
        mBlockFrames = n;
    }
    mNextFrame += mBlockFrames;
    return mBlockFrames > 0;
}

bool BassStream::Fetch(int16_t frame[2])
{
    if (mBlockAt == mBlockFrames && !Refill()) {
        // The second Refill may fail too, so a looping source without frames ends instead of
        // spinning.
        if (!mLoop || !SeekFrame(0) || !Refill())
            return false;
        // SeekFrame cleared the flag; left so, the next MixInto would prime again and drop the
        // frames and phase it holds.
        mPrimed = true; // the loop runs on without a gap
    }
    frame[0] = mBlock[2 * mBlockAt];
    frame[1] = mBlock[2 * mBlockAt + 1];
    ++mBlockAt;
    return true;
}

// Loads the two neighbouring frames that MixInto interpolates between. With a single frame left,
// silence stands in for the second.
void BassStream::Prime()
{
    mPrimed = true;
    mPhase = 0;
    mHaveA = Fetch(mA);
    mHaveB = mHaveA && Fetch(mB);
    if (!mHaveB)
        mB[0] = mB[1] = 0;
}

void BassStream::Play(bool restart)
{
    // Otherwise the position and phase are kept, so play goes on where it stopped or paused.
    if (restart || mEnded) {
        SeekFrame(0);
        mEnded = false;
    }
    mState = State::Playing;
}

void BassStream::Stop() { mState = State::Stopped; }

void BassStream::Pause()
{
    if (mState == State::Playing)
        mState = State::Paused;
}

uint32_t BassStream::Activity() const
{
    switch (mState) {
    case State::Playing: return 1;
    case State::Paused: return 3;
    default: return 0;
    }
}

bool BassStream::SetBytePosition(uint64_t position)
{
    // Positions count 16-bit output even for an 8-bit source. In stereo, byte 10 falls in frame 10
    // / 4 = 2.
    const uint64_t frame = position / (uint64_t(mChannels) * 2);
    if (mOgg) {
        const uint64_t total = mOgg->TotalFrames();
        // A total of 0 skips the check and leaves the decision to the decoder's seek.
        if (total && frame >= total)
            return false;
    } else if (frame >= mPcmFrames) {
        return false;
    }
    if (!SeekFrame(frame))
        return false;
    // Otherwise the next Play(false) would return to the start and lose this position.
    mEnded = false;
    return true;
}

void BassStream::MixInto(double* acc, uint32_t frames)
{
    if (mState != State::Playing || (mRunning && !*mRunning))
        return;
    if (!mPrimed)
        Prime();
    const double global = mGlobalLevel ? double(*mGlobalLevel) / 100.0 : 1.0;
    const double level = double(mLevel) / 100.0 * global;
    // Pan only lowers the opposite side: 50 gives left 0.5 and right 1.0.
    const double left = level * (mPan > 0 ? double(100 - mPan) / 100.0 : 1.0);
    const double right = level * (mPan < 0 ? double(100 + mPan) / 100.0 : 1.0);
    const uint32_t rate = mFrequency ? mFrequency : mRate;
    // Source frames per output frame, with 32 fraction bits: 22050 Hz gives 0x80000000, half a
    // frame, and 88200 Hz gives exactly two.
    const uint64_t step = (uint64_t(rate) << 32) / AudioMixer::kRate;
    for (uint32_t f = 0; f < frames; ++f) {
        if (!mHaveA) {
            mState = State::Stopped;
            mEnded = true;
            return;
        }
        const double frac = double(mPhase) * (1.0 / 4294967296.0);
        const double l = mA[0] + (mB[0] - mA[0]) * frac;
        const double r = mA[1] + (mB[1] - mA[1]) * frac;
        acc[2 * f] += l * left;
        acc[2 * f + 1] += r * right;
        const uint64_t phase = uint64_t(mPhase) + step;
        mPhase = uint32_t(phase);
        // The high half counts whole source frames to move on. Each is fetched in turn, as sources
        // are read in sequence.
        for (uint64_t n = phase >> 32; n > 0; --n) {
            mA[0] = mB[0];
            mA[1] = mB[1];
            mHaveA = mHaveB;
            if (!mHaveA)
                break;
            mHaveB = Fetch(mB);
            // The last frame thus fades towards silence instead of towards a stale neighbour.
            if (!mHaveB)
                mB[0] = mB[1] = 0;
        }
    }
    // Catches a stream that runs out on the block's last frame, so Activity reports it stopped now
    // and not one block later.
    if (!mHaveA) {
        mState = State::Stopped;
        mEnded = true;
    }
}

} // namespace plat
