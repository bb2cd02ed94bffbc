// The base of every game dialog and screen: built from its description in "res/xml/dialogs.xml",
// with a half-black backdrop behind it, its controls as top-level widgets moved, shown and hidden
// with it, Enter and Escape as the signal "keycode", and a timed signal generator.
#pragma once

#include "tavro/IDialog.h"
#include "tavro/ISignalsGeneratorListener.h"
#include "tavro/NControl.h"
#include "tavro/NSignalsGenerator.h"
#include "tavro/SharedPtr.h"

#include <memory>
#include <string>

namespace Kit {

class AppBase;
class BlackWidget;
class IDialogResult;

class NDialog : public IDialog, public NControl, public ISignalsGeneratorListener
{
public:
    // Builds the object and its backdrop; reads no description yet.
    NDialog(AppBase* app, const std::string& dialogName, IDialogResult* result);
    // Removes the backdrop from the widget tree; the dialog itself must be out of it already.
    ~NDialog() override;

    // Builds the dialog from its description: id, "modal", the "bg" image, "movable", the
    // rectangle, then the controls in file order. An unknown dialog name throws
    // yasper::NullPointerException; a "bg" image that is not loaded the resource manager's error.
    void SetupFromXml();
    // Registers a control made by the game under an id, below every control of the description.
    void AddControl(const SharedPtr<NControl>& control, const std::string& id);
    // The same, above every other control.
    void AppendControl(const SharedPtr<NControl>& control, const std::string& id);

    // Screen hooks of the router: before the push, after it, and after the fade-out.
    virtual void Prepare() {}
    virtual void OnBecameCurrent() {}
    virtual void Release() {}

    // Puts the backdrop, the dialog and its controls on top of the widget tree, in that order.
    void RaiseInTree();

    // The rows of `area` (what the backdrop darkens, in the widget tree's coordinates) that the
    // dialog and its controls, drawn after the backdrop in the frame being drawn with `g`, are
    // certain to cover across the area's whole width with opaque pixels put as they are, as a
    // rectangle; the backdrop leaves them out. Empty here: every row is darkened.
    virtual Rect HidesBackdropRows(const Graphics& g, const Rect& area);

    Widget* GetWidget() override { return this; }
    void OnControlSignal(NControl* sender, const std::string& signal, const std::string& value) override;

    void OnAttached(WidgetManager* manager) override;
    void OnDetached(WidgetManager* manager) override;
    void OnUpdate() override;
    void OnDraw(Graphics* g) override;
    void SetShown(bool shown) override;
    using IDialog::SetBounds;
    void SetBounds(int32_t x, int32_t y, int32_t width, int32_t height) override;
    // Enter and Escape become OnControlSignal(null, "keycode", "enter"/"escape"); other keys do
    // nothing (no focus movement).
    void OnKeyDown(int32_t key) override;

    // Selects the clicked line of the list with that id.
    void OnListClicked(std::string id, int line, int clickCode) override;
    void OnSignal(std::string generatorName, std::string signalName) override;

    const std::string& GetDialogName() const { return mDialogName; }
    IDialogResult* GetResultReceiver() const { return mResult; }
    BlackWidget* GetBackdrop() const { return mBackdrop.get(); }
    const ControlList& GetControls() const { return mControls; }
    NSignalsGenerator& GetSignals() { return mSignals; }

protected:
    // A popup's close: the application removes it (deleting it later), then the router returns
    // to the dialog below.
    void CloseAndReturn();

    AppBase* mApp = nullptr;
    std::string mDialogName;
    IDialogResult* mResult = nullptr;
    std::unique_ptr<BlackWidget> mBackdrop;
    NSignalsGenerator mSignals;

private:
    void CreateControls();
};

} // namespace Kit
