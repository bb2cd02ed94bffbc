// One sound buffer of the DirectSound-like front: a primary buffer (the output format) or a static
// buffer of PCM samples that plays through the mixer.
#pragma once

#include "platform/audio/DirectSoundTypes.h"

namespace plat {

class IDirectSoundBuffer
{
public:
    virtual uint32_t AddRef() = 0;
    // Drops one reference and returns how many remain; the last one stops and frees the buffer.
    virtual uint32_t Release() = 0;

    // Copies the format; with a null record only writes the size needed. Sizes are in bytes.
    virtual HRESULT GetFormat(WaveFormat* format, uint32_t sizeAllocated, uint32_t* sizeWritten) = 0;
    // Primary buffers only: records the output format.
    virtual HRESULT SetFormat(const WaveFormat* format) = 0;

    // Gives the bytes from `offset` for `bytes` (the whole buffer with DSBLOCK_ENTIREBUFFER) in one
    // or two parts (the second when the block wraps past the end). A locked block plays as silence.
    virtual HRESULT Lock(uint32_t offset, uint32_t bytes, void** part1, uint32_t* bytes1, void** part2,
                         uint32_t* bytes2, uint32_t flags) = 0;
    virtual HRESULT Unlock(void* part1, uint32_t bytes1, void* part2, uint32_t bytes2) = 0;

    // Starts at the current position; DSBPLAY_LOOPING repeats. The first two arguments must be 0.
    virtual HRESULT Play(uint32_t reserved, uint32_t priority, uint32_t flags) = 0;
    // Stops and keeps the position.
    virtual HRESULT Stop() = 0;
    virtual HRESULT GetStatus(uint32_t* status) = 0;
    // Positions in bytes from the start.
    virtual HRESULT SetCurrentPosition(uint32_t position) = 0;
    virtual HRESULT GetCurrentPosition(uint32_t* play, uint32_t* write) = 0;

    // -10000 (silence) to 0, hundredths of a decibel.
    virtual HRESULT SetVolume(int32_t volume) = 0;
    virtual HRESULT GetVolume(int32_t* volume) = 0;
    // -10000 (left only) to 10000 (right only).
    virtual HRESULT SetPan(int32_t pan) = 0;
    virtual HRESULT GetPan(int32_t* pan) = 0;
    // Playback rate in Hz, 100 to 100000.
    virtual HRESULT SetFrequency(uint32_t frequency) = 0;
    virtual HRESULT GetFrequency(uint32_t* frequency) = 0;

protected:
    virtual ~IDirectSoundBuffer() = default;
};

} // namespace plat
