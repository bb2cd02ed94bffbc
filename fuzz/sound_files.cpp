// Feeds arbitrary bytes to the sound readers through an archive held in memory: as a WAV, Sun
// audio or Ogg Vorbis file (chosen by the first byte), or as the converted-sound cache's file of
// that sound, and plays what loads for a moment; then the same bytes as a stream of the
// streaming-music front, pulled a few times.
#include "duzeze/appframework/core/Common.h"
#include "duzeze/appframework/files/PakArchive.h"
#include "duzeze/appframework/files/PakFile.h"
#include "duzeze/appframework/files/PakInterface.h"
#include "duzeze/appframework/sound/DSoundManager.h"
#include "duzeze/appframework/sound/SoundInstance.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/BassLike.h"
#include "platform/sys/Headless.h"

#include "FuzzFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// The per-user folder of the run, below the current folder so that the cache's absolute file
// names are found in the archive too.
std::string UserFolderName()
{
    return "quorvale_fuzz_sound_" + std::to_string(::getpid());
}

void Put32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(v >> (8 * i)));
}

// A stored (scrambled) archive holding one file.
std::vector<uint8_t> OneFileArchive(const std::string& name, const uint8_t* data, size_t size)
{
    std::vector<uint8_t> out;
    Put32(out, PakArchive::kMagic);
    Put32(out, PakArchive::kVersion);
    out.push_back(0);
    out.push_back(uint8_t(name.size()));
    out.insert(out.end(), name.begin(), name.end());
    Put32(out, uint32_t(size));
    Put32(out, 0x12345678u); // last-write time, low then high half
    Put32(out, 0x01D00000u);
    out.push_back(PakArchive::kEndOfDirectory);
    out.insert(out.end(), data, data + size);
    for (uint8_t& b : out)
        b ^= PakArchive::kScrambleByte;
    return out;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The cache's folders are made below the current folder: the target's own scratch folder,
    // removed at exit.
    EnterFuzzScratchFolder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Kit::DSoundManager* manager = [] {
        plat::SetHeadless(true);
        return new Kit::DSoundManager(reinterpret_cast<plat::Window*>(uintptr_t(0x10)), false);
    }();
    if (size < 1)
        return 0;
    static const char* const kExtensions[] = {".wav", ".au", ".ogg"};
    const int form = data[0] % 3;
    // WAV bytes stand every other time at the cache's name of the sound, so the cached form is read.
    const bool asCache = form == 0 && (data[0] / 3) % 2 == 1;
    const std::string sound = "res/sounds/fuzz";
    const std::string entry = asCache ? UserFolderName() + "\\cached\\res\\sounds\\fuzz.wav"
                                      : "res\\sounds\\fuzz" + std::string(kExtensions[form]);
    {
        PakInterface pak;
        PakInterfaceBase* previous = GetSharedPakInterface();
        SetSharedPakInterface(&pak);
        pak.AddPakData(OneFileArchive(entry, data + 1, size - 1), "fuzz.pak");
        // Only the cached form has a per-user folder; elsewhere nothing is cached (nor written).
        SetAppDataFolder(asCache ? FuzzScratchFolder() + "/" + UserFolderName() + "/" : std::string());
        if (manager->LoadSound(0, sound)) {
            if (Kit::SoundInstance* s = manager->GetSoundInstance(0)) {
                s->AdjustPitch(double(data[0]) - 128.0);
                s->Play(false, true);
            }
            manager->ReleaseChannels();
        }
        manager->ReleaseSound(0);
        SetAppDataFolder(std::string());
        SetSharedPakInterface(previous);
    }

    static plat::AudioMixer* mixer = [] {
        auto* m = new plat::AudioMixer();
        plat::BassLikeUseMixer(m);
        plat::BASS_Init(1, 44100, 0, 0, nullptr);
        return m;
    }();
    if (const plat::BassHandle stream = plat::BASS_StreamCreateFile(plat::BASS_TRUE, data + 1, 0, size - 1, 0)) {
        plat::BASS_ChannelSetFlags(stream, (data[0] & 1) ? plat::BASS_SAMPLE_LOOP : 0);
        plat::BASS_ChannelSetAttributes(stream, data[0] & 2 ? 22050 : -1, 100, -101);
        plat::BASS_ChannelPlay(stream, plat::BASS_TRUE);
        int16_t out[2 * 512];
        for (int pull = 0; pull < 4; ++pull)
            mixer->Mix(out, 512);
        plat::BASS_ChannelSetPosition(stream, uint64_t(data[0]) * 64);
        mixer->Mix(out, 512);
        plat::BASS_StreamFree(stream);
    }
    return 0;
}
