// The streaming-music front: its device state, stream table and entry points.
#include "platform/audio/BassLike.h"

#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioOutput.h"
#include "platform/audio/BassStream.h"

#include <map>
#include <memory>
#include <mutex>

namespace plat {
namespace detail {

// Keeps one device and a table of streams by handle, and turns calls on a handle into actions on a
// BassStream. A client initialises the device, creates a stream over its own memory, drives it by
// handle and frees it; the mixer holds only a raw pointer to the stream, while the table owns it.
// The device's mutex comes first and the mixer's lock second, so a stream changes between mixed
// blocks and not during one. Results end up in one error code shared by all streams.
struct BassDevice
{
    std::mutex mutex; // the table; taken before the mixer's lock
    AudioMixer* testMixer = nullptr;
    AudioMixer* mixer = nullptr;
    // True when the mixer came from AcquireAudioOutput, so that BASS_Free gives back exactly that
    // use and leaves a test mixer alone.
    bool processOutput = false;
    // Streams read this and streamLevel through pointers while mixing, so with streams alive both
    // are written under the mixer's lock.
    bool running = false;
    uint32_t bufferMs = 500;
    uint32_t streamLevel = 100;
    uint32_t musicLevel = 100;
    uint32_t sampleLevel = 100;
    BassHandle nextHandle = 0x10000001u;
    std::map<BassHandle, std::unique_ptr<BassStream>> streams;
    int32_t error = BASS_OK;
};

BassDevice& BassState()
{
    static BassDevice device;
    return device;
}

// Records the code and gives FALSE, so a caller can fail in one return; the device's mutex must be
// held.
BassBool Fail(BassDevice& d, int32_t code)
{
    d.error = code;
    return BASS_FALSE;
}

BassBool Ok(BassDevice& d)
{
    d.error = BASS_OK;
    return BASS_TRUE;
}

// Runs `fn` on the stream of a handle with the mixer's lock held; FALSE for unknown handles.
template <class Fn> BassBool WithStream(BassHandle handle, Fn fn)
{
    BassDevice& d = BassState();
    std::lock_guard<std::mutex> lock(d.mutex);
    if (!d.mixer)
        return Fail(d, BASS_ERROR_INIT);
    auto it = d.streams.find(handle);
    if (it == d.streams.end())
        return Fail(d, BASS_ERROR_HANDLE);
    // Held while `fn` runs, so the output cannot mix the stream halfway through a change. Entering
    // also mixes what a clock-driven output still owes with the old state.
    auto mixerLock = d.mixer->Enter();
    // A callback that answers false is reported as a bad parameter, whatever its reason.
    if (!fn(*it->second))
        return Fail(d, BASS_ERROR_ILLPARAM);
    return Ok(d);
}

// Needs a mixer and the device's mutex. The voices leave the mixer before the table destroys them,
// all under one lock, so no pull can reach a dead stream.
void FreeAllLocked(BassDevice& d)
{
    auto mixerLock = d.mixer->Enter();
    for (auto& entry : d.streams)
        d.mixer->RemoveVoiceLocked(entry.second.get());
    d.streams.clear();
}

} // namespace detail

BassBool BASS_Init(int32_t, uint32_t, uint32_t, WindowHandle, const void*)
{
    detail::BassDevice& d = detail::BassState();
    std::lock_guard<std::mutex> lock(d.mutex);
    if (d.mixer)
        return detail::Fail(d, BASS_ERROR_ALREADY);
    if (d.testMixer) {
        d.mixer = d.testMixer;
        d.processOutput = false;
    } else {
        d.mixer = AcquireAudioOutput();
        d.processOutput = true;
        // d.mixer stays null here, which is what marks the device as closed, so a later BASS_Init
        // may try again.
        if (!d.mixer)
            return detail::Fail(d, BASS_ERROR_DRIVER);
    }
    d.running = true;
    // Levels set before the device was opened are lost here. No mixer lock is needed, as no stream
    // exists yet to read them.
    d.streamLevel = d.musicLevel = d.sampleLevel = 100;
    return detail::Ok(d);
}

BassBool BASS_Free()
{
    detail::BassDevice& d = detail::BassState();
    std::lock_guard<std::mutex> lock(d.mutex);
    if (!d.mixer)
        return detail::Fail(d, BASS_ERROR_INIT);
    // The mixer's lock is released again on return, before the output is closed below: the mutex
    // is not recursive, and a clock-driven backend still mixes while closing.
    detail::FreeAllLocked(d);
    if (d.processOutput)
        ReleaseAudioOutput();
    d.mixer = nullptr;
    d.running = false;
    return detail::Ok(d);
}

BassBool BASS_Stop()
{
    detail::BassDevice& d = detail::BassState();
    std::lock_guard<std::mutex> lock(d.mutex);
    if (!d.mixer)
        return detail::Fail(d, BASS_ERROR_INIT);
    auto mixerLock = d.mixer->Enter();
    // Streams keep their own state and position; their MixInto returns early until the flag is set
    // again, so BASS_ChannelIsActive still answers playing.
    d.running = false;
    return detail::Ok(d);
}

BassBool BASS_Start()
{
    detail::BassDevice& d = detail::BassState();
    std::lock_guard<std::mutex> lock(d.mutex);
    if (!d.mixer)
        return detail::Fail(d, BASS_ERROR_INIT);
    auto mixerLock = d.mixer->Enter();
    d.running = true;
    return detail::Ok(d);
}

BassBool BASS_SetGlobalVolumes(int32_t music, int32_t samples, int32_t streams)
{
    detail::BassDevice& d = detail::BassState();
    std::lock_guard<std::mutex> lock(d.mutex);
    // Checked before anything is written, so a refused call changes no level. Any negative value,
    // not just -1, leaves its level alone.
    if (music > 100 || samples > 100 || streams > 100)
        return detail::Fail(d, BASS_ERROR_ILLPARAM);
    // Stays empty when the device is closed: there is no mixer to lock then, and no stream that
    // reads the levels.
    std::unique_lock<std::mutex> mixerLock;
    if (d.mixer)
        mixerLock = d.mixer->Enter();
    if (music >= 0)
        d.musicLevel = uint32_t(music);
    if (samples >= 0)
        d.sampleLevel = uint32_t(samples);
    if (streams >= 0)
        d.streamLevel = uint32_t(streams);
    return detail::Ok(d);
}

uint32_t BASS_SetConfig(uint32_t option, uint32_t value)
{
    detail::BassDevice& d = detail::BassState();
    std::lock_guard<std::mutex> lock(d.mutex);
    std::unique_lock<std::mutex> mixerLock;
    if (d.mixer)
        mixerLock = d.mixer->Enter();
    switch (option) {
    case BASS_CONFIG_BUFFER: d.bufferMs = value; break;
    case BASS_CONFIG_GVOL_STREAM:
        if (value > 100)
            return uint32_t(detail::Fail(d, BASS_ERROR_ILLPARAM));
        d.streamLevel = value;
        break;
    case BASS_CONFIG_GVOL_MUSIC:
        if (value > 100)
            return uint32_t(detail::Fail(d, BASS_ERROR_ILLPARAM));
        d.musicLevel = value;
        break;
    default: return uint32_t(detail::Fail(d, BASS_ERROR_ILLPARAM));
    }
    return uint32_t(detail::Ok(d));
}

uint32_t BASS_GetConfig(uint32_t option)
{
    detail::BassDevice& d = detail::BassState();
    std::lock_guard<std::mutex> lock(d.mutex);
    switch (option) {
    case BASS_CONFIG_BUFFER: return d.bufferMs;
    case BASS_CONFIG_GVOL_STREAM: return d.streamLevel;
    case BASS_CONFIG_GVOL_MUSIC: return d.musicLevel;
    // The failure answer is 4294967295, since 0 is a valid level. The successful cases leave the
    // last error code as it was.
    default: d.error = BASS_ERROR_ILLPARAM; return uint32_t(-1);
    }
}

BassBool BASS_ChannelStop(BassHandle handle)
{
    return detail::WithStream(handle, [](BassStream& s) {
        s.Stop();
        return true;
    });
}

BassBool BASS_ChannelPlay(BassHandle handle, BassBool restart)
{
    return detail::WithStream(handle, [&](BassStream& s) {
        s.Play(restart != BASS_FALSE);
        return true;
    });
}

BassBool BASS_ChannelPause(BassHandle handle)
{
    return detail::WithStream(handle, [](BassStream& s) {
        // Pausing a stopped or already paused stream fails with BASS_ERROR_ILLPARAM.
        if (s.Activity() != BASS_ACTIVE_PLAYING)
            return false;
        s.Pause();
        return true;
    });
}

BassBool BASS_ChannelSetAttributes(BassHandle handle, int32_t frequency, int32_t level, int32_t pan)
{
    return detail::WithStream(handle, [&](BassStream& s) {
        // All three values are checked before the first is applied, so (44100, 101, 0) changes
        // nothing, not even the frequency.
        if ((frequency != -1 && frequency != 0 && (frequency < 100 || frequency > 100000)) || level < -1 ||
            level > 100 || pan < -101 || pan > 100)
            return false;
        if (frequency != -1)
            s.SetFrequency(uint32_t(frequency));
        if (level != -1)
            s.SetLevel(level);
        if (pan != -101)
            s.SetPan(pan);
        return true;
    });
}

BassBool BASS_ChannelSetPosition(BassHandle handle, uint64_t position)
{
    return detail::WithStream(handle, [&](BassStream& s) { return s.SetBytePosition(position); });
}

BassBool BASS_ChannelSetFlags(BassHandle handle, uint32_t flags)
{
    return detail::WithStream(handle, [&](BassStream& s) {
        // The flags replace the loop setting: a value without BASS_SAMPLE_LOOP turns looping off.
        // Other bits are not looked at.
        s.SetLoop((flags & BASS_SAMPLE_LOOP) != 0);
        return true;
    });
}

uint32_t BASS_ChannelIsActive(BassHandle handle)
{
    // This answer stands when the handle is unknown or the device is closed; only the error code
    // tells that from a stopped stream.
    uint32_t activity = BASS_ACTIVE_STOPPED;
    detail::WithStream(handle, [&](BassStream& s) {
        activity = s.Activity();
        return true;
    });
    return activity;
}

BassHandle BASS_MusicLoad(BassBool, const void*, uint32_t, uint32_t, uint32_t, uint32_t)
{
    detail::BassDevice& d = detail::BassState();
    std::lock_guard<std::mutex> lock(d.mutex);
    d.error = d.mixer ? BASS_ERROR_FILEFORM : BASS_ERROR_INIT;
    return 0;
}

BassBool BASS_MusicFree(BassHandle)
{
    detail::BassDevice& d = detail::BassState();
    std::lock_guard<std::mutex> lock(d.mutex);
    // No music handle is ever given out, so each one is unknown, even before BASS_Init.
    return detail::Fail(d, BASS_ERROR_HANDLE);
}

BassBool BASS_MusicSetAttribute(BassHandle, uint32_t, uint32_t)
{
    detail::BassDevice& d = detail::BassState();
    std::lock_guard<std::mutex> lock(d.mutex);
    return detail::Fail(d, BASS_ERROR_HANDLE);
}

BassHandle BASS_StreamCreateFile(BassBool memory, const void* file, uint64_t offset, uint64_t length, uint32_t flags)
{
    detail::BassDevice& d = detail::BassState();
    std::lock_guard<std::mutex> lock(d.mutex);
    if (!d.mixer) {
        d.error = BASS_ERROR_INIT;
        return 0;
    }
    // Without the memory flag the answer is BASS_ERROR_NOTAVAIL; a null pointer, a zero length or
    // one too large for size_t is BASS_ERROR_ILLPARAM.
    if (!memory || !file || length == 0 || length > SIZE_MAX) {
        d.error = memory ? BASS_ERROR_ILLPARAM : BASS_ERROR_NOTAVAIL;
        return 0;
    }
    const auto* bytes = static_cast<const uint8_t*>(file) + offset;
    // Opened before the mixer's lock is taken, so parsing a header does not hold up the output.
    std::unique_ptr<BassStream> stream = BassStream::Open(bytes, size_t(length));
    if (!stream) {
        d.error = BASS_ERROR_FILEFORM;
        return 0;
    }
    stream->SetLoop((flags & BASS_SAMPLE_LOOP) != 0);
    // The pointers lead into the static device, which outlives its streams. The mixer does not
    // know the stream yet, so no lock is needed.
    stream->SetGlobal(&d.streamLevel, &d.running);
    BassHandle handle = d.nextHandle++;
    // 0 means failure to the caller, so the counter skips it when it wraps.
    if (d.nextHandle == 0)
        d.nextHandle = 0x10000001u;
    auto mixerLock = d.mixer->Enter();
    d.mixer->AddVoiceLocked(stream.get());
    d.streams[handle] = std::move(stream);
    d.error = BASS_OK;
    return handle;
}

BassBool BASS_StreamFree(BassHandle handle)
{
    detail::BassDevice& d = detail::BassState();
    std::lock_guard<std::mutex> lock(d.mutex);
    if (!d.mixer)
        return detail::Fail(d, BASS_ERROR_INIT);
    auto it = d.streams.find(handle);
    if (it == d.streams.end())
        return detail::Fail(d, BASS_ERROR_HANDLE);
    {
        // The voice leaves the mixer first; once the lock is dropped nothing else points to the
        // stream and it can be destroyed.
        auto mixerLock = d.mixer->Enter();
        d.mixer->RemoveVoiceLocked(it->second.get());
    }
    d.streams.erase(it);
    return detail::Ok(d);
}

int32_t BASS_ErrorGetCode()
{
    detail::BassDevice& d = detail::BassState();
    std::lock_guard<std::mutex> lock(d.mutex);
    return d.error;
}

void BassLikeUseMixer(AudioMixer* mixer)
{
    detail::BassDevice& d = detail::BassState();
    std::lock_guard<std::mutex> lock(d.mutex);
    // An open device keeps the mixer it has; the choice is read by the next BASS_Init and survives
    // BASS_Free.
    d.testMixer = mixer;
}

int BassLikeStreamCount()
{
    detail::BassDevice& d = detail::BassState();
    std::lock_guard<std::mutex> lock(d.mutex);
    return int(d.streams.size());
}

} // namespace plat
