// Modal message boxes with the usual flags and answers: drawn by the program in a window of its own
// when a window system is there; headless runs write them to stderr (or hand them to a test's
// handler), and so does a windowed run that finds no font, answering as Escape would.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace plat {

class Window;

// Buttons.
constexpr unsigned MB_OK = 0x00;
constexpr unsigned MB_OKCANCEL = 0x01;
constexpr unsigned MB_ABORTRETRYIGNORE = 0x02;
constexpr unsigned MB_YESNOCANCEL = 0x03;
constexpr unsigned MB_YESNO = 0x04;
constexpr unsigned MB_RETRYCANCEL = 0x05;
// Icons.
constexpr unsigned MB_ICONERROR = 0x10;
constexpr unsigned MB_ICONQUESTION = 0x20;
constexpr unsigned MB_ICONWARNING = 0x30;
constexpr unsigned MB_ICONINFORMATION = 0x40;
// The default button when not the first.
constexpr unsigned MB_DEFBUTTON2 = 0x100;
constexpr unsigned MB_DEFBUTTON3 = 0x200;

// Answers.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// Shows a box (UTF-8 caption and text) over the owner window (or none) and returns the answer.
// Headless, or when no box can be shown, the text goes to stderr and the first button is the
// answer (OK, Abort, Yes or Retry).
int ShowMessageBox(const std::string& caption, const std::string& text, unsigned flags,
                   Window* owner = nullptr);

// Shows a box with buttons of its own labels (left to right) and the icon of the flags, and
// returns the index of the button taken (closing the box takes the last one). Headless, or when
// no box can be shown, the caption, text and buttons go to stderr and the answer is -1.
int ShowChoiceBox(const std::string& caption, const std::string& text, unsigned iconFlags,
                  const std::vector<std::string>& buttons);

// Replaces every box by a function (tests answer and record boxes this way); empty restores the default.
using MessageBoxHandler =
    std::function<int(const std::string& caption, const std::string& text, unsigned flags)>;
void SetMessageBoxHandler(MessageBoxHandler handler);

} // namespace plat
