// The virtual X server as a person at it meets the program's windows: a window found by its
// title, moved, resized, covered for a while or asked to close, and the screen read back. Kept
// apart from the tests so that the X headers' names meet none of the program's.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace xscreen {

struct Area
{
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// One connection to the display DISPLAY names, used by one thread.
class XScreen
{
public:
    XScreen();
    ~XScreen();
    XScreen(const XScreen&) = delete;
    XScreen& operator=(const XScreen&) = delete;

    bool IsOpen() const { return mDisplay != nullptr; }
    int Width() const;
    int Height() const;
    // What the screen shows in the area: 0xRRGGBB pixels, row by row.
    std::vector<uint32_t> Read(const Area& area);
    // The shown top-level window of this title, or 0.
    unsigned long FindWindow(const std::string& title);
    // Where a window stands on the screen.
    Area Place(unsigned long window);
    void Move(unsigned long window, int x, int y);
    void Resize(unsigned long window, int width, int height);
    // A white window over the whole screen, shown until the screen is white, then taken away.
    void CoverAndUncover();
    // Asks the window to close, as a window manager's close button does.
    void AskToClose(unsigned long window);

private:
    void* mDisplay = nullptr;
};

} // namespace xscreen
