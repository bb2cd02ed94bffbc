// The game's dialog base on a small dialogs file: modality and dragging from the description,
// controls moved, shown and stacked with the dialog, keys as signals, the signal generator, and
// the errors of a missing description or picture.
#include "FrontEndTestSupport.h"

#include "game/BlackWidget.h"

#include "duzeze/appframework/files/ResourceManagerException.h"
#include "tavro/FatalDataError.h"
#include "tavro/NText.h"

namespace {

using frontendtest::FrontEnd;

// A dialog of the tests file that writes down its signals.
class RecordingDialog : public Kit::NDialog
{
public:
    std::vector<std::string> signals;
    RecordingDialog(Kit::AppBase* app, const std::string& name) : NDialog(app, name, nullptr) {}
    void OnControlSignal(Kit::NControl* sender, const std::string& signal, const std::string& value) override
    {
        signals.push_back(std::string(sender ? "control" : "null") + " " + signal + " " + value);
    }
    void OnSignal(std::string generator, std::string signal) override { signals.push_back(generator + " " + signal); }
};

class NDialogTest : public FrontEnd
{
protected:
    NDialogTest() : FrontEnd("base.xml") {}

    RecordingDialog* Open(const std::string& name)
    {
        auto* dialog = new RecordingDialog(&app, name);
        dialog->SetupFromXml();
        app.AddDialog(dialog);
        return dialog;
    }
    static Kit::Widget* WidgetOf(const Kit::SharedPtr<Kit::NControl>& control) { return control->GetControlWidget(); }
};

TEST_F(NDialogTest, WithoutModalOrMovableAClickOnTheBackgroundReachesOnlyTheBackdrop)
{
    RecordingDialog* dialog = Open("Plain");
    EXPECT_EQ(dialog->mName, "Plain");
    EXPECT_FALSE(dialog->IsModal());
    EXPECT_FALSE(dialog->mMouseVisible);
    EXPECT_EQ(dialog->GetBounds(), Kit::Rect(100, 100, 200, 100));
    // Inside the dialog but on no control.
    Kit::Widget* hit = Tree().GetAnyWidgetAt(250, 180, nullptr, nullptr);
    EXPECT_EQ(hit, dialog->GetBackdrop());
    // The backdrop lies directly behind the dialog.
    EXPECT_EQ(TreeIndex(dialog->GetBackdrop()) + 1, TreeIndex(dialog));
    // A press there does not start a drag.
    Tree().OnMouseDown(250, 180, 1);
    Tree().OnMouseMove(280, 200);
    Tree().OnMouseUp(280, 200, 1);
    EXPECT_EQ(dialog->GetBounds(), Kit::Rect(100, 100, 200, 100));
}

TEST_F(NDialogTest, AMovableDialogDragsItsControlsAlongBySizeKeepingOffsets)
{
    RecordingDialog* dialog = Open("Movable");
    EXPECT_TRUE(dialog->IsModal());
    EXPECT_TRUE(dialog->mMouseVisible);
    std::vector<Kit::Rect> before;
    for (const auto& control : dialog->GetControls())
        before.push_back(WidgetOf(control)->GetBounds());
    ASSERT_EQ(before.size(), 2u);
    EXPECT_EQ(before[0], Kit::Rect(320, 280, 50, 20)) << "controls are placed against the dialog";

    Tree().OnMouseMove(310, 210);
    Tree().OnMouseDown(310, 210, 1);
    Tree().OnMouseMove(340, 230);
    Tree().OnMouseUp(340, 230, 1);
    const int dx = dialog->mX - 300, dy = dialog->mY - 200;
    EXPECT_NE(dx | dy, 0) << "the dialog was dragged";
    EXPECT_EQ(dialog->mWidth, 240);
    EXPECT_EQ(dialog->mHeight, 120);
    for (size_t i = 0; i < before.size(); ++i) {
        const Kit::Rect now = WidgetOf(dialog->GetControls()[i])->GetBounds();
        EXPECT_EQ(now, Kit::Rect(before[i].mX + dx, before[i].mY + dy, before[i].mWidth, before[i].mHeight)) << i;
    }
}

TEST_F(NDialogTest, TwoControlsOfOneIdAreBothBuiltDrawnAndMovedAndTheFirstIsFound)
{
    RecordingDialog* dialog = Open("Plain");
    const auto& controls = dialog->GetControls();
    ASSERT_EQ(controls.size(), 3u);
    EXPECT_EQ(dialog->FindControl("idTwin").Get(), controls[0].Get());
    EXPECT_GE(TreeIndex(WidgetOf(controls[0])), 0);
    EXPECT_GE(TreeIndex(WidgetOf(controls[1])), 0);
    dialog->SetBounds(110, 130, 200, 100);
    EXPECT_EQ(WidgetOf(controls[0])->GetBounds(), Kit::Rect(120, 140, 50, 20));
    EXPECT_EQ(WidgetOf(controls[1])->GetBounds(), Kit::Rect(180, 140, 50, 20));
}

TEST_F(NDialogTest, AddedControlsLieUnderTheDescriptionsAndAppendedOnesAbove)
{
    auto* dialog = new RecordingDialog(&app, "Plain");
    dialog->SetupFromXml();
    auto* under = new Kit::NText();
    auto* over = new Kit::NText();
    dialog->AddControl(Kit::SharedPtr<Kit::NControl>(under), "idUnder");
    dialog->AppendControl(Kit::SharedPtr<Kit::NControl>(over), "idOver");
    dialog->AddControl(Kit::SharedPtr<Kit::NControl>(), "idNothing");
    app.AddDialog(dialog);
    const int lowest = TreeIndex(under);
    const int highest = TreeIndex(over);
    for (const auto& control : dialog->GetControls()) {
        const int at = TreeIndex(WidgetOf(control));
        EXPECT_GE(at, lowest);
        EXPECT_LE(at, highest);
    }
    EXPECT_GT(lowest, TreeIndex(dialog)) << "every control lies above the dialog";
    EXPECT_EQ(dialog->FindControl("idNothing").Get(), nullptr);
}

TEST_F(NDialogTest, HidingAndShowingCarryTheBackdropAndTheControls)
{
    RecordingDialog* dialog = Open("Plain");
    for (bool shown : {false, true}) {
        dialog->SetShown(shown);
        EXPECT_EQ(dialog->mVisible, shown);
        EXPECT_EQ(dialog->GetBackdrop()->mVisible, shown);
        for (const auto& control : dialog->GetControls())
            EXPECT_EQ(WidgetOf(control)->mVisible, shown);
    }
}

TEST_F(NDialogTest, EnterAndEscapeBecomeKeycodeSignalsAndOtherKeysNothing)
{
    RecordingDialog* dialog = Open("Plain");
    Tree().SetFocusWidget(dialog);
    Kit::Widget* focus = Tree().mFocusWidget;
    for (int key : {13, 27, 9, 32, 65})
        dialog->OnKeyDown(key);
    EXPECT_EQ(dialog->signals, (std::vector<std::string>{"null keycode enter", "null keycode escape"}));
    EXPECT_EQ(Tree().mFocusWidget, focus) << "Tab moves no focus";
}

TEST_F(NDialogTest, AHiddenDialogsSignalGeneratorStandsStill)
{
    RecordingDialog* dialog = Open("Plain");
    dialog->GetSignals().AddSignal("tick", 30);
    dialog->GetSignals().Start();
    dialog->SetShown(false);
    for (int i = 0; i < 20; ++i)
        dialog->OnUpdate();
    EXPECT_TRUE(dialog->signals.empty());
    EXPECT_EQ(dialog->GetSignals().elapsed, 0);
    dialog->SetShown(true);
    for (int i = 0; i < 5; ++i) // the first update ends the first delay, then 30 ms
        dialog->OnUpdate();
    EXPECT_EQ(dialog->signals, std::vector<std::string>{"dialog_signals tick"});
}

TEST_F(NDialogTest, AnUnknownDescriptionAndAMissingBackgroundAreErrors)
{
    // A description the dialog file lacks is a load error that names the file and the dialog.
    const Kit::FatalDataErrorHook previous = Kit::SetFatalDataErrorHook(&Kit::ThrowFatalDataError);
    RecordingDialog unknown(&app, "NoSuchDialog");
    try {
        unknown.SetupFromXml();
        ADD_FAILURE() << "no error";
    } catch (const Kit::FatalDataException& e) {
        EXPECT_STREQ(e.what(), "res/xml/dialogs.xml: the dialog 'NoSuchDialog' is missing");
    }
    Kit::SetFatalDataErrorHook(previous);
    RecordingDialog missing(&app, "MissingBackground");
    try {
        missing.SetupFromXml();
        ADD_FAILURE() << "no error";
    } catch (const Kit::ResourceManagerException& e) {
        EXPECT_EQ(e.mText, "Image resource not found: IMAGE_NOT_IN_THE_MANIFEST");
    }
}

} // namespace
