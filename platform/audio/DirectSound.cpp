// The DirectSound-like front: device objects and buffers whose voices play through a mixer.
#include "platform/audio/DirectSound.h"

#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioOutput.h"
#include "platform/audio/MixerVoice.h"

#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace plat {
namespace detail {

// Plays sample buffers as mixer voices behind reference-counted interfaces. Creating a device
// wraps a mixer in a MixerLease that the device and its buffers share, so the mixer stays in use
// until the last of them is gone. CreateSoundBuffer makes a SampleData and a SoundBuffer on it;
// DuplicateSoundBuffer adds a SoundBuffer on the same samples with its own position and controls.
// The mixer pulls sound through MixInto, and the buffer methods take the mixer's lock before
// touching that state or the reference count. A primary buffer has neither samples nor a voice.
std::atomic<HRESULT> gNextDuplicateFailure{0};

// Keeps a mixer usable while any object of the front uses it; for the process mixer it holds one
// use of the audio output.
struct MixerLease
{
    AudioMixer* mixer;
    bool processOutput;
    MixerLease(AudioMixer* m, bool process) : mixer(m), processOutput(process) {}
    // A copy would call ReleaseAudioOutput a second time for one acquired use, so the lease is
    // shared through shared_ptr instead.
    MixerLease(const MixerLease&) = delete;
    MixerLease& operator=(const MixerLease&) = delete;
    ~MixerLease()
    {
        if (processOutput)
            ReleaseAudioOutput();
    }
};

// The samples of a static buffer, shared by its duplicates. Guarded by the mixer's lock.
struct SampleData
{
    WaveFormat format;
    std::vector<uint8_t> bytes;
    // The byte count divided by blockAlign, fixed at creation and at least 1, which the
    // subtraction in MixAs relies on.
    uint32_t frames = 0;
    // The locked block, in bytes: [lockStart, lockStart + lockBytes) modulo the size.
    bool locked = false;
    uint32_t lockStart = 0;
    uint32_t lockBytes = 0;

    bool FrameLocked(uint32_t frame) const
    {
        const uint32_t at = frame * format.blockAlign;
        // The distance from the lock start, going round the end of the buffer. With 1000 bytes,
        // lockStart 900 and lockBytes 200, byte 50 is 50 + 1000 - 900 = 150 in and locked, while
        // byte 100 is 200 in and free.
        const uint32_t rel = at >= lockStart ? at - lockStart : at + uint32_t(bytes.size()) - lockStart;
        return rel < lockBytes;
    }
};

// 10^(hundredths of a decibel / 2000); -10000 and below is exact silence.
double AttenuationGain(int32_t hundredths)
{
    if (hundredths <= DSBVOLUME_MIN)
        return 0.0;
    // -2000 gives 0.1 and -602 about 0.5. At -10000 the formula would still leave 0.00001, hence
    // the case above.
    return std::pow(10.0, double(hundredths) / 2000.0);
}

// blockAlign and avgBytesPerSec are not looked at, because both callers recompute them from the
// channels, bits and rate.
bool ValidPcm(const WaveFormat& f)
{
    return f.formatTag == WAVE_FORMAT_PCM && f.channels >= 1 && f.channels <= 2 &&
           (f.bitsPerSample == 8 || f.bitsPerSample == 16) && f.samplesPerSec > 0;
}

class SoundBuffer final : public IDirectSoundBuffer, public MixerVoice
{
public:
    // A primary buffer.
    explicit SoundBuffer(std::shared_ptr<MixerLease> lease) : mLease(std::move(lease)), mPrimary(true)
    {
        mPrimaryFormat.formatTag = WAVE_FORMAT_PCM;
        mPrimaryFormat.channels = 2;
        mPrimaryFormat.samplesPerSec = 22050;
        mPrimaryFormat.bitsPerSample = 8;
        mPrimaryFormat.blockAlign = 2;
        mPrimaryFormat.avgBytesPerSec = 44100;
    }

    // A static buffer on `data`; registers its voice (the caller holds the mixer's lock).
    SoundBuffer(std::shared_ptr<MixerLease> lease, std::shared_ptr<SampleData> data, uint32_t flags)
        : mLease(std::move(lease)), mData(std::move(data)), mFlags(flags),
          mFrequency(mData->format.samplesPerSec)
    {
        // The voice is registered as a bare pointer, so Release has to take it out again before
        // the object is deleted.
        mLease->mixer->AddVoiceLocked(this);
    }

    // The caller holds the mixer's lock.
    SoundBuffer* DuplicateLocked() const
    {
        // The copy starts stopped with one reference of its own. It shares the samples, so bytes
        // written through one buffer are heard in both.
        auto* copy = new SoundBuffer(mLease, mData, mFlags);
        copy->mPosition = mPosition;
        copy->mVolume = mVolume;
        copy->mPan = mPan;
        copy->mFrequency = mFrequency;
        // The new object's gains are still 1.0 and must be derived from the copied volume and pan.
        copy->UpdateGains();
        return copy;
    }

    bool IsPrimary() const { return mPrimary; }

    uint32_t AddRef() override
    {
        // The count is a plain integer, so AddRef and Release both change it under the mixer's
        // lock.
        auto lock = Enter();
        return ++mRefs;
    }

    uint32_t Release() override
    {
        std::shared_ptr<MixerLease> lease = mLease; // the mixer stays alive past `delete this`
        {
            auto lock = lease->mixer->Enter();
            if (--mRefs > 0)
                return mRefs;
            // The voice leaves the mixer in the same locked section that saw the count reach 0, so
            // a mix cannot call into an object that is being deleted. A primary buffer was not
            // registered.
            if (!mPrimary)
                lease->mixer->RemoveVoiceLocked(this);
        }
        // Runs after the lock is dropped. If the local lease is the last one, it ends on return,
        // and ReleaseAudioOutput is then called without the mixer's lock held.
        delete this;
        return 0;
    }

    HRESULT GetFormat(WaveFormat* format, uint32_t sizeAllocated, uint32_t* sizeWritten) override
    {
        auto lock = Enter();
        if (!format) {
            if (!sizeWritten)
                return DSERR_INVALIDPARAM;
            *sizeWritten = sizeof(WaveFormat);
            return DS_OK;
        }
        if (sizeAllocated < sizeof(WaveFormat))
            return DSERR_INVALIDPARAM;
        *format = mPrimary ? mPrimaryFormat : mData->format;
        if (sizeWritten)
            *sizeWritten = sizeof(WaveFormat);
        return DS_OK;
    }

    // Changes what GetFormat and GetFrequency report for a primary buffer; the mixing code does
    // not read it.
    HRESULT SetFormat(const WaveFormat* format) override
    {
        auto lock = Enter();
        if (!mPrimary)
            return DSERR_INVALIDCALL;
        if (!format || !ValidPcm(*format))
            return DSERR_INVALIDPARAM;
        mPrimaryFormat = *format;
        // The derived fields are computed and the caller's values ignored: 2 channels of 16 bits
        // at 22050 Hz give blockAlign 4 and 88200 bytes per second.
        mPrimaryFormat.blockAlign = uint16_t(format->channels * format->bitsPerSample / 8);
        mPrimaryFormat.avgBytesPerSec = mPrimaryFormat.blockAlign * format->samplesPerSec;
        mPrimaryFormat.extraSize = 0;
        return DS_OK;
    }

    // Hands out pointers into the shared bytes and marks the block, which is mixed as silence
    // until Unlock. The mark lives in SampleData, so a block locked through one buffer also makes
    // Lock fail on its duplicates.
    HRESULT Lock(uint32_t offset, uint32_t bytes, void** part1, uint32_t* bytes1, void** part2,
                 uint32_t* bytes2, uint32_t flags) override
    {
        auto lock = Enter();
        if (mPrimary)
            return DSERR_INVALIDCALL;
        if (!part1 || !bytes1)
            return DSERR_INVALIDPARAM;
        SampleData& d = *mData;
        const uint32_t size = uint32_t(d.bytes.size());
        // The cursor replaces the given offset before the range check. Combined with
        // DSBLOCK_ENTIREBUFFER this yields the whole buffer from the cursor on, in two parts
        // unless the cursor is at 0.
        if (flags & DSBLOCK_FROMWRITECURSOR)
            offset = CurrentByte();
        if (flags & DSBLOCK_ENTIREBUFFER)
            bytes = size;
        if (offset >= size || bytes == 0 || bytes > size)
            return DSERR_INVALIDPARAM;
        // With size 1000, offset 900 and bytes 200 the block wraps: part 1 is 100 bytes at 900,
        // part 2 is 100 bytes at the start.
        const bool wraps = bytes > size - offset;
        // Refused before anything is marked, since the caller would not learn about the second
        // part.
        if (wraps && (!part2 || !bytes2))
            return DSERR_INVALIDPARAM;
        if (d.locked)
            return DSERR_INVALIDCALL;
        d.locked = true;
        d.lockStart = offset;
        d.lockBytes = bytes;
        *part1 = d.bytes.data() + offset;
        *bytes1 = wraps ? size - offset : bytes;
        if (part2)
            *part2 = wraps ? d.bytes.data() : nullptr;
        if (bytes2)
            *bytes2 = wraps ? bytes - (size - offset) : 0;
        return DS_OK;
    }

    HRESULT Unlock(void* part1, uint32_t, void*, uint32_t) override
    {
        auto lock = Enter();
        if (mPrimary)
            return DSERR_INVALIDCALL;
        SampleData& d = *mData;
        if (!d.locked)
            return DSERR_INVALIDCALL;
        // The first pointer alone identifies the block; the sizes and the second pointer are
        // ignored. On a mismatch the block stays locked.
        if (part1 != d.bytes.data() + d.lockStart)
            return DSERR_INVALIDPARAM;
        d.locked = false;
        d.lockStart = d.lockBytes = 0;
        return DS_OK;
    }

    HRESULT Play(uint32_t reserved, uint32_t, uint32_t flags) override
    {
        auto lock = Enter();
        if (reserved != 0)
            return DSERR_INVALIDPARAM;
        // The position is left alone, so Play after Stop resumes where the sound was. A one-shot
        // that ran out starts over because MixAs rewound it. On a playing buffer this just
        // replaces the loop flag.
        mPlaying = true;
        mLooping = (flags & DSBPLAY_LOOPING) != 0;
        return DS_OK;
    }

    HRESULT Stop() override
    {
        auto lock = Enter();
        mPlaying = false;
        return DS_OK;
    }

    HRESULT GetStatus(uint32_t* status) override
    {
        auto lock = Enter();
        if (!status)
            return DSERR_INVALIDPARAM;
        *status = mPlaying ? (DSBSTATUS_PLAYING | (mLooping ? DSBSTATUS_LOOPING : 0)) : 0;
        return DS_OK;
    }

    HRESULT SetCurrentPosition(uint32_t position) override
    {
        auto lock = Enter();
        if (mPrimary)
            return DSERR_INVALIDCALL;
        if (position >= mData->bytes.size())
            return DSERR_INVALIDPARAM;
        // Rounds down to a whole frame and clears the fraction: with 4-byte frames, byte 10
        // becomes frame 2.
        mPosition = uint64_t(position / mData->format.blockAlign) << 32;
        return DS_OK;
    }

    HRESULT GetCurrentPosition(uint32_t* play, uint32_t* write) override
    {
        auto lock = Enter();
        if (mPrimary)
            return DSERR_INVALIDCALL;
        // A voice has one position, so both cursors report it. Either pointer may be null.
        if (play)
            *play = CurrentByte();
        if (write)
            *write = CurrentByte();
        return DS_OK;
    }

    HRESULT SetVolume(int32_t volume) override
    {
        auto lock = Enter();
        if (volume < DSBVOLUME_MIN || volume > DSBVOLUME_MAX)
            return DSERR_INVALIDPARAM;
        mVolume = volume;
        UpdateGains();
        return DS_OK;
    }

    HRESULT GetVolume(int32_t* volume) override
    {
        auto lock = Enter();
        if (!volume)
            return DSERR_INVALIDPARAM;
        *volume = mVolume;
        return DS_OK;
    }

    HRESULT SetPan(int32_t pan) override
    {
        auto lock = Enter();
        if (pan < DSBPAN_LEFT || pan > DSBPAN_RIGHT)
            return DSERR_INVALIDPARAM;
        mPan = pan;
        UpdateGains();
        return DS_OK;
    }

    HRESULT GetPan(int32_t* pan) override
    {
        auto lock = Enter();
        if (!pan)
            return DSERR_INVALIDPARAM;
        *pan = mPan;
        return DS_OK;
    }

    HRESULT SetFrequency(uint32_t frequency) override
    {
        auto lock = Enter();
        if (mPrimary)
            return DSERR_INVALIDCALL;
        if (frequency < DSBFREQUENCY_MIN || frequency > DSBFREQUENCY_MAX)
            return DSERR_INVALIDPARAM;
        mFrequency = frequency;
        return DS_OK;
    }

    HRESULT GetFrequency(uint32_t* frequency) override
    {
        auto lock = Enter();
        if (!frequency)
            return DSERR_INVALIDPARAM;
        *frequency = mPrimary ? mPrimaryFormat.samplesPerSec : mFrequency;
        return DS_OK;
    }

    void MixInto(double* acc, uint32_t frames) override
    {
        if (!mPlaying || mPrimary)
            return;
        const SampleData& d = *mData;
        if (d.format.bitsPerSample == 16)
            MixAs<16>(acc, frames);
        else
            MixAs<8>(acc, frames);
    }

private:
    ~SoundBuffer() override = default;

    // Keep the result in a named local: a discarded temporary would unlock at once.
    std::unique_lock<std::mutex> Enter() { return mLease->mixer->Enter(); }

    // Needs mData, so callers reject a primary buffer first.
    uint32_t CurrentByte() const { return uint32_t(mPosition >> 32) * mData->format.blockAlign; }

    void UpdateGains()
    {
        // Pan attenuates the side away from it: mPan 600 puts the left side at -600, about 0.5,
        // and leaves the right at the volume's gain. MixAs reads the cached results, so any new
        // code that changes mVolume or mPan must call this.
        const double v = AttenuationGain(mVolume);
        mGainLeft = v * AttenuationGain(std::min(0, -mPan));
        mGainRight = v * AttenuationGain(std::min(0, mPan));
    }

    template <int Bits> double Sample(const uint8_t* p) const
    {
        // Both widths land on the 16-bit scale. Bytes FE FF form 0xFFFE, which the cast turns into
        // -2; in 8 bits 128 is silence, 0 gives -32768 and 255 gives 32512.
        if constexpr (Bits == 16)
            return double(int16_t(uint16_t(p[0] | (p[1] << 8))));
        else
            return double((int(p[0]) - 128) * 256);
    }

    // One channel of frame `i` (0 past the end of a one-shot, the first frame for a loop, silence
    // inside a locked block).
    template <int Bits> double At(uint32_t i, int channel) const
    {
        const SampleData& d = *mData;
        if (i >= d.frames) {
            if (!mLooping)
                return 0.0;
            // MixAs keeps mPosition below the end, so i is at most one past the last frame and
            // wraps to the first.
            i = 0;
        }
        if (d.locked && d.FrameLocked(i))
            return 0.0;
        return Sample<Bits>(d.bytes.data() + size_t(i) * d.format.blockAlign + channel * (Bits / 8));
    }

    // Linear interpolation from the buffer's rate to the mixer's, in 32.32 fixed-point frames.
    template <int Bits> void MixAs(double* acc, uint32_t frames)
    {
        const SampleData& d = *mData;
        // Widened before the shift, which would overflow 32 bits. A frequency of half
        // AudioMixer::kRate gives 0x80000000, half a source frame per output frame.
        const uint64_t step = (uint64_t(mFrequency) << 32) / AudioMixer::kRate;
        const uint64_t end = uint64_t(d.frames) << 32;
        const bool stereo = d.format.channels == 2;
        const uint8_t* bytes = d.bytes.data();
        const uint32_t align = d.format.blockAlign;
        constexpr uint32_t kWidth = Bits / 8;
        // Frames whose next frame is inside the buffer and nothing is locked read the bytes
        // directly; the last frame and locked buffers go through At().
        const uint32_t lastDirect = d.locked ? 0 : d.frames - 1;
        for (uint32_t f = 0; f < frames; ++f) {
            const uint32_t i = uint32_t(mPosition >> 32);
            const double frac = double(uint32_t(mPosition)) * (1.0 / 4294967296.0);
            double l0, l1, r0 = 0, r1 = 0;
            // Here i + 1 is still inside the buffer, so both frames can be read without the checks
            // in At().
            if (i < lastDirect) {
                const uint8_t* p = bytes + size_t(i) * align;
                l0 = Sample<Bits>(p);
                l1 = Sample<Bits>(p + align);
                if (stereo) {
                    r0 = Sample<Bits>(p + kWidth);
                    r1 = Sample<Bits>(p + align + kWidth);
                }
            } else {
                l0 = At<Bits>(i, 0);
                l1 = At<Bits>(i + 1, 0);
                if (stereo) {
                    r0 = At<Bits>(i, 1);
                    r1 = At<Bits>(i + 1, 1);
                }
            }
            const double left = l0 + (l1 - l0) * frac;
            // Mono feeds both sides, so pan works on it through the two gains.
            const double right = stereo ? r0 + (r1 - r0) * frac : left;
            acc[2 * f] += left * mGainLeft;
            acc[2 * f + 1] += right * mGainRight;
            mPosition += step;
            if (mPosition >= end) {
                if (!mLooping) {
                    // Rewound so that the next Play starts from the beginning. The rest of acc
                    // gets nothing from this voice.
                    mPlaying = false;
                    mPosition = 0;
                    return;
                }
                // The remainder keeps the fraction, so the loop runs on smoothly, and it holds
                // even when a step is longer than the buffer: with 1 frame, position 2.5 becomes
                // 0.5.
                mPosition %= end;
            }
        }
    }

    std::shared_ptr<MixerLease> mLease;
    // Null for a primary buffer; methods that need samples must check mPrimary first.
    std::shared_ptr<SampleData> mData;
    bool mPrimary = false;
    WaveFormat mPrimaryFormat;
    uint32_t mFlags = 0;
    uint32_t mRefs = 1;

    // The voice: position in 32.32 frames, status and controls.
    uint64_t mPosition = 0;
    bool mPlaying = false;
    bool mLooping = false;
    int32_t mVolume = 0;
    int32_t mPan = 0;
    // Must stay declared after mData: members are initialised in declaration order, and the
    // constructor reads the rate through mData.
    uint32_t mFrequency = 0;
    double mGainLeft = 1.0;
    double mGainRight = 1.0;
};

// Makes buffers on one mixer. They hold the lease themselves, so they keep playing after the
// device object is released.
class DirectSoundObject final : public IDirectSound
{
public:
    explicit DirectSoundObject(std::shared_ptr<MixerLease> lease) : mLease(std::move(lease)) {}

    uint32_t AddRef() override
    {
        auto lock = mLease->mixer->Enter();
        return ++mRefs;
    }

    uint32_t Release() override
    {
        std::shared_ptr<MixerLease> lease = mLease;
        {
            auto lock = lease->mixer->Enter();
            if (--mRefs > 0)
                return mRefs;
        }
        delete this;
        return 0;
    }

    HRESULT SetCooperativeLevel(WindowHandle, uint32_t level) override
    {
        // The level is checked for range but not stored, so it has no effect on mixing.
        return level >= DSSCL_NORMAL && level <= DSSCL_WRITEPRIMARY ? DS_OK : DSERR_INVALIDPARAM;
    }

    HRESULT CreateSoundBuffer(const BufferDesc* desc, IDirectSoundBuffer** buffer, void* outer) override
    {
        if (!buffer)
            return DSERR_INVALIDPARAM;
        *buffer = nullptr;
        if (outer)
            return DSERR_NOAGGREGATION;
        if (!desc || desc->size != sizeof(BufferDesc))
            return DSERR_INVALIDPARAM;
        // A primary buffer gets its format through SetFormat, so a size or format here is an
        // error. It registers no voice and is therefore made without the mixer's lock.
        if (desc->flags & DSBCAPS_PRIMARYBUFFER) {
            if (desc->bufferBytes != 0 || desc->format)
                return DSERR_INVALIDPARAM;
            *buffer = new SoundBuffer(mLease);
            return DS_OK;
        }
        const WaveFormat* f = desc->format;
        if (!f || !ValidPcm(*f))
            return DSERR_INVALIDPARAM;
        // 16-bit stereo gives 4, so a size of 1002 bytes is refused below as it would end in a
        // partial frame.
        const uint32_t align = uint32_t(f->channels) * f->bitsPerSample / 8;
        if (desc->bufferBytes == 0 || desc->bufferBytes > DSBSIZE_MAX || desc->bufferBytes % align != 0)
            return DSERR_INVALIDPARAM;
        std::shared_ptr<SampleData> data;
        try {
            data = std::make_shared<SampleData>();
            // Silence is 0x80 in unsigned 8-bit PCM and 0 in 16-bit, so a buffer played before it
            // is filled is quiet.
            data->bytes.assign(desc->bufferBytes, f->bitsPerSample == 8 ? 0x80 : 0x00);
        } catch (const std::bad_alloc&) {
            return DSERR_OUTOFMEMORY;
        }
        data->format = *f;
        data->format.blockAlign = uint16_t(align);
        data->format.avgBytesPerSec = align * f->samplesPerSec;
        data->format.extraSize = 0;
        data->frames = desc->bufferBytes / align;
        // Taken after the samples are allocated and filled, so a large buffer does not hold up
        // mixing. The constructor needs it to add the voice.
        auto lock = mLease->mixer->Enter();
        *buffer = new SoundBuffer(mLease, std::move(data), desc->flags);
        return DS_OK;
    }

    HRESULT DuplicateSoundBuffer(IDirectSoundBuffer* source, IDirectSoundBuffer** duplicate) override
    {
        if (!duplicate)
            return DSERR_INVALIDPARAM;
        *duplicate = nullptr;
        // The exchange reads and clears the code in one step, so one request fails one call. It
        // comes before the source check, so a call with a bad source uses it up too.
        if (const HRESULT failure = gNextDuplicateFailure.exchange(0); failure != 0)
            return failure;
        // A null source and a foreign implementation of the interface both give null here.
        auto* src = dynamic_cast<SoundBuffer*>(source);
        if (!src)
            return DSERR_INVALIDPARAM;
        if (src->IsPrimary())
            return DSERR_INVALIDCALL;
        auto lock = mLease->mixer->Enter();
        *duplicate = src->DuplicateLocked();
        return DS_OK;
    }

private:
    ~DirectSoundObject() override = default;

    std::shared_ptr<MixerLease> mLease;
    uint32_t mRefs = 1;
};

} // namespace detail

HRESULT DirectSoundCreate(const void* device, IDirectSound** object, void* outer)
{
    if (!object)
        return DSERR_INVALIDPARAM;
    *object = nullptr;
    if (outer)
        return DSERR_NOAGGREGATION;
    if (device)
        return DSERR_NODRIVER;
    AudioMixer* mixer = AcquireAudioOutput();
    if (!mixer)
        return DSERR_NODRIVER;
    // `true` makes the lease's destructor pair this acquire with ReleaseAudioOutput.
    auto lease = std::make_shared<detail::MixerLease>(mixer, true);
    *object = new detail::DirectSoundObject(std::move(lease));
    return DS_OK;
}

HRESULT DirectSoundCreateOnMixer(AudioMixer& mixer, IDirectSound** object)
{
    if (!object)
        return DSERR_INVALIDPARAM;
    // `false` because no use of the process output was acquired, so none may be released.
    auto lease = std::make_shared<detail::MixerLease>(&mixer, false);
    *object = new detail::DirectSoundObject(std::move(lease));
    return DS_OK;
}

void FailNextDuplicate(HRESULT code) { detail::gNextDuplicateFailure.store(code); }

} // namespace plat
