// The sound device through SDL2: its audio thread pulls from the mixer in the callback.
#include "platform/audio/AudioBackend.h"
#include "platform/audio/AudioMixer.h"

#include <SDL.h>

#include <dlfcn.h>
#include <unistd.h>

#include <mutex>
#include <string>

namespace plat {
namespace {

// The sound library under SDL on Linux prints its own errors on stderr, a dozen lines and more
// when there is no sound card, as SDL tries each of its devices in turn. The program says once,
// in its own words, that there is no audio device (AppBase), so the library's error printer is
// replaced by one that drops the lines. The library is loaded at run time (by SDL, and here first,
// so that the printer is in place before SDL's first call); it is the same loaded copy SDL gets,
// it stays loaded for the process's life, and without it nothing changes. Only this process's
// printing is affected: the printer is a variable of the loaded library.
using SoundLibErrorPrinter = void (*)(const char* file, int line, const char* function, int error,
                                      const char* format, ...);
using SetSoundLibErrorPrinter = int (*)(SoundLibErrorPrinter printer);

void DropSoundLibError(const char*, int, const char*, int, const char*, ...) {}

void SilenceSoundLibErrors()
{
    static std::once_flag once;
    std::call_once(once, [] {
        void* library = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
        if (!library)
            return;
        auto set = reinterpret_cast<SetSoundLibErrorPrinter>(dlsym(library, "snd_lib_error_set_handler"));
        if (set)
            set(&DropSoundLibError);
        // The handle is kept: closing it could unload the library and forget the printer.
    });
}

class Sdl2AudioBackend final : public AudioBackend
{
public:
    ~Sdl2AudioBackend() override { Close(); }

    bool Open(AudioMixer& mixer) override
    {
        SilenceSoundLibErrors();
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            mError = SDL_GetError();
            return false;
        }
        SDL_AudioSpec want{};
        want.freq = int(AudioMixer::kRate);
        want.format = AUDIO_S16SYS;
        want.channels = uint8_t(AudioMixer::kChannels);
        want.samples = 1024;
        want.callback = &Sdl2AudioBackend::Callback;
        want.userdata = &mixer;
        SDL_AudioSpec have{};
        mDevice = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (mDevice == 0) {
            mError = SDL_GetError();
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            return false;
        }
        mOwner = ::getpid();
        SDL_PauseAudioDevice(mDevice, 0);
        return true;
    }

    std::string OpenError() const override { return mError; }

    void Close() override
    {
        if (mDevice == 0)
            return;
        // Only the process that opened the device closes it. A forked copy (exit() run in a child)
        // has no audio thread, and the device's lock may be held by the thread it was copied
        // without: closing there would wait for good.
        if (::getpid() != mOwner) {
            mDevice = 0;
            return;
        }
        SDL_CloseAudioDevice(mDevice);
        mDevice = 0;
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

private:
    static void SDLCALL Callback(void* userdata, Uint8* stream, int len)
    {
        auto* mixer = static_cast<AudioMixer*>(userdata);
        mixer->Mix(reinterpret_cast<int16_t*>(stream), uint32_t(len) / AudioMixer::kBytesPerFrame);
    }

    SDL_AudioDeviceID mDevice = 0;
    pid_t mOwner = 0;
    std::string mError;
};

} // namespace

std::unique_ptr<AudioBackend> CreateSdl2AudioBackend() { return std::make_unique<Sdl2AudioBackend>(); }

} // namespace plat
