// Showing a window's last frame again while the program's own loop cannot draw: a message box's
// loop asks for it when it uncovers, restores or resizes one of the program's windows, and the
// window asks for it on an expose. Whoever presents into a window says how it is done.
#pragma once

#include <cstdint>
#include <functional>

namespace plat {

// Sets what shows the last frame of `nativeWindow` (Window::GetNativeWindow) again; `owner` names
// the setter (a presenter's generation), so that a later setter's entry is not removed by an
// earlier one. It is called only on the thread that set it.
void SetWindowRepaint(const void* nativeWindow, uint64_t owner, std::function<bool()> repaint);
// Removes the entry of `nativeWindow` when `owner` set it.
void ClearWindowRepaint(const void* nativeWindow, uint64_t owner);
// Shows the window's last frame again, the bars beside it included. False when nothing is set for
// the window, when called on another thread than the one that set it, or when it could not be shown.
bool RepaintWindow(const void* nativeWindow);

} // namespace plat
