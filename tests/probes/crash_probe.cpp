// crash_probe: installs the crash catcher like every program on the framework, then faults as
// asked. The crash-catcher tests run it and read what it leaves.
//   crash_probe FAULT [--no-window]
//   FAULT: null, divide, recurse, recurse-thread, throw, abort, gone-folder, app-null (a fault
//   with an application object, whose crash work writes "<OnCrash>" on stderr), app-settings (a
//   fault after an application has read "config.ini" from the per-user folder "Probe")
#include "duzeze/appframework/app/AppBase.h"
#include "duzeze/appframework/app/AppMain.h"
#include "duzeze/appframework/app/CrashCatcher.h"

#include "platform/sys/CrashHooks.h"

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

char* volatile gNull = nullptr;
volatile int gZero = 0;

__attribute__((noinline, no_sanitize("address", "undefined"))) void WriteNull()
{
    *gNull = 1;
}

__attribute__((noinline, no_sanitize("address", "undefined"))) int Divide(int a)
{
    return a / gZero;
}

__attribute__((noinline, no_sanitize("address", "undefined"))) int Recurse(int depth)
{
    volatile char pad[512];
    pad[depth % 512] = char(depth);
    if (gZero < 0) return 0;
    return Recurse(depth + 1) + pad[(depth + 1) % 512];
}

// Tells of its crash work, then does the framework's.
class CrashingApp : public Kit::AppBase
{
public:
    void OnCrash() override
    {
        static const char mark[] = "<OnCrash>";
        (void)!write(2, mark, sizeof(mark) - 1);
        Kit::AppBase::OnCrash();
        if (mCrashed.load()) (void)!write(2, "<crashed>", 9);
    }
};

} // namespace

int main(int argc, char** argv)
{
    int exitCode = 0;
    if (!Kit::EnterFramework(exitCode)) return exitCode;
    if (argc < 2) {
        std::fprintf(stderr, "usage: crash_probe FAULT [--no-window]\n");
        return 2;
    }
    if (argc > 2 && std::string(argv[2]) == "--no-window") Kit::GetCrashCatcher().SetShowErrorWindow(false);
    const std::string fault = argv[1];
    if (fault == "null") {
        WriteNull();
    } else if (fault == "divide") {
        return Divide(7);
    } else if (fault == "recurse") {
        return Recurse(0);
    } else if (fault == "recurse-thread") {
        std::thread worker([] {
            plat::CrashThreadGuard guard;
            Recurse(0);
        });
        worker.join();
    } else if (fault == "throw") {
        throw std::runtime_error("boom");
    } else if (fault == "abort") {
        std::abort();
    } else if (fault == "app-null") {
        static CrashingApp app;
        WriteNull();
    } else if (fault == "app-settings") {
        static CrashingApp app;
        app.mProfileFolderName = "Probe";
        app.mRegistryKey = "Probe";
        app.ResolveAppDataFolder();
        app.LoadSettings();
        Kit::GetCrashCatcher().RefreshApplicationInfo();
        WriteNull();
    } else if (fault == "gone-folder") {
        // The current folder disappears: "crash.txt" cannot be made there, even by root.
        if (mkdir("gone", 0755) != 0 || chdir("gone") != 0 || rmdir("../gone") != 0) return 3;
        WriteNull();
    }
    return 4;
}
