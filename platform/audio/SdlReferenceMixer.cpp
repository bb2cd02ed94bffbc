// SDL_AudioStream conversion and SDL_MixAudioFormat, for comparison only.
#include "platform/audio/SdlReferenceMixer.h"

#include "platform/audio/AudioMixer.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

namespace plat {

// Gives a baseline mix made by SDL alone, in 16-bit stereo at the mixer's rate. Convert loops a
// voice's bytes through an SDL_AudioStream until the requested frames are filled; AddVoice runs it
// once and stores the result for MixConverted, while ConvertAndMix runs it again for every voice
// on each call. If SDL fails, the unfilled part stays silent.
std::vector<uint8_t> SdlReferenceMixer::Convert(const WaveFormat& format, const std::vector<uint8_t>& bytes,
                                                uint32_t frames)
{
    std::vector<uint8_t> out(size_t(frames) * AudioMixer::kBytesPerFrame, 0);
    SDL_AudioStream* stream =
        SDL_NewAudioStream(format.bitsPerSample == 8 ? AUDIO_U8 : AUDIO_S16LSB, uint8_t(format.channels),
                           int(format.samplesPerSec), AUDIO_S16SYS, 2, int(AudioMixer::kRate));
    if (!stream)
        return out;
    // Enough whole passes of the voice (it loops) to fill the output.
    size_t got = 0;
    // A pass may yield no output yet, as the stream can hold samples back; the next pass pushes
    // them on.
    while (got < out.size()) {
        SDL_AudioStreamPut(stream, bytes.data(), int(bytes.size()));
        const int n = SDL_AudioStreamGet(stream, out.data() + got, int(out.size() - got));
        if (n < 0)
            break;
        got += size_t(n);
    }
    SDL_FreeAudioStream(stream);
    return out;
}

void SdlReferenceMixer::AddVoice(const WaveFormat& format, const std::vector<uint8_t>& bytes)
{
    // Converts one second ahead, so MixConverted adds nothing beyond that length.
    mVoices.push_back({format, bytes, Convert(format, bytes, AudioMixer::kRate)});
}

void SdlReferenceMixer::MixConverted(int16_t* out, uint32_t frames) const
{
    const uint32_t bytes = frames * AudioMixer::kBytesPerFrame;
    // SDL_MixAudioFormat adds to what is already there and clips, so the output must start as
    // silence.
    std::memset(out, 0, bytes);
    for (const Voice& v : mVoices)
        SDL_MixAudioFormat(reinterpret_cast<Uint8*>(out), v.converted.data(), AUDIO_S16SYS,
                           std::min<uint32_t>(bytes, uint32_t(v.converted.size())), SDL_MIX_MAXVOLUME);
}

void SdlReferenceMixer::ConvertAndMix(int16_t* out, uint32_t frames) const
{
    const uint32_t bytes = frames * AudioMixer::kBytesPerFrame;
    std::memset(out, 0, bytes);
    for (const Voice& v : mVoices) {
        const auto converted = Convert(v.format, v.bytes, frames);
        SDL_MixAudioFormat(reinterpret_cast<Uint8*>(out), converted.data(), AUDIO_S16SYS, bytes,
                           SDL_MIX_MAXVOLUME);
    }
}

} // namespace plat
