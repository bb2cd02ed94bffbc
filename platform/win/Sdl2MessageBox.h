// Message boxes drawn by SDL2, for when a window system is there.
#pragma once

#include <string>

namespace plat {

class Window;

// Shows a modal box (UTF-8 caption and text) over the owner window (or none) with the buttons and
// icon of the flags. False when SDL cannot show one here; the answer is then untouched.
bool ShowSdl2MessageBox(Window* owner, const std::string& caption, const std::string& text, unsigned flags,
                        int& answer);

} // namespace plat
