// The last keys typed on the screens that accept the cheat code, and the matcher that compares
// the newest six with the code.
#pragma once

#include <cstdint>
#include <string>

namespace Kit {

class AppBase;

// The keys typed so far (virtual-key codes, low byte). Entry [count] holds the newest key; entry
// [0] is only filled once the buffer has shifted.
class TypedKeyBuffer
{
public:
    static constexpr int32_t kCapacity = 20;

    // Counts the key and stores its low byte; at the capacity the oldest key drops out.
    void Push(int key);
    // Count 0 and every entry 0.
    void Clear();

    int32_t Count() const { return mCount; }
    uint8_t Entry(int32_t index) const { return mEntries[index]; }

private:
    friend bool CheckCheatKeys();
    uint8_t mEntries[kCapacity] = {};
    int32_t mCount = 0;
};

// The program's buffer of typed keys (lives for the whole run; only a match clears it).
extern TypedKeyBuffer gTypedKeyBuffer;

// True when the newest six keys of the buffer spell the cheat code (letters are the capital
// letters' key codes, digits the top-row digits). A match clears the buffer and plays
// "SND_VALLEY_HACK_STONES" through the application. Only asked with six keys or more; always
// false while the code is switched off.
bool CheckCheatKeys();

// What a screen's key-down handler calls: pushes the key and asks the matcher once six keys are
// in. True on a match (the caller then turns the developer mode on).
bool TypeCheatKey(int key);

// The "CheatCode" setting: empty keeps the built-in code; six capital letters or digits replace
// it; anything else switches the matcher off (and says so once in the trace file).
void ApplyCheatCodeSetting(const std::string& value);

} // namespace Kit
