// Message boxes in a window of their own through SDL2, for when a window system is there.
#pragma once

#include <string>
#include <vector>

namespace plat {

class Window;

// Shows a modal box (UTF-8 caption and text) over the owner window (or none) with the buttons and
// icon of the flags. False when no window can be shown here; the answer is then untouched. Without a
// font the text goes to stderr and the answer is the box's escape answer.
bool ShowSdl2MessageBox(Window* owner, const std::string& caption, const std::string& text, unsigned flags,
                        int& answer);

// A modal box with buttons of its own labels; the answer is the index of the button taken (the
// last one when the box is closed). False when no window can be shown here.
bool ShowSdl2ChoiceBox(const std::string& caption, const std::string& text, unsigned iconFlags,
                       const std::vector<std::string>& buttons, int& answer);

} // namespace plat
