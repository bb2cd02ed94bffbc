// Field access of a stored level result.
#include "dialogs/LevelRecord.h"

#include "dialogs/PlayerBytes.h"

namespace Kit {

// Reads and writes the numbers directly in the record's byte array at fixed offsets. Nothing is
// cached, so a setter shows at once in the matching getter and in the bytes compared by
// operator==. An offset changed in one must change in its partner.
int32_t LevelRecord::GetState() const { return detail::GetI32(&mBytes[0]); }
void LevelRecord::SetState(int32_t state) { detail::SetI32(&mBytes[0], state); }
int32_t LevelRecord::GetScore() const { return detail::GetI32(&mBytes[4]); }
void LevelRecord::SetScore(int32_t score) { detail::SetI32(&mBytes[4], score); }
// Unsigned from here on, while state and score are signed and can hold negative values.
uint32_t LevelRecord::GetResources() const { return detail::GetU32(&mBytes[8]); }
void LevelRecord::SetResources(uint32_t value) { detail::SetU32(&mBytes[8], value); }
uint32_t LevelRecord::GetFirstCounter() const { return detail::GetU32(&mBytes[12]); }
void LevelRecord::SetFirstCounter(uint32_t value) { detail::SetU32(&mBytes[12], value); }
uint32_t LevelRecord::GetSecondCounter() const { return detail::GetU32(&mBytes[16]); }
void LevelRecord::SetSecondCounter(uint32_t value) { detail::SetU32(&mBytes[16], value); }
uint32_t LevelRecord::GetLevelTime() const { return detail::GetU32(&mBytes[20]); }
void LevelRecord::SetLevelTime(uint32_t value) { detail::SetU32(&mBytes[20], value); }

} // namespace Kit
