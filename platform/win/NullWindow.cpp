// The headless window.
#include "platform/win/NullWindow.h"

namespace plat {

bool NullWindow::Create(const std::string& title, int width, int height, bool)
{
    mTitle = title;
    mWidth = width;
    mHeight = height;
    mCreated = true;
    return true;
}

void NullWindow::Destroy()
{
    mCreated = false;
    mShown = false;
}

int NullWindow::PumpEvents(WindowListener& listener, const std::atomic<bool>* stop)
{
    int delivered = 0;
    for (;;) {
        if (stop && stop->load())
            break;
        WindowEvent event;
        {
            std::lock_guard<std::mutex> lock(mQueueLock);
            if (mQueue.empty())
                break;
            event = mQueue.front();
            mQueue.pop_front();
        }
        listener.OnWindowEvent(event);
        ++delivered;
    }
    return delivered;
}

void NullWindow::GetMousePosition(int& x, int& y) const
{
    x = mMouseX.load();
    y = mMouseY.load();
}

void NullWindow::GetClientSize(int& width, int& height) const
{
    width = mWidth;
    height = mHeight;
}

void NullWindow::GetFullScreenClientSize(int& width, int& height) const
{
    width = mDesktopWidth;
    height = mDesktopHeight;
}

void NullWindow::QueueEvent(const WindowEvent& event)
{
    switch (event.type) {
    case WindowEvent::Type::MouseMove:
    case WindowEvent::Type::MouseDown:
    case WindowEvent::Type::MouseUp:
        SetMousePosition(event.x, event.y);
        break;
    default:
        break;
    }
    std::lock_guard<std::mutex> lock(mQueueLock);
    mQueue.push_back(event);
}

void NullWindow::SetMousePosition(int x, int y)
{
    mMouseX.store(x);
    mMouseY.store(y);
}

void NullWindow::SetFullScreenClientSize(int width, int height)
{
    mDesktopWidth = width;
    mDesktopHeight = height;
}

} // namespace plat
