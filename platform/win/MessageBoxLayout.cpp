// Message box layout: word wrapping to a width and the box's place on the display.
#include "platform/win/MessageBoxLayout.h"

#include <algorithm>

namespace plat {
namespace {

// Turns a text, its button labels and the display's usable area into pixel positions for a message
// box. The text is split into paragraphs, then words, and a word too wide for a line is cut after
// path separators or, failing that, between characters. The layout wraps the text against the
// widest box allowed, drops lines that do not fit the height, shrinks the box to what is left and
// then places icon, text and buttons inside it. No state is kept between calls, and text
// measurement comes from the caller's width function.
constexpr int kMargin = 16;
constexpr int kIconSize = 32;
constexpr int kIconGap = 12;
constexpr int kButtonHeight = 26;
constexpr int kButtonMinWidth = 80;
constexpr int kButtonPadding = 24;
constexpr int kButtonGap = 8;
// The narrowest wrap width asked for, where the display allows it.
constexpr int kMinTextWidth = 240;

// The length of the UTF-8 character starting at s[i] (1 for a stray byte).
size_t CharLength(const std::string& s, size_t i)
{
    const unsigned char c = static_cast<unsigned char>(s[i]);
    // The lead byte's top bits give the length: 0xE2 shifted right by 4 is 0xE, so three bytes. A
    // continuation byte met on its own matches no pattern and counts as one.
    size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
    // A sequence cut off by the end of the string counts as one byte, which keeps the loop below
    // from reading past the end.
    if (i + n > s.size()) n = 1;
    for (size_t k = 1; k < n; ++k)
        if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return 1;
    return n;
}

// Breaks a text between characters into parts no wider than maxWidth (each at least one character).
std::vector<std::string> BreakBetweenCharacters(const std::string& text, int maxWidth,
                                                const TextWidthFunction& width)
{
    std::vector<std::string> parts;
    std::string part;
    for (size_t i = 0; i < text.size();) {
        const size_t n = CharLength(text, i);
        const std::string next = part + text.substr(i, n);
        // An empty part takes the next character whatever its width, so a limit narrower than one
        // character still makes progress.
        if (!part.empty() && width(next) > maxWidth) {
            parts.push_back(part);
            part = text.substr(i, n);
        } else {
            part = next;
        }
        i += n;
    }
    if (!part.empty()) parts.push_back(part);
    return parts;
}

// Breaks a word wider than a line: after path separators where they fit, else between characters.
std::vector<std::string> BreakWord(const std::string& word, int maxWidth, const TextWidthFunction& width)
{
    // The word's segments, each ending with its separator.
    std::vector<std::string> segments;
    size_t start = 0;
    for (size_t i = 0; i < word.size(); ++i)
        if (word[i] == '/' || word[i] == '\\') {
            // The separator stays at the end of its segment: "a/b" gives "a/" and "b", so a
            // wrapped path shows that it goes on.
            segments.push_back(word.substr(start, i + 1 - start));
            start = i + 1;
        }
    if (start < word.size()) segments.push_back(word.substr(start));
    std::vector<std::string> parts;
    std::string part;
    for (const std::string& segment : segments) {
        if (width(part + segment) <= maxWidth) {
            part += segment;
            continue;
        }
        if (!part.empty()) parts.push_back(part);
        part.clear();
        if (width(segment) <= maxWidth) {
            part = segment;
            continue;
        }
        std::vector<std::string> pieces = BreakBetweenCharacters(segment, maxWidth, width);
        // The last piece stays open so that following segments can still join it. There is at
        // least one piece, because a segment holds at least one character.
        part = pieces.back();
        pieces.pop_back();
        parts.insert(parts.end(), pieces.begin(), pieces.end());
    }
    if (!part.empty()) parts.push_back(part);
    return parts;
}

void WrapParagraph(const std::string& paragraph, int maxWidth, const TextWidthFunction& width,
                   std::vector<std::string>& lines)
{
    std::vector<std::string> words;
    size_t i = 0;
    while (i < paragraph.size()) {
        while (i < paragraph.size() && paragraph[i] == ' ')
            ++i;
        // After trailing spaces i equals the size, find returns npos and end becomes the size too,
        // so no empty word is added. Runs of spaces collapse to the single space put back when
        // words are joined.
        size_t end = paragraph.find(' ', i);
        if (end == std::string::npos) end = paragraph.size();
        if (end > i) words.push_back(paragraph.substr(i, end - i));
        i = end;
    }
    if (words.empty()) {
        lines.emplace_back();
        return;
    }
    std::string line;
    for (const std::string& word : words) {
        const std::string joined = line.empty() ? word : line + " " + word;
        if (width(joined) <= maxWidth) {
            line = joined;
            continue;
        }
        if (!line.empty()) lines.push_back(line);
        line.clear();
        if (width(word) <= maxWidth) {
            line = word;
            continue;
        }
        std::vector<std::string> parts = BreakWord(word, maxWidth, width);
        // The tail of a broken word becomes the current line, and the next word may still fit
        // behind it.
        line = parts.back();
        parts.pop_back();
        lines.insert(lines.end(), parts.begin(), parts.end());
    }
    lines.push_back(line);
}

} // namespace

// Splits at '\n' and drops '\r', so both line-ending styles give the same lines. The loop handles
// the piece after the last '\n' as well: "a\n" yields "a" and an empty line, and an empty text
// yields one empty line, so the result has at least one entry.
std::vector<std::string> WrapMessageText(const std::string& utf8, int maxWidth,
                                         const TextWidthFunction& width)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (true) {
        size_t end = utf8.find('\n', start);
        std::string paragraph =
            utf8.substr(start, end == std::string::npos ? std::string::npos : end - start);
        paragraph.erase(std::remove(paragraph.begin(), paragraph.end(), '\r'), paragraph.end());
        std::replace(paragraph.begin(), paragraph.end(), '\t', ' ');
        WrapParagraph(paragraph, std::max(1, maxWidth), width, lines);
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return lines;
}

MessageBoxLayout LayoutMessageBox(const std::string& text, const std::vector<std::string>& buttonLabels,
                                  bool withIcon, const BoxRect& usable, const TextWidthFunction& width,
                                  int lineHeight)
{
    MessageBoxLayout layout;
    // At least 1, because the room for text is divided by it below.
    layout.lineHeight = std::max(1, lineHeight);
    // The buttons' row.
    std::vector<int> buttonWidths;
    int rowWidth = 0;
    for (const std::string& label : buttonLabels) {
        buttonWidths.push_back(std::max(kButtonMinWidth, width(label) + kButtonPadding));
        // The gap is counted from the second button on: two buttons of minimum width make 80 + 8 +
        // 80 = 168.
        rowWidth += buttonWidths.back() + (buttonWidths.size() > 1 ? kButtonGap : 0);
    }
    // The widest the box may be with its frame on the display, and the wrap width within it.
    const int iconSpace = withIcon ? kIconSize + kIconGap : 0;
    const int widest = std::max(1, usable.w - 2 * kBoxFrameSide);
    const int wanted = std::min(widest, std::max(usable.w * 2 / 3, kMinTextWidth + iconSpace + 2 * kMargin));
    const int boxMax = std::max(wanted, std::min(widest, rowWidth + 2 * kMargin));
    // With an icon, narrow buttons and a usable width of 1920, widest is 1904, wanted is 1280 and
    // the wrap width is 1280 - 32 - 44 = 1204. A button row wider than that raises boxMax, and the
    // text may then use the extra width.
    const int wrapWidth = std::max(1, boxMax - 2 * kMargin - iconSpace);
    layout.lines = WrapMessageText(text, wrapWidth, width);
    // Lines beyond what the display's height holds are left out; the last one shown says so.
    const int tallest = std::max(1, usable.h - kBoxFrameTop - kBoxFrameSide);
    const int textRoom = tallest - 3 * kMargin - kButtonHeight;
    // For a usable height of 1040, tallest is 1000 and textRoom 926, so 46 lines of 20 pixels fit.
    // One line is kept even where the room is negative.
    const int fitting = std::max(1, textRoom / layout.lineHeight);
    if (int(layout.lines.size()) > fitting) {
        layout.linesLeftOut = int(layout.lines.size()) - fitting;
        layout.lines.resize(size_t(fitting));
        std::string& last = layout.lines.back();
        const std::string ellipsis = "\xE2\x80\xA6";
        while (!last.empty() && width(last + ellipsis) > wrapWidth) {
            size_t cut = last.size() - 1;
            // Steps back over UTF-8 continuation bytes so that a whole character is removed, not
            // part of one.
            while (cut > 0 && (static_cast<unsigned char>(last[cut]) & 0xC0) == 0x80)
                --cut;
            last.erase(cut);
        }
        last += ellipsis;
    }
    for (const std::string& line : layout.lines)
        layout.textWidth = std::max(layout.textWidth, width(line));
    const int textHeight = int(layout.lines.size()) * layout.lineHeight;
    const int contentHeight = std::max(withIcon ? kIconSize : 0, textHeight);
    // The box shrinks to the wider of text and button row; the wrap width was just the upper
    // limit.
    layout.box.w = std::min(widest, std::max(layout.textWidth + iconSpace, rowWidth) + 2 * kMargin);
    layout.box.h = contentHeight + 3 * kMargin + kButtonHeight;
    // Centred in the usable area with its frame.
    const int outerW = layout.box.w + 2 * kBoxFrameSide, outerH = layout.box.h + kBoxFrameTop + kBoxFrameSide;
    // box is the client area, so the frame's side is added after centring the outer size: a
    // 400-pixel box on 1920 has outer width 416 and x = 752 + 8 = 760. When the box is too large,
    // the clamp to 0 pins its frame to the area's left edge.
    layout.box.x = usable.x + std::max(0, (usable.w - outerW) / 2) + kBoxFrameSide;
    layout.box.y = usable.y + std::max(0, (usable.h - outerH) / 2) + kBoxFrameTop;
    if (withIcon) layout.icon = BoxRect{kMargin, kMargin, kIconSize, kIconSize};
    layout.textX = kMargin + iconSpace;
    // Text shorter than the icon is centred beside it: one 20-pixel line next to the 32-pixel icon
    // starts at 16 + 6 = 22.
    layout.textY = kMargin + (contentHeight - textHeight) / 2;
    // Buttons right-aligned at the bottom when they fit, else shrunk evenly.
    const int buttonTop = layout.box.h - kMargin - kButtonHeight;
    int room = layout.box.w - 2 * kMargin;
    double scale = rowWidth > room && rowWidth > 0 ? double(room) / rowWidth : 1.0;
    int x = layout.box.w - kMargin;
    // Placed from the right margin leftwards; inserting at the front keeps the rectangles in label
    // order.
    for (size_t i = buttonWidths.size(); i > 0; --i) {
        const int w = std::max(1, int(buttonWidths[i - 1] * scale));
        x -= w;
        layout.buttons.insert(layout.buttons.begin(), BoxRect{x, buttonTop, w, kButtonHeight});
        x -= int(kButtonGap * scale);
    }
    return layout;
}

} // namespace plat
