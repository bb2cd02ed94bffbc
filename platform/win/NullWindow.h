// The headless window: no display, a scripted event queue and a settable mouse position for tests.
#pragma once

#include "platform/win/Window.h"

#include <atomic>
#include <deque>
#include <mutex>

namespace plat {

class NullWindow : public Window
{
public:
    bool Create(const std::string& title, int width, int height, bool windowed) override;
    void Destroy() override;
    bool IsCreated() const override { return mCreated; }

    void Show() override { mShown = true; }
    void Hide() override { mShown = false; }
    bool IsShown() const override { return mShown; }
    bool IsMinimised() const override { return false; }

    int PumpEvents(WindowListener& listener, const std::atomic<bool>* stop = nullptr) override;

    void GetMousePosition(int& x, int& y) const override;
    void GetClientSize(int& width, int& height) const override;
    void GetFullScreenClientSize(int& width, int& height) const override;

    // Scripted input: queued events are delivered by the next PumpEvents, in order. A mouse event
    // also moves the mouse position. Any thread may queue.
    void QueueEvent(const WindowEvent& event);
    // Moves the mouse at once (as a hand on the real mouse would, without an event).
    void SetMousePosition(int x, int y);
    // The desktop this headless window pretends to have (1920 x 1080 unless told otherwise).
    void SetFullScreenClientSize(int width, int height);

    const std::string& GetTitle() const { return mTitle; }

private:
    bool mCreated = false;
    bool mShown = false;
    std::string mTitle;
    int mWidth = 0;
    int mHeight = 0;
    int mDesktopWidth = 1920;
    int mDesktopHeight = 1080;
    std::atomic<int> mMouseX{0};
    std::atomic<int> mMouseY{0};
    std::mutex mQueueLock;
    std::deque<WindowEvent> mQueue;
};

} // namespace plat
