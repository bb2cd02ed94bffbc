// Renders a score with a few synthesised instruments (pad, plucked string, bell, lead, bass and
// drums) to 44100 Hz stereo, normalised well below full scale. Depends on nothing but the score.
#pragma once

#include "Score.h"

#include <cstdint>
#include <vector>

namespace musicgen {

constexpr int kRate = 44100;

// Interleaved left/right samples.
std::vector<int16_t> RenderSong(const Score& score);

} // namespace musicgen
