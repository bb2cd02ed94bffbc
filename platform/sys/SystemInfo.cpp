// The platform's answers to the system questions.
#include "platform/sys/SystemInfo.h"

#include <unistd.h>

namespace plat {
namespace {

const char* const kBuiltInLibraries[] = {"version.dll", "ddraw.dll", "dsound.dll"};

} // namespace

const void* LoadSystemLibrary(const std::string& name)
{
    for (const char* const& library : kBuiltInLibraries)
        if (name == library)
            return &library;
    return nullptr;
}

void FreeSystemLibrary(const void*) {}

bool IsTabletPC() { return false; }

std::string GetExecutablePath()
{
    char buffer[4096];
    ssize_t n = readlink("/proc/self/exe", buffer, sizeof(buffer) - 1);
    if (n <= 0)
        return std::string();
    return std::string(buffer, size_t(n));
}

std::string GetProductVersion(const std::string&) { return std::string(); }

bool GetScreenSaverSettings(int& timeoutSeconds, bool& active)
{
    timeoutSeconds = 0;
    active = false;
    return false;
}

bool IsScreenSaverRunning() { return false; }

bool GetLastInputTick(uint32_t&) { return false; }

} // namespace plat
