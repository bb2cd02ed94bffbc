// Message boxes: a replaceable handler, else the headless form on stderr.
#include "platform/win/MessageBox.h"

#include "platform/sys/Headless.h"
#include "platform/win/Sdl2MessageBox.h"

#include <cstdio>
#include <mutex>

namespace plat {
namespace {

// Picks how a message box gets its answer: an installed handler first, then a drawn box when there
// is a display, and otherwise text on stderr with a fixed answer. The handler and its mutex are
// function-local statics, built on first use, so they exist however early a box is asked for. The
// handler is read and replaced under that mutex.
std::mutex& HandlerLock()
{
    static std::mutex lock;
    return lock;
}

MessageBoxHandler& Handler()
{
    static MessageBoxHandler handler;
    return handler;
}

// The low four bits select the button set, so icon and default-button bits have no effect: 0x34
// (MB_YESNO with MB_ICONWARNING) masks to 4 and gives IDYES.
int FirstButton(unsigned flags)
{
    switch (flags & 0x0F) {
    case MB_ABORTRETRYIGNORE:
        return IDABORT;
    case MB_YESNOCANCEL:
    case MB_YESNO:
        return IDYES;
    case MB_RETRYCANCEL:
        return IDRETRY;
    default:
        return IDOK;
    }
}

} // namespace

int ShowMessageBox(const std::string& caption, const std::string& text, unsigned flags, Window* owner)
{
    MessageBoxHandler handler;
    {
        std::lock_guard<std::mutex> lock(HandlerLock());
        // Copied under the lock but called after its release, so a handler may itself show a box
        // or replace the handler without deadlock.
        handler = Handler();
    }
    if (handler) return handler(caption, text, flags);
    int answer = 0;
    if (!IsHeadless() && ShowSdl2MessageBox(owner, caption, text, flags, answer)) return answer;
    std::fprintf(stderr, "[%s] %s\n", caption.c_str(), text.c_str());
    std::fflush(stderr);
    return FirstButton(flags);
}

int ShowChoiceBox(const std::string& caption, const std::string& text, unsigned iconFlags,
                  const std::vector<std::string>& buttons)
{
    int answer = -1;
    if (!IsHeadless() && ShowSdl2ChoiceBox(caption, text, iconFlags, buttons, answer)) return answer;
    std::string labels;
    for (const std::string& label : buttons)
        labels += (labels.empty() ? "" : " | ") + label;
    std::fprintf(stderr, "[%s] %s\n[%s] buttons: %s\n", caption.c_str(), text.c_str(), caption.c_str(),
                 labels.c_str());
    std::fflush(stderr);
    return -1;
}

void SetMessageBoxHandler(MessageBoxHandler handler)
{
    std::lock_guard<std::mutex> lock(HandlerLock());
    Handler() = std::move(handler);
}

} // namespace plat
