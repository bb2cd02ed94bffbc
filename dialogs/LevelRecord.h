// The stored result of one level: 28 bytes as they lie in the profile file.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace Kit {

// State +0, score +4, resources +8, first counter +12, second counter +16, level time +20,
// flag +24 and three bytes of padding +25, all little-endian. The padding is kept as read.
class LevelRecord
{
public:
    static constexpr size_t kSize = 28;

    // 0 not finished, 1 finished, 2 finished as expert.
    int32_t GetState() const;
    void SetState(int32_t state);
    int32_t GetScore() const;
    void SetScore(int32_t score);
    // Food, wood, gold and stone gathered; the gem count of a mini-game level.
    uint32_t GetResources() const;
    void SetResources(uint32_t value);
    // Buildings constructed; the bomb count of a mini-game level.
    uint32_t GetFirstCounter() const;
    void SetFirstCounter(uint32_t value);
    // Artefacts dug out.
    uint32_t GetSecondCounter() const;
    void SetSecondCounter(uint32_t value);
    // Milliseconds of level time played.
    uint32_t GetLevelTime() const;
    void SetLevelTime(uint32_t value);
    uint8_t GetFlag() const { return mBytes[24]; }
    void SetFlag(uint8_t flag) { mBytes[24] = flag; }

    void Clear() { mBytes.fill(0); }
    bool operator==(const LevelRecord& other) const = default;

    std::array<uint8_t, kSize> mBytes{};
};

} // namespace Kit
