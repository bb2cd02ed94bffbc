// Questions the program asks of the operating system, with this platform's answers.
#pragma once

#include <cstdint>
#include <string>

namespace plat {

// A handle to one of the system libraries the program checks for ("ddraw.dll", "dsound.dll",
// "version.dll"). Their services are built into this platform, so those names always load; any
// other name gives null. The handle is a ModuleHandle of the built-in module table.
const void* LoadSystemLibrary(const std::string& name);
void FreeSystemLibrary(const void* library);

// Whether the processor runs AVX2 instructions (asked once).
bool ProcessorHasAvx2();

// A pen-driven tablet computer: never here.
bool IsTabletPC();

// The full path of the running executable (empty when it cannot be found).
std::string GetExecutablePath();
// The product version of a program file: the program's own version (set by the build) for the
// running executable, empty for any other file.
std::string GetProductVersion(const std::string& path);

// The system screen saver: its timeout in seconds and whether it is enabled. False when the
// platform has no screen-saver settings to report (then it counts as disabled).
bool GetScreenSaverSettings(int& timeoutSeconds, bool& active);
// Whether the system screen saver is showing right now.
bool IsScreenSaverRunning();
// The tick count of the last user input anywhere on the desktop; false when the system does not say.
bool GetLastInputTick(uint32_t& tick);

// What the three questions above answer instead of the system (tests drive the idle rules with
// it; null gives the system's answers back). This platform's desktops report no screen saver and
// no last-input time, so without an override the screen saver counts as disabled.
struct ScreenSaverAnswers
{
    bool hasSettings = true;
    int timeoutSeconds = 60;
    bool active = true;
    bool running = false;
    bool hasLastInput = true;
    uint32_t lastInputTick = 0;
};
void SetScreenSaverOverride(const ScreenSaverAnswers* answers);

} // namespace plat
