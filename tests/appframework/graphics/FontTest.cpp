/*
 * Checks what Kit::Font supplies to a derived class, using a font that overrides only
 * MeasureString, at a fixed width, and Clone.
 */
#include "duzeze/appframework/graphics/Font.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// A font that measures every character as 7 pixels and replaces nothing else.
class FixedFont : public Kit::Font
{
public:
    int32_t MeasureString(const std::wstring& text) override { return int32_t(text.size()) * 7; }
    Kit::Font* Clone() override { return new FixedFont(*this); }
};

TEST(FontInterface, DerivedMetricsFollowTheFourFields)
{
    FixedFont font;
    font.mAscent = 10;
    font.mAscentPadding = 2;
    font.mHeight = 14;
    font.mLineSpacingOffset = 3;
    // Height minus ascent, 14 - 10; the padding of 2 plays no part.
    EXPECT_EQ(font.GetDescent(), 4);
    // Height plus line spacing offset, 14 + 3.
    EXPECT_EQ(font.GetLineSpacing(), 17);

    // Clone returns a new object that the caller has to delete.
    std::unique_ptr<Kit::Font> copy(font.Clone());
    EXPECT_EQ(copy->GetAscent(), 10);
    EXPECT_EQ(copy->GetAscentPadding(), 2);
    EXPECT_EQ(copy->GetHeight(), 14);
    EXPECT_EQ(copy->GetLineSpacingOffset(), 3);
}

TEST(FontInterface, CharMeasuresGoThroughMeasureStringAndIgnoreThePreviousCharacter)
{
    FixedFont font;
    EXPECT_EQ(font.MeasureChar(L'x'), 7);
    for (wchar_t prev : {L'\0', L'a', L'W'})
        EXPECT_EQ(font.MeasureCharKerned(L'x', prev), 7);
    // The base version gives 0, although the longer line would measure 5 x 7 = 35.
    EXPECT_EQ(font.MeasureWidestLine(L"abc\ndefgh"), 0);
}

} // namespace
