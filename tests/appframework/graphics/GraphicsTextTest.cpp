/*
 * Checks how Kit::Graphics draws tagged and word-wrapped text, using a font that records the
 * pieces it is given and paints nothing. Graphics takes widths and line metrics from the font,
 * splits the text at colour tags and line ends, and passes the pieces to DrawText, which stores
 * text, place, colour and clip. Widths are mostly 10 per character, so the expected places can be
 * worked out by hand. The fixture joins this font to a blank 400 x 300 image, which gives the
 * context a clip to work with.
 */
#include "duzeze/appframework/graphics/Font.h"
#include "duzeze/appframework/graphics/Graphics.h"
#include "duzeze/appframework/graphics/MemoryImage.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using Kit::Color;
using Kit::Graphics;
using Kit::Rect;

struct DrawCall
{
    std::wstring text;
    int32_t x, y;
    uint32_t color; // 0xAARRGGBB
    Rect clip;      // the Graphics' clip at the time
};

// Every character is 10 pixels wide unless listed; ascent 10, padding 2, height 14, line
// spacing offset 3 (so descent 4 and line spacing 17). Draws are recorded.
class RecordingFont : public Kit::Font
{
public:
    std::vector<DrawCall> draws;
    std::map<wchar_t, int32_t> widths;

    RecordingFont()
    {
        mAscent = 10;
        mAscentPadding = 2;
        mHeight = 14;
        mLineSpacingOffset = 3;
    }
    int32_t MeasureString(const std::wstring& text) override
    {
        // Carets and hex digits count like other characters here, so a tag takes no width only if
        // Graphics removes it before measuring.
        int32_t w = 0;
        for (wchar_t c : text)
            w += widths.count(c) ? widths[c] : 10;
        return w;
    }
    void DrawText(Graphics* g, int32_t x, int32_t y, const std::wstring& text, const Color& color,
                  const Rect&) override
    {
        // Empty pieces are not recorded, so the expected lists need no entry for an empty line or
        // for the nothing before a leading tag.
        if (!text.empty())
            draws.push_back({text, x, y, color.ToInt(), g->GetClipRect()});
    }
    // The copy takes the recorded draws and the width table along.
    Font* Clone() override { return new RecordingFont(*this); }

    std::vector<std::wstring> Texts() const
    {
        std::vector<std::wstring> out;
        for (const DrawCall& d : draws)
            out.push_back(d.text);
        return out;
    }
};

class TextDraw : public ::testing::Test
{
protected:
    Kit::MemoryImage dest;
    RecordingFont font;
    Graphics g{nullptr};
    const Color start{10, 20, 30, 200};

    // This initializer replaces the nullptr default of g. It relies on dest being declared before
    // g: MakeDest uses dest, which must already be constructed.
    TextDraw() : g(MakeDest())
    {
        g.SetFont(&font);
        g.SetColor(start);
    }
    Kit::Image* MakeDest()
    {
        dest.CreateBlank(400, 300);
        return &dest;
    }
};

TEST_F(TextDraw, ColourTagSwitchesColourAndStaysSet)
{
    // Only A and B count, 2 x 10. The tag adds no width, which also puts B at 5 + 10 = 15.
    EXPECT_EQ(g.DrawTaggedString(L"A^FF0000^B", 5, 40, 0, -1), 20);
    ASSERT_EQ(font.draws.size(), 2u);
    EXPECT_EQ(font.draws[0].text, L"A");
    EXPECT_EQ(font.draws[0].x, 5);
    EXPECT_EQ(font.draws[0].color, start.ToInt());
    EXPECT_EQ(font.draws[1].text, L"B");
    EXPECT_EQ(font.draws[1].x, 15);
    // Red with the alpha of the moment.
    EXPECT_EQ(font.draws[1].color, Color(255, 0, 0, 200).ToInt());
    EXPECT_EQ(g.GetColor().ToInt(), Color(255, 0, 0, 200).ToInt());
}

struct TagCase
{
    const char* name;
    std::wstring text;
    std::vector<std::wstring> drawn;
    uint32_t lastColor;
};

void PrintTo(const TagCase& c, std::ostream* os)
{
    *os << c.name;
}

class TextDrawTags : public TextDraw, public ::testing::WithParamInterface<TagCase>
{
};

TEST_P(TextDrawTags, AreInterpreted)
{
    const TagCase& c = GetParam();
    g.DrawTaggedString(c.text, 0, 40, 0, -1);
    EXPECT_EQ(font.Texts(), c.drawn);
    // Has to stop the test, because back() below must not be called on an empty vector.
    ASSERT_FALSE(font.draws.empty());
    EXPECT_EQ(font.draws.back().color, c.lastColor);
}

// Each expected alpha is the 200 of the starting colour, because a tag sets red, green and blue
// only.
INSTANTIATE_TEST_SUITE_P(
    Markup, TextDrawTags,
    ::testing::Values(
        // The tag does not fit: it and the rest are dropped.
        TagCase{"ShortTag", L"A^12", {L"A"}, Color(10, 20, 30, 200).ToInt()},
        // Characters that are not hex digits count as 0.
        TagCase{"NotHex", L"^zzzzzz^X", {L"X"}, Color(0, 0, 0, 200).ToInt()},
        TagCase{"OldColour", L"^00FF00^A^oldclr^B", {L"A", L"B"}, Color(10, 20, 30, 200).ToInt()},
        // A tag starting with o that is not oldclr is read as hex: 0 then 0xC0FF0.
        TagCase{"NotOldColour", L"^oC0FF0^A", {L"A"}, Color(0x0C, 0x0F, 0xF0, 200).ToInt()},
        TagCase{"DoubledCaret", L"a^^b", {L"a^b"}, Color(10, 20, 30, 200).ToInt()}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TextDraw, TagsOffDrawCaretsAsCharacters)
{
    g.mWriteColoredString = false;
    // With tags off all eight characters are measured and drawn as one piece.
    EXPECT_EQ(g.DrawTaggedString(L"^FF0000^", 0, 40, 0, -1), 80);
    EXPECT_EQ(font.Texts(), std::vector<std::wstring>{L"^FF0000^"});
    EXPECT_EQ(g.GetColor().ToInt(), start.ToInt());
}

TEST_F(TextDraw, OldColourArgumentIsWhatOldclrRestores)
{
    // The last argument replaces the colour that ^oldclr^ would otherwise go back to. Its top byte
    // is 0, yet the text is drawn with the current alpha of 200.
    g.DrawTaggedString(L"^oldclr^A", 0, 40, 0, -1, true, 0, -1, 0x00123456);
    ASSERT_EQ(font.draws.size(), 1u);
    EXPECT_EQ(font.draws[0].color, Color(0x12, 0x34, 0x56, 200).ToInt());
}

TEST_F(TextDraw, JustificationPlacesTheMeasuredText)
{
    // An odd width makes the rounding visible: 100 - 51 = 49, and half of that is cut to 24.
    font.widths[L'W'] = 51;
    g.DrawTaggedString(L"W", 7, 40, 100, 0);
    g.DrawTaggedString(L"W", 7, 40, 100, 1);
    // 5 is neither of the two values used above, and the text stays at x as with -1.
    g.DrawTaggedString(L"W", 7, 40, 100, 5);
    ASSERT_EQ(font.draws.size(), 3u);
    EXPECT_EQ(font.draws[0].x, 7 + 24); // (100 - 51) / 2
    EXPECT_EQ(font.draws[1].x, 7 + 49);
    EXPECT_EQ(font.draws[2].x, 7);
}

TEST_F(TextDraw, RangeAndMeasureOnly)
{
    // Offset 2 and length 3 select "cde". The false only turns drawing off; the width is still
    // returned.
    EXPECT_EQ(g.DrawTaggedString(L"abcdef", 0, 40, 0, -1, false, 2, 3), 30);
    EXPECT_TRUE(font.draws.empty());
    // A length past the end is cut to what is left, here the two characters from offset 4.
    EXPECT_EQ(g.DrawTaggedString(L"abcdef", 0, 40, 0, -1, true, 4, 100), 20);
    EXPECT_EQ(font.Texts(), std::vector<std::wstring>{L"ef"});
}

using WordWrap = TextDraw;

struct WrapCase
{
    const char* name;
    std::wstring text;
    int32_t width;
    std::vector<std::wstring> lines;
};

void PrintTo(const WrapCase& c, std::ostream* os)
{
    *os << c.name;
}

class WordWrapLines : public TextDraw, public ::testing::WithParamInterface<WrapCase>
{
};

TEST_P(WordWrapLines, BreakAsDescribed)
{
    const WrapCase& c = GetParam();
    // The rectangle has height 0, which does not limit the text: all lines are drawn and the
    // height they take is returned.
    const int32_t height = g.DrawWrappedText(Rect(20, 30, c.width, 0), c.text);
    EXPECT_EQ(font.Texts(), c.lines);
    // ascent - padding + descent + (lines - 1) x line spacing.
    EXPECT_EQ(height, 8 + 4 + int32_t(c.lines.size() - 1) * 17);
    for (size_t i = 0; i < font.draws.size(); ++i) {
        EXPECT_EQ(font.draws[i].x, 20);
        // The first baseline lies at the top plus ascent less padding, 30 + 10 - 2, and each
        // further one is 17 lower.
        EXPECT_EQ(font.draws[i].y, 30 + 8 + int32_t(i) * 17);
    }
}

// At width 55, "ab cd" takes 50 and fits, while the next word would pass the limit. At 25, two
// characters take 20 and a third makes 30, so a long word is cut into pairs. At 5 not even one
// character fits, but a line still takes one, or the text would never advance.
INSTANTIATE_TEST_SUITE_P(
    Texts, WordWrapLines,
    ::testing::Values(WrapCase{"LineFeedBreaks", L"ab\ncd", 100, {L"ab", L"cd"}},
                      WrapCase{"AtASpace", L"ab cd ef", 55, {L"ab cd", L"ef"}},
                      // Leading spaces after a wrap at a space are dropped...
                      WrapCase{"SpacesDroppedAfterWrap", L"abc   de", 35, {L"abc", L"de"}},
                      // ...but kept after a line feed.
                      WrapCase{"SpacesKeptAfterLineFeed", L"ab\n  cd", 100, {L"ab", L"  cd"}},
                      WrapCase{"LongWordBetweenCharacters", L"abcdef", 25, {L"ab", L"cd", L"ef"}},
                      WrapCase{"AtLeastOneCharacterPerLine", L"ab", 5, {L"a", L"b"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WordWrap, TrailingLineFeedAddsALine)
{
    EXPECT_EQ(g.DrawWrappedText(Rect(0, 0, 100, 0), L"ab"), 12);
    // The empty second line counts towards the height but is not recorded, so the list below holds
    // one "ab" from each call.
    EXPECT_EQ(g.DrawWrappedText(Rect(0, 0, 100, 0), L"ab\n"), 12 + 17);
    EXPECT_EQ(font.Texts(), (std::vector<std::wstring>{L"ab", L"ab"}));
}

TEST_F(WordWrap, MeasuredHeightDrawsNothing)
{
    // Empty text has no lines, so the formula gives 12 + (0 - 1) x 17 = -5: callers can get a
    // negative height.
    EXPECT_EQ(g.MeasureWrappedHeight(100, L""), 8 + 4 - 17);
    EXPECT_EQ(g.MeasureWrappedHeight(100, L"ab\ncd"), 8 + 4 + 17);
    // The text is 50 wide and fits on one line, so the third argument of 30 leaves the height
    // unchanged.
    EXPECT_EQ(g.MeasureWrappedHeight(100, L"ab cd", 30), 8 + 4);
    // Lines go to a context without a destination, where nothing can show.
    for (const DrawCall& d : font.draws)
        EXPECT_EQ(d.clip.mWidth * d.clip.mHeight, 0);
}

TEST_F(WordWrap, ColourIsRestoredAfterWrappedText)
{
    // The tags split one line into three pieces: "a", "b " and "c". ^oldclr^ goes back to the
    // colour that was set when the call began.
    g.DrawWrappedText(Rect(0, 0, 200, 0), L"a^FF0000^b ^oldclr^c");
    ASSERT_EQ(font.draws.size(), 3u);
    EXPECT_EQ(font.draws[1].color, Color(255, 0, 0, 200).ToInt());
    EXPECT_EQ(font.draws[2].color, start.ToInt());
    EXPECT_EQ(g.GetColor().ToInt(), start.ToInt());
}

TEST_F(WordWrap, FirstBaselineAtY)
{
    g.DrawWrappedTextAt(L"ab", 5, 60, 100);
    ASSERT_EQ(font.draws.size(), 1u);
    // Here y is the baseline itself; DrawWrappedText would have put it 8 lower, at ascent less
    // padding below the top.
    EXPECT_EQ(font.draws[0].y, 60);
}

TEST_F(WordWrap, LinesOutsideTheClipAreSkippedAfterASpaceBreak)
{
    g.SetClipRect(0, 100, 400, 50);
    // Baselines 38, 55, 72, ... in steps of 17. Lines that end at a space are drawn only from the
    // clip top to below its bottom plus one line spacing (100 to 166); the last line always is.
    g.DrawWrappedText(Rect(0, 30, 25, 0), L"aa aa aa aa aa aa aa aa aa aa");
    std::vector<int32_t> baselines;
    for (const DrawCall& d : font.draws)
        baselines.push_back(d.y);
    // 89 lies above the clip top and 174 is past 166, so both are left out, while 191 is there
    // because it is the last line.
    EXPECT_EQ(baselines, (std::vector<int32_t>{106, 123, 140, 157, 191}));
}

} // namespace
