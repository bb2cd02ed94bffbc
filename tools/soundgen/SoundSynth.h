// Turns a recipe into mono samples: layers of tones, noise, plucked strings, bells and events.
#pragma once

#include "SoundRecipe.h"

#include <cstdint>
#include <vector>

namespace soundgen {

constexpr int kSampleRate = 22050;

// The sound as signed 16-bit mono at kSampleRate. Loops are cross-faded so that the last sample
// runs on into the first. The result depends on nothing but the recipe.
std::vector<int16_t> Synthesize(const SoundRecipe& recipe);

} // namespace soundgen
