// Message boxes with the classic button sets and answers: the program's own box drawn in its own
// window, or SDL's box where that cannot be shown.
#include "platform/win/Sdl2MessageBox.h"

#include "platform/win/DrawnMessageBox.h"
#include "platform/win/MessageBox.h"
#include "platform/win/MessageBoxLayout.h"
#include "platform/win/Window.h"

#include <SDL.h>

#include <vector>

namespace plat {
namespace {

Uint32 IconFlags(unsigned flags)
{
    switch (flags & 0xF0) {
    case MB_ICONERROR: return SDL_MESSAGEBOX_ERROR;
    case MB_ICONWARNING: return SDL_MESSAGEBOX_WARNING;
    default: return SDL_MESSAGEBOX_INFORMATION;
    }
}

// SDL's box does not wrap its text: the lines are made here, for its fixed font of about seven
// pixels a character, to two thirds of the display (of a 1024-pixel one when none is known).
std::string WrapForSdlBox(const std::string& text)
{
    int width = 1024;
    SDL_Rect usable{0, 0, 0, 0};
    if (SDL_WasInit(SDL_INIT_VIDEO) && SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0)
        width = usable.w;
    const auto charWidth = [](const std::string& utf8) {
        int chars = 0;
        for (unsigned char c : utf8)
            chars += (c & 0xC0) != 0x80;
        return chars * 7;
    };
    std::string wrapped;
    bool first = true;
    for (const std::string& line : WrapMessageText(text, width * 2 / 3, charWidth)) {
        wrapped += (first ? "" : "\n") + line;
        first = false;
    }
    return wrapped;
}

// Shows the box: the program's own, else SDL's; false when neither can be shown. `pressed` is the
// button id, or -1 when SDL's box was closed.
bool ShowBox(SDL_Window* window, const std::string& caption, const std::string& text, unsigned flags,
             const std::vector<SDL_MessageBoxButtonData>& buttons, int& pressed)
{
    BoxRequest request;
    request.caption = caption;
    request.text = text;
    request.iconFlags = flags & 0xF0;
    request.escapeAnswer = -1;
    for (size_t i = 0; i < buttons.size(); ++i) {
        request.buttons.push_back(BoxButton{buttons[i].text, buttons[i].buttonid});
        if (buttons[i].flags & SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT) request.defaultButton = i;
        if (buttons[i].flags & SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT) request.escapeAnswer = buttons[i].buttonid;
    }
    if (ShowDrawnMessageBox(window, request, pressed)) return true;
    const std::string wrapped = WrapForSdlBox(text);
    SDL_MessageBoxData box{};
    box.flags = IconFlags(flags);
    box.window = window;
    box.title = caption.c_str();
    box.message = wrapped.c_str();
    box.numbuttons = int(buttons.size());
    box.buttons = buttons.data();
    pressed = -1;
    return SDL_ShowMessageBox(&box, &pressed) == 0;
}

} // namespace

bool ShowSdl2MessageBox(Window* owner, const std::string& caption, const std::string& text, unsigned flags,
                        int& answer)
{
    struct Button
    {
        int answer;
        const char* label;
    };
    std::vector<Button> buttons;
    switch (flags & 0x0F) {
    case MB_OKCANCEL:
        buttons = {{IDOK, "OK"}, {IDCANCEL, "Cancel"}};
        break;
    case MB_ABORTRETRYIGNORE:
        buttons = {{IDABORT, "Abort"}, {IDRETRY, "Retry"}, {IDIGNORE, "Ignore"}};
        break;
    case MB_YESNOCANCEL:
        buttons = {{IDYES, "Yes"}, {IDNO, "No"}, {IDCANCEL, "Cancel"}};
        break;
    case MB_YESNO:
        buttons = {{IDYES, "Yes"}, {IDNO, "No"}};
        break;
    case MB_RETRYCANCEL:
        buttons = {{IDRETRY, "Retry"}, {IDCANCEL, "Cancel"}};
        break;
    default:
        buttons = {{IDOK, "OK"}};
        break;
    }
    // The default button is the first unless the flags name another.
    size_t defaultButton = (flags >> 8) & 0x0F;
    if (defaultButton >= buttons.size()) defaultButton = 0;

    std::vector<SDL_MessageBoxButtonData> data;
    for (size_t i = 0; i < buttons.size(); ++i) {
        SDL_MessageBoxButtonData button{};
        button.buttonid = buttons[i].answer;
        button.text = buttons[i].label;
        if (i == defaultButton) button.flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
        // Escape answers Cancel (or No, or the only button).
        const bool escape = buttons[i].answer == IDCANCEL ||
                            (buttons[i].answer == IDNO && (flags & 0x0F) == MB_YESNO) || buttons.size() == 1;
        if (escape) button.flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
        data.push_back(button);
    }

    SDL_Window* window = owner ? static_cast<SDL_Window*>(owner->GetNativeWindow()) : nullptr;
    int pressed = -1;
    if (!ShowBox(window, caption, text, flags, data, pressed)) return false;
    // Closing the box without a button counts as its escape answer.
    if (pressed < 0) {
        pressed = IDOK;
        for (const SDL_MessageBoxButtonData& button : data)
            if (button.flags & SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT) pressed = button.buttonid;
    }
    answer = pressed;
    return true;
}

bool ShowSdl2ChoiceBox(const std::string& caption, const std::string& text, unsigned iconFlags,
                       const std::vector<std::string>& buttons, int& answer)
{
    if (buttons.empty()) return false;
    std::vector<SDL_MessageBoxButtonData> data;
    for (size_t i = 0; i < buttons.size(); ++i) {
        SDL_MessageBoxButtonData button{};
        button.buttonid = int(i);
        button.text = buttons[i].c_str();
        if (i == 0) button.flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
        if (i + 1 == buttons.size()) button.flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
        data.push_back(button);
    }
    int pressed = -1;
    if (!ShowBox(nullptr, caption, text, iconFlags, data, pressed)) return false;
    answer = pressed < 0 ? int(buttons.size()) - 1 : pressed;
    return true;
}

} // namespace plat
