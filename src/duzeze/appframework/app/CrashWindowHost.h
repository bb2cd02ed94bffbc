// Where the crash windows appear: boxes with buttons of their own and the progress window. The
// report process uses the platform's message boxes and windows; tests script the answers.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Kit {

class CrashWindowHost
{
public:
    virtual ~CrashWindowHost() = default;

    // Shows a box with the buttons, left to right, and returns the index of the one taken; -1
    // when no box can be shown (the text has then gone to stderr).
    virtual int AskButtons(const std::string& caption, const std::string& text, bool errorIcon,
                           const std::vector<std::string>& buttons) = 0;
    // A Retry/Cancel box; true for Retry.
    virtual bool AskRetry(const std::string& caption, const std::string& text) = 0;

    // The progress window: a window of width x height with a text and an "Abort" button.
    virtual void OpenProgress(const std::string& title, int width, int height) = 0;
    virtual void SetProgressText(const std::string& text) = 0;
    // Serves the window; false when the user asked to abort (the button, or closing it).
    virtual bool PumpProgress() = 0;
    virtual void CloseProgress() = 0;

    // The time base of the progress window's timers.
    virtual uint32_t Now() = 0;
    virtual void Sleep(uint32_t ms) = 0;
};

} // namespace Kit
