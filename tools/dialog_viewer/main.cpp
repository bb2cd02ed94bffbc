// dialog_viewer: builds one dialog of the dialog file (or every one) with a small host, clicks its
// controls through the headless input and writes the frame as PNG.
//   dialog_viewer [--xml FILE] DIALOG_ID --screenshot FILE.png [--click CONTROL_ID]...
//   dialog_viewer [--xml FILE] --all --out DIR/
//   --headless        no window, no audio device (as QUORVALE_HEADLESS=1)
// It reads the resource manifest and loads all of its groups, then the dialog file
// ("res/xml/dialogs.xml" unless --xml names another). Every --click presses and releases the
// middle of that control before the frame is drawn; every call a control makes to the dialog is
// printed on stdout with the control's id. With --all it writes DIR/<dialog id>.png for every
// dialog of the file and ends with a non-zero code at the first one that cannot be built.
#include "ViewerDialog.h"

#include "duzeze/appframework/app/AppBase.h"
#include "duzeze/appframework/app/AppMain.h"
#include "duzeze/appframework/display/DDImage.h"
#include "duzeze/appframework/display/DDInterface.h"
#include "duzeze/appframework/files/ImageLib.h"
#include "duzeze/appframework/files/ResourceManagerException.h"
#include "duzeze/appframework/graphics/Graphics.h"
#include "duzeze/appframework/resources/ResourceManager.h"
#include "duzeze/appframework/widgets/Widget.h"
#include "duzeze/appframework/widgets/WidgetManager.h"
#include "tavro/FatalDataError.h"
#include "tavro/XmlDialogManager.h"

#include "platform/win/Window.h"
#include "platform/win/WindowMessage.h"

#include "ToolHelp.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

struct ViewerOptions
{
    std::string xml = "res/xml/dialogs.xml";
    std::string dialog;
    std::string screenshot;
    std::vector<std::string> clicks;
    bool all = false;
    std::string out;
};

int gExitCode = 0;

// What lies under the dialogs: a plain dark screen.
class Backdrop : public Kit::Widget
{
public:
    void OnDraw(Kit::Graphics* g) override
    {
        g->SetColor(Kit::Color(40, 44, 48));
        g->FillRect(0, 0, mWidth, mHeight);
    }
};

// A fatal data error (a broken dialog file, a missing style) ends the viewer with its message.
void ReportFatal(const std::string& message)
{
    std::fprintf(stderr, "dialog_viewer: %s\n", message.c_str());
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(2);
}

class ViewerApp : public Kit::AppBase
{
public:
    explicit ViewerApp(ViewerOptions options) : mOptions(std::move(options))
    {
        mWidth = 1024;
        mHeight = 768;
        mProductName = "DialogViewer";
        mWindowTitle = L"Dialog viewer";
    }

    ~ViewerApp() override
    {
        CloseDialog();
        if (mWidgetManager) mWidgetManager->RemoveChild(&mBackdrop);
    }

    // The viewer runs in the folder it was started from.
    bool OnChangeDirectory(const std::string&) override { return true; }

    void OnInitDone() override
    {
        Kit::SetFatalDataErrorHook(ReportFatal);
        if (!mResourceManager->ParseManifestFile("res\\xml\\resources.xml"))
            return Fail("resource manifest: " + mResourceManager->GetErrorText());
        for (const auto& [group, records] : mResourceManager->GetGroups()) {
            if (!mResourceManager->LoadResources(group))
                return Fail("resource group " + group + ": " + mResourceManager->GetErrorText());
        }
        mDialogs = std::make_unique<Kit::XmlDialogManager>(this, mOptions.xml);
        if (mOptions.all) {
            for (const auto& [id, data] : mDialogs->GetDialogs())
                mQueue.push_back(id);
        } else {
            mQueue.push_back(mOptions.dialog);
        }
        mBackdrop.SetBounds(0, 0, mWidth, mHeight);
        mWidgetManager->AddChild(&mBackdrop);
    }

    void UpdateFrames() override
    {
        AppBase::UpdateFrames();
        if (!mFinished) Step();
    }

    bool DrawFrame() override
    {
        const bool drawn = AppBase::DrawFrame();
        ++mDraws;
        return drawn;
    }

private:
    enum class Phase
    {
        Show,
        Click,
        Settle,
    };

    void Fail(const std::string& message)
    {
        std::fprintf(stderr, "dialog_viewer: %s\n", message.c_str());
        gExitCode = 1;
        Finish();
    }
    void Finish()
    {
        mFinished = true;
        std::fflush(stdout);
        Shutdown();
    }

    void Step()
    {
        switch (mPhase) {
        case Phase::Show:
            if (mIndex >= mQueue.size()) return Finish();
            if (!ShowViewedDialog(mQueue[mIndex])) return;
            mPhase = Phase::Click;
            mClickIndex = 0;
            mWaitUntil = mUpdateCount + 3;
            break;
        case Phase::Click:
            if (mUpdateCount < mWaitUntil) return;
            if (mClickIndex < mOptions.clicks.size() && !mOptions.all) {
                if (!Click(mOptions.clicks[mClickIndex++])) return;
                mWaitUntil = mUpdateCount + 3;
                return;
            }
            mPhase = Phase::Settle;
            mWaitUntil = mUpdateCount + 5;
            mDrawMark = mDraws;
            break;
        case Phase::Settle:
            if (mUpdateCount < mWaitUntil || mDraws < mDrawMark + 2) return;
            if (!WriteScreenshot(mOptions.all ? mOptions.out + "/" + mQueue[mIndex] + ".png" : mOptions.screenshot))
                return;
            CloseDialog();
            ++mIndex;
            mPhase = Phase::Show;
            break;
        }
    }

    bool ShowViewedDialog(const std::string& id)
    {
        Kit::SharedPtr<Kit::XmlDialogData> data = mDialogs->GetDialogData(id);
        if (!data) {
            Fail("no dialog \"" + id + "\" in " + mOptions.xml);
            return false;
        }
        try {
            mDialog = std::make_unique<dialogviewer::ViewerDialog>(data, [](const std::string& line) {
                std::printf("%s\n", line.c_str());
                std::fflush(stdout);
            });
        } catch (const Kit::ResourceManagerException& e) {
            Fail("dialog \"" + id + "\": " + e.mText);
            return false;
        }
        mWidgetManager->AddChild(mDialog.get());
        mBackdrop.InvalidateFully();
        return true;
    }

    void CloseDialog()
    {
        if (!mDialog) return;
        if (mWidgetManager && mDialog->mParent) mWidgetManager->RemoveChild(mDialog.get());
        mDialog.reset();
    }

    // Presses and releases the middle of the control through the window's message queue.
    bool Click(const std::string& id)
    {
        Kit::SharedPtr<Kit::NControl> control = mDialog->FindControl(id);
        Kit::Widget* widget = control ? control->GetControlWidget() : nullptr;
        if (!widget) {
            Fail("no control \"" + id + "\" in dialog \"" + mQueue[mIndex] + "\"");
            return false;
        }
        if (!mMainWindow) {
            Fail("no window to click in");
            return false;
        }
        const Kit::Point at = widget->GetAbsolutePos();
        const int x = at.mX + widget->mWidth / 2, y = at.mY + widget->mHeight / 2;
        Post(plat::WM_MOUSEMOVE, 0, x, y);
        Post(plat::WM_LBUTTONDOWN, plat::MK_LBUTTON, x, y);
        Post(plat::WM_LBUTTONUP, 0, x, y);
        return true;
    }
    // Draw coordinates to the window's client coordinates.
    void Post(uint32_t message, uint32_t wParam, int x, int y)
    {
        const Kit::Rect& draw = mWidgetManager->mDrawRect;
        const Kit::Rect& window = mWidgetManager->mWindowRect;
        if (draw.mWidth > 0 && draw.mHeight > 0) {
            x = (x - draw.mX) * window.mWidth / draw.mWidth + window.mX;
            y = (y - draw.mY) * window.mHeight / draw.mHeight + window.mY;
        }
        mMainWindow->PostMessage(message, wParam, plat::MakeLParam(x, y));
    }

    bool WriteScreenshot(const std::string& file)
    {
        if (file.empty()) return true;
        if (!SaveScreenImage(file)) {
            Fail("cannot write " + file);
            return false;
        }
        return true;
    }

    ViewerOptions mOptions;
    std::unique_ptr<Kit::XmlDialogManager> mDialogs;
    std::unique_ptr<dialogviewer::ViewerDialog> mDialog;
    Backdrop mBackdrop;
    std::vector<std::string> mQueue;
    size_t mIndex = 0;
    size_t mClickIndex = 0;
    Phase mPhase = Phase::Show;
    int32_t mWaitUntil = 0;
    int mDraws = 0;
    int mDrawMark = 0;
    bool mFinished = false;
};

const char kUsage[] = "usage: dialog_viewer [--headless] [--xml FILE] DIALOG_ID --screenshot FILE.png "
                      "[--click CONTROL_ID]...\n"
                      "       dialog_viewer [--headless] [--xml FILE] --all --out DIR/\n";

int Usage() { return tools::ShowUsageError(kUsage); }

} // namespace

int main(int argc, char** argv)
{
    if (tools::ShowHelpWhenAsked(argc, argv, kUsage)) return 0;
    std::vector<std::string> args = Kit::TakePlatformOptions(argc, argv, kUsage);
    ViewerOptions options;
    std::vector<std::string> rest;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool hasValue = i + 1 < args.size();
        if (a == "--xml" || a == "--screenshot" || a == "--click" || a == "--out") {
            if (!hasValue) return Usage();
            const std::string& value = args[++i];
            if (a == "--xml") options.xml = value;
            else if (a == "--screenshot") options.screenshot = value;
            else if (a == "--click") options.clicks.push_back(value);
            else options.out = value;
        } else if (a == "--all") {
            options.all = true;
        } else if (!a.empty() && a[0] != '-' && options.dialog.empty()) {
            options.dialog = a;
        } else if (Kit::IsApplicationOption(a)) {
            rest.push_back(a);
        } else {
            return Usage();
        }
    }
    if (options.all ? (options.out.empty() || !options.dialog.empty() || !options.clicks.empty())
                    : (options.dialog.empty() || options.screenshot.empty()))
        return Usage();
    if (options.all) {
        std::error_code error;
        std::filesystem::create_directories(options.out, error);
    }
    const int code = Kit::AppMain([options] { return new ViewerApp(options); }, rest);
    return code != 0 ? code : gExitCode;
}
