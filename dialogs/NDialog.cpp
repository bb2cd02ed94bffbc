// The game's dialog base.
#include "dialogs/NDialog.h"

#include "dialogs/DialogManager.h"
#include "game/BlackWidget.h"

#include "duzeze/appframework/app/AppBase.h"
#include "duzeze/appframework/widgets/ListWidget.h"
#include "duzeze/appframework/widgets/WidgetManager.h"
#include "tavro/FatalDataError.h"
#include "tavro/XmlDialogData.h"
#include "tavro/XmlDialogManager.h"
#include "tavro/XmlStyle.h"

#include <utility>

namespace Kit {

// Builds a dialog from an XML description and keeps a backdrop, the dialog and its controls
// together in the widget tree, where they are siblings. mControls lists the controls from bottom
// to top, and attaching, raising, moving and showing all walk that list. SetupFromXml fills it;
// AddControl and AppendControl only register a further control, and OnAttached is what puts the
// widgets into the tree. Each visible update also drives the timed signals, which arrive in
// OnSignal.
NDialog::NDialog(AppBase* app, const std::string& dialogName, IDialogResult* result)
    : IDialog("", false), mApp(app), mDialogName(dialogName), mResult(result)
{
    mBackdrop = std::make_unique<BlackWidget>();
    mBackdrop->mHiddenAfter = [this](const Graphics& g, const Rect& area) {
        return HidesBackdropRows(g, area);
    };
    mSignals.Setup("dialog_signals", 0, 0);
    mSignals.Clear();
    mSignals.listener = this;
}

NDialog::~NDialog()
{
    // The tree was given a plain pointer to the backdrop, so the backdrop has to leave the tree
    // before it is freed.
    if (mBackdrop && mBackdrop->mParent)
        mBackdrop->mParent->RemoveChild(mBackdrop.get());
    mBackdrop.reset();
    DialogManager::OnDialogDestroyed(this);
}

void NDialog::SetupFromXml()
{
    XmlDialogManager* descriptions = XmlDialogManager::Instance();
    if (!descriptions)
        throw yasper::NullPointerException();
    SharedPtr<XmlDialogData> data = descriptions->GetDialogData(mDialogName);
    if (!data)
        FatalDataError("res/xml/dialogs.xml: the dialog '" + mDialogName + "' is missing");
    mDescription = data;
    mName = data->GetId();
    SharedPtr<XmlStyle> attributes = data->GetAttributes();
    // Without the attribute mIsModal keeps the value it had, while a missing "movable" below means
    // false.
    if (attributes->HasAttribute("modal"))
        mIsModal = attributes->GetAttributeBool("modal");
    Image* background = nullptr;
    const std::string bg = attributes->GetImage("bg");
    if (!bg.empty()) {
        background = LookupImage(bg, true);
        mComponentImage = background;
    }
    mMouseVisible = attributes->HasAttribute("movable") ? attributes->GetAttributeBool("movable") : false;
    mContentInsets = Insets(0, 0, 0, 0);
    int32_t x = 0, y = 0, w = 0, h = 0;
    attributes->ResolveControlRect(nullptr, background, x, y, w, h);
    // Comes before CreateControls: SetBounds shifts existing controls by the change in position,
    // so controls made earlier would be moved once more.
    SetBounds(x, y, w, h);
    ClearChildren();
    CreateControls();
}

void NDialog::CreateControls()
{
    for (const SharedPtr<XmlControl>& child : mDescription->GetChildren()) {
        const XmlControl& description = *child; // an empty description throws
        SharedPtr<NControl> control = NControl::CreateControl(child, this);
        // A description for which no control is made is left out, and the rest of the dialog is
        // still built.
        if (!control)
            continue;
        // With a repeated id the first control keeps the id, but the later one still joins
        // mControls and is attached, moved and shown like the others.
        if (!mControlsById.count(description.GetId()))
            mControlsById[description.GetId()] = control;
        mControls.push_back(control);
    }
}

void NDialog::AddControl(const SharedPtr<NControl>& control, const std::string& id)
{
    if (!control)
        return;
    if (!mControlsById.count(id))
        mControlsById[id] = control;
    // The front of the list is the bottom of the stack: adding C to [A, B] gives [C, A, B], while
    // AppendControl gives [A, B, C].
    mControls.insert(mControls.begin(), control);
}

void NDialog::AppendControl(const SharedPtr<NControl>& control, const std::string& id)
{
    if (!control)
        return;
    if (!mControlsById.count(id))
        mControlsById[id] = control;
    mControls.push_back(control);
}

void NDialog::RaiseInTree()
{
    if (!mManager)
        return;
    WidgetManager* manager = mManager;
    if (mBackdrop && manager->HasChild(mBackdrop.get()))
        manager->RaiseChild(mBackdrop.get());
    // Each call lifts its widget over the ones raised before, so the last control of the list ends
    // up topmost. The HasChild tests leave out widgets that are not in the tree.
    manager->RaiseChild(this);
    for (const SharedPtr<NControl>& control : mControls)
        if (Widget* widget = control->GetControlWidget(); widget && manager->HasChild(widget))
            manager->RaiseChild(widget);
}

Rect NDialog::HidesBackdropRows(const Graphics& /*g*/, const Rect& /*area*/)
{
    return Rect();
}

void NDialog::OnControlSignal(NControl* /*sender*/, const std::string& /*signal*/, const std::string& /*value*/) {}

void NDialog::OnAttached(WidgetManager* manager)
{
    IDialog::OnAttached(manager);
    if (!manager)
        return;
    if (mBackdrop) {
        manager->AddChild(mBackdrop.get());
        // Placed right after it is added, so that it darkens what lies below the dialog and not
        // the dialog itself.
        manager->MoveBehind(mBackdrop.get(), this);
    }
    for (const SharedPtr<NControl>& control : mControls)
        if (Widget* widget = control->GetControlWidget())
            manager->AddChild(widget);
}

void NDialog::OnDetached(WidgetManager* manager)
{
    IDialog::OnDetached(manager);
    if (!manager)
        return;
    if (mBackdrop && manager->HasChild(mBackdrop.get()))
        manager->RemoveChild(mBackdrop.get());
    // A control may have left the tree earlier, as in MainMenuDlg::Release, hence the HasChild
    // test.
    for (const SharedPtr<NControl>& control : mControls)
        if (Widget* widget = control->GetControlWidget(); widget && manager->HasChild(widget))
            manager->RemoveChild(widget);
}

void NDialog::OnUpdate()
{
    if (!mVisible)
        return;
    IDialog::OnUpdate();
    // The generator advances by a fixed 10 per update, and only while the dialog is visible:
    // hiding the dialog pauses its signals.
    mSignals.Update(10);
    Invalidate();
}

void NDialog::OnDraw(Graphics* g)
{
    if (!mVisible)
        return;
    IDialog::OnDraw(g);
}

void NDialog::SetShown(bool shown)
{
    Widget::SetShown(shown);
    if (mBackdrop)
        mBackdrop->SetShown(shown);
    // This also shows a control that was hidden on its own; a dialog that wants one hidden has to
    // hide it after this call.
    for (const SharedPtr<NControl>& control : mControls)
        if (Widget* widget = control->GetControlWidget())
            widget->SetShown(shown);
}

void NDialog::SetBounds(int32_t x, int32_t y, int32_t width, int32_t height)
{
    // The shift is taken before the base call changes mX and mY. Moving the dialog from (100, 50)
    // to (130, 40) gives (30, -10), so a control at (110, 60) goes to (140, 50) and keeps its
    // size.
    const int32_t dx = x - mX;
    const int32_t dy = y - mY;
    IDialog::SetBounds(x, y, width, height);
    for (const SharedPtr<NControl>& control : mControls)
        if (Widget* widget = control->GetControlWidget())
            widget->SetBounds(widget->mX + dx, widget->mY + dy, widget->mWidth, widget->mHeight);
}

void NDialog::OnKeyDown(int32_t key)
{
    if (key == 13)
        OnControlSignal(nullptr, "keycode", "enter");
    else if (key == 27)
        OnControlSignal(nullptr, "keycode", "escape");
}

void NDialog::OnListClicked(std::string id, int line, int /*clickCode*/)
{
    SharedPtr<NControl> control = FindControl(id);
    // A control of another type fails the cast and the click is ignored.
    if (auto* list = dynamic_cast<ListWidget*>(control.operator->()))
        list->SetSelect(line);
}

void NDialog::CloseAndReturn()
{
    if (mApp)
        mApp->KillDialog(this);
    SharedPtr<DialogManager> router = GetDialogManager();
    router->Back();
    // The waiting message is shown after Back, once the router has returned to the dialog below.
    // Both exchanges empty their members before ShowMessage runs, so the message is shown only
    // once.
    if (!router->mMessageAfterPopup.empty())
        router->ShowMessage(std::exchange(router->mMessageAfterPopup, std::string()),
                            std::exchange(router->mMessageInsertAfterPopup, std::wstring()));
}

void NDialog::OnSignal(std::string /*generatorName*/, std::string /*signalName*/) {}

} // namespace Kit
