// Field access of the profile block.
#include "dialogs/ProfileBlock.h"

#include "dialogs/PlayerBytes.h"

#include <algorithm>

namespace Kit {

// Reads and writes the profile's fields at fixed offsets directly in mBytes, so the block is
// always in its file form. Reset clears everything first and then sets the fourth flag, which the
// fill would otherwise wipe. Records are copied in and out, so a changed record must be handed
// back through SetRecord.
void ProfileBlock::Reset()
{
    mBytes.fill(0);
    fourthFlag = 1;
}

LevelRecord ProfileBlock::GetRecord(int n) const
{
    LevelRecord record;
    if (n < 0 || n >= kRecordCount)
        return record;
    // Record 2 starts at 4 + 28 * 2 = 60.
    const auto from = mBytes.begin() + std::ptrdiff_t(kRecordOffset + LevelRecord::kSize * size_t(n));
    std::copy(from, from + LevelRecord::kSize, record.mBytes.begin());
    return record;
}

void ProfileBlock::SetRecord(int n, const LevelRecord& record)
{
    if (n < 0 || n >= kRecordCount)
        return;
    std::copy(record.mBytes.begin(), record.mBytes.end(),
              mBytes.begin() + std::ptrdiff_t(kRecordOffset + LevelRecord::kSize * size_t(n)));
}

uint32_t ProfileBlock::GetFinishedCount() const { return detail::GetU32(&mBytes[kFinishedCountOffset]); }

void ProfileBlock::SetFinishedCount(uint32_t count) { detail::SetU32(&mBytes[kFinishedCountOffset], count); }

uint32_t ProfileBlock::GetExpertCount(int episode) const
{
    if (episode < 0 || episode > 3)
        return 0;
    // Counts are four bytes apart: episode 3 is at 1156 + 12 = 1168, just before the flags.
    return detail::GetU32(&mBytes[kExpertCountsOffset + 4 * size_t(episode)]);
}

void ProfileBlock::SetExpertCount(int episode, uint32_t count)
{
    if (episode < 0 || episode > 3)
        return;
    detail::SetU32(&mBytes[kExpertCountsOffset + 4 * size_t(episode)], count);
}

} // namespace Kit
