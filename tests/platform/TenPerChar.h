// A text width for laying out message boxes in tests: ten pixels a character, a UTF-8 sequence
// counting once.
#pragma once

#include <string>

inline int TenPerChar(const std::string& utf8)
{
    int chars = 0;
    for (unsigned char c : utf8)
        chars += (c & 0xC0) != 0x80;
    return chars * 10;
}
