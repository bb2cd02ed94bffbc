/*
 * Rewrites the string in place, pass by pass, skipping over what it has just inserted: replacing
 * "aa" by "a" in "aaaa" gives "aa" after one pass and "a" after the next.
 */
#include "tavro/ReplaceAll.h"

namespace Kit {

void ReplaceAll(std::wstring& text, const std::wstring& find, const std::wstring& replacement)
{
    if (find.empty() || find == replacement) return;
    const bool again = replacement.find(find) == std::wstring::npos;
    for (;;) {
        bool replaced = false;
        std::wstring::size_type pos = 0;
        while ((pos = text.find(find, pos)) != std::wstring::npos) {
            text.replace(pos, find.size(), replacement);
            pos += replacement.size();
            replaced = true;
        }
        if (!replaced || !again) break;
    }
}

} // namespace Kit
