// Modal message boxes with the usual flags and answers; the headless backend writes them to stderr.
#pragma once

#include <functional>
#include <string>

namespace plat {

// Buttons.
constexpr unsigned MB_OK = 0x00;
constexpr unsigned MB_OKCANCEL = 0x01;
constexpr unsigned MB_YESNO = 0x04;
// Icons.
constexpr unsigned MB_ICONERROR = 0x10;
constexpr unsigned MB_ICONQUESTION = 0x20;
constexpr unsigned MB_ICONWARNING = 0x30;
constexpr unsigned MB_ICONINFORMATION = 0x40;

// Answers.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// Shows a box (UTF-8 caption and text) and returns the answer. Without a display the text goes
// to stderr and the first button is the answer (OK or Yes).
int ShowMessageBox(const std::string& caption, const std::string& text, unsigned flags);

// Replaces every box by a function (tests answer and record boxes this way); empty restores the default.
using MessageBoxHandler = std::function<int(const std::string& caption, const std::string& text, unsigned flags)>;
void SetMessageBoxHandler(MessageBoxHandler handler);

} // namespace plat
