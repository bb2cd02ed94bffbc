// Message box text is wrapped at word boundaries (a long path at its separators, a word without
// any between characters) to a width, and the laid-out box lies within the display's usable area.
#include "platform/win/MessageBoxLayout.h"

#include "tests/platform/TenPerChar.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::string WithoutSpaces(const std::string& text)
{
    std::string out;
    for (char c : text)
        if (c != ' ' && c != '\n') out += c;
    return out;
}

TEST(MessageBoxLayout, WrapsAtWordsThenPathSeparatorsThenCharacters)
{
    const struct
    {
        const char* what;
        std::string text;
        int width;
        std::vector<std::string> lines;
    } cases[] = {
        {"fits", "Save failed", 200, {"Save failed"}},
        {"at words", "one two three four five", 100, {"one two", "three four", "five"}},
        {"runs of spaces", "one   two    three", 70, {"one two", "three"}},
        {"paragraphs and an empty line", "first line\n\nsecond", 200, {"first line", "", "second"}},
        {"a path at its separators",
         "The file \"/home/someone/.local/share/Quorvale/scores.dat\" is cut short",
         160,
         {"The file", "\"/home/someone/", ".local/share/", "Quorvale/", "scores.dat\" is", "cut short"}},
        {"a path with backslashes",
         "C:\\Games\\Quorvale\\users.dat",
         110,
         {"C:\\Games\\", "Quorvale\\", "users.dat"}},
        {"a word without separators", "abcdefghijklmnop end", 60, {"abcdef", "ghijkl", "mnop", "end"}},
        {"a long part of a path",
         "/short/averyveryverylongname/x",
         100,
         {"/short/", "averyveryv", "erylongnam", "e/x"}},
        {"Cyrillic characters stay whole",
         "\xD0\x98\xD0\xB3\xD1\x80\xD0\xB0\xD0\xB9\xD1\x82\xD0\xB5",
         30,
         {"\xD0\x98\xD0\xB3\xD1\x80", "\xD0\xB0\xD0\xB9\xD1\x82", "\xD0\xB5"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<std::string> lines = plat::WrapMessageText(c.text, c.width, TenPerChar);
        EXPECT_EQ(lines, c.lines);
        std::string joined;
        for (const std::string& line : lines) {
            EXPECT_LE(TenPerChar(line), c.width) << line;
            joined += line;
        }
        // Nothing but spaces is lost.
        EXPECT_EQ(WithoutSpaces(joined), WithoutSpaces(c.text));
    }
}

// A box of any text fits its frame within the usable area of a small display, a large one, one
// offset (a second monitor) and one with a panel taken off; what does not fit in height is cut
// with an ellipsis.
TEST(MessageBoxLayout, TheBoxLiesWithinTheUsableArea)
{
    std::string path = "/home";
    for (int i = 0; i < 12; ++i)
        path += "/a-rather-long-folder-name-" + std::to_string(i);
    std::string many;
    for (int i = 0; i < 400; ++i)
        many += "word" + std::to_string(i) + " ";
    const struct
    {
        const char* what;
        std::string text;
    } texts[] = {
        {"short", "Could not save."},
        {"a long line", "The list of players " + path + "/users.dat is in use by another program (it holds " +
                            path +
                            "/users.dat.lock); nothing was written. Try again once that program has ended."},
        {"more lines than the display holds", many},
    };
    const plat::BoxRect displays[] = {
        {0, 0, 1024, 768}, {0, 0, 1920, 1080}, {1280, 0, 1024, 768}, {0, 24, 800, 576}};
    for (const auto& t : texts)
        for (const plat::BoxRect& usable : displays)
            for (const std::vector<std::string>& buttons :
                 {std::vector<std::string>{"OK"}, std::vector<std::string>{"OK", "Cancel"},
                  std::vector<std::string>{"Yes", "No", "Cancel"},
                  std::vector<std::string>{"Abort", "Retry", "Ignore"},
                  std::vector<std::string>{"A button with a long label", "No"}}) {
                SCOPED_TRACE(std::string(t.what) + " on " + std::to_string(usable.w) + "x" +
                             std::to_string(usable.h) + " with " + std::to_string(buttons.size()) +
                             " buttons");
                const plat::MessageBoxLayout layout =
                    plat::LayoutMessageBox(t.text, buttons, true, usable, TenPerChar, 18);
                const plat::BoxRect& box = layout.box;
                EXPECT_GE(box.x - plat::kBoxFrameSide, usable.x);
                EXPECT_GE(box.y - plat::kBoxFrameTop, usable.y);
                EXPECT_LE(box.x + box.w + plat::kBoxFrameSide, usable.x + usable.w);
                EXPECT_LE(box.y + box.h + plat::kBoxFrameSide, usable.y + usable.h);
                // The text and the buttons within the box.
                EXPECT_LE(layout.textX + layout.textWidth, box.w);
                EXPECT_LE(layout.textY + int(layout.lines.size()) * layout.lineHeight,
                          layout.buttons.at(0).y);
                for (const std::string& line : layout.lines)
                    EXPECT_LE(layout.textX + TenPerChar(line), box.w) << line;
                ASSERT_EQ(layout.buttons.size(), buttons.size());
                for (const plat::BoxRect& b : layout.buttons) {
                    EXPECT_GE(b.x, 0);
                    EXPECT_LE(b.x + b.w, box.w);
                    EXPECT_LE(b.y + b.h, box.h);
                }
                // Centred on the usable area, its frame with it (to a pixel where the room left
                // is odd), as long as it is smaller than the area.
                const int leftRoom = box.x - plat::kBoxFrameSide - usable.x;
                const int rightRoom = usable.x + usable.w - (box.x + box.w + plat::kBoxFrameSide);
                const int topRoom = box.y - plat::kBoxFrameTop - usable.y;
                const int bottomRoom = usable.y + usable.h - (box.y + box.h + plat::kBoxFrameSide);
                EXPECT_LE(std::abs(leftRoom - rightRoom), 1) << leftRoom << " " << rightRoom;
                EXPECT_LE(std::abs(topRoom - bottomRoom), 1) << topRoom << " " << bottomRoom;
                // The buttons left to right in the order given, in one row, apart.
                for (size_t i = 1; i < layout.buttons.size(); ++i) {
                    EXPECT_GT(layout.buttons[i].x, layout.buttons[i - 1].x + layout.buttons[i - 1].w) << i;
                    EXPECT_EQ(layout.buttons[i].y, layout.buttons[0].y);
                }
                // Each button as wide as its own label needs.
                for (size_t i = 0; i < layout.buttons.size(); ++i)
                    EXPECT_GE(layout.buttons[i].w, TenPerChar(buttons[i])) << buttons[i];
                // Wrapped to two thirds of the display at most.
                EXPECT_LE(box.w, usable.w * 2 / 3 + 40);
                if (layout.linesLeftOut > 0) {
                    EXPECT_EQ(layout.lines.back().substr(layout.lines.back().size() - 3), "\xE2\x80\xA6");
                }
            }
    EXPECT_GT(plat::LayoutMessageBox(many, {"OK"}, true, displays[0], TenPerChar, 18).linesLeftOut, 0);
}

// The width of the whole characters of a line; bytes that make no character (half of one) are
// not drawn and take no room.
int TenPerWholeChar(const std::string& utf8)
{
    int chars = 0;
    for (size_t i = 0; i < utf8.size();) {
        const unsigned char c = static_cast<unsigned char>(utf8[i]);
        const size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        bool whole = n > 0 && i + n <= utf8.size();
        for (size_t k = 1; whole && k < n; ++k)
            whole = (static_cast<unsigned char>(utf8[i + k]) & 0xC0) == 0x80;
        chars += whole;
        i += whole ? n : 1;
    }
    return chars * 10;
}

// Every character of the text whole: none counted by its first byte alone.
bool IsWholeUtf8(const std::string& s)
{
    return TenPerWholeChar(s) == TenPerChar(s);
}

// A text cut short for a low display: its last line shown ends in "…" after whole characters,
// in two-, three- and four-byte characters and in lines that end at any place of a character.
TEST(MessageBoxLayout, ATextCutShortEndsInAnEllipsisAfterWholeCharacters)
{
    const std::string letters[] = {"\xD0\x96", "\xE2\x82\xAC", "\xF0\x9F\x98\x80", "a\xD0\xAF"};
    for (const std::string& letter : letters)
        for (int wordLength = 3; wordLength <= 7; ++wordLength) {
            SCOPED_TRACE(letter + " in words of " + std::to_string(wordLength));
            std::string word;
            for (int i = 0; i < wordLength; ++i)
                word += letter;
            std::string text;
            for (int i = 0; i < 600; ++i)
                text += word + " ";
            const plat::MessageBoxLayout layout = plat::LayoutMessageBox(
                text, {"OK"}, false, plat::BoxRect{0, 0, 640, 200}, TenPerWholeChar, 18);
            ASSERT_GT(layout.linesLeftOut, 0);
            const std::string& last = layout.lines.back();
            const std::string ellipsis = "\xE2\x80\xA6";
            ASSERT_GE(last.size(), ellipsis.size());
            EXPECT_EQ(last.substr(last.size() - ellipsis.size()), ellipsis);
            const std::string kept = last.substr(0, last.size() - ellipsis.size());
            EXPECT_TRUE(IsWholeUtf8(kept)) << "half a character before the ellipsis: " << kept;
            for (const std::string& line : layout.lines)
                EXPECT_TRUE(IsWholeUtf8(line)) << line;
        }
}

} // namespace
