// Message boxes with the classic button sets and answers: the program's own box drawn in its own
// window. SDL's own box is never used: on X11 it runs in a forked copy of the program, which a
// quit request does not reach and which outlives a killed program holding its single-instance lock.
#include "platform/win/Sdl2MessageBox.h"

#include "platform/win/DrawnMessageBox.h"
#include "platform/win/MessageBox.h"
#include "platform/win/Window.h"

#include <SDL.h>

#include <vector>

namespace plat {

bool ShowSdl2MessageBox(Window* owner, const std::string& caption, const std::string& text, unsigned flags,
                        int& answer)
{
    const BoxRequest request = ClassicBoxRequest(caption, text, flags);
    SDL_Window* window = owner ? static_cast<SDL_Window*>(owner->GetNativeWindow()) : nullptr;
    return ShowDrawnMessageBox(window, request, answer);
}

bool ShowSdl2ChoiceBox(const std::string& caption, const std::string& text, unsigned iconFlags,
                       const std::vector<std::string>& buttons, int& answer)
{
    if (buttons.empty()) return false;
    BoxRequest request;
    request.caption = caption;
    request.text = text;
    request.iconFlags = iconFlags & 0xF0;
    for (size_t i = 0; i < buttons.size(); ++i)
        request.buttons.push_back(BoxButton{buttons[i], int(i)});
    // Enter takes the first button; Escape and closing the box the last.
    request.escapeAnswer = int(buttons.size()) - 1;
    return ShowDrawnMessageBox(nullptr, request, answer);
}

} // namespace plat
