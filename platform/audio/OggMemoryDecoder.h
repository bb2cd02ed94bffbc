// Decodes an Ogg Vorbis stream held in memory (the caller's bytes) to signed 16-bit interleaved
// PCM, as it is read; the integer decoder underneath.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace plat {

class OggMemoryDecoder
{
public:
    // Null when the bytes are not an Ogg Vorbis stream of one or two channels. The bytes must stay
    // valid for the decoder's life.
    static std::unique_ptr<OggMemoryDecoder> Open(const uint8_t* data, size_t size);
    ~OggMemoryDecoder();
    OggMemoryDecoder(const OggMemoryDecoder&) = delete;
    OggMemoryDecoder& operator=(const OggMemoryDecoder&) = delete;

    int Channels() const { return mChannels; }
    uint32_t Rate() const { return mRate; }
    // The length in frames; 0 when the stream does not say.
    uint64_t TotalFrames() const { return mTotalFrames; }

    // Decodes up to `frames` frames into `out`; fewer at the end of the stream or on an error.
    uint32_t Read(int16_t* out, uint32_t frames);
    // Moves to a frame; false when the stream cannot seek there.
    bool Seek(uint64_t frame);

private:
    struct State;
    OggMemoryDecoder() = default;

    std::unique_ptr<State> mState;
    int mChannels = 0;
    uint32_t mRate = 0;
    uint64_t mTotalFrames = 0;
};

} // namespace plat
