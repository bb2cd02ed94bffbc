// The sound manager: creation, ids, channels and volumes, and reading sound files (WAV, Ogg
// Vorbis, Sun audio) into static buffers with a cache of converted sounds in the per-user folder.
#include "duzeze/appframework/sound/DSoundManager.h"
#include "duzeze/appframework/core/MemoryTracker.h"

#include "duzeze/appframework/core/Common.h"
#include "duzeze/appframework/core/Trace.h"
#include "duzeze/appframework/files/PakFile.h"
#include "duzeze/appframework/files/PakInterface.h"
#include "duzeze/appframework/sound/DSoundInstance.h"
#include "duzeze/appframework/sound/FMOD_INSTANCE.h"
#include "platform/audio/WaveOutVolume.h"
#include "platform/sys/Clock.h"
#include "platform/sys/Excerpt.h"
#include "platform/sys/Files.h"
#include "platform/sys/ModuleTable.h"
#include "platform/sys/UserFilePath.h"
#include "platform/win/WindowMessage.h"

#include <tremor/ivorbisfile.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace Kit {
namespace detail {

// The module the application loaded at construction; the built-in table gives every caller the
// same one.
plat::ModuleHandle DirectSoundModule() { return plat::LoadModule("dsound.dll"); }

// The window as the device's cooperative level names it.
plat::WindowHandle HandleOf(plat::Window* window) { return reinterpret_cast<plat::WindowHandle>(window); }

using DirectSoundCreateProc = plat::HRESULT (*)(const void*, plat::IDirectSound**, void*);

// The byte the cache writer masks PCM data with.
constexpr uint8_t kCacheMask = 0x5A;

// Closes a pak file when it leaves scope unless released.
struct PakCloser
{
    PakFileHandle* file;
    ~PakCloser()
    {
        if (file)
            PakClose(file);
    }
    PakFileHandle* Release()
    {
        // Hands the file back and forgets it, so that a caller closing it early does not have it
        // closed again by the destructor.
        PakFileHandle* f = file;
        file = nullptr;
        return f;
    }
};

bool ReadU16(PakFileHandle* f, uint16_t& v)
{
    uint8_t b[2];
    if (PakRead(b, 1, 2, f) != 2)
        return false;
    // Low byte first, whatever the host's byte order: 0x44 0xAC gives 0xAC44, or 44100. A short
    // read leaves v untouched.
    v = uint16_t(b[0] | (b[1] << 8));
    return true;
}

bool ReadU32(PakFileHandle* f, uint32_t& v)
{
    uint8_t b[4];
    if (PakRead(b, 1, 4, f) != 4)
        return false;
    v = uint32_t(b[0]) | (uint32_t(b[1]) << 8) | (uint32_t(b[2]) << 16) | (uint32_t(b[3]) << 24);
    return true;
}

bool ReadU32BigEndian(PakFileHandle* f, uint32_t& v)
{
    uint8_t b[4];
    if (PakRead(b, 1, 4, f) != 4)
        return false;
    // High byte first, as Sun audio headers store their fields: 00 00 1F 40 gives 8000.
    v = (uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | uint32_t(b[3]);
    return true;
}

bool ReadTag(PakFileHandle* f, char (&tag)[4]) { return PakRead(tag, 1, 4, f) == 4; }

// Bytes from the current position to the end of the file; the position is kept.
uint64_t RemainingBytes(PakFileHandle* f)
{
    const long here = PakTell(f);
    // A failed tell or seek counts as nothing left, so callers that compare a claimed size with
    // this reject any non-empty one.
    if (here < 0 || PakSeek(f, 0, SEEK_END) != 0)
        return 0;
    const long end = PakTell(f);
    PakSeek(f, here, SEEK_SET);
    return end > here ? uint64_t(end - here) : 0;
}

// One 8-bit mu-law byte as a 16-bit sample (u = 0x80 gives 255 x 4, as the format's table here says).
int16_t MuLawToLinear(uint8_t b)
{
    // The top bit is the sign, set for positive, and the other seven bits are inverted magnitude:
    // 0xFF gives 0. Each lower segment of u doubles the step and adds the base where the previous
    // one ended, so 0xE5 gives (10 * 4 + 0x20) * 4 = 288. The largest result, 30592 for 0x81,
    // still fits 16 bits.
    const int sign = b >= 0x80 ? 1 : -1;
    const int u = b | 0x80;
    int magnitude;
    if (u >= 0xF0)
        magnitude = (0xFF - u) * 2;
    else if (u >= 0xE0)
        magnitude = (0xEF - u) * 4 + 0x20;
    else if (u >= 0xD0)
        magnitude = (0xDF - u) * 8 + 0x60;
    else if (u >= 0xC0)
        magnitude = (0xCF - u) * 16 + 0xE0;
    else if (u >= 0xB0)
        magnitude = (0xBF - u) * 32 + 0x1E0;
    else if (u >= 0xA0)
        magnitude = (0xAF - u) * 64 + 0x3E0;
    else if (u >= 0x90)
        magnitude = (0x9F - u) * 128 + 0x7E0;
    else if (u >= 0x81)
        magnitude = (0x8F - u) * 256 + 0xFE0;
    else
        magnitude = 255;
    return int16_t(sign * magnitude * 4);
}

size_t OggRead(void* ptr, size_t size, size_t count, void* file)
{
    return PakRead(ptr, size, count, static_cast<PakFileHandle*>(file));
}
// ov_clear closes the pak file through this callback, so code that has opened a stream
// successfully must not call PakClose as well.
int OggClose(void* file) { return PakClose(static_cast<PakFileHandle*>(file)); }
long OggTell(void* file) { return PakTell(static_cast<PakFileHandle*>(file)); }
int OggSeek(void* file, ogg_int64_t offset, int origin) { return OggSeekCallback(file, offset, origin); }

void PutU32(std::vector<uint8_t>& out, uint32_t v)
{
    // Low byte first, the order ReadU32 expects when the cache file is read back.
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(v >> (8 * i)));
}
void PutU16(std::vector<uint8_t>& out, uint16_t v)
{
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}
void PutTag(std::vector<uint8_t>& out, const char* tag) { out.insert(out.end(), tag, tag + 4); }

} // namespace detail

DSoundManager::DSoundManager(plat::Window* window, bool mp3) : mMp3(mp3)
{
    mBaseVolumes.fill(1.0);
    for (auto& b : mSourceBuffers)
        b.store(nullptr);
    // Without a window or a device mDirectSound stays null. The manager still works in that state:
    // LoadSound reports success without a buffer and GetSoundInstance hands out silent instances.
    if (!window)
        return;
    auto create = reinterpret_cast<detail::DirectSoundCreateProc>(
        plat::GetModuleProc(detail::DirectSoundModule(), "DirectSoundCreate"));
    if (!create)
        return;
    if (create(nullptr, &mDirectSound, nullptr) != plat::DS_OK) {
        mDirectSound = nullptr;
        return;
    }
    if (mMp3) {
        AcquireFmodInstance();
        // FMOD takes the window and the buffer size only before FSOUND_Init, so these calls must
        // keep their order.
        gFmodInstance->FSOUND_SetHWND(detail::HandleOf(window));
        gFmodInstance->FSOUND_SetBufferSize(200);
        gFmodInstance->FSOUND_Init(44100, 64, 2);
    }
    // Setting the primary buffer's format needs the priority level. If only the normal level can
    // be had, the constructor ends here and the mixer keeps its default format.
    if (mDirectSound->SetCooperativeLevel(detail::HandleOf(window), plat::DSSCL_PRIORITY) < 0) {
        mDirectSound->SetCooperativeLevel(detail::HandleOf(window), plat::DSSCL_NORMAL);
        return;
    }
    plat::BufferDesc desc;
    desc.flags = plat::DSBCAPS_PRIMARYBUFFER;
    if (mDirectSound->CreateSoundBuffer(&desc, &mPrimaryBuffer, nullptr) == plat::DS_OK) {
        plat::WaveFormat f;
        f.formatTag = plat::WAVE_FORMAT_PCM;
        f.channels = 2;
        f.samplesPerSec = 44100;
        f.bitsPerSample = 16;
        // One stereo 16-bit frame is 2 * 16 / 8 = 4 bytes, and 44100 of them a second make the
        // 176400 below.
        f.blockAlign = 4;
        f.avgBytesPerSec = 176400;
        mPrimaryBuffer->SetFormat(&f);
    } else {
        mPrimaryBuffer = nullptr;
    }
}

DSoundManager::~DSoundManager()
{
    // Order matters: the playing duplicates go first, then their sources and any staged buffers,
    // then the primary buffer, and the device that made them last. FMOD is closed before the
    // device is released, and its instance is let go only after FSOUND_Close has been called
    // through it.
    ReleaseChannels();
    ReleaseSounds();
    for (unsigned id = 0; id < kMaxSounds; ++id)
        DropStaged(id);
    if (mPrimaryBuffer)
        mPrimaryBuffer->Release();
    if (mDirectSound) {
        if (mMp3)
            gFmodInstance->FSOUND_Close();
        mDirectSound->Release();
        if (mMp3)
            ReleaseFmodInstance();
    }
}

bool DSoundManager::IsInitialized() { return mDirectSound != nullptr; }

int DSoundManager::LoadSoundByName(const std::string& name)
{
    for (int id = 0; id < kMaxSounds; ++id)
        if (mFileNames[id] == name)
            return id;
    // A name not found takes the highest free id, while GetFreeSoundId searches from the lowest,
    // which keeps the ids chosen by name away from those handed out by number.
    for (int id = kMaxSounds - 1; id >= 0; --id) {
        if (mSourceBuffers[id].load() == nullptr)
            return LoadSound(unsigned(id), name) ? id : -1;
    }
    return -1;
}

// Tries the cached copy first, then .wav, .mp3 (only with mMp3), .ogg and .au. Each reader fills
// mStaged[id] and returns true, and only then does publish make the buffer visible to
// GetSoundInstance. The id's old sound is released at the start, so a failed load leaves the id
// without a buffer.
bool DSoundManager::LoadSound(unsigned int id, const std::string& name)
{
    if (id >= kMaxSounds)
        return false;
    ReleaseSound(id);
    if (!mDirectSound)
        return true;
    mFileNames[id] = name;

    auto publish = [&]() {
        // The release store pairs with the acquire load in GetSoundInstance: a thread that sees
        // the pointer also sees the samples written before it. Clearing mStaged passes ownership
        // to mSourceBuffers, so DropStaged cannot release the buffer a second time.
        mSourceBuffers[id].store(mStaged[id], std::memory_order_release);
        mStaged[id] = nullptr;
        return true;
    };
    const std::string cached = CachedFileName(name);
    if (!cached.empty()) {
        if (ReadWaveFile(id, cached))
            return publish();
        // After a miss the folder is made ready for WriteCachedWave, which opens its file without
        // creating directories.
        MakeDirectoryTree(GetFileDirectory(cached));
    }
    if (ReadWaveFile(id, name + ".wav"))
        return publish();
    if (mMp3 && ReadMp3ThroughFmod(id, name + ".mp3")) {
        // The cache must be written before publish. WriteCachedWave masks the samples in place for
        // a while, and an instance duplicated from a published buffer shares that memory and would
        // play them masked.
        if (!cached.empty())
            WriteCachedWave(id, cached, name + ".mp3");
        return publish();
    }
    if (ReadOggFile(id, name + ".ogg")) {
        if (!cached.empty())
            WriteCachedWave(id, cached, name + ".ogg");
        return publish();
    }
    if (ReadAuFile(id, name + ".au")) {
        if (!cached.empty())
            WriteCachedWave(id, cached, name + ".au");
        return publish();
    }
    return false;
}

void DSoundManager::ReleaseSound(unsigned int id)
{
    if (id >= kMaxSounds)
        return;
    // The exchange hands the pointer to one caller only, so two releases of the same id cannot
    // both drop the reference.
    if (plat::IDirectSoundBuffer* b = mSourceBuffers[id].exchange(nullptr)) {
        b->Release();
        mFileNames[id].clear();
    }
}

void DSoundManager::SetVolume(double volume)
{
    mEffectsVolume = volume;
    for (DSoundInstance* i : mChannels)
        if (i)
            i->SetVolume(i->GetVolume());
}

bool DSoundManager::SetBaseVolume(unsigned int id, double volume)
{
    if (id >= kMaxSounds)
        return false;
    mBaseVolumes[id] = volume;
    return true;
}

bool DSoundManager::SetBasePan(unsigned int id, int pan)
{
    if (id >= kMaxSounds)
        return false;
    mBasePans[id] = pan;
    return true;
}

// The manager owns the returned instance. Once it is released, or an auto-release one has
// finished, a later channel search may delete it, so callers must not keep the pointer beyond
// that. Null means a bad id, no free channel or, with a device present, an id that has no sound
// loaded.
SoundInstance* DSoundManager::GetSoundInstance(unsigned int id)
{
    if (id >= kMaxSounds)
        return nullptr;
    int channel = TakeFreeChannel();
    if (channel < 0) {
        // TakeFreeChannel stops at the first slot it can use, so the full sweep and second search
        // run only when it found none.
        ReleaseFinishedChannels();
        channel = TakeFreeChannel();
        if (channel < 0)
            return nullptr;
    }
    DSoundInstance* instance;
    if (!mDirectSound) {
        instance = KIT_NEW DSoundInstance(this, nullptr);
    } else {
        plat::IDirectSoundBuffer* source = mSourceBuffers[id].load(std::memory_order_acquire);
        if (!source)
            return nullptr;
        instance = KIT_NEW DSoundInstance(this, source);
    }
    mChannels[channel] = instance;
    instance->SetBasePan(mBasePans[id]);
    // The constructor applied a base volume of 1.0; the id's own base values take effect here,
    // before the caller can start playback.
    instance->SetBaseVolume(mBaseVolumes[id]);
    return instance;
}

void DSoundManager::ReleaseSounds()
{
    for (auto& slot : mSourceBuffers)
        if (plat::IDirectSoundBuffer* b = slot.exchange(nullptr))
            b->Release();
}

void DSoundManager::ReleaseChannels()
{
    for (DSoundInstance*& i : mChannels) {
        delete i;
        i = nullptr;
    }
}

double DSoundManager::GetMasterVolume() { return plat::GetWaveOutVolume() / 65535.0; }

void DSoundManager::SetMasterVolume(double volume)
{
    // Clamped first, as the conversion of a negative or too large value to the unsigned type would
    // not give a usable level: 0.5 becomes 32767.
    volume = std::clamp(volume, 0.0, 1.0);
    plat::SetWaveOutVolume(uint32_t(volume * 65535.0));
}

void DSoundManager::Flush() {}

void DSoundManager::SetCooperativeWindow(plat::Window* window, bool)
{
    if (mDirectSound)
        mDirectSound->SetCooperativeLevel(detail::HandleOf(window), plat::DSSCL_NORMAL);
}

void DSoundManager::StopAllSounds()
{
    for (DSoundInstance* i : mChannels) {
        if (!i)
            continue;
        // Stop clears the auto-release flag. Without putting it back, a stopped one-shot sound
        // would never count as released and would hold its channel until its owner released it.
        const bool autoRelease = i->GetAutoRelease();
        i->Stop();
        i->SetAutoRelease(autoRelease);
    }
}

int DSoundManager::GetFreeSoundId()
{
    // The id is not reserved: until a sound is loaded into it, another call returns the same one.
    for (int id = 0; id < kMaxSounds; ++id)
        if (mSourceBuffers[id].load() == nullptr)
            return id;
    return -1;
}

int DSoundManager::GetNumSounds()
{
    int n = 0;
    for (const auto& b : mSourceBuffers)
        n += b.load() != nullptr;
    return n;
}

int DSoundManager::VolumeToAttenuation(double volume)
{
    // Maps linear volume to DirectSound's hundredths of a decibel on a logarithmic curve: 1.0
    // gives 0, 0.5 gives (log10(5.5) - 1) * 2333, cut to -605. Volume 0 gives -2333, and results
    // below -2000, from a volume of about 0.043 down, become -10000, which is silence.
    const int a = int((std::log10(9.0 * volume + 1.0) - 1.0) * 2333.0);
    return a < -2000 ? -10000 : a;
}

int DSoundManager::TakeFreeChannel()
{
    const uint32_t now = plat::TickCount();
    // Sweeps at most about once a second. The unsigned difference stays right when the tick count
    // wraps: from 0xFFFFFF00 to 200 it is 456.
    if (uint32_t(now - mLastSweepTime) > 1000u) {
        ReleaseFinishedChannels();
        mLastSweepTime = now;
    }
    for (int c = 0; c < kMaxChannels; ++c) {
        if (!mChannels[c])
            return c;
        if (mChannels[c]->IsReleased()) {
            delete mChannels[c];
            mChannels[c] = nullptr;
            return c;
        }
    }
    return -1;
}

void DSoundManager::ReleaseFinishedChannels()
{
    for (DSoundInstance*& i : mChannels) {
        if (i && i->IsReleased()) {
            delete i;
            i = nullptr;
        }
    }
}

std::string DSoundManager::CachedFileName(const std::string& name)
{
    // Only relative names are cached, since the name becomes a path below the "cached" folder; a
    // rooted or drive path, or a name of one or two characters, gives an empty string, which
    // callers take as no caching. "sounds\hit" becomes "cached\sounds\hit.wav".
    if (name.size() <= 2 || name[0] == '\\' || name[0] == '/' || name[1] == ':')
        return {};
    return plat::UserFilePath(GetAppDataFolder(), "cached\\" + name + ".wav").value_or(std::string());
}

// Creates the empty buffer a reader then locks and fills. It goes into mStaged[id], replacing any
// left from an earlier attempt, and a reader that fails afterwards must drop it. The byte count is
// kept in mDataSizes because WriteCachedWave needs it to lock the whole buffer.
bool DSoundManager::CreateStaticBuffer(unsigned int id, int channels, uint32_t rate, int bits, uint32_t bytes)
{
    DropStaged(id);
    mDataSizes[id] = bytes;
    plat::WaveFormat f;
    f.formatTag = plat::WAVE_FORMAT_PCM;
    f.channels = uint16_t(channels);
    f.samplesPerSec = rate;
    f.bitsPerSample = uint16_t(bits);
    f.blockAlign = uint16_t(int64_t(channels) * bits / 8); // both come from the file: no int overflow
    f.avgBytesPerSec = uint32_t(uint64_t(f.blockAlign) * rate);
    plat::BufferDesc desc;
    // The three control flags are what allow the instances' SetFrequency, SetPan and SetVolume
    // calls, as a duplicate has the capabilities of its source. Global focus keeps sounds audible
    // when another window is active.
    desc.flags = plat::DSBCAPS_STATIC | plat::DSBCAPS_LOCSOFTWARE | plat::DSBCAPS_CTRLFREQUENCY |
                 plat::DSBCAPS_CTRLPAN | plat::DSBCAPS_CTRLVOLUME | plat::DSBCAPS_GLOBALFOCUS;
    desc.bufferBytes = bytes;
    desc.format = &f;
    if (mDirectSound->CreateSoundBuffer(&desc, &mStaged[id], nullptr) != plat::DS_OK) {
        mStaged[id] = nullptr;
        return false;
    }
    return true;
}

void DSoundManager::DropStaged(unsigned int id)
{
    if (mStaged[id]) {
        mStaged[id]->Release();
        mStaged[id] = nullptr;
    }
}

bool DSoundManager::GetSourceWriteTime(const std::string& fileName, plat::FileTime& time)
{
    return plat::GetFileWriteTime(fileName, time);
}

bool DSoundManager::ReadWaveFile(unsigned int id, const std::string& fileName)
{
    if (id >= kMaxSounds || !mDirectSound)
        return false;
    detail::PakCloser file{PakOpen(fileName, "rb")};
    PakFileHandle* f = file.file;
    if (!f)
        return false;
    char tag[4];
    uint32_t size = 0;
    if (!detail::ReadTag(f, tag) || std::memcmp(tag, "RIFF", 4) != 0 || !detail::ReadU32(f, size) ||
        !detail::ReadTag(f, tag) || std::memcmp(tag, "WAVE", 4) != 0)
        return false;
    int channels = 1, bits = 16;
    uint32_t rate = 22050;
    // A mask of 0 leaves the samples of an ordinary WAV file unchanged by the XOR below; only an
    // "xor " chunk ahead of the data sets another value.
    uint8_t mask = 0;
    while (!PakEof(f)) {
        uint32_t chunkSize = 0;
        if (PakRead(tag, 1, 4, f) != 4 || !detail::ReadU32(f, chunkSize))
            return false;
        const long p = PakTell(f);
        if (std::memcmp(tag, "fmt ", 4) == 0) {
            uint16_t formatTag = 0, ch = 0, align = 0, bps = 0;
            uint32_t sps = 0, avg = 0;
            if (!detail::ReadU16(f, formatTag) || !detail::ReadU16(f, ch) || !detail::ReadU32(f, sps) ||
                !detail::ReadU32(f, avg) || !detail::ReadU16(f, align) || !detail::ReadU16(f, bps))
                return false;
            // Format tag 1 is uncompressed PCM, the one form that can be copied straight into the
            // buffer.
            if (formatTag != 1)
                return false;
            channels = ch;
            rate = sps;
            bits = bps;
        } else if (std::memcmp(tag, "dep ", 4) == 0) {
            uint16_t length = 0;
            if (!detail::ReadU16(f, length))
                return false;
            length = std::min<uint16_t>(length, 255);
            std::string source(length, '\0');
            uint32_t low = 0, high = 0;
            if (PakRead(source.data(), 1, length, f) != length || !detail::ReadU32(f, low) ||
                !detail::ReadU32(f, high))
                return false;
            plat::FileTime now;
            // A cache entry records the name and write time of the source it was decoded from. Any
            // difference, older or newer, rejects the entry, and LoadSound then decodes the source
            // and writes the entry again.
            GetSourceWriteTime(source, now);
            if (now.low != low || now.high != high)
                return false;
        } else if (std::memcmp(tag, "xor ", 4) == 0) {
            if (PakRead(&mask, 1, 1, f) != 1)
                return false;
        } else if (std::memcmp(tag, "data", 4) == 0) {
            const uint32_t n = chunkSize;
            if (n > detail::RemainingBytes(f))
                return false; // the chunk claims more than the file holds
            if (!CreateStaticBuffer(id, channels, rate, bits, n))
                return false;
            void *p1 = nullptr, *p2 = nullptr;
            uint32_t n1 = 0, n2 = 0;
            // A lock from offset 0 over the buffer's full length does not wrap, so the whole range
            // is in the first region and p2 is not needed.
            if (mStaged[id]->Lock(0, n, &p1, &n1, &p2, &n2, 0) != plat::DS_OK) {
                DropStaged(id);
                return false;
            }
            const size_t got = PakRead(p1, 1, n, f);
            PakClose(file.Release());
            auto* bytes = static_cast<uint8_t*>(p1);
            for (uint32_t i = 0; i < n; ++i)
                bytes[i] ^= mask;
            // The buffer is unlocked even after a short read, and only then dropped, so a
            // truncated sound is never published.
            if (mStaged[id]->Unlock(p1, n1, p2, n2) != plat::DS_OK || got != n) {
                DropStaged(id);
                return false;
            }
            return true;
        }
        // Seeks from the start of the chunk's body, which skips unknown chunks and any fmt bytes
        // beyond those read. No padding byte is expected after an odd size, and WriteCachedWave
        // matches this: its one-byte "xor " body is followed directly by "data".
        if (p < 0 || PakSeek(f, long(int64_t(p) + chunkSize), SEEK_SET) != 0)
            return false;
    }
    return false;
}

int OggSeekCallback(void* file, int64_t offset, int origin)
{
    // The Vorbis library takes -1 as a failed seek. The offset is cut to its low 32 bits and read
    // as signed, so a small negative offset survives: -10 stays -10.
    if (!file)
        return -1;
    return PakSeek(static_cast<PakFileHandle*>(file), long(int32_t(uint32_t(uint64_t(offset)))), origin);
}

int OpenOggThroughPak(PakFileHandle* file, OggVorbis_File* state)
{
    ov_callbacks callbacks{detail::OggRead, detail::OggSeek, detail::OggClose, detail::OggTell};
    // No bytes have been read ahead, hence the null and 0. After a negative result the caller
    // still owns the file and must close it; after success ov_clear does.
    return ov_open_callbacks(file, state, nullptr, 0, callbacks);
}

bool DSoundManager::ReadOggFile(unsigned int id, const std::string& fileName)
{
    if (id >= kMaxSounds || !mDirectSound)
        return false;
    PakFileHandle* f = PakOpen(fileName, "rb");
    if (!f)
        return false;
    OggVorbis_File state;
    if (OpenOggThroughPak(f, &state) < 0) {
        PakClose(f);
        return false;
    }
    vorbis_info* info = ov_info(&state, -1);
    const ogg_int64_t frames = ov_pcm_total(&state, -1);
    if (!info || info->channels < 1 || frames <= 0) {
        ov_clear(&state);
        return false;
    }
    const int channels = info->channels;
    const uint32_t rate = uint32_t(info->rate);
    // Two bytes per sample, as the decoder delivers 16-bit PCM: one second of 44100 Hz stereo is
    // 176400 bytes. The product is kept in 64 bits so that the limit is checked before it is
    // narrowed to 32.
    const uint64_t n = uint64_t(frames) * uint64_t(channels) * 2;
    if (n > kMaxOggBytes || !CreateStaticBuffer(id, channels, rate, 16, uint32_t(n))) {
        ov_clear(&state);
        return false;
    }
    void *p1 = nullptr, *p2 = nullptr;
    uint32_t n1 = 0, n2 = 0;
    if (mStaged[id]->Lock(0, uint32_t(n), &p1, &n1, &p2, &n2, 0) != plat::DS_OK) {
        DropStaged(id);
        ov_clear(&state);
        return false;
    }
    auto* out = static_cast<char*>(p1);
    uint64_t done = 0;
    while (done < n) {
        int section = 0;
        // One call returns only part of the sound, so the loop goes on from where it ended; the
        // request is capped so that it fits an int. Zero is the end and a negative value an error,
        // and either one before n bytes makes the load fail below.
        const long got = ov_read(&state, out + done, int(std::min<uint64_t>(n - done, 1u << 30)), &section);
        if (got <= 0)
            break;
        done += uint64_t(got);
    }
    const bool unlocked = mStaged[id]->Unlock(p1, n1, p2, n2) == plat::DS_OK;
    ov_clear(&state);
    if (!unlocked || done != n) {
        DropStaged(id);
        return false;
    }
    return true;
}

bool DSoundManager::ReadMp3ThroughFmod(unsigned int id, const std::string& fileName)
{
    if (id >= kMaxSounds || !mDirectSound || !gFmodInstance)
        return false;
    FMOD_INSTANCE& fmod = *gFmodInstance;
    // The index -1 lets FMOD choose a free sample slot. The file name goes to FMOD itself and not
    // through PakOpen, as in the other readers. The sample is only a source to copy from and is
    // freed before returning.
    plat::FmodSample* sample = fmod.FSOUND_Sample_Load(-1, fileName.c_str(), 0, 0);
    if (!sample)
        return false;
    const uint32_t mode = fmod.FSOUND_Sample_GetMode(sample);
    int32_t frequency = 0;
    fmod.FSOUND_Sample_GetDefaults(sample, &frequency, nullptr, nullptr, nullptr);
    const int channels = (mode & plat::FSOUND_MONO) ? 1 : 2;
    const int bits = (mode & plat::FSOUND_8BITS) ? 8 : 16;
    // FMOD gives the length in sample frames, so 1000 frames of 16-bit stereo make 4000 bytes.
    const uint64_t n = uint64_t(fmod.FSOUND_Sample_GetLength(sample)) * uint64_t(channels * bits / 8);
    if (n > plat::DSBSIZE_MAX || frequency <= 0 ||
        !CreateStaticBuffer(id, channels, uint32_t(frequency), bits, uint32_t(n))) {
        fmod.FSOUND_Sample_Free(sample);
        return false;
    }
    void *p1 = nullptr, *p2 = nullptr;
    uint32_t n1 = 0, n2 = 0;
    if (mStaged[id]->Lock(0, uint32_t(n), &p1, &n1, &p2, &n2, 0) == plat::DS_OK) {
        void *s1 = nullptr, *s2 = nullptr;
        uint32_t l1 = 0, l2 = 0;
        if (fmod.FSOUND_Sample_Lock(sample, 0, int32_t(n), &s1, &s2, &l1, &l2)) {
            // Copies no more than the smaller of the two locked regions, so neither side is
            // overrun if their sizes differ.
            std::memcpy(p1, s1, std::min(l1, n1));
            fmod.FSOUND_Sample_Unlock(sample, s1, s2, l1, l2);
        }
        mStaged[id]->Unlock(p1, n1, p2, n2);
    }
    fmod.FSOUND_Sample_Free(sample);
    return true;
}

bool DSoundManager::ReadAuFile(unsigned int id, const std::string& fileName)
{
    if (id >= kMaxSounds || !mDirectSound)
        return false;
    detail::PakCloser file{PakOpen(fileName, "rb")};
    PakFileHandle* f = file.file;
    if (!f)
        return false;
    char tag[4];
    if (!detail::ReadTag(f, tag) || std::memcmp(tag, ".snd", 4) != 0)
        return false;
    uint32_t offset = 0, size = 0, encoding = 0, rate = 0, channels = 0;
    if (!detail::ReadU32BigEndian(f, offset) || !detail::ReadU32BigEndian(f, size) ||
        !detail::ReadU32BigEndian(f, encoding) || !detail::ReadU32BigEndian(f, rate) ||
        !detail::ReadU32BigEndian(f, channels))
        return false;
    if (offset > 0x7FFFFFFFu || PakSeek(f, long(offset), SEEK_SET) != 0)
        return false;
    int bits;
    // Encoding 1 is 8-bit mu-law, which expands to 16 bits per sample; encoding 2 is 8-bit linear
    // PCM, which keeps its size.
    if (encoding == 1)
        bits = 16;
    else if (encoding == 2)
        bits = 8;
    else
        return false;
    // The header's size counts encoded bytes, so 8000 bytes of mu-law need a buffer of 16000. The
    // position is already at the sound data here, so RemainingBytes measures just that part.
    const uint64_t n = uint64_t(size) * uint64_t(bits / 8);
    if (size > detail::RemainingBytes(f) || n > plat::DSBSIZE_MAX || channels > 0xFFFF)
        return false; // claims more than the file holds: rejected before allocating
    if (!CreateStaticBuffer(id, int(channels), rate, bits, uint32_t(n)))
        return false;
    void *p1 = nullptr, *p2 = nullptr;
    uint32_t n1 = 0, n2 = 0;
    if (mStaged[id]->Lock(0, uint32_t(n), &p1, &n1, &p2, &n2, 0) != plat::DS_OK) {
        DropStaged(id);
        return false;
    }
    std::vector<uint8_t> raw(size);
    const size_t got = PakRead(raw.data(), 1, size, f);
    PakClose(file.Release());
    auto* out = static_cast<uint8_t*>(p1);
    for (size_t i = 0; i < got; ++i) {
        if (encoding == 2) {
            // Flipping the top bit moves the midpoint from 0 to 128: -128 becomes 0 and 127
            // becomes 255.
            out[i] = uint8_t(raw[i] ^ 0x80); // signed 8-bit to the unsigned form of 8-bit PCM
        } else {
            const auto s = uint16_t(detail::MuLawToLinear(raw[i]));
            // WAV-style PCM is little-endian, so the low byte goes first, two output bytes for
            // each input byte.
            out[2 * i] = uint8_t(s);
            out[2 * i + 1] = uint8_t(s >> 8);
        }
    }
    if (mStaged[id]->Unlock(p1, n1, p2, n2) != plat::DS_OK || got != size) {
        DropStaged(id);
        return false;
    }
    return true;
}

bool DSoundManager::WriteCachedWave(unsigned int id, const std::string& cachedName, const std::string& sourceName)
{
    if (cachedName.empty() || id >= kMaxSounds)
        return false;
    // A file too long for the content reader would never be read back.
    if (uint64_t(mDataSizes[id]) + 64 + sourceName.size() > PakInterface::kMaxContentFileBytes)
        return false;
    // LoadSound calls this before publishing, so the staged buffer is preferred; the published one
    // serves only when nothing is staged.
    plat::IDirectSoundBuffer* buffer = mStaged[id] ? mStaged[id] : mSourceBuffers[id].load();
    if (!buffer)
        return false;
    const uint32_t n = mDataSizes[id];
    void *p1 = nullptr, *p2 = nullptr;
    uint32_t n1 = 0, n2 = 0;
    if (buffer->Lock(0, n, &p1, &n1, &p2, &n2, 0) != plat::DS_OK)
        return false;
    const auto tell = [this, &cachedName](int error) {
        // The exchange returns the old value, so only the first failure is reported, however many
        // sounds fail to be cached.
        if (mCacheWriteFailureTold.exchange(true))
            return;
        TellAndTrace("The sound cache file " + plat::ExcerptPathCp1251(cachedName) +
                     " could not be written (" + plat::ErrorText(error != 0 ? error : EIO) +
                     "); the sounds that are not cached are decoded from their sources");
    };
    FILE* out = plat::OpenFile(cachedName, "wb");
    if (!out) {
        tell(errno);
        buffer->Unlock(p1, n1, p2, n2);
        return false;
    }
    uint32_t formatSize = 0;
    buffer->GetFormat(nullptr, 0, &formatSize);
    plat::WaveFormat format;
    buffer->GetFormat(&format, uint32_t(sizeof(format)), nullptr);
    const uint16_t align = uint16_t(format.bitsPerSample * format.channels / 8);

    std::vector<uint8_t> head;
    detail::PutTag(head, "RIFF");
    detail::PutU32(head, n + 36);
    detail::PutTag(head, "WAVE");
    detail::PutTag(head, "fmt ");
    detail::PutU32(head, 16);
    detail::PutU16(head, 1);
    detail::PutU16(head, format.channels);
    detail::PutU32(head, format.samplesPerSec);
    detail::PutU32(head, align * format.samplesPerSec);
    detail::PutU16(head, align);
    detail::PutU16(head, format.bitsPerSample);
    const uint16_t length = uint16_t(std::min<size_t>(sourceName.size(), 0xFFFF));
    // The body is a 2-byte length, the name and an 8-byte write time, hence length + 10: "a.ogg"
    // gives 15. This chunk and "xor " must come before "data", because ReadWaveFile returns as
    // soon as it has handled the data chunk.
    detail::PutTag(head, "dep ");
    detail::PutU32(head, uint32_t(length) + 10);
    detail::PutU16(head, length);
    head.insert(head.end(), sourceName.begin(), sourceName.begin() + length);
    plat::FileTime time;
    GetSourceWriteTime(sourceName, time);
    detail::PutU32(head, time.low);
    detail::PutU32(head, time.high);
    detail::PutTag(head, "xor ");
    detail::PutU32(head, 1);
    head.push_back(detail::kCacheMask);
    detail::PutTag(head, "data");
    detail::PutU32(head, n);

    auto* bytes = static_cast<uint8_t*>(p1);
    // Masks the samples inside the locked buffer instead of a copy, so they must be masked again
    // after the write, whether it succeeded or not. XOR with the same byte undoes itself: 0x12
    // becomes 0x48, then 0x12 again.
    for (uint32_t i = 0; i < n1; ++i)
        bytes[i] ^= detail::kCacheMask;
    // Cleared so that an old error is not reported for this write; if a short write sets none,
    // tell falls back to EIO.
    errno = 0;
    bool written = std::fwrite(head.data(), 1, head.size(), out) == head.size() &&
                   std::fwrite(bytes, 1, n1, out) == n1;
    int error = written ? 0 : errno;
    // Buffered data may reach the disk only on closing, so a failed close also counts as a failed
    // write. An error from an earlier write is kept, being the first cause.
    if (std::fclose(out) != 0 && written) {
        written = false;
        error = errno;
    }
    for (uint32_t i = 0; i < n1; ++i)
        bytes[i] ^= detail::kCacheMask;
    if (!written) {
        plat::RemoveFile(cachedName); // a short file would be read as a stale or broken entry
        tell(error);
    }
    return buffer->Unlock(p1, n1, p2, n2) == plat::DS_OK;
}

} // namespace Kit
