// Feeds arbitrary bytes to the sound readers as a WAV (plain or cached form), Sun audio or Ogg
// Vorbis file, chosen by the first byte, and plays what loads for a moment; then the same bytes
// as a stream of the streaming-music front, pulled a few times.
#include "duzeze/appframework/DSoundManager.h"
#include "duzeze/appframework/SoundInstance.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/BassLike.h"
#include "platform/sys/Headless.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Kit::DSoundManager* manager = [] {
        plat::SetHeadless(true);
        return new Kit::DSoundManager(reinterpret_cast<plat::Window*>(uintptr_t(0x10)), false);
    }();
    static const std::string base = "/tmp/quorvale_fuzz_sound_" + std::to_string(::getpid());
    if (size < 1)
        return 0;
    static const char* const kExtensions[] = {".wav", ".au", ".ogg"};
    const std::string file = base + kExtensions[data[0] % 3];
    if (FILE* f = std::fopen(file.c_str(), "wb")) {
        std::fwrite(data + 1, 1, size - 1, f);
        std::fclose(f);
    }
    if (manager->LoadSound(0, base)) {
        if (Kit::SoundInstance* s = manager->GetSoundInstance(0)) {
            s->AdjustPitch(double(data[0]) - 128.0);
            s->Play(false, true);
        }
        manager->ReleaseChannels();
    }
    manager->ReleaseSound(0);
    std::remove(file.c_str());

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
