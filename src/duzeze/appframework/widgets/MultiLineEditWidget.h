// The framework's multi-line text box: a wide-string text with line ends, wrapped at blanks to
// the box's width, a caret, a maximum length and a vertical scroll bar at the right edge whose
// thumb can be dragged (a click on the track above or below it scrolls a page, the wheel three
// lines a notch). Enter starts a new line. Read-only, it shows a text that can be scrolled and
// not changed. Asks its listener (when it has one) before it accepts keys, characters and new
// texts, as the one-line field does.
#pragma once

#include "duzeze/appframework/widgets/Widget.h"

#include <string>
#include <vector>

namespace Kit {

class EditListener;
class Font;

class MultiLineEditWidget : public Widget
{
public:
    // Width of the scroll bar, inside the frame at the right edge.
    static constexpr int32_t kScrollBarWidth = 16;
    // Distance of the text from the frame.
    static constexpr int32_t kInset = 3;
    // The thumb is never shorter than this.
    static constexpr int32_t kMinThumb = 8;
    // Lines a wheel notch scrolls.
    static constexpr int32_t kWheelLines = 3;

    // Line ends are '\n'.
    std::wstring mString;
    // Owned copy; created on the first draw or edit when none was set.
    Font* mFont = nullptr;
    // Not owned; may be null.
    EditListener* mEditListener;
    bool mReadOnly = false;
    // 0 .. text length: before the character of that index.
    int32_t mCursorPos = 0;
    // -1 unlimited.
    int32_t mMaxChars = -1;
    // What a line end counts towards mMaxChars: 1, or 2 for a text whose line ends are written
    // as CR LF (GetText(L"\r\n")), so that the text so written never exceeds mMaxChars.
    int32_t mLineEndLength = 1;
    bool mShowingCursor = false;
    // Updates since the caret last blinked.
    int32_t mBlinkAcc = 0;

    // Colour entries: 0 background, 1 frame, 2 text, 3 caret, 4 scroll bar track, 5 thumb.
    MultiLineEditWidget(const std::string& name, EditListener* listener);
    ~MultiLineEditWidget() override;
    MultiLineEditWidget(const MultiLineEditWidget&) = delete;
    MultiLineEditWidget& operator=(const MultiLineEditWidget&) = delete;

    // Keeps a copy of the font.
    virtual void SetFont(Font* font);
    // Replaces the text without asking the listener; CR LF and lone CRs become line ends. The
    // caret goes to the start and the first line to the top. No maximum is applied.
    virtual void SetText(const std::wstring& text);
    // The text with each line end written as lineEnd.
    std::wstring GetText(const std::wstring& lineEnd = L"\n") const;

    // ----- lines and scrolling -----
    // The lines shown (after wrapping); an empty text is one line.
    int32_t GetLineCount();
    // The line at the top of the box.
    int32_t GetTopLine() const { return mTopLine; }
    // Whole lines the box shows at once (at least 1).
    int32_t GetVisibleLines();
    // Scrolls so that the line is at the top, kept within 0 .. line count - visible lines.
    void ScrollTo(int32_t topLine);
    // The text of a display line (0 .. line count - 1), without its line end.
    std::wstring GetLineText(int32_t line);
    // The display line holding the caret.
    int32_t GetCaretLine();
    // The scroll bar's track and thumb, in the widget's coordinates.
    Rect GetTrackRect() const;
    Rect GetThumbRect();

    void OnKeyDown(int32_t key) override;
    void OnChar(wchar_t ch) override;
    void OnFocusGained() override;
    void OnFocusLost() override;
    void OnUpdate() override;
    void OnDraw(Graphics* g) override;
    using Widget::SetBounds;
    void SetBounds(int32_t x, int32_t y, int32_t width, int32_t height) override;
    bool AcceptsFocus() override { return true; }
    void OnMouseEnter() override;
    void OnMouseLeave() override;
    using Widget::OnMouseDown;
    using Widget::OnMouseUp;
    void OnMouseDown(int32_t x, int32_t y, int32_t button, int32_t clickCount) override;
    void OnMouseUp(int32_t x, int32_t y, int32_t button, int32_t clickCount) override;
    void OnMouseDrag(int32_t x, int32_t y) override;
    void OnMouseWheel(int32_t delta) override;

private:
    // A display line: where it starts in the text and how many characters it shows (its line
    // end not counted).
    struct Line
    {
        int32_t start;
        int32_t length;
    };

    void EnsureFont();
    void Layout();
    int32_t TextWidth() const;
    int32_t LineSpacing();
    // The last caret position of a line: its end, or before the blank it was broken after (the
    // position after that blank is the next line's start).
    int32_t LineEnd(int32_t line);
    // The caret index nearest to x (from the text's left edge) on the line.
    int32_t IndexAtX(int32_t line, int32_t x);
    // The x of the index on its line, from the text's left edge.
    int32_t XOfIndex(int32_t line, int32_t index);
    void ScrollToCaret();
    // One editing step: replaces [from, to) by the text, asks the listener, moves the caret.
    void Replace(int32_t from, int32_t to, const std::wstring& text);
    // Moves the caret; keepColumn keeps the column wanted by Up and Down.
    void MoveCaret(int32_t position, bool keepColumn = false);
    bool CanInsert(wchar_t ch);
    void SetAppCursor(int32_t kind);

    std::vector<Line> mLines;
    bool mLayoutValid = false;
    int32_t mTopLine = 0;
    // The x that Up and Down keep to, -1 when it is taken from the caret.
    int32_t mWantedX = -1;
    bool mDraggingThumb = false;
    // Where along the thumb it was grabbed.
    int32_t mGrabOffset = 0;
};

} // namespace Kit
