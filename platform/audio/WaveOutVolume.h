// The process's wave-out volume: the final gain on everything the process plays. The desktop's
// own volume is never touched.
#pragma once

#include <cstdint>

namespace plat {

// 0 to 65535; 65535 at start.
uint32_t GetWaveOutVolume();
// Values above 65535 are taken as 65535.
void SetWaveOutVolume(uint32_t volume);

} // namespace plat
