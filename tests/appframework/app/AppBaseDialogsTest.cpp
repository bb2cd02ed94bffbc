// The dialog registry, message boxes, fatal errors, the screensaver log and web addresses.
#include "appframework/AppTestSupport.h"

#include "duzeze/appframework/widgets/Dialog.h"

#include "platform/sys/Browser.h"
#include "platform/sys/Files.h"
#include "platform/win/NullWindow.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// A preferred height of a quarter of the width gives AddDialog a number that the placement test
// can work out: 512 wide makes 128 high.
class SizedDialog : public Kit::Dialog
{
public:
    SizedDialog(const std::string& name, bool modal) : Dialog(nullptr, nullptr, name, modal, L"", L"", L"", 0) {}
    int GetPreferredHeight(int width) override { return width / 4; }
};

// Keeps the modal notices in the order they come, so that a test can check the order as well as
// the number.
class RegistryApp : public Kit::AppBase
{
public:
    std::vector<std::string> modal;
    void OnModalDialogOpened(Kit::Dialog* dialog) override { modal.push_back("open " + dialog->mName); }
    void OnModalDialogClosed(Kit::Dialog* dialog) override { modal.push_back("close " + dialog->mName); }
};

TEST(AppDialogs, RegistryPlacesReplacesAndRemoves)
{
    RegistryApp app;
    app.mWidth = 1024;
    app.mHeight = 768;
    // In 1024 x 768 the dialog gets half the width, 512, and is centred at (1024 - 512) / 2 = 256.
    // Its own rule gives the height, 512 / 4 = 128. The top, 153, is a fifth of 768 without the
    // fraction.
    auto* first = new SizedDialog("Question", true);
    app.AddDialog(first);
    EXPECT_EQ(first->mX, 256);
    EXPECT_EQ(first->mY, 153);
    EXPECT_EQ(first->mWidth, 512);
    EXPECT_EQ(first->mHeight, 128);
    EXPECT_EQ(app.GetDialog("Question"), first);
    EXPECT_EQ(app.GetDialogCount(), 1);
    EXPECT_TRUE(app.mWidgetManager->HasChild(first));

    // A dialog with its own size keeps it.
    auto* sized = new SizedDialog("Other", false);
    sized->SetBounds(1, 2, 3, 4);
    app.AddDialog(sized);
    EXPECT_EQ(sized->mX, 1);
    EXPECT_EQ(sized->mWidth, 3);

    // The same name again: the older dialog leaves the tree and waits for deletion.
    auto* second = new SizedDialog("Question", true);
    app.AddDialog(second);
    EXPECT_EQ(app.GetDialog("Question"), second);
    EXPECT_EQ(app.GetDialogCount(), 2);
    EXPECT_FALSE(app.mWidgetManager->HasChild(first));
    // The replaced dialog is not deleted yet, so the pointer first can still be compared here.
    ASSERT_EQ(app.mDeferredDeletions.size(), 1u);
    EXPECT_EQ(app.mDeferredDeletions.front().second, first);
    // The old dialog is closed before the new one is opened. "Other" is not modal and leaves no
    // entry.
    EXPECT_EQ(app.modal, (std::vector<std::string>{"open Question", "close Question", "open Question"}));

    // Never added, so KillDialog has to refuse it. It lives on the stack and must not end up among
    // the deferred deletions.
    SizedDialog stranger("Stranger", false);
    EXPECT_FALSE(app.KillDialog(&stranger));
    // KillDialog turns a result still at "-1" into "0". Reading the result afterwards works
    // because the deletion is deferred until FlushDeletedWidgets.
    second->mResult = "-1";
    EXPECT_TRUE(app.KillDialog(second));
    EXPECT_EQ(second->mResult, "0");
    EXPECT_EQ(app.GetDialog("Question"), nullptr);
    // Called this way, RemoveDialog takes the dialog out but leaves the object to the caller,
    // which is why sized is deleted by hand below.
    EXPECT_TRUE(app.RemoveDialog("Other", true, false));
    EXPECT_FALSE(app.RemoveDialog("Other", true, false));
    EXPECT_EQ(app.GetDialogCount(), 0);
    delete sized;
    // Deletes the two "Question" dialogs that were waiting.
    app.FlushDeletedWidgets();
}

TEST(AppDialogs, UrlIsOpenedOnceWhileWaiting)
{
    Kit::AppBase app;
    std::vector<std::string> opened;
    plat::SetUrlOpenHandler([&](const std::string& url) {
        opened.push_back(url);
        return true;
    });
    EXPECT_TRUE(app.OpenUrl("https://example.org/", false));
    // Also true, yet the handler is not called a second time: the same address is still waiting
    // for the browser.
    EXPECT_TRUE(app.OpenUrl("https://example.org/", false));
    EXPECT_EQ(opened.size(), 1u);
    EXPECT_TRUE(app.mWaitingForBrowser);
    // Reports the address as opened, which ends the wait; the next request goes to the handler
    // again.
    app.OnUrlOpened("https://example.org/");
    EXPECT_TRUE(app.OpenUrl("https://example.org/", false));
    EXPECT_EQ(opened.size(), 2u);
    // Anything but a web address is refused and reported.
    EXPECT_FALSE(app.OpenUrl("file:///etc/passwd", false));
    // The request before this one was still waiting, so it is the refusal that cleared the flag.
    EXPECT_FALSE(app.mWaitingForBrowser);
    EXPECT_EQ(opened.size(), 2u);
    plat::SetUrlOpenHandler(nullptr);
}

TEST(AppDialogs, FatalErrorDuringShutdownShowsNothing)
{
    apptest::BoxRecorder boxes;
    Kit::AppBase app;
    // Set by hand, as this test never calls InitApplication.
    app.mMainWindow = std::make_unique<plat::NullWindow>();
    app.ShowFatalError(std::wstring(L"first"));
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0], "FATAL ERROR|first");
    app.mShuttingDown.store(true);
    // Together with the shutdown flag this covers a program that is not in a window: the second
    // error must neither show a box nor leave mPopupOpen set.
    app.mWindowedNow = false;
    app.ShowFatalError(std::wstring(L"second"));
    EXPECT_EQ(boxes.boxes.size(), 1u);
    EXPECT_FALSE(app.mPopupOpen);
    app.mShuttingDown.store(false);
}

TEST(AppDialogs, ScreensaverLogStartsAfreshThenAppends)
{
    char tmpl[] = QUORVALE_BINARY_DIR "/scrlog_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const std::string folder = tmpl;
    char old[4096];
    // The log goes to the working directory, which belongs to the whole process. The old one is
    // kept here and restored before the folder is removed.
    ASSERT_NE(getcwd(old, sizeof(old)), nullptr);
    ASSERT_EQ(chdir(folder.c_str()), 0);
    // The first message of this run has to replace this text; the check for "earlier" below would
    // find it if the log were just appended to.
    ASSERT_TRUE(plat::WriteFileAtomic("ScrError.txt", "left from an earlier run\n"));

    apptest::BoxRecorder boxes;
    Kit::AppBase app;
    app.mScreensaverMode = true;
    // No box is shown in screensaver mode, so the call answers 1, the value of IDOK, by itself.
    EXPECT_EQ(app.MsgBox(std::string("one"), std::string("title"), 0), 1);
    app.ShowFatalError(std::wstring(L"two"));
    std::string content;
    ASSERT_TRUE(plat::ReadWholeFile("ScrError.txt", content));
    EXPECT_TRUE(boxes.boxes.empty());
    ASSERT_EQ(chdir(old), 0);
    plat::RemoveTree(folder);

    // "text hh:mm:ss tick" per line.
    const size_t line = content.find('\n');
    ASSERT_NE(line, std::string::npos);
    EXPECT_EQ(content.rfind("one ", 0), 0u);
    EXPECT_EQ(content.compare(line + 1, 4, "two "), 0);
    EXPECT_EQ(content.find("earlier"), std::string::npos);
    EXPECT_EQ(content.back(), '\n');
    // "one " takes places 0 to 3 and the hour 4 and 5, so the colons of the time stand at 6 and 9.
    EXPECT_EQ(content[6], ':');
    EXPECT_EQ(content[9], ':');
}

} // namespace
