// The wave-out volume lives on the process mixer.
#include "platform/audio/WaveOutVolume.h"

#include "platform/audio/AudioMixer.h"

namespace plat {

uint32_t GetWaveOutVolume() { return ProcessAudioMixer().GetWaveOutVolume(); }

void SetWaveOutVolume(uint32_t volume) { ProcessAudioMixer().SetWaveOutVolume(volume); }

} // namespace plat
