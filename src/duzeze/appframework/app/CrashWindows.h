// The crash catcher's windows, made of the framework's widgets: "Fatal Error!" with the report,
// "Error Details" with a field for the user's description, "Submitting Report" while the upload
// runs and "Connection Failed" with Retry and Cancel. One window is shown at a time; each step
// serves its messages, runs its timers, updates and draws its widgets and presents the picture.
#pragma once

#include "duzeze/appframework/widgets/ButtonListener.h"
#include "duzeze/appframework/widgets/WidgetHost.h"

#include "platform/win/Window.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace plat {
class Presenter;
}

namespace Kit {

class ButtonWidget;
class CrashCatcher;
class MultiLineEditWidget;
class MemoryImage;
class SysFont;
class Widget;
class WidgetManager;

class CrashWindows : public WidgetHost, public ButtonListener, public plat::WindowListener
{
public:
    enum class Shown
    {
        None,
        Error,
        Details,
        Progress,
        Failed
    };

    // The button ids.
    static constexpr const char* kSendId = "ID_SEND";
    static constexpr const char* kCloseId = "ID_CLOSE";
    static constexpr const char* kContinueId = "ID_CONTINUE";
    static constexpr const char* kAbortId = "ID_ABORT";
    static constexpr const char* kRetryId = "ID_RETRY";
    static constexpr const char* kCancelId = "ID_CANCEL";
    // The description box and the report box.
    static constexpr const char* kDetailsId = "ID_DETAILS";
    static constexpr const char* kReportId = "ID_REPORT";
    // The longest description kept.
    static constexpr int kMaxUserText = 8191;

    explicit CrashWindows(CrashCatcher& catcher);
    ~CrashWindows() override;
    CrashWindows(const CrashWindows&) = delete;
    CrashWindows& operator=(const CrashWindows&) = delete;

    // "Fatal Error!" with the catcher's error text.
    void ShowErrorWindow();
    // "Error Details": the header, the description field (with the keyboard focus), "Continue"
    // and "Abort".
    void ShowSubmitInfoWindow();
    // "Submitting Report": "Please Wait" and "Abort"; polls the transfer every 20 ms and adds a
    // dot every second.
    void ShowProgressWindow();
    // The question after a failed upload (the transfer's result code says what failed): Retry or
    // Cancel.
    void ShowFailedWindow(int result);
    // What the question says for a failed transfer's result code.
    static const std::wstring& FailureText(int result);

    // One pass: messages, timers, update, drawing. False once the windows are done.
    bool Step();
    // Steps every 10 ms until the windows are done, first doing what the steps say, one a line:
    //   type TEXT      types the text (UTF-8) into the window
    //   keys LIST      key chords in the --keys syntax
    //   click LABEL    a left click at the centre of the shown window's button of that label
    //   wait N         N passes of 10 ms
    //   window TITLE   waits until the window of that title is shown
    //   screenshot F   writes the window's picture to the PNG file F
    // Each starts on the pass after the one before ended; a step that is none is reported on
    // stderr and skipped. Headless, once the steps are done (at once without steps), each window
    // shown is closed, except the progress window, which runs until the upload has ended.
    void Run(const std::vector<std::string>& steps = {});
    bool IsDone() const { return mDone; }
    // Ends the windows (as the user closing them would, without aborting anything).
    void SetDone() { mDone = true; }

    // ----- what is shown, for tests and scripted runs -----
    Shown GetShown() const { return mShown; }
    const std::string& GetTitle() const { return mTitle; }
    plat::Window* GetWindow() const { return mWindow.get(); }
    // The window's picture as last drawn (client area).
    MemoryImage* GetScreenImage() const { return mScreen.get(); }
    // The button of that label in the shown window, or null.
    ButtonWidget* FindButton(const std::string& label) const;
    // The description box while the details window is shown, else null.
    MultiLineEditWidget* GetDetailsField() const { return mDetails; }
    // The report box while the error window is shown, else null.
    MultiLineEditWidget* GetReportBox() const { return mReport; }
    // The progress window's text.
    const std::string& GetProgressText() const { return mProgressText; }
    // The failure question's text (empty before one was asked).
    const std::wstring& GetFailureText() const { return mFailureText; }

    // ----- WidgetHost -----
    void SetCursor(int cursorKind) override;
    void PlaySound(int, bool) override {}
    void CopyToClipboard(const std::string& text) override;
    std::string GetClipboardText() override;
    bool Is3DAccelerated() const override { return false; }
    bool UpdateStep(bool* updated = nullptr) override;
    bool RemoveDialogById(const std::string&) override { return false; }
    AppServices* GetImageServices() override { return nullptr; }
    DialogListener* GetDefaultDialogListener() override { return nullptr; }

    // ----- ButtonListener -----
    void OnButtonClicked(ButtonWidget* button) override;

    // ----- WindowListener -----
    intptr_t OnWindowMessage(plat::Window& window, const plat::WindowMessage& message) override;

private:
    // Empties the window and opens it again with that title and client size at (x, y).
    void OpenWindow(Shown shown, const std::string& title, int width, int height, int x, int y);
    // Widgets of the shown window, in drawing order.
    Widget* AddText(const std::wstring& text, SysFont& font, int x, int y, int width, int height);
    // A framed box with a scroll bar at the windows' box place.
    MultiLineEditWidget* AddBox(const std::string& id, const std::wstring& text, SysFont& font, bool readOnly);
    ButtonWidget* AddButton(const std::string& id, const std::string& label, SysFont& font, int x, int y,
                            int width, int height, bool enabled);
    void ClearWidgets();
    void Present();
    // The window's texts and buttons on stderr, headless or when the window could not be opened
    // (which ends the windows).
    void Describe(const std::string& text);
    void HandleClick(const std::string& id);
    void PollTransfer();
    // Runs the step; false while it is still waiting.
    bool RunStep(const std::string& step);
    void PostClick(int x, int y);
    void StartUpload();
    void AbortUpload();

    CrashCatcher& mCatcher;
    std::unique_ptr<plat::Window> mWindow;
    std::unique_ptr<plat::Presenter> mPresenter;
    std::unique_ptr<MemoryImage> mScreen;
    std::unique_ptr<WidgetManager> mManager;
    std::vector<std::unique_ptr<Widget>> mWidgets;
    // Tahoma 8, Tahoma 10 bold, Arial 9 bold, Courier New 8.
    std::unique_ptr<SysFont> mSmallFont;
    std::unique_ptr<SysFont> mBoldFont;
    std::unique_ptr<SysFont> mArialBold;
    std::unique_ptr<SysFont> mCourier;
    Shown mShown = Shown::None;
    std::string mTitle;
    MultiLineEditWidget* mDetails = nullptr;
    MultiLineEditWidget* mReport = nullptr;
    Widget* mProgressLabel = nullptr;
    std::string mProgressText;
    std::wstring mFailureText;
    int mProgressTicks = 0;
    uint32_t mNextPoll = 0;
    uint32_t mNextTick = 0;
    // The id of the button clicked during the last messages.
    std::string mClicked;
    bool mDone = false;
    int mPassesSincePresent = 0;
    // Windows opened so far.
    int mOpenCount = 0;
    // Passes still to wait in a "wait" step.
    int mWaitLeft = -1;
};

} // namespace Kit
