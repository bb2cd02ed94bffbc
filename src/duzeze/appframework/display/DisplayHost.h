// What the display needs of its application: the screen it is asked for, the fitting and aspect
// choices, the 3-D wishes and limits, the window states it reads and the answers it writes back.
// The application object derives from it; tests can give a display a host of their own.
#pragma once

#include "duzeze/appframework/core/Ratio.h"
#include "duzeze/appframework/core/Rect.h"

#include <cstdint>
#include <string>

namespace Kit {

class AppServices;

class DisplayHost
{
public:
    virtual ~DisplayHost() = default;

    // The image services the display's surface images are made with.
    virtual AppServices* GetImageServices() = 0;
    // Writes one value of the settings file.
    virtual void ConfigWriteString(const std::string& key, const std::string& value) = 0;
    // The capability test did not pass while 3-D was wanted.
    virtual void On3DTestFailed() {}

    int32_t mWidth = 640;
    int32_t mHeight = 480;
    int32_t mColourDepth = 16;
    bool mPopupOpen = false;
    bool mDisplayCursorAllowed = true;
    bool mMinimised = false;
    bool m3DWanted = false;
    bool m3DTestRequested = false;
    int32_t mMinimum3DVideoMemory = 8;
    int32_t mRecommended3DVideoMemory = 32;
    bool mDisplayFitOption = true;
    // Where the display shows the draw buffer (written by the display's set-up).
    Rect mPresentationRect;
    // The display found the monitor's refresh rate unusable for pacing frames.
    bool mVSyncBroken = false;
    bool mKeepAspect = false;
    Ratio mWindowAspect{4, 3};
};

// The host that display code reports to when it has no display of its own at hand: the running
// application, else null.
DisplayHost* GetDefaultDisplayHost();
// The application layer names how that host is found (null: there is none).
void SetDefaultDisplayHostLookup(DisplayHost* (*lookup)());

} // namespace Kit
