// Opening web addresses: checked, then handed to xdg-open without a shell.
#include "platform/sys/Browser.h"

#include "platform/sys/Headless.h"
#include "platform/sys/TextCodec.h"

#include <cstdio>
#include <mutex>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

// Checks an address, then passes it to an installed handler or, when there is none, to the desktop
// opener. A headless run prints it to stderr instead of starting the opener. The handler is shared
// process-wide and is read and replaced under one mutex.
extern char** environ;

namespace plat {
namespace {

std::mutex& HandlerLock()
{
    static std::mutex lock;
    return lock;
}

UrlOpenHandler& Handler()
{
    static UrlOpenHandler handler;
    return handler;
}

bool StartsWithNoCase(const std::string& text, const char* prefix)
{
    size_t i = 0;
    for (; prefix[i]; ++i) {
        if (i >= text.size()) return false;
        char ch = text[i];
        if (ch >= 'A' && ch <= 'Z') ch = char(ch - 'A' + 'a');
        if (ch != prefix[i]) return false;
    }
    return true;
}

} // namespace

bool IsBrowsableUrl(const std::string& url)
{
    size_t rest = 0;
    if (StartsWithNoCase(url, "http://"))
        rest = 7;
    else if (StartsWithNoCase(url, "https://"))
        rest = 8;
    else
        return false;
    if (url.size() <= rest) return false;
    // Read as unsigned, bytes from 0x80 up pass, so Cyrillic program text is not mistaken for
    // control characters.
    for (unsigned char ch : url)
        if (ch <= 0x20 || ch == 0x7F) return false;
    return true;
}

bool OpenUrlInBrowser(const std::string& url)
{
    if (!IsBrowsableUrl(url)) return false;
    // The handler is copied under the lock and called after its release, so it may itself call
    // SetUrlOpenHandler without deadlocking.
    UrlOpenHandler handler;
    {
        std::lock_guard<std::mutex> lock(HandlerLock());
        handler = Handler();
    }
    if (handler) return handler(url);
    const std::string native = Cp1251ToUtf8(url);
    if (IsHeadless()) {
        std::fprintf(stderr, "[open url] %s\n", native.c_str());
        return true;
    }
    char program[] = "xdg-open";
    std::string argument = native;
    char* argv[] = {program, argument.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, program, nullptr, nullptr, argv, environ) != 0) return false;
    // The opener hands over to the browser and ends soon; collect it without holding anyone up.
    std::thread([pid] {
        int status = 0;
        waitpid(pid, &status, 0);
    }).detach();
    return true;
}

void SetUrlOpenHandler(UrlOpenHandler handler)
{
    std::lock_guard<std::mutex> lock(HandlerLock());
    Handler() = std::move(handler);
}

} // namespace plat
