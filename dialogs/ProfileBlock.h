// A user's profile as it lies in the profile file after the version byte: 5,272 bytes.
#pragma once

#include "dialogs/LevelRecord.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace Kit {

// Reserved +0 (4 bytes), level record n (0 to 40) at +4 + 28n, finished-level count +1152, expert
// counts of episodes 1 to 4 at +1156, the four flags +1172 to +1175, reserved +1176 (4,096 bytes).
// Every byte, reserved or not, is kept as read and written back unchanged.
class ProfileBlock
{
public:
    static constexpr size_t kSize = 5272;
    static constexpr int kRecordCount = 41;
    static constexpr size_t kRecordOffset = 4;
    static constexpr size_t kFinishedCountOffset = 1152;
    static constexpr size_t kExpertCountsOffset = 1156;
    static constexpr size_t kFlagsOffset = 1172;

    // One flag byte of the block, read and set like a plain byte.
    class FlagByte
    {
    public:
        operator uint8_t() const { return *mByte; }
        FlagByte& operator=(uint8_t value)
        {
            *mByte = value;
            return *this;
        }
        FlagByte& operator=(const FlagByte& other) { return *this = uint8_t(other); }

    private:
        friend class ProfileBlock;
        explicit FlagByte(uint8_t* byte) : mByte(byte) {}
        FlagByte(const FlagByte&) = default;
        uint8_t* mByte;
    };

    // A new profile: every byte 0 except the fourth flag, which is 1.
    ProfileBlock() { Reset(); }
    ProfileBlock(const ProfileBlock& other) : mBytes(other.mBytes) {}
    ProfileBlock& operator=(const ProfileBlock& other)
    {
        mBytes = other.mBytes;
        return *this;
    }

    void Reset();

    // Record n (0 to 40) holds level n; record 0 is not used. Outside 0 to 40: an empty record,
    // and nothing is stored.
    LevelRecord GetRecord(int n) const;
    void SetRecord(int n, const LevelRecord& record);

    // The progress summary stored by the last update.
    uint32_t GetFinishedCount() const;
    void SetFinishedCount(uint32_t count);
    // episode: 0 to 3.
    uint32_t GetExpertCount(int episode) const;
    void SetExpertCount(int episode, uint32_t count);

    std::array<uint8_t, kSize> mBytes{};

    // 1 once a comics screen has closed.
    FlagByte comicsSeen{&mBytes[kFlagsOffset]};
    // 1 once the valley screen has shown its tutorial.
    FlagByte valleyFlag{&mBytes[kFlagsOffset + 1]};
    // 1 once the level-10 briefing has shown the mini-game tutorial.
    FlagByte miniGameTutorialShown{&mBytes[kFlagsOffset + 2]};
    // 1 in a new profile; nothing reads it.
    FlagByte fourthFlag{&mBytes[kFlagsOffset + 3]};
};

} // namespace Kit
