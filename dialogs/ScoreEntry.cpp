// Field access of a high-score row.
#include "dialogs/ScoreEntry.h"

#include "dialogs/PlayerBytes.h"

namespace Kit {

// Reads and writes a score row's fields directly in its byte array, so the object holds nothing
// besides the stored bytes.
std::wstring ScoreEntry::GetName() const
{
    std::wstring name;
    for (size_t i = 0; i < kNameUnits; ++i) {
        const uint16_t unit = detail::GetU16(&mBytes[2 * i]);
        if (unit == 0)
            break;
        name += wchar_t(unit);
    }
    return name;
}

void ScoreEntry::SetName(const std::wstring& name)
{
    // One unit is kept for the terminator: a name of 20 units is cut to 15, and the zero goes to
    // byte 30.
    const size_t count = std::min(name.size(), kNameUnits - 1);
    for (size_t i = 0; i < count; ++i) {
        const uint32_t ch = uint32_t(name[i]);
        // A 32-bit wchar_t can exceed one unit; such a character becomes U+FFFD.
        detail::SetU16(&mBytes[2 * i], ch > 0xFFFF ? uint16_t(0xFFFD) : uint16_t(ch));
    }
    detail::SetU16(&mBytes[2 * count], 0);
}

int32_t ScoreEntry::GetScore() const { return detail::GetI32(&mBytes[32]); }
void ScoreEntry::SetScore(int32_t score) { detail::SetI32(&mBytes[32], score); }
uint32_t ScoreEntry::GetValue() const { return detail::GetU32(&mBytes[36]); }
void ScoreEntry::SetValue(uint32_t value) { detail::SetU32(&mBytes[36], value); }

} // namespace Kit
