// SDL's video started on the display the environment names, or a fallback that says why.
#include "platform/win/VideoStart.h"

#include "platform/sys/Excerpt.h"
#include "platform/win/DisplayLoss.h"

#include <SDL.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace plat {
namespace {

std::mutex gReasonLock;
std::string gReason;

std::string Environment(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

// What stands at an X display name such as ":5" or ":5.0" on this machine.
std::string XServerState(const std::string& display)
{
    if (display.empty() || display[0] != ':') return "";
    const std::string number = display.substr(1, display.find('.') == std::string::npos ? std::string::npos
                                                                                          : display.find('.') - 1);
    const std::string socket = "/tmp/.X11-unix/X" + number;
    struct stat info{};
    if (::stat(socket.c_str(), &info) != 0) return ": no server listens at " + ExcerptUtf8(socket);
    return ": the server at " + ExcerptUtf8(socket) + " did not take the connection";
}

// The display the environment names for SDL's drivers, and the variable that names it.
bool NamedDisplay(std::string& variable, std::string& display)
{
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        display = Environment(name);
        if (!display.empty()) {
            variable = name;
            return true;
        }
    }
    return false;
}

std::string CurrentDriver()
{
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver ? driver : "";
}

} // namespace

bool IsDisplaylessVideoDriver(const std::string& driver)
{
    return driver.empty() || driver == "offscreen" || driver == "dummy";
}

namespace {

bool StartVideoOnNamedDisplay(int tries, const std::function<void()>& pause)
{
    const bool first = !SDL_WasInit(SDL_INIT_VIDEO);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    // Started before: the driver was chosen (and any fallback said) then.
    if (!first) return true;
    std::string variable, display;
    // A driver asked for by name is the one wanted.
    if (!Environment("SDL_VIDEODRIVER").empty() || !NamedDisplay(variable, display)) return true;
    // A display found out of reach before is tried once more, not waited for again.
    if (!DisplayFallbackReason().empty()) tries = 1;
    for (int i = 1; i < tries && IsDisplaylessVideoDriver(CurrentDriver()); ++i) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        // Real time: a server comes up on the machine's clock, not on a test's or --fast's.
        if (pause)
            pause();
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    }
    const std::string driver = CurrentDriver();
    std::lock_guard<std::mutex> guard(gReasonLock);
    if (!IsDisplaylessVideoDriver(driver)) {
        gReason.clear();
        return true;
    }
    const std::string reason = "the display \"" + ExcerptUtf8(display) + "\" named by " + variable +
                               " could not be reached" +
                               (variable == "DISPLAY" ? XServerState(display) : std::string());
    if (reason != gReason)
        std::fprintf(stderr, "%s; SDL's %s driver shows the window nowhere\n", reason.c_str(),
                     driver.empty() ? "stand-in" : driver.c_str());
    gReason = reason;
    return true;
}

} // namespace

bool StartSdlVideo(int tries, const std::function<void()>& pause)
{
    if (!StartVideoOnNamedDisplay(tries, pause)) return false;
    // On X, a display that goes away ends the program the program's way.
    if (!IsDisplaylessVideoDriver(CurrentDriver())) InstallDisplayLossHandler();
    return true;
}

void StopSdlVideo()
{
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

std::string DisplayFallbackReason()
{
    std::lock_guard<std::mutex> guard(gReasonLock);
    return gReason;
}

} // namespace plat
