// The typed-key buffer and the cheat-code matcher.
#include "duzeze/appframework/app/TypedKeyBuffer.h"

#include "duzeze/appframework/app/AppBase.h"
#include "duzeze/appframework/app/ProgramGlobals.h"
#include "duzeze/appframework/core/Trace.h"

#include <cstring>

namespace Kit {
namespace {

// Keeps a sliding window of typed keys and compares its newest end with the current code, so wrong
// keys typed earlier don't spoil a later match. The screens feed it through TypeCheatKey, and the
// setting decides which code, if any, can match.
constexpr char kBuiltInCode[] = "QWRT47";
constexpr size_t kCodeLength = 6;

bool IsValidCode(const std::string& code)
{
    if (code.size() != kCodeLength)
        return false;
    // Other characters are refused because the matcher compares raw key codes, which equal the
    // character codes just for capitals and top-row digits.
    for (char c : code)
        if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')))
            return false;
    return true;
}

} // namespace

TypedKeyBuffer gTypedKeyBuffer;

void TypedKeyBuffer::Push(int key)
{
    ++mCount;
    if (mCount >= kCapacity) {
        mCount = kCapacity - 1;
        // Shifting down by one frees the last entry, index 19, for the new key.
        std::memmove(mEntries, mEntries + 1, kCapacity - 1);
    }
    mEntries[mCount] = uint8_t(key & 0xFF);
}

void TypedKeyBuffer::Clear()
{
    mCount = 0;
    std::memset(mEntries, 0, sizeof(mEntries));
}

bool CheckCheatKeys()
{
    const std::string& code = gTypedCheatCode;
    TypedKeyBuffer& buffer = gTypedKeyBuffer;
    if (code.size() != kCodeLength || buffer.mCount < int32_t(kCodeLength))
        return false;
    // Compares backwards from the newest key: with a count of 6, entry 6 meets code[5] and finally
    // entry 1 meets code[0].
    for (int32_t i = 1; i <= int32_t(kCodeLength); ++i)
        if (buffer.mEntries[buffer.mCount + 1 - i] != uint8_t(code[kCodeLength - size_t(i)]))
            return false;
    // After clearing, six fresh keys are needed for another match.
    buffer.Clear();
    if (gApp)
        gApp->PlaySoundResource("SND_VALLEY_HACK_STONES");
    return true;
}

bool TypeCheatKey(int key)
{
    gTypedKeyBuffer.Push(key);
    return gTypedKeyBuffer.Count() >= int32_t(kCodeLength) && CheckCheatKeys();
}

void ApplyCheatCodeSetting(const std::string& value)
{
    if (value.empty()) {
        gTypedCheatCode = kBuiltInCode;
    } else if (IsValidCode(value)) {
        gTypedCheatCode = value;
    } else {
        // An empty code fails the matcher's length test, which is what switches it off.
        gTypedCheatCode.clear();
        TraceToFile("CheatCode setting is not six capital letters or digits; the typed code is off");
    }
}

} // namespace Kit
