// Feeds arbitrary bytes to the sound readers as a WAV (plain or cached form), Sun audio or Ogg
// Vorbis file, chosen by the first byte, and plays what loads for a moment.
#include "duzeze/appframework/DSoundManager.h"
#include "duzeze/appframework/SoundInstance.h"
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
    return 0;
}
