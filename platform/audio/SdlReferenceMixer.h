// SDL's own conversion and mixing on a set of voices, kept beside our mixer so the audio
// benchmark can compare the two on the same input.
#pragma once

#include "platform/audio/DirectSoundTypes.h"

#include <cstdint>
#include <vector>

namespace plat {

class SdlReferenceMixer
{
public:
    // A voice of PCM bytes in the given format, to be played at the mixer's rate (stereo 44100).
    void AddVoice(const WaveFormat& format, const std::vector<uint8_t>& bytes);
    // SDL_MixAudioFormat of every voice, already converted to 44100 Hz stereo once.
    void MixConverted(int16_t* out, uint32_t frames) const;
    // Converts every voice with an SDL_AudioStream, then SDL_MixAudioFormat: the whole work.
    void ConvertAndMix(int16_t* out, uint32_t frames) const;

private:
    struct Voice
    {
        WaveFormat format;
        std::vector<uint8_t> bytes;
        std::vector<uint8_t> converted; // 44100 Hz stereo s16
    };
    static std::vector<uint8_t> Convert(const WaveFormat& format, const std::vector<uint8_t>& bytes,
                                        uint32_t frames);
    std::vector<Voice> mVoices;
};

} // namespace plat
