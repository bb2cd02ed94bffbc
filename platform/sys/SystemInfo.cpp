// The platform's answers to the system questions.
#include "platform/sys/SystemInfo.h"

#include "platform/sys/ModuleTable.h"

#include <atomic>
#include <climits>
#include <cstdlib>
#include <unistd.h>

namespace plat {

// The libraries are the entries of the built-in module table (ModuleTable.h).
const void* LoadSystemLibrary(const std::string& name)
{
    return LoadModule(name.c_str());
}

void FreeSystemLibrary(const void*) {}

bool IsTabletPC() { return false; }

std::string GetExecutablePath()
{
    char buffer[4096];
    ssize_t n = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
    if (n <= 0)
        return std::string();
    // readlink adds no terminating zero, so the string is built from the returned length.
    return std::string(buffer, size_t(n));
}

#ifndef QUORVALE_PRODUCT_VERSION
// Without a version from the build, GetProductVersion gives an empty string even for the running
// executable.
#define QUORVALE_PRODUCT_VERSION ""
#endif

std::string GetProductVersion(const std::string& path)
{
    if (path.empty())
        return std::string();
    char a[4096];
    char b[4096];
    // Both paths are resolved first, so a relative path or a symbolic link to the executable still
    // matches. A path that does not exist resolves to null and gives an empty version.
    const char* self = realpath("/proc/self/exe", a);
    const char* asked = realpath(path.c_str(), b);
    if (!self || !asked || std::string(self) != asked)
        return std::string();
    return QUORVALE_PRODUCT_VERSION;
}

namespace {
// Only the pointer is stored, so the answers must outlive their use here; the atomic covers the
// pointer, not the fields behind it.
std::atomic<const ScreenSaverAnswers*> gScreenSaverOverride{nullptr};
} // namespace

void SetScreenSaverOverride(const ScreenSaverAnswers* answers) { gScreenSaverOverride.store(answers); }

bool GetScreenSaverSettings(int& timeoutSeconds, bool& active)
{
    // Set before the check, so a false return still leaves 0 and false in the outputs;
    // GetLastInputTick leaves its output untouched instead.
    timeoutSeconds = 0;
    active = false;
    const ScreenSaverAnswers* answers = gScreenSaverOverride.load();
    if (!answers || !answers->hasSettings) return false;
    timeoutSeconds = answers->timeoutSeconds;
    active = answers->active;
    return true;
}

bool IsScreenSaverRunning()
{
    const ScreenSaverAnswers* answers = gScreenSaverOverride.load();
    return answers && answers->running;
}

bool GetLastInputTick(uint32_t& tick)
{
    const ScreenSaverAnswers* answers = gScreenSaverOverride.load();
    if (!answers || !answers->hasLastInput) return false;
    tick = answers->lastInputTick;
    return true;
}

bool ProcessorHasAvx2()
{
#if defined(__x86_64__) || defined(__i386__)
    // The static's initialisation runs the test once, even when several threads ask first.
    static const bool has = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return has;
#else
    return false;
#endif
}

} // namespace plat
