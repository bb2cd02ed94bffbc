// The text control: lines, wrapping and alignment, colours, and the keys it reads.
#include "DialogTestSupport.h"

#include "tavro/NText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using dialogtest::Described;
using dialogtest::DrawnText;

// A text control of a description, drawn on a canvas; what its font drew.
struct DrawnLabel
{
    dialogtest::TestApp app;
    dialogtest::RecordingFont* font;
    dialogtest::RecordingDialog dialog{0, 0, 600, 400};
    std::shared_ptr<Kit::NText> text;

    DrawnLabel(const std::wstring& string, const std::string& attributes, const std::string& rect,
               int fontHeight = 10, int ascent = 8, int charWidth = 6, int ascentPadding = 0)
    {
        font = app.AddFont("FONT", fontHeight, ascent, charWidth);
        font->mAscentPadding = ascentPadding;
        app.AddString("TEXT", string);
        Described d("<control id=\"label\" type=\"text\" textid=\"TEXT\" " + attributes +
                    "><font name=\"FONT\"/><rect " + rect + "/></control>");
        text = dialogtest::Build<Kit::NText>(d, &dialog);
    }
    std::vector<DrawnText> Draw()
    {
        font->drawn->clear();
        auto canvas = dialogtest::Canvas(600, 400);
        dialogtest::DrawInto(*text, canvas.get(), text->mX, text->mY);
        return *font->drawn;
    }
};

std::vector<std::pair<std::wstring, int>> LinesAndX(const std::vector<DrawnText>& drawn)
{
    std::vector<std::pair<std::wstring, int>> lines;
    for (const DrawnText& d : drawn)
        lines.emplace_back(d.text, d.x);
    return lines;
}

TEST(NText, ABackslashNBetweenTwoWordsStartsASecondLine)
{
    DrawnLabel label(L"Hello\\nWorld", "", "w=\"200\" h=\"100\"");
    EXPECT_EQ(label.text->mText, L"Hello\nWorld");
    const std::vector<DrawnText> drawn = label.Draw();
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[0].text, L"Hello");
    EXPECT_EQ(drawn[1].text, L"World");
    // Baselines one font height apart, the first at the ascent.
    EXPECT_EQ(drawn[0].y, 8);
    EXPECT_EQ(drawn[1].y, 18);
}

TEST(NText, HorizontalAlignmentWrapsAndJustifies)
{
    // Two words of 99 one-pixel letters and a space: 199 pixels.
    const std::wstring first(99, L'a'), second(99, L'b');
    const std::wstring both = first + L" " + second;
    struct Case
    {
        const char* halign;
        std::vector<std::pair<std::wstring, int>> lines;
    } const cases[] = {
        // Left: wraps at 200, so the line stays whole.
        {"-1", {{both, 0}}},
        // Centred in 200.
        {"0", {{both, 0}}},
        // Right: wraps at 197 and right-justifies each line within 197.
        {"1", {{first, 98}, {second, 98}}},
        // Anything else draws nothing.
        {"2", {}},
    };
    for (const Case& c : cases) {
        DrawnLabel label(both, std::string("halign=\"") + c.halign + "\"", "w=\"200\" h=\"60\"", 10, 8, 1);
        EXPECT_EQ(LinesAndX(label.Draw()), c.lines) << c.halign;
    }
    // The text shifts move the whole block.
    DrawnLabel shifted(L"Word", "hor_text_shift=\"5\" ver_text_shift=\"7\"", "w=\"200\" h=\"60\"");
    const std::vector<DrawnText> drawn = shifted.Draw();
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].x, 5);
    EXPECT_EQ(drawn[0].y, 7 + 8);
}

TEST(NText, VerticalAlignmentMovesTheBlockByTheMeasuredHeight)
{
    // One line of a font 15 high: (40 - 15) / 2 = 12 down when centred, 25 at the bottom.
    struct Case
    {
        const char* valign;
        int baseline;
    } const cases[] = {{"-1", 12}, {"0", 12 + 12}, {"1", 12 + 25}, {"7", 12}};
    for (const Case& c : cases) {
        DrawnLabel label(L"Word", std::string("valign=\"") + c.valign + "\"", "w=\"200\" h=\"40\"", 15, 12, 6);
        const std::vector<DrawnText> drawn = label.Draw();
        ASSERT_EQ(drawn.size(), 1u) << c.valign;
        EXPECT_EQ(drawn[0].y, c.baseline) << c.valign;
    }
    // The first baseline is the ascent less the font's ascent padding.
    DrawnLabel padded(L"Word", "", "w=\"200\" h=\"40\"", 15, 12, 6, 3);
    const std::vector<DrawnText> top = padded.Draw();
    ASSERT_EQ(top.size(), 1u);
    EXPECT_EQ(top[0].y, 12 - 3);
    // Odd differences truncate toward zero: two lines (30) in 41 go down 5.
    DrawnLabel twoLines(L"A\\nB", "valign=\"0\"", "w=\"200\" h=\"41\"", 15, 12, 6);
    const std::vector<DrawnText> drawn = twoLines.Draw();
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[0].y, 12 + 5);
}

TEST(NText, WithoutATextIdItKeepsItsBoundsAndDrawsNothing)
{
    dialogtest::TestApp app;
    app.AddFont("FONT");
    dialogtest::RecordingDialog dialog(100, 50);
    Described d("<control id=\"label\" type=\"text\"><font name=\"FONT\"/><rect x=\"5\" y=\"6\" w=\"70\" h=\"20\"/>"
                "</control>");
    auto text = dialogtest::Build<Kit::NText>(d, &dialog);
    ASSERT_TRUE(text);
    EXPECT_EQ(text->GetBounds(), Kit::Rect(105, 56, 70, 20));
    EXPECT_TRUE(text->mText.empty());
    EXPECT_EQ(text->mId, "label");
    EXPECT_EQ(text->mName, "");
    EXPECT_FALSE(text->mMouseVisible);
    EXPECT_TRUE(text->mDisabled);
    auto canvas = dialogtest::Canvas(300, 200);
    dialogtest::DrawInto(*text, canvas.get(), 0, 0);
    EXPECT_TRUE(app.resources->fonts["FONT"] != nullptr);
    EXPECT_TRUE(static_cast<dialogtest::RecordingFont*>(app.resources->fonts["FONT"])->drawn->empty());
}

TEST(NText, ColourKeys)
{
    dialogtest::TestApp app;
    struct Case
    {
        const char* font;
        Kit::Color text;
        Kit::Color entry0; // alpha 0: no colour entry
    } const cases[] = {
        // The text colour is unsigned with automatic base: without "0x" the digits stop at "f".
        {"text_color=\"ff0000\"", Kit::Color(0, 0, 0, 255), Kit::Color(0, 0, 0, 0)},
        {"text_color=\"0xff0000\"", Kit::Color(255, 0, 0, 255), Kit::Color(0, 0, 0, 0)},
        {"text_color=\"0x80102030\"", Kit::Color(0x10, 0x20, 0x30, 0x80), Kit::Color(0, 0, 0, 0)},
        // The colour entries read base 16, signed: the prefix is optional, the top stops at 0x7FFFFFFF.
        {"header_color=\"ff0000\"", Kit::Color(), Kit::Color(255, 0, 0, 255)},
        {"header_color=\"0xFF000000\"", Kit::Color(), Kit::Color(255, 255, 255, 127)},
        {"header_color=\"ff0000\" lines_color=\"00ff00\"", Kit::Color(), Kit::Color(0, 255, 0, 255)},
    };
    for (const Case& c : cases) {
        Described d(std::string("<control id=\"t\" type=\"text\"><font ") + c.font + "/></control>");
        auto text = dialogtest::Build<Kit::NText>(d, nullptr);
        ASSERT_TRUE(text) << c.font;
        EXPECT_EQ(text->mTextColor.ToInt(), c.text.ToInt()) << c.font;
        if (c.entry0.mAlpha != 0) {
            ASSERT_FALSE(text->mColours.empty()) << c.font;
            EXPECT_EQ(text->mColours[0].ToInt(), c.entry0.ToInt()) << c.font;
        } else {
            EXPECT_TRUE(text->mColours.empty()) << c.font;
        }
    }
}

TEST(NText, DrawsInTheTextColourWithItsOwnAlpha)
{
    DrawnLabel label(L"Word", "", "w=\"200\" h=\"40\"");
    label.text->SetTextColor(Kit::Color(10, 20, 30, 40));
    label.text->mAlpha = 128;
    const std::vector<DrawnText> drawn = label.Draw();
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].colour.ToInt(), Kit::Color(10, 20, 30, 128).ToInt());
}

TEST(NText, APlainLabelAndItsSetters)
{
    dialogtest::TestApp app;
    dialogtest::RecordingFont* font = app.AddFont("FONT");
    Kit::NText text;
    EXPECT_FALSE(text.GetDescription());
    EXPECT_FALSE(text.mMouseVisible);
    EXPECT_TRUE(text.mDisabled);
    text.SetText(L"one\\ntwo");
    EXPECT_EQ(text.mText, L"one\ntwo");
    // No font: nothing is drawn.
    text.SetBounds(10, 10, 100, 40);
    auto canvas = dialogtest::Canvas(200, 100);
    dialogtest::DrawInto(text, canvas.get(), 10, 10);
    EXPECT_TRUE(font->drawn->empty());
    text.SetFont(font);
    dialogtest::DrawInto(text, canvas.get(), 10, 10);
    EXPECT_EQ(font->drawn->size(), 2u);
    text.MoveBy(5, -3);
    EXPECT_EQ(text.GetBounds(), Kit::Rect(15, 7, 100, 40));
}

} // namespace
