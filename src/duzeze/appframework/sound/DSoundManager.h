// The sound manager over the DirectSound-like front: ids, channels, volumes, sound files and the
// converted-sound cache.
#pragma once

#include "duzeze/appframework/sound/SoundManager.h"
#include "platform/audio/DirectSound.h"
#include "platform/sys/FileTime.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <string>

struct PakFileHandle;
struct OggVorbis_File;

namespace Kit {

class DSoundInstance;

class DSoundManager : public SoundManager
{
public:
    static constexpr int kMaxChannels = 32;
    // The largest decoded Ogg Vorbis sound accepted, in bytes of PCM.
    static constexpr uint64_t kMaxOggBytes = 64u << 20;

    // A null window gives a silent manager. The mp3 flag sets up the sample-music library (which
    // the music interface of that library relies on) and also tries ".mp3" files through it.
    DSoundManager(plat::Window* window, bool mp3);
    ~DSoundManager() override;

    bool IsInitialized() override;
    int LoadSoundByName(const std::string& name) override;
    bool LoadSound(unsigned int id, const std::string& name) override;
    void ReleaseSound(unsigned int id) override;
    void SetVolume(double volume) override;
    bool SetBaseVolume(unsigned int id, double volume) override;
    bool SetBasePan(unsigned int id, int pan) override;
    SoundInstance* GetSoundInstance(unsigned int id) override;
    void ReleaseSounds() override;
    void ReleaseChannels() override;
    double GetMasterVolume() override;
    void SetMasterVolume(double volume) override;
    void Flush() override;
    void SetCooperativeWindow(plat::Window* window, bool flag) override;
    void StopAllSounds() override;
    int GetFreeSoundId() override;
    int GetNumSounds() override;

    // The DirectSound volume for a linear volume: trunc((log10(9 v + 1) - 1) x 2333), -10000 below -2000.
    static int VolumeToAttenuation(double volume);

    double GetEffectsVolume() const { return mEffectsVolume; }
    plat::IDirectSound* GetDirectSound() const { return mDirectSound; }
    // The per-user file the converted sound of a name is cached in; empty when the name does not
    // qualify (two characters or fewer, absolute, a drive, a ".." segment, no data folder).
    static std::string CachedFileName(const std::string& name);

    // Readers and the cache writer; each creates the id's static buffer on success.
    bool ReadWaveFile(unsigned int id, const std::string& fileName);
    bool ReadOggFile(unsigned int id, const std::string& fileName);
    bool ReadMp3ThroughFmod(unsigned int id, const std::string& fileName);
    bool ReadAuFile(unsigned int id, const std::string& fileName);
    // A cache file that cannot be written whole is removed (the next run makes it again); the
    // first such failure of the manager is told once on stderr and in the trace, with the
    // file and the system's reason.
    bool WriteCachedWave(unsigned int id, const std::string& cachedName, const std::string& sourceName);
    static bool GetSourceWriteTime(const std::string& fileName, plat::FileTime& time);

private:
    int TakeFreeChannel();
    void ReleaseFinishedChannels();
    // Creates the id's staged buffer with this PCM format and size; records the size.
    bool CreateStaticBuffer(unsigned int id, int channels, uint32_t rate, int bits, uint32_t bytes);
    // Releases the id's staged buffer, if any.
    void DropStaged(unsigned int id);

    std::array<std::atomic<plat::IDirectSoundBuffer*>, kMaxSounds> mSourceBuffers{};
    std::array<std::string, kMaxSounds> mFileNames;
    plat::IDirectSoundBuffer* mPrimaryBuffer = nullptr;
    std::array<uint32_t, kMaxSounds> mDataSizes{};
    std::array<double, kMaxSounds> mBaseVolumes;
    std::array<int32_t, kMaxSounds> mBasePans{};
    std::array<DSoundInstance*, kMaxChannels> mChannels{};
    double mEffectsVolume = 1.0;
    uint32_t mLastSweepTime = 0;
    plat::IDirectSound* mDirectSound = nullptr;
    bool mMp3 = false;
    // A cache file could not be written (told once).
    std::atomic<bool> mCacheWriteFailureTold{false};
    // A buffer being read; it becomes the id's buffer when LoadSound succeeds.
    std::array<plat::IDirectSoundBuffer*, kMaxSounds> mStaged{};

    friend class DSoundManagerTest;
};

// The decoder's binding to the pak layer.
int OpenOggThroughPak(PakFileHandle* file, OggVorbis_File* state);
int OggSeekCallback(void* file, int64_t offset, int origin);

} // namespace Kit
