// Starting SDL's video for a window, the desktop's mode or the clipboard.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace plat {

// Starts SDL's video subsystem (counted: each start wants an SDL_QuitSubSystem(SDL_INIT_VIDEO)).
// SDL takes the first of its drivers that starts, and where the display named by DISPLAY (or
// WAYLAND_DISPLAY) cannot be reached, a server still starting or resetting after its last client
// left, that is its offscreen driver, which shows the window nowhere. So while no driver was asked
// for by SDL_VIDEODRIVER, a named display is tried up to `tries` times, with `pause` between two
// tries (by default 100 ms of real time); if it still cannot be reached, the program says so on
// stderr once and DisplayFallbackReason() tells why.
bool StartSdlVideo(int tries = 30, const std::function<void()>& pause = {});

// Ends one start of SDL's video.
void StopSdlVideo();

// Why SDL's video runs on a stand-in driver though a display was named, in a few words ("the
// display \":5\" named by DISPLAY could not be reached: no server listens at
// /tmp/.X11-unix/X5"); empty when video runs on the named display or none was named.
std::string DisplayFallbackReason();

// SDL's drivers that show nothing: offscreen and dummy.
bool IsDisplaylessVideoDriver(const std::string& driver);

} // namespace plat
