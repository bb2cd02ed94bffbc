// Replacing every occurrence of a text, including those that replacing makes.
#include "tavro/ReplaceAll.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ReplaceAll, ReplacesUntilNoneIsLeftWithoutLoopingForever)
{
    struct Case
    {
        const wchar_t* text;
        const wchar_t* find;
        const wchar_t* replacement;
        const wchar_t* expected;
    } const cases[] = {
        {L"aaaa", L"aa", L"a", L"a"},
        // The replacement holds what is searched: one pass only.
        {L"a", L"a", L"aa", L"aa"},
        {L"abab", L"b", L"bb", L"abbabb"},
        // An empty find, or a find equal to the replacement, changes nothing.
        {L"abc", L"", L"x", L"abc"},
        {L"abc", L"b", L"b", L"abc"},
        {L"", L"\\n", L"\n", L""},
        {L"one\\ntwo\\n", L"\\n", L"\n", L"one\ntwo\n"},
        // Occurrences made across a boundary by the first pass go in the next.
        {L"xaabb", L"ab", L"", L"x"},
        {L"no match", L"zz", L"y", L"no match"},
    };
    for (const Case& c : cases) {
        std::wstring text = c.text;
        Kit::ReplaceAll(text, c.find, c.replacement);
        EXPECT_EQ(text, c.expected) << c.text << " / " << c.find;
    }
}

} // namespace
