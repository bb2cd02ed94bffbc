// Something the mixer plays: a buffer or stream of one of the fronts.
#pragma once

#include <cstdint>

namespace plat {

class MixerVoice
{
public:
    virtual ~MixerVoice() = default;
    // Adds `frames` frames at the mixer's rate to `acc` (interleaved left, right), already
    // resampled and multiplied by the voice's gains. Runs with the mixer's lock held; reads no file.
    virtual void MixInto(double* acc, uint32_t frames) = 0;
};

} // namespace plat
