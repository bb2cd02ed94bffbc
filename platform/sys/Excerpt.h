// Outside text (a line of a file, a name or a value read from content, a path from the
// environment) as a message quotes it: at most kExcerptLength characters, then "…", with control
// characters escaped, so that a message stays one short line of text whatever the input holds.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace plat {

// The most characters of the escaped text a message quotes before "…".
constexpr size_t kExcerptLength = 80;

// Control characters (U+0000 to U+001F and U+007F to U+009F) are written \t, \n, \r or \xNN; an
// escape counts as the characters it is written with. A text longer than kExcerptLength
// characters after that is cut there and U+2026 follows. Only the quoted part of the text is read.
std::wstring ExcerptWide(std::wstring_view text);
// Program text (code page 1251), the same way; the ellipsis is the code page's (0x85).
std::string ExcerptCp1251(std::string_view text);
// UTF-8 text (a line of a file read as it stands), the same way; a byte that is not part of a
// UTF-8 character is written \xNN, and the ellipsis is written in UTF-8.
std::string ExcerptUtf8(std::string_view text);

// The characters of the start of a path that a shortened quote keeps.
constexpr size_t kPathHeadLength = 20;

// A path (program text) whose start comes from outside, as the environment names the per-user
// folder: escaped as ExcerptCp1251 does, and when longer than kExcerptLength characters, its
// first kPathHeadLength characters, the ellipsis (0x85) and its end, from the first separator
// ('/' or '\\') within the last kExcerptLength - kPathHeadLength characters on, so that the quote
// still says which file it is.
std::string ExcerptPathCp1251(std::string_view path);

} // namespace plat
