// The sample-music front: decoded samples, numbered channels mixed by the process mixer.
#include "platform/audio/FmodLike.h"

#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioOutput.h"
#include "platform/audio/MixerVoice.h"
#include "platform/audio/OggMemoryDecoder.h"
#include "platform/audio/WavePcm.h"
#include "platform/sys/Files.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <vector>

namespace plat {

// A decoded sample: PCM in the WAV layout (8-bit unsigned or 16-bit signed, interleaved).
struct FmodSample
{
    // Holds frames * Align() bytes, which the bounds check in FmodChannel::At relies on.
    std::vector<uint8_t> pcm;
    int channels = 2;
    int bits = 16;
    uint32_t frames = 0;
    uint32_t mode = FSOUND_16BITS | FSOUND_STEREO | FSOUND_LOOP_OFF;
    int32_t frequency = 44100;
    int32_t volume = 255;
    int32_t pan = 128;
    int32_t priority = 0;
    // Loop bounds in frames, the end exclusive. They may be unusable for this sample, so MixInto
    // checks them before use.
    uint32_t loopStart = 0;
    uint32_t loopEnd = 0;

    // Bytes per frame: 2 channels of 16 bits give 4.
    uint32_t Align() const { return uint32_t(channels * bits / 8); }
};

namespace detail {

// Samples bigger than this many bytes of PCM are not loaded.
constexpr uint64_t kMaxSampleBytes = 256u << 20;

// The voice of one numbered channel. It shares ownership of its sample, and MixInto reads and
// advances its state, so changes to a registered channel belong under the mixer's lock.
class FmodChannel final : public MixerVoice
{
public:
    FmodChannel(std::shared_ptr<FmodSample> sample) : mSample(std::move(sample)) {}

    std::shared_ptr<FmodSample> mSample;
    uint64_t mPosition = 0; // 32.32 frames
    // Once it turns false nothing sets it again; playing anew means a new FmodChannel.
    bool mPlaying = true;
    // Freezes mPosition but leaves mPlaying set, so a paused channel still counts as playing.
    bool mPaused = false;
    bool mLoop = false;
    int32_t mVolume = 100;

    double At(uint32_t frame, int channel) const
    {
        const FmodSample& s = *mSample;
        // Also reached for the frame after the last of a one-shot, which makes its end slide to 0.
        if (frame >= s.frames)
            return 0.0;
        // The min() gives both sides the single channel of a mono sample. With more than two
        // channels, MixInto asks for the first two.
        const uint8_t* p = s.pcm.data() + size_t(frame) * s.Align() + size_t(std::min(channel, s.channels - 1)) * (s.bits / 8);
        return s.bits == 16 ? double(int16_t(uint16_t(p[0] | p[1] << 8))) : double((int(p[0]) - 128) * 256);
    }

    void MixInto(double* acc, uint32_t frames) override
    {
        if (!mPlaying || mPaused)
            return;
        const FmodSample& s = *mSample;
        // An empty looping sample would otherwise play on without end, as its loop length would be
        // 0 and the position would not be brought back.
        if (s.frames == 0) {
            mPlaying = false;
            return;
        }
        const double gain = double(mVolume) / 100.0;
        // The max() keeps a negative frequency from turning into a huge unsigned one and zero from
        // stopping the position.
        const uint64_t step = (uint64_t(uint32_t(std::max(s.frequency, 1))) << 32) / AudioMixer::kRate;
        // A loop runs from the loop start up to the end point (the whole sample when the points
        // say nothing usable).
        const uint32_t loopStart = s.loopStart < s.frames ? s.loopStart : 0;
        // With 1000 frames, points 200 and 800 play frames 200 to 799 in the loop; an end of 0 or
        // 1200 falls back to 1000.
        const uint32_t loopEnd = s.loopEnd > loopStart && s.loopEnd <= s.frames ? s.loopEnd : s.frames;
        const uint32_t end = mLoop ? loopEnd : s.frames;
        for (uint32_t f = 0; f < frames; ++f) {
            const uint32_t i = uint32_t(mPosition >> 32);
            const double frac = double(uint32_t(mPosition)) * (1.0 / 4294967296.0);
            // On the last frame of a loop the neighbour is the loop start, so the seam is
            // interpolated like any other step.
            const uint32_t next = mLoop && i + 1 >= end ? loopStart : i + 1;
            for (int c = 0; c < 2; ++c) {
                const double a = At(i, c), b = At(next, c);
                acc[2 * f + c] += (a + (b - a) * frac) * gain;
            }
            mPosition += step;
            if ((mPosition >> 32) >= end) {
                if (!mLoop) {
                    mPlaying = false;
                    return;
                }
                // Subtracting the loop length keeps the fraction: in a loop from 200 to 800,
                // position 800.25 becomes 200.25.
                mPosition -= uint64_t(end - loopStart) << 32;
            }
        }
    }
};

struct FmodDevice
{
    std::mutex mutex; // the tables; taken before the mixer's lock
    AudioMixer* testMixer = nullptr;
    // Set by FSOUND_Init and cleared by FSOUND_Close; null means not initialised.
    AudioMixer* mixer = nullptr;
    bool processOutput = false;
    // Keyed by the raw pointer that callers hold as their handle.
    std::map<FmodSample*, std::shared_ptr<FmodSample>> samples;
    // The mixer is given bare pointers to these voices, so each must leave the mixer before its
    // entry is erased. The unique_ptr keeps its address fixed.
    std::map<int32_t, std::unique_ptr<FmodChannel>> channels;
};

FmodDevice& FmodState()
{
    static FmodDevice device;
    return device;
}

std::shared_ptr<FmodSample> FindSample(FmodDevice& d, FmodSample* sample)
{
    // Compares the pointer without dereferencing it, so null or a handle no longer in the table
    // simply finds nothing.
    auto it = d.samples.find(sample);
    return it == d.samples.end() ? nullptr : it->second;
}

// With the table locked: removes a channel's voice and the channel.
void DropChannelLocked(FmodDevice& d, int32_t index)
{
    auto it = d.channels.find(index);
    if (it == d.channels.end())
        return;
    if (d.mixer) {
        // The voice has to leave the mixer before the erase below deletes it. The mixer's lock is
        // taken here, so the caller must not hold it already.
        auto mixerLock = d.mixer->Enter();
        d.mixer->RemoveVoiceLocked(it->second.get());
    }
    d.channels.erase(it);
}

// Runs fn on a channel with both locks held, the tables' first and the mixer's second, and turns
// its result into 1 or 0. An unknown channel, or no mixer, gives 0 without calling fn.
template <class Fn> FmodBool WithChannel(int32_t index, Fn fn)
{
    FmodDevice& d = FmodState();
    std::lock_guard<std::mutex> lock(d.mutex);
    auto it = d.channels.find(index);
    if (it == d.channels.end() || !d.mixer)
        return 0;
    auto mixerLock = d.mixer->Enter();
    return fn(*it->second) ? 1 : 0;
}

// A PCM WAV file into a sample; false when it is not one or its samples run past the file.
bool DecodeWave(const std::string& bytes, FmodSample& s)
{
    WavePcm wave;
    if (!ParseWavePcm(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), wave) ||
        wave.declared != wave.available || wave.declared > kMaxSampleBytes || wave.rate > 0x7FFFFFFF)
        return false;
    s.channels = wave.channels;
    s.frequency = int32_t(wave.rate);
    s.bits = wave.bits;
    // Rounds down, so a partial frame at the end is left out: 4002 bytes of 16-bit stereo would
    // give 1000 frames, 4000 bytes.
    s.frames = uint32_t(wave.declared / s.Align());
    s.pcm.assign(wave.data, wave.data + size_t(s.frames) * s.Align());
    return true;
}

// Decodes the whole stream up front into 16-bit PCM. On failure the sample may be partly filled
// in, so the caller must discard it.
bool DecodeOgg(const std::string& bytes, FmodSample& s)
{
    auto ogg = OggMemoryDecoder::Open(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    if (!ogg)
        return false;
    s.channels = ogg->Channels();
    s.bits = 16;
    s.frequency = int32_t(std::min<uint32_t>(ogg->Rate(), 0x7FFFFFFF));
    std::vector<int16_t> block(size_t(4096) * s.channels);
    std::vector<uint8_t> pcm;
    for (;;) {
        // Read counts frames, so the block has room for 4096 times the channel count.
        const uint32_t got = ogg->Read(block.data(), 4096);
        if (got == 0)
            break;
        const size_t n = size_t(got) * s.channels;
        // Checked before appending, so pcm does not grow past the limit.
        if (pcm.size() + n * 2 > kMaxSampleBytes)
            return false;
        for (size_t i = 0; i < n; ++i) {
            // Low byte first, the order in which At puts them together again: -2 is 0xFFFE and
            // goes in as FE, FF.
            pcm.push_back(uint8_t(uint16_t(block[i])));
            pcm.push_back(uint8_t(uint16_t(block[i]) >> 8));
        }
    }
    if (pcm.empty())
        return false;
    s.frames = uint32_t(pcm.size() / s.Align());
    s.pcm = std::move(pcm);
    return true;
}

void SetModeFromFormat(FmodSample& s, uint32_t loopBits)
{
    // The format bits come from the decoded data, so the mode matches the samples whatever the
    // caller asked for.
    s.mode = (s.bits == 8 ? FSOUND_8BITS : FSOUND_16BITS) | (s.channels == 1 ? FSOUND_MONO : FSOUND_STEREO) | loopBits;
}

FmodSample* Publish(FmodDevice& d, std::shared_ptr<FmodSample> s)
{
    // Read before the move below, which empties s.
    FmodSample* raw = s.get();
    d.samples[raw] = std::move(s);
    return raw;
}

} // namespace detail

FmodBool FSOUND_SetBufferSize(int32_t milliseconds) { return milliseconds > 0 ? 1 : 0; }

FmodBool FSOUND_SetHWND(WindowHandle) { return 1; }

FmodBool FSOUND_Init(int32_t, int32_t, uint32_t)
{
    detail::FmodDevice& d = detail::FmodState();
    std::lock_guard<std::mutex> lock(d.mutex);
    // A second Init without a Close returns 0 and leaves the running mixer as it is.
    if (d.mixer)
        return 0;
    // A mixer set through FmodLikeUseMixer takes the place of the process output, and FSOUND_Close
    // does not release it.
    if (d.testMixer) {
        d.mixer = d.testMixer;
        d.processOutput = false;
    } else {
        d.mixer = AcquireAudioOutput();
        d.processOutput = true;
        if (!d.mixer)
            return 0;
    }
    return 1;
}

void FSOUND_Close()
{
    detail::FmodDevice& d = detail::FmodState();
    std::lock_guard<std::mutex> lock(d.mutex);
    // Channels go first, while d.mixer is still set, because DropChannelLocked needs it to take
    // the voices out. After that the output can be released.
    while (!d.channels.empty())
        detail::DropChannelLocked(d, d.channels.begin()->first);
    d.samples.clear();
    if (d.mixer && d.processOutput)
        ReleaseAudioOutput();
    d.mixer = nullptr;
}

FmodSample* FSOUND_Sample_Load(int32_t, const char* name, uint32_t mode, int32_t)
{
    if (!name)
        return nullptr;
    std::string bytes;
    if (!ReadWholeFile(name, bytes))
        return nullptr;
    auto s = std::make_shared<FmodSample>();
    // The contents decide the format, not the name: WAV is tried first, then Ogg.
    if (!detail::DecodeWave(bytes, *s)) {
        *s = FmodSample();
        if (!detail::DecodeOgg(bytes, *s))
            return nullptr;
    }
    detail::SetModeFromFormat(*s, (mode & FSOUND_LOOP_NORMAL) ? FSOUND_LOOP_NORMAL : FSOUND_LOOP_OFF);
    s->loopEnd = s->frames;
    detail::FmodDevice& d = detail::FmodState();
    // Taken after reading and decoding, so a slow load does not block other calls.
    std::lock_guard<std::mutex> lock(d.mutex);
    return detail::Publish(d, std::move(s));
}

FmodSample* FSOUND_Sample_Alloc(int32_t, int32_t length, uint32_t mode, int32_t frequency, int32_t volume,
                                int32_t pan, int32_t priority)
{
    if (length <= 0 || frequency <= 0)
        return nullptr;
    auto s = std::make_shared<FmodSample>();
    s->channels = (mode & FSOUND_MONO) ? 1 : 2;
    s->bits = (mode & FSOUND_8BITS) ? 8 : 16;
    // length counts frames. The product is formed in 64 bits because 2000000000 frames of 4 bytes
    // are 8000000000 bytes, which would wrap in 32.
    if (uint64_t(length) * s->Align() > detail::kMaxSampleBytes)
        return nullptr;
    s->frames = uint32_t(length);
    try {
        s->pcm.assign(size_t(s->frames) * s->Align(), s->bits == 8 ? 0x80 : 0);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    s->mode = mode;
    s->frequency = frequency;
    s->volume = volume;
    s->pan = pan;
    s->priority = priority;
    s->loopEnd = s->frames;
    detail::FmodDevice& d = detail::FmodState();
    std::lock_guard<std::mutex> lock(d.mutex);
    return detail::Publish(d, std::move(s));
}

void FSOUND_Sample_Free(FmodSample* sample)
{
    detail::FmodDevice& d = detail::FmodState();
    std::lock_guard<std::mutex> lock(d.mutex);
    if (!detail::FindSample(d, sample))
        return;
    // Channels using the sample go with it. Their numbers are collected first because
    // DropChannelLocked erases from the map being walked.
    std::vector<int32_t> users;
    for (const auto& c : d.channels)
        if (c.second->mSample.get() == sample)
            users.push_back(c.first);
    for (int32_t index : users)
        detail::DropChannelLocked(d, index);
    d.samples.erase(sample);
}

FmodBool FSOUND_Sample_Lock(FmodSample* sample, int32_t offset, int32_t length, void** part1, void** part2,
                            uint32_t* length1, uint32_t* length2)
{
    detail::FmodDevice& d = detail::FmodState();
    std::lock_guard<std::mutex> lock(d.mutex);
    auto s = detail::FindSample(d, sample);
    // Offset and length are bytes. A range past the end is refused rather than wrapped, so the
    // block is one piece and the second part is reported as null with length 0.
    if (!s || !part1 || !length1 || offset < 0 || length <= 0 || uint64_t(offset) + uint64_t(length) > s->pcm.size())
        return 0;
    *part1 = s->pcm.data() + offset;
    *length1 = uint32_t(length);
    if (part2)
        *part2 = nullptr;
    if (length2)
        *length2 = 0;
    return 1;
}

FmodBool FSOUND_Sample_Unlock(FmodSample* sample, void*, void*, uint32_t, uint32_t)
{
    detail::FmodDevice& d = detail::FmodState();
    std::lock_guard<std::mutex> lock(d.mutex);
    return detail::FindSample(d, sample) ? 1 : 0;
}

FmodBool FSOUND_Sample_SetLoopPoints(FmodSample* sample, int32_t loopStart, int32_t loopEnd)
{
    detail::FmodDevice& d = detail::FmodState();
    std::lock_guard<std::mutex> lock(d.mutex);
    auto s = detail::FindSample(d, sample);
    if (!s || loopStart < 0 || loopEnd < 0)
        return 0;
    // Declared outside the `if` so the lock lasts until both points are stored; a mix must not see
    // a new start with an old end. Without a mixer no channel can be playing.
    std::unique_lock<std::mutex> mixerLock;
    if (d.mixer)
        mixerLock = d.mixer->Enter();
    s->loopStart = uint32_t(loopStart);
    s->loopEnd = uint32_t(loopEnd);
    return 1;
}

uint32_t FSOUND_Sample_GetLength(FmodSample* sample)
{
    detail::FmodDevice& d = detail::FmodState();
    std::lock_guard<std::mutex> lock(d.mutex);
    auto s = detail::FindSample(d, sample);
    return s ? s->frames : 0;
}

FmodBool FSOUND_Sample_GetDefaults(FmodSample* sample, int32_t* frequency, int32_t* volume, int32_t* pan,
                                   int32_t* priority)
{
    detail::FmodDevice& d = detail::FmodState();
    std::lock_guard<std::mutex> lock(d.mutex);
    auto s = detail::FindSample(d, sample);
    if (!s)
        return 0;
    if (frequency)
        *frequency = s->frequency;
    if (volume)
        *volume = s->volume;
    if (pan)
        *pan = s->pan;
    if (priority)
        *priority = s->priority;
    return 1;
}

uint32_t FSOUND_Sample_GetMode(FmodSample* sample)
{
    detail::FmodDevice& d = detail::FmodState();
    std::lock_guard<std::mutex> lock(d.mutex);
    auto s = detail::FindSample(d, sample);
    return s ? s->mode : 0;
}

int32_t FSOUND_PlaySound(int32_t channel, FmodSample* sample)
{
    detail::FmodDevice& d = detail::FmodState();
    std::lock_guard<std::mutex> lock(d.mutex);
    auto s = detail::FindSample(d, sample);
    if (!s || !d.mixer || channel < FSOUND_FREE)
        return -1;
    if (channel == FSOUND_FREE) {
        // Picks the lowest number that is unused or whose sound has ended: with 0 and 1 playing
        // and 2 stopped, it is 2. Paused channels are passed over.
        channel = 0;
        while (d.channels.count(channel) && d.channels[channel]->mPlaying)
            ++channel;
    }
    // Cuts off whatever the channel held. It has to come before mixerLock below, because
    // DropChannelLocked takes the mixer's lock itself and a std::mutex must not be locked twice by
    // one thread.
    detail::DropChannelLocked(d, channel);
    auto voice = std::make_unique<detail::FmodChannel>(s);
    // Copied at the start; FSOUND_SetLoopMode later changes the channel and not the sample.
    voice->mLoop = (s->mode & FSOUND_LOOP_NORMAL) != 0;
    auto mixerLock = d.mixer->Enter();
    d.mixer->AddVoiceLocked(voice.get());
    d.channels[channel] = std::move(voice);
    return channel;
}

FmodBool FSOUND_StopSound(int32_t channel)
{
    return detail::WithChannel(channel, [](detail::FmodChannel& c) {
        // The entry stays in the table, so other calls still find the channel until its number is
        // played again or its sample freed.
        c.mPlaying = false;
        return true;
    });
}

FmodBool FSOUND_SetVolume(int32_t channel, int32_t volume)
{
    return detail::WithChannel(channel, [&](detail::FmodChannel& c) {
        // Out-of-range values are clamped, not refused: 150 becomes 100 and still returns 1.
        c.mVolume = std::clamp(volume, 0, 100);
        return true;
    });
}

FmodBool FSOUND_SetPaused(int32_t channel, FmodBool paused)
{
    return detail::WithChannel(channel, [&](detail::FmodChannel& c) {
        c.mPaused = paused != 0;
        return true;
    });
}

FmodBool FSOUND_SetLoopMode(int32_t channel, uint32_t mode)
{
    return detail::WithChannel(channel, [&](detail::FmodChannel& c) {
        // FSOUND_LOOP_NORMAL wins when both bits are set. With neither, the loop flag stays as it
        // was and the call returns 0.
        if (mode & FSOUND_LOOP_NORMAL)
            c.mLoop = true;
        else if (mode & FSOUND_LOOP_OFF)
            c.mLoop = false;
        else
            return false;
        return true;
    });
}

FmodBool FSOUND_IsPlaying(int32_t channel)
{
    // Gives 1 for a paused channel, and 0 for one that does not exist as well as for one that has
    // ended.
    return detail::WithChannel(channel, [](detail::FmodChannel& c) { return c.mPlaying; });
}

FmodStream* FSOUND_Stream_OpenFile(const char*, uint32_t, int32_t) { return nullptr; }
FmodBool FSOUND_Stream_Close(FmodStream*) { return 0; }
int32_t FSOUND_Stream_Play(int32_t, FmodStream*) { return -1; }

FmodSong* FMUSIC_LoadSong(const char*) { return nullptr; }
FmodBool FMUSIC_PlaySong(FmodSong*) { return 0; }
FmodBool FMUSIC_StopSong(FmodSong*) { return 0; }
FmodBool FMUSIC_SetLooping(FmodSong*, FmodBool) { return 0; }
FmodBool FMUSIC_SetOrder(FmodSong*, int32_t) { return 0; }
FmodBool FMUSIC_SetPaused(FmodSong*, FmodBool) { return 0; }
FmodBool FMUSIC_SetMasterVolume(FmodSong*, int32_t) { return 0; }
FmodBool FMUSIC_IsPlaying(FmodSong*) { return 0; }

void FmodLikeUseMixer(AudioMixer* mixer)
{
    detail::FmodDevice& d = detail::FmodState();
    std::lock_guard<std::mutex> lock(d.mutex);
    // Takes effect at the next successful FSOUND_Init; a front already running keeps its mixer.
    // Null selects the process output again.
    d.testMixer = mixer;
}

int FmodLikeSampleCount()
{
    detail::FmodDevice& d = detail::FmodState();
    std::lock_guard<std::mutex> lock(d.mutex);
    // Samples loaded or allocated and not yet freed; FSOUND_Close brings this to 0.
    return int(d.samples.size());
}

} // namespace plat
