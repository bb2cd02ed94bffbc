// Message box text is wrapped at word boundaries (a long path at its separators, a word without
// any between characters) to a width, and the laid-out box lies within the display's usable area.
#include "platform/win/MessageBoxLayout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Ten pixels a character (a UTF-8 sequence counts once).
int TenPerChar(const std::string& utf8)
{
    int chars = 0;
    for (unsigned char c : utf8)
        chars += (c & 0xC0) != 0x80;
    return chars * 10;
}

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
                 {std::vector<std::string>{"OK"}, std::vector<std::string>{"Abort", "Retry", "Ignore"}}) {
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
                // Wrapped to two thirds of the display at most.
                EXPECT_LE(box.w, usable.w * 2 / 3 + 40);
                if (layout.linesLeftOut > 0) {
                    EXPECT_EQ(layout.lines.back().substr(layout.lines.back().size() - 3), "\xE2\x80\xA6");
                }
            }
    EXPECT_GT(plat::LayoutMessageBox(many, {"OK"}, true, displays[0], TenPerChar, 18).linesLeftOut, 0);
}

} // namespace
