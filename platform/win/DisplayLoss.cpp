// The handler for a broken X display connection, put in through the X library SDL loaded.
#include "platform/win/DisplayLoss.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace plat {
namespace {

// The X library's display is opaque here; the handler gets it and returns int (it never returns).
using IoErrorHandler = int (*)(void* display);
using SetIoErrorHandler = IoErrorHandler (*)(IoErrorHandler handler);

// The display's name and the program's process, kept when the handler was put in.
char gDisplayName[256];
pid_t gProgram = 0;

int OnDisplayLost(void*)
{
    if (::getpid() == gProgram) {
        std::fprintf(
            stderr,
            "the display \"%s\" went away: the program ends (player files stay as they were last saved)\n",
            gDisplayName);
        std::fflush(stderr);
    }
    ::_exit(kDisplayLostExitCode);
}

} // namespace

void InstallDisplayLossHandler()
{
    // Only the library already in the process: the program never loads the X library itself.
    void* library = ::dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    if (!library) return;
    if (auto set = reinterpret_cast<SetIoErrorHandler>(::dlsym(library, "XSetIOErrorHandler"))) {
        const char* name = std::getenv("DISPLAY");
        std::snprintf(gDisplayName, sizeof gDisplayName, "%s", name ? name : "");
        gProgram = ::getpid();
        set(&OnDisplayLost);
    }
    ::dlclose(library);
}

} // namespace plat
