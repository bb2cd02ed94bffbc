// The framework's dialog window: a framed box with a header, word-wrapped lines and a footer, up to
// two buttons along its bottom edge, dragging with the mouse, and a result.
#pragma once

#include "duzeze/appframework/core/Insets.h"
#include "duzeze/appframework/widgets/ButtonListener.h"
#include "duzeze/appframework/widgets/Widget.h"

#include <string>

namespace Kit {

class WidgetHost;
class DialogButton;
class DialogListener;
class Font;
class Image;

class Dialog : public Widget, public ButtonListener
{
public:
    // The application by default; told of presses and clicks of "ID_YES" and "ID_NO". Not owned.
    DialogListener* mDialogListener;
    // Drawn as a 3x3 box behind the dialog; null draws the default frame. Not owned.
    Image* mComponentImage;
    // Owned.
    DialogButton* mYesButton = nullptr;
    DialogButton* mNoButton = nullptr;
    std::wstring mDialogHeader;
    std::wstring mDialogFooter;
    std::wstring mDialogLines;
    // 1 Yes/No, 2 OK/Cancel, 3 one button carrying the footer, anything else none.
    int32_t mButtonMode;
    // Owned copies, created on first use when not set.
    Font* mHeaderFont = nullptr;
    Font* mLinesFont = nullptr;
    int32_t mButtonHeight;
    Insets mContentInsets = Insets(24, 24, 24, 24);
    int32_t mSpaceAfterHeader = 10;
    bool mDragging = false;
    // The point of the dialog held by the mouse while dragging.
    int32_t mDragMouseX = 0;
    int32_t mDragMouseY = 0;
    bool mIsModal;
    // "0x7FFFFFFF" until a button ends the dialog, then that button's name.
    std::string mResult = "0x7FFFFFFF";

    // Colour entries: 0 header, 1 lines, 2 footer, 3 button label, 4 button label while over,
    // 5 default frame fill, 6 default frame outline.
    Dialog(Image* componentImage, Image* buttonComponentImage, const std::string& dialogName, bool isModal,
           const std::wstring& dialogHeader, const std::wstring& dialogLines, const std::wstring& dialogFooter,
           int32_t buttonMode);
    ~Dialog() override;

    virtual void SetButtonFont(Font* font);
    virtual void SetHeaderFont(Font* font);
    virtual void SetLinesFont(Font* font);
    // The height the header, lines, footer and buttons need at that width.
    virtual int32_t GetPreferredHeight(int32_t width);
    virtual void DrawBox(Graphics* g);
    virtual void DrawText(Graphics* g);
    virtual bool IsModal();
    // Runs the application's loop until a result is set, the dialog leaves the tree or the
    // application shuts down; with remove the dialog is then removed (and queued for deletion).
    virtual std::string RunUntilResult(bool remove = true);

    void OnDraw(Graphics* g) override;
    // The buttons join and leave the widget manager with the dialog, as its siblings.
    void OnAttached(WidgetManager* manager) override;
    void OnDetached(WidgetManager* manager) override;
    void OnZOrderChanged() override;
    void SetColourEntry(int32_t index, const Color& colour) override;
    using Widget::SetBounds;
    // Also lays out the buttons.
    void SetBounds(int32_t x, int32_t y, int32_t width, int32_t height) override;
    using Widget::OnMouseDown;
    using Widget::OnMouseUp;
    // A single left click starts a drag.
    void OnMouseDown(int32_t x, int32_t y, int32_t clickCode) override;
    void OnMouseDrag(int32_t x, int32_t y) override;
    void OnMouseUp(int32_t x, int32_t y) override;

    using ButtonListener::OnButtonDown;
    void OnButtonDown(ButtonWidget* button) override;
    void OnButtonClicked(ButtonWidget* button) override;

    void EnsureFonts();

private:
    WidgetHost* GetApp() const;
};

} // namespace Kit
