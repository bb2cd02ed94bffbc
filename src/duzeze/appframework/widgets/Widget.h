// The base of every screen, control, dialog and game view: name, visibility, focus, colours and
// the mouse and keyboard hooks that the widget manager calls.
#pragma once

#include "duzeze/appframework/core/Color.h"
#include "duzeze/appframework/core/Insets.h"
#include "duzeze/appframework/widgets/WidgetContainer.h"

#include <string>
#include <vector>

namespace Kit {

class Font;
class Image;

// A widget's id.
using WidgetName = std::string;

// Mouse click codes: 1 left, 2 left double, -1 right, -2 right double, 3 middle.
enum MouseClickCode
{
    CLICK_RIGHT_DOUBLE = -2,
    CLICK_RIGHT = -1,
    CLICK_LEFT = 1,
    CLICK_LEFT_DOUBLE = 2,
    CLICK_MIDDLE = 3,
};

class Widget : public WidgetContainer
{
public:
    WidgetName mName;
    bool mVisible = true;
    // Can itself be found under the mouse (its children still can when false).
    bool mMouseVisible = true;
    // The manager ignores it as a mouse target.
    bool mDisabled = false;
    bool mHasFocus = false;
    // A mouse button went down on it and is still held.
    bool mIsDown = false;
    bool mIsOver = false;
    // It does not cover its rectangle fully.
    bool mHasTransparentParts = false;
    std::vector<Color> mColours;
    // Shrink the rectangle in which the mouse finds it.
    Insets mInsets;
    bool mHandCursor = false;
    // A press on it gives it the keyboard focus.
    bool mAcceptsFocus = false;
    Widget* mTabPrevious = nullptr;
    Widget* mTabNext = nullptr;
    bool mRecheckMouseOnResize = true;

    Widget() = default;
    ~Widget() override = default;

    void OnUpdate() override;

    virtual void OnZOrderChanged();
    virtual void SetShown(bool shown);
    // Rows of red, green, blue, alpha.
    virtual void SetColourTable(const int32_t (*rows)[4], int32_t count);
    // Rows of red, green, blue; alpha 255.
    virtual void SetColourTable(const int32_t (*rows)[3], int32_t count);
    // Grows the table (new entries opaque black) when index is past its end.
    virtual void SetColourEntry(int32_t index, const Color& colour);
    virtual Color GetColourEntry(int32_t index, const Color& fallback);
    // Opaque black for an index past the end.
    virtual const Color& GetColourEntry(int32_t index);
    virtual void SetInactive(bool disabled);
    virtual void ShowHandCursor(bool hand);
    virtual void SetSize(int32_t width, int32_t height);
    virtual void SetBounds(const Rect& rect);
    // Every change of bounds ends here.
    virtual void SetBounds(int32_t x, int32_t y, int32_t width, int32_t height);
    virtual void MoveTo(int32_t x, int32_t y);
    virtual bool AcceptsFocus();
    // Not called by the tree walks.
    virtual void DrawOnTop(Graphics* g, int32_t priority);
    virtual void DrawOnTop(Graphics* g);
    virtual void OnFocusGained();
    virtual void OnFocusLost();
    virtual void OnChar(wchar_t ch);
    // Tab moves the focus to mTabNext, Shift+Tab to mTabPrevious, when set.
    virtual void OnKeyDown(int32_t key);
    virtual void OnKeyUp(int32_t key);
    virtual void OnMouseEnter();
    virtual void OnMouseLeave();
    // Mouse coordinates are relative to the widget's top-left corner.
    virtual void OnMouseMove(int32_t x, int32_t y);
    // button 0 left, 1 right, 2 middle.
    virtual void OnMouseDown(int32_t x, int32_t y, int32_t button, int32_t clickCount);
    // Splits the click code into button and count.
    virtual void OnMouseDown(int32_t x, int32_t y, int32_t clickCode);
    virtual void OnMouseUp(int32_t x, int32_t y, int32_t button, int32_t clickCount);
    // The two-argument form, then the four-argument one.
    virtual void OnMouseUp(int32_t x, int32_t y, int32_t clickCode);
    virtual void OnMouseUp(int32_t x, int32_t y);
    virtual void OnMouseDrag(int32_t x, int32_t y);
    virtual void OnMouseWheel(int32_t delta);
    // False refuses a point inside the rectangle (non-rectangular widgets).
    virtual bool HitTestPoint(int32_t x, int32_t y);
    // Text is drawn at its baseline y, centred in the widget's width.
    virtual Rect DrawCenteredLine(Graphics* g, int32_t y, const std::wstring& text, const Color& colour,
                                  const Color& shadowColour, const Point& shadowOffset);
    virtual Rect DrawCenteredLine(Graphics* g, int32_t y, const std::wstring& text);
    // Colour-tagged text; returns the width drawn.
    virtual int32_t DrawTaggedString(Graphics* g, const std::wstring& text, int32_t x, int32_t y, int32_t width,
                                     int32_t justification);
    // Returns the height used.
    virtual int32_t DrawWrappedText(Graphics* g, const Rect& rect, const std::wstring& text,
                                    int32_t lineSpacing, int32_t justification);
    virtual int32_t MeasureWrappedHeight(Graphics* g, int32_t width, const std::wstring& text,
                                         int32_t lineSpacing);
    // Decimal digits of n; numbers below 10 have one.
    virtual int32_t CountDigits(int32_t n);
    // The image holds the digits 0 to 9 side by side.
    virtual void DrawNumberFromDigitStrip(Graphics* g, int32_t n, int32_t x, int32_t y, Image* digits,
                                          int32_t spacing);
    // (x, y) in the parent's coordinates.
    virtual bool ContainsPoint(int32_t x, int32_t y);
    virtual Rect GetInnerRect();

    // Detaches the subtree from its manager; called when the widget leaves its parent.
    void DetachFromManager();
};

} // namespace Kit
