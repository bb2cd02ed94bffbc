// The desktop clipboard (UTF-8 text). Headless runs keep it inside the process.
#pragma once

#include <string>

namespace plat {

// Puts the text on the clipboard; false when the window system would not take it.
bool SetClipboardText(const std::string& text);
// The clipboard's text (empty when it holds none).
std::string GetClipboardText();

} // namespace plat
