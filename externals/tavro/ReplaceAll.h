// Replacing every occurrence of one piece of text by another.
#pragma once

#include <string>

namespace Kit {

// Replaces every occurrence of `find` in `text`, left to right; when something was replaced and
// the replacement does not itself contain `find`, repeats until none is left (so occurrences the
// replacement makes across boundaries go too). An empty find, or one equal to the replacement,
// changes nothing.
void ReplaceAll(std::wstring& text, const std::wstring& find, const std::wstring& replacement);

} // namespace Kit
