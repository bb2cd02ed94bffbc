// Message boxes: a replaceable handler, else the headless form on stderr.
#include "platform/win/MessageBox.h"

#include <cstdio>
#include <mutex>

namespace plat {
namespace {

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

int FirstButton(unsigned flags)
{
    switch (flags & 0x0F) {
    case MB_YESNO:
        return IDYES;
    default:
        return IDOK;
    }
}

} // namespace

int ShowMessageBox(const std::string& caption, const std::string& text, unsigned flags)
{
    MessageBoxHandler handler;
    {
        std::lock_guard<std::mutex> lock(HandlerLock());
        handler = Handler();
    }
    if (handler)
        return handler(caption, text, flags);
    std::fprintf(stderr, "[%s] %s\n", caption.c_str(), text.c_str());
    std::fflush(stderr);
    return FirstButton(flags);
}

void SetMessageBoxHandler(MessageBoxHandler handler)
{
    std::lock_guard<std::mutex> lock(HandlerLock());
    Handler() = std::move(handler);
}

} // namespace plat
