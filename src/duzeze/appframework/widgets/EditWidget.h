// The framework's one-line text field: caret, selection, horizontal scrolling, one undo step, the
// clipboard keys, word selection by double click and a maximum length; asks its listener before it
// accepts keys, characters and new texts.
#pragma once

#include "duzeze/appframework/widgets/Widget.h"

#include <string>

namespace Kit {

class EditListener;
class Font;

class EditWidget : public Widget
{
public:
    std::wstring mString;
    // Owned copy; created on the first draw or edit when none was set.
    Font* mFont = nullptr;
    EditListener* mEditListener;
    bool mShowingCursor = false;
    // Set by a double click until the button goes up.
    bool mSelectingWords = false;
    // 0 .. text length: before the character of that index.
    int32_t mCursorPos = 0;
    // The other end of the selection; -1 (or the caret's own position) for none.
    int32_t mHilitePos = -1;
    // Updates since the caret last blinked.
    int32_t mBlinkAcc = 0;
    // First character shown.
    int32_t mLeftPos = 0;
    // -1 unlimited.
    int32_t mMaxChars = -1;
    std::wstring mUndoString;
    int32_t mUndoCursor = 0;
    int32_t mUndoHilitePos = 0;
    // Caret of the last one-character edit: runs of typing or deleting make one undo step.
    int32_t mLastModifyIdx = 0;
    bool mDrawBackground = true;
    bool mDrawFrame = true;

    // Colour entries: 0 background, 1 frame, 2 text, 3 selection and caret, 4 selected text.
    EditWidget(const std::string& name, EditListener* listener);
    ~EditWidget() override;

    // One editing step for a key code or a character (the other being 0).
    virtual void ProcessKey(int32_t key, wchar_t ch);
    virtual void SelectWordAtCaret();
    // Keeps a copy of the first font; the second has no effect.
    virtual void SetFont(Font* font, Font* widthCheckFont = nullptr);
    // No listener question and no undo record; the whole new text ends up selected.
    virtual void SetText(const std::wstring& text, bool showStart = true);
    // Latin letters and digits, Cyrillic letters and "_".
    virtual bool IsWordChar(wchar_t ch);
    // y is not used; x from the widget's left edge.
    virtual int32_t GetCharIndexAtX(int32_t x, int32_t y);
    virtual void ScrollToCaret(bool fast);

    void OnKeyDown(int32_t key) override;
    void OnChar(wchar_t ch) override;
    void OnFocusGained() override;
    void OnFocusLost() override;
    void OnUpdate() override;
    void OnDraw(Graphics* g) override;
    using Widget::SetBounds;
    void SetBounds(int32_t x, int32_t y, int32_t width, int32_t height) override;
    bool AcceptsFocus() override;
    // A full invalidation unless the background is opaque.
    void Invalidate() override;
    void OnMouseEnter() override;
    void OnMouseLeave() override;
    using Widget::OnMouseDown;
    using Widget::OnMouseUp;
    void OnMouseDown(int32_t x, int32_t y, int32_t button, int32_t clickCount) override;
    void OnMouseUp(int32_t x, int32_t y, int32_t button, int32_t clickCount) override;
    void OnMouseDrag(int32_t x, int32_t y) override;

private:
    bool HasSelection() const;
    // Width of the first n characters.
    int32_t PrefixWidth(int32_t n);
    void EnsureFont();
    bool KeyHeld(int32_t key) const;
    void SetAppCursor(int32_t kind);
};

} // namespace Kit
