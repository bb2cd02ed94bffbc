// A message box the program draws itself, in a window of its own process: the text wrapped to fit
// the display, the classic buttons, Enter for the default button and Escape (or closing) for the
// escape answer. Its loop also ends on a quit request (SIGTERM or SIGINT) so that the program can.
#pragma once

#include "platform/gdi/SystemFont.h"
#include "platform/win/MessageBoxLayout.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace plat {

struct BoxButton
{
    std::string label;
    int answer = 0;
};

struct BoxRequest
{
    std::string caption;
    std::string text;
    unsigned iconFlags = 0; // MB_ICONERROR, MB_ICONWARNING, MB_ICONQUESTION, MB_ICONINFORMATION or 0
    std::vector<BoxButton> buttons;
    size_t defaultButton = 0;
    int escapeAnswer = 0;
};

// The faces a box is drawn with.
struct BoxFonts
{
    std::unique_ptr<SystemFont> text;
    std::unique_ptr<SystemFont> icon;
    // Both faces were found on this system.
    bool Usable() const;
};
BoxFonts MakeBoxFonts();

// The box's layout for the display's usable area, with the box's text face.
MessageBoxLayout LayoutBox(const BoxRequest& request, const BoxRect& usable, BoxFonts& fonts);

// The box's client area as 0x00RRGGBB pixels (layout.box.w × layout.box.h), the button `focused`
// marked and the button `pressed` (or none, -1) drawn pushed in.
std::vector<uint32_t> RenderMessageBox(const MessageBoxLayout& layout, const BoxRequest& request,
                                       BoxFonts& fonts, size_t focused, int pressed);

// The box of the classic flags (MB_OK ... MB_RETRYCANCEL, an icon, MB_DEFBUTTON2/3): its buttons left
// to right (OK before Cancel; Yes, No, Cancel; Abort, Retry, Ignore), the default button, and the
// escape answer (Cancel, else No, else the only button; OK where none of them is there).
BoxRequest ClassicBoxRequest(const std::string& caption, const std::string& text, unsigned flags);

// What a box does with keys and the left mouse button, apart from the window it is drawn in.
enum class BoxKey
{
    Enter,   // the default button
    Escape,  // the escape answer (also closing the box, or a quit request)
    Space,   // the focused button
    Next,    // focus to the right (Tab, Right)
    Previous // focus to the left (Shift+Tab, Left)
};
struct BoxState
{
    size_t focused = 0;
    // The button the mouse went down on, or -1.
    int pressed = -1;
    bool answered = false;
    int answer = 0;
};
// A box just shown: its default button focused, nothing answered.
BoxState StartBox(const BoxRequest& request);
void PressBoxKey(BoxState& state, const BoxRequest& request, BoxKey key);
// The left button down and up at a point of the box's client area: a button is answered when the
// mouse goes down and up on it; up anywhere else answers nothing.
void PressBoxMouse(BoxState& state, const MessageBoxLayout& layout, int x, int y);
void ReleaseBoxMouse(BoxState& state, const BoxRequest& request, const MessageBoxLayout& layout, int x,
                     int y);

// Shows the box over the owner (an SDL window, or null) and waits for its answer. False when no
// box can be shown here (no display); the answer is then untouched. Where no font can be found,
// the text goes to stderr and the answer is the escape answer (the first time, a line says why). A quit
// request while it is up answers the escape answer, and QuitRequestedInBox() says so from then on.
bool ShowDrawnMessageBox(void* ownerSdlWindow, const BoxRequest& request, int& answer);

// A quit request (SIGTERM, SIGINT) came while a box was up: the program is ending, and every later
// box answers its escape answer at once.
bool QuitRequestedInBox();

} // namespace plat
