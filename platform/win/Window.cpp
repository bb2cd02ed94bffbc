// What the system does with the messages a window procedure leaves to it.
#include "platform/win/Window.h"

#include "platform/win/VirtualKeys.h"

namespace plat {

intptr_t Window::DefaultProc(const WindowMessage& message)
{
    switch (message.message) {
    case WM_SYSKEYDOWN:
        // Alt+F4: the close command of the window's system menu.
        if (message.wParam == VK_F4 && (uint32_t(message.lParam) & (1u << 29)))
            PostMessage(WM_SYSCOMMAND, SC_CLOSE, 0);
        return 0;
    case WM_SYSCOMMAND:
        if ((message.wParam & 0xFFF0) == SC_CLOSE) PostMessage(WM_CLOSE, 0, 0);
        return 0;
    case WM_ERASEBKGND:
        return 1;
    default:
        return 0;
    }
}

void Window::SetTitle(const std::string&) {}

void Window::SetIcon(int, int, const uint32_t*) {}

} // namespace plat
