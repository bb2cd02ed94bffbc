// Where a message box puts its text, icon and buttons: the text wrapped at word boundaries (a long
// path at its separators) so that the whole box lies within the display's usable area. Pure
// arithmetic over a text-width function, so tests can lay out any message against any display.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace plat {

struct BoxRect
{
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
};

// The width in pixels of a line of UTF-8 text.
using TextWidthFunction = std::function<int(const std::string& utf8)>;

// The text as lines no wider than maxWidth: paragraphs at line ends, each filled word by word; a
// word wider than a line is broken after its path separators ('/' or '\\') and, where a part is
// still too wide, between characters. An empty paragraph stays an empty line.
std::vector<std::string> WrapMessageText(const std::string& utf8, int maxWidth,
                                         const TextWidthFunction& width);

// The frame a window manager may add around the box (title bar above, border elsewhere): the box
// is made small enough that it fits with it.
constexpr int kBoxFrameTop = 32;
constexpr int kBoxFrameSide = 8;

struct MessageBoxLayout
{
    // The client area of the box on the desktop, and everything else within it.
    BoxRect box;
    BoxRect icon; // empty without an icon
    int textX = 0;
    int textY = 0;
    int lineHeight = 0;
    std::vector<std::string> lines;
    // The widest line as laid out.
    int textWidth = 0;
    std::vector<BoxRect> buttons;
    // Lines left out because the display is too low for all of them (the last line shown then
    // ends in "…").
    int linesLeftOut = 0;
};

// Lays out a box of that text and those button labels centred in `usable` (the display's usable
// area): its text wrapped to at most two thirds of that width (never narrower than the buttons
// need), the box with its frame inside `usable` as long as the area can hold the buttons at all.
MessageBoxLayout LayoutMessageBox(const std::string& text, const std::vector<std::string>& buttonLabels,
                                  bool withIcon, const BoxRect& usable, const TextWidthFunction& width,
                                  int lineHeight);

} // namespace plat
