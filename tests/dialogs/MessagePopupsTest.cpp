// The six small popups: what they fill in, which buttons and keys close them, what they report
// and send, and the valley tutorial's flag.
#include "FrontEndTestSupport.h"

#include "dialogs/ExitDlg.h"
#include "dialogs/IDialogResult.h"
#include "dialogs/ItemInfoDlg.h"
#include "dialogs/MsgDlg.h"
#include "dialogs/TutorialDlg.h"
#include "dialogs/ValleyTutorialDlg.h"
#include "dialogs/YesNoDlg.h"

#include "duzeze/appframework/files/ResourceManagerException.h"
#include "platform/sys/Clock.h"
#include "tavro/Event.h"
#include "tavro/EventListener.h"
#include "tavro/NImage.h"
#include "tavro/NText.h"

namespace {

using frontendtest::FrontEnd;

// Each test opens a popup through the router, clicks a control or sends a key code, then looks at
// the dialog stack and the popup's controls. The constructor leaves one screen on the stack, so a
// size of 1 means the popup has closed and 2 means it is the sole popup open.
class MessagePopups : public FrontEnd
{
protected:
    // A screen below every popup.
    MessagePopups()
    {
        router->ShowBlast(1);
        FinishFades();
    }
    // The last index holds the newest dialog. The screen from the constructor keeps the stack from
    // being empty, when size minus one would be no valid index.
    Kit::NDialog* Top() { return router->GetStackDialog(router->GetStackSize() - 1); }
    // Both halves must hold: the app finds this very object under its name, and nothing but the
    // base screen shares the stack. The name is read through the pointer, so the object must still
    // exist even when the popup has just been closed.
    bool Open(Kit::NDialog* dialog) { return app.GetDialog(dialog->mName) == dialog && router->GetStackSize() == 2; }
    std::wstring TextOf(Kit::NDialog& dialog, const std::string& id) { return Control<Kit::NText>(dialog, id).mText; }
};

// Writes down the results and whether the popup was still open when told.
struct ResultLog : Kit::IDialogResult
{
    Kit::AppBase* app;
    std::vector<std::string> results;
    explicit ResultLog(Kit::AppBase* a) : app(a) {}
    void OnDialogResult(Kit::NDialog* sender, std::string purpose, std::string result) override
    {
        // The lookup happens inside the callback, so it records the state at the moment of
        // telling; looking after the click would show the popup closed either way.
        const bool open = app->GetDialog(sender->mName) != nullptr;
        results.push_back(purpose + " " + result + (open ? " open" : " closed"));
    }
};

TEST_F(MessagePopups, YesNoTellsItsListenerBeforeClosingAndIgnoresKeys)
{
    ResultLog log(&app);
    for (const char* button : {"idYesBtn", "idNoBtn"}) {
        router->ShowYesNo(&log, "remove_profile", "EXIT_QUESTION");
        Kit::NDialog* popup = Top();
        EXPECT_EQ(TextOf(*popup, "idHeaderText"), LookupString("EXIT_QUESTION"));
        // Escape, Enter and Tab in turn; a popup that took any of them as an answer would also add
        // an entry to the log checked below.
        popup->OnKeyDown(27);
        popup->OnKeyDown(13);
        popup->OnKeyDown(9);
        EXPECT_TRUE(Open(popup)) << "keys do nothing";
        Click(*popup, button);
        EXPECT_FALSE(Open(popup));
    }
    // One entry for each click, in click order, as purpose, answer and state: "remove_profile yes
    // open".
    EXPECT_EQ(log.results, (std::vector<std::string>{"remove_profile yes open", "remove_profile no open"}));

    // Without a listener both buttons still close; an empty text id keeps the description's text.
    router->ShowYesNo(nullptr, "x", "");
    Kit::NDialog* popup = Top();
    EXPECT_EQ(TextOf(*popup, "idHeaderText"), LookupString("YESNO_DEFAULT"));
    Click(*popup, "idNoBtn");
    EXPECT_EQ(router->GetStackSize(), 1u);
}

TEST_F(MessagePopups, MessageAlwaysLooksItsTextUpAndClosesOnOkEscapeAndEnter)
{
    router->ShowMessage("");
    // Unlike the yes/no popup, an empty id here is still looked up and does not keep a default
    // text.
    EXPECT_EQ(TextOf(*Top(), "idHeaderText"), LookupString(""));
    Click(*Top(), "idOkBtn");
    EXPECT_EQ(router->GetStackSize(), 1u);
    // The popup is opened anew for each key, because the first key has already closed it.
    for (int key : {27, 13}) {
        router->ShowMessage("EXIT_QUESTION");
        Kit::NDialog* popup = Top();
        EXPECT_EQ(TextOf(*popup, "idHeaderText"), LookupString("EXIT_QUESTION"));
        popup->OnKeyDown(key);
        EXPECT_FALSE(Open(popup)) << key;
    }
}

TEST_F(MessagePopups, ExitEnterDoesNothingEscapeAnswersNoYesWaitsThenShutsDown)
{
    router->ShowExit();
    Kit::NDialog* popup = Top();
    popup->OnKeyDown(13);
    EXPECT_TRUE(Open(popup));
    popup->OnKeyDown(27);
    EXPECT_FALSE(Open(popup));
    EXPECT_FALSE(app.IsShuttingDown());

    // The manual clock stands in for real time, so the wait can be measured exactly: 1000000
    // microseconds at the start, 1100000 after the click.
    plat::ManualClock clock(1000000);
    plat::SetClock(&clock);
    router->ShowExit();
    Click(*Top(), "idYesBtn");
    // The clock is a local object, so the platform's pointer to it is cleared before the test can
    // end.
    plat::SetClock(nullptr);
    EXPECT_EQ(clock.NowMicros(), 1000000u + 100000u) << "100 ms on the platform's sleep";
    EXPECT_TRUE(app.IsShuttingDown());
}

struct EventLog : Kit::EventListener
{
    std::vector<std::string> events;
    void OnEvent(Kit::Event* event) override
    {
        events.push_back(std::to_string(event->type) + " " + std::to_string(event->param1) + " " +
                         std::to_string(event->param2));
        senders.push_back(event->sender);
    }
    // Filled in step with the events, so the same index in both lists belongs to one event.
    std::vector<void*> senders;
};

TEST_F(MessagePopups, ItemInfoKeepsItsDefaultsAndSendsOneEventAfterClosing)
{
    EventLog log;
    Kit::GetEventsManager()->AddListener(&log);
    router->ShowItemInfo(nullptr, 3, L"");
    Kit::NDialog* popup = Top();
    EXPECT_EQ(TextOf(*popup, "idTask"), LookupString("ITEM_INFO_DEFAULT"));
    EXPECT_EQ(Control<Kit::NImage>(*popup, "idImage").mImage, nullptr);
    Click(*popup, "idContinueBtn");
    EXPECT_FALSE(Open(popup));
    // The log is read after the manager's update, so the test does not rely on delivery during the
    // click itself.
    Kit::GetEventsManager()->Update();
    // Type 58 with both parameters zero: the 3 given to the popup does not travel in the event.
    EXPECT_EQ(log.events, std::vector<std::string>{"58 0 0"});
    EXPECT_EQ(log.senders, std::vector<void*>{static_cast<void*>(popup)});

    router->ShowItemInfo(LookupImage("IMAGE_LOGO"), 0, L"A stone");
    EXPECT_EQ(TextOf(*Top(), "idTask"), L"A stone");
    EXPECT_EQ(Control<Kit::NImage>(*Top(), "idImage").mImage, LookupImage("IMAGE_LOGO"));
    Top()->OnKeyDown(27);
    Kit::GetEventsManager()->Update();
    // The log is not emptied between popups, so two entries mean one from the button and one from
    // Escape.
    EXPECT_EQ(log.events.size(), 2u);
}

TEST_F(MessagePopups, TutorialNeedsALoadedImage)
{
    try {
        // Built directly so that the constructor's exception reaches this handler; the failure
        // line runs only if nothing is thrown.
        Kit::TutorialDlg popup(&app, nullptr, "IMAGE_NO_SUCH_PAGE", "");
        ADD_FAILURE() << "no error";
    } catch (const Kit::ResourceManagerException& e) {
        EXPECT_EQ(e.mText, "Image resource not found: IMAGE_NO_SUCH_PAGE");
    }
    router->ShowTutorial("IMAGE_LOGO", "");
    EXPECT_EQ(TextOf(*Top(), "idTutorialText"), LookupString("TUTORIAL_DEFAULT"));
    Top()->OnKeyDown(13);
    EXPECT_EQ(router->GetStackSize(), 1u);
}

TEST_F(MessagePopups, TheValleyTutorialFlagIsSetExactlyWhileItsPageIsOpen)
{
    EXPECT_FALSE(router->mValleyTutorialOpen);
    router->ShowValleyTutorial();
    EXPECT_TRUE(router->mValleyTutorialOpen);
    Click(*Top(), "idContinueBtn");
    EXPECT_FALSE(router->mValleyTutorialOpen);
    // The second round leaves by Escape, so both ways out have to clear the flag.
    router->ShowValleyTutorial();
    Top()->OnKeyDown(27);
    EXPECT_FALSE(router->mValleyTutorialOpen);
    EXPECT_EQ(router->GetStackSize(), 1u);
}

} // namespace
