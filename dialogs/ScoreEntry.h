// One row of the high-score table: 172 bytes as they lie in "scores.dat".
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace Kit {

// Name +0 (16 UTF-16LE units, zero-terminated), score +32, value +36, default flag +40, reserved
// +41 (128 bytes), padding +169 (3 bytes). Bytes that are not written stay as they were.
class ScoreEntry
{
public:
    static constexpr size_t kSize = 172;
    static constexpr size_t kNameUnits = 16;

    // The units up to the terminator, or all 16 when there is none.
    std::wstring GetName() const;
    // At most 15 units and a terminator; the units after the terminator keep what they held.
    void SetName(const std::wstring& name);
    int32_t GetScore() const;
    void SetScore(int32_t score);
    uint32_t GetValue() const;
    void SetValue(uint32_t value);
    // 1 for a built-in entry, 0 for a player's.
    uint8_t GetDefaultFlag() const { return mBytes[40]; }
    void SetDefaultFlag(uint8_t flag) { mBytes[40] = flag; }

    void Clear() { mBytes.fill(0); }
    bool operator==(const ScoreEntry& other) const = default;

    std::array<uint8_t, kSize> mBytes{};
};

} // namespace Kit
