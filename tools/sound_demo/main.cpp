// sound_demo: plays one sound effect through the sound manager, and a song through the music
// interface of the streaming-music library.
//   sound_demo [--sound SND_BTN_CLICK_METAL] [--song res/music/menu.ogg] [--frames 500] [--loop]
//              [--pan -10000..10000] [--headless]
// Runs the given number of 10 ms updates (the music's fades advance once per update). Headless (QUORVALE_HEADLESS=1 or --headless) it runs on a
// fake clock, so the null or file output (QUORVALE_AUDIO_FILE) receives exactly 441 frames per update.
#include "duzeze/appframework/sound/BassMusicInterface.h"
#include "duzeze/appframework/sound/DSoundManager.h"
#include "duzeze/appframework/sound/SoundInstance.h"
#include "platform/audio/AudioOutput.h"
#include "platform/audio/BassLike.h"
#include "platform/sys/Clock.h"
#include "platform/sys/Headless.h"

#include "ToolHelp.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

// The sound's file name without extension. Until the resource manifest is read here, the name
// follows the generator's rule: "res/sounds/" + the id without "SND_", in lower case.
std::string SoundPath(const std::string& id)
{
    std::string name = id.rfind("SND_", 0) == 0 ? id.substr(4) : id;
    for (char& c : name)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return "res/sounds/" + name;
}

const char kUsage[] = "usage: sound_demo [--sound SND_ID] [--song FILE] [--frames N] [--loop] [--pan P] [--headless]\n";

int Usage() { return tools::ShowUsageError(kUsage); }

} // namespace

int main(int argc, char** argv)
{
    if (tools::ShowHelpWhenAsked(argc, argv, kUsage)) return 0;
    std::string id, song;
    long frames = 100;
    bool loop = false;
    int pan = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--sound" && i + 1 < argc)
            id = argv[++i];
        else if (a == "--song" && i + 1 < argc)
            song = argv[++i];
        else if (a == "--frames" && i + 1 < argc)
            frames = std::strtol(argv[++i], nullptr, 10);
        else if (a == "--pan" && i + 1 < argc)
            pan = int(std::strtol(argv[++i], nullptr, 10));
        else if (a == "--loop")
            loop = true;
        else if (a == "--headless")
            plat::SetHeadless(true);
        else
            return Usage();
    }
    if ((id.empty() && song.empty()) || frames < 0)
        return Usage();
    if (!std::filesystem::exists("res/sounds"))
        std::filesystem::current_path(SOUND_DEMO_ROOT);

    plat::ManualClock fakeClock;
    const bool headless = plat::IsHeadless();
    if (headless)
        plat::SetClock(&fakeClock);

    int status = 0;
    {
        Kit::DSoundManager manager(reinterpret_cast<plat::Window*>(uintptr_t(0x10)), false); // any window: the device only names it
        // The device's own words when it could not be opened (the music below needs it too).
        std::string deviceError;
        if (!manager.IsInitialized()) {
            deviceError = plat::LastAudioOutputError();
            if (deviceError.empty()) deviceError = "no sound device";
            std::fprintf(stderr, "sound_demo: no sound output (%s); running silent\n", deviceError.c_str());
        }
        Kit::BassMusicInterface music(nullptr);
        if (!song.empty()) {
            if (music.LoadMusic(0, song)) {
                music.PlayMusic(0, 0, !loop);
            } else if (plat::BASS_ErrorGetCode() == plat::BASS_ERROR_INIT ||
                       plat::BASS_ErrorGetCode() == plat::BASS_ERROR_DRIVER) {
                const std::string reason = deviceError.empty() ? plat::LastAudioOutputError() : deviceError;
                std::fprintf(stderr, "sound_demo: cannot play the song %s: no sound device could be opened (%s)\n",
                             song.c_str(), reason.empty() ? "no sound device" : reason.c_str());
                status = 1;
            } else {
                std::fprintf(stderr, "sound_demo: cannot load the song %s\n", song.c_str());
                status = 1;
            }
        }
        if (!id.empty()) {
            if (!manager.LoadSound(0, SoundPath(id))) {
                std::fprintf(stderr, "sound_demo: cannot load %s (%s)\n", id.c_str(), SoundPath(id).c_str());
                status = 1;
            } else if (Kit::SoundInstance* s = manager.GetSoundInstance(0)) {
                s->SetPan(pan);
                s->Play(loop, true);
            }
        }
        for (long f = 0; f < frames; ++f) {
            plat::SleepMs(10); // the fake clock advances; the real one sleeps
            music.Update();
        }
    }
    if (headless)
        plat::SetClock(nullptr);
    return status;
}
