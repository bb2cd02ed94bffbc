// The device object of the DirectSound-like front: makes and duplicates sound buffers.
#pragma once

#include "platform/audio/DirectSoundTypes.h"
#include "platform/win/WindowMessage.h"

namespace plat {

class IDirectSoundBuffer;

class IDirectSound
{
public:
    virtual uint32_t AddRef() = 0;
    // Drops one reference and returns how many remain. Buffers made by the object stay usable.
    virtual uint32_t Release() = 0;

    // Any of the four levels is accepted; the window is not used.
    virtual HRESULT SetCooperativeLevel(WindowHandle window, uint32_t level) = 0;
    // A primary buffer (DSBCAPS_PRIMARYBUFFER, no bytes, no format) or a static PCM buffer.
    virtual HRESULT CreateSoundBuffer(const BufferDesc* desc, IDirectSoundBuffer** buffer, void* outer) = 0;
    // A new buffer sharing the samples of `source`, with its own position, status and controls.
    virtual HRESULT DuplicateSoundBuffer(IDirectSoundBuffer* source, IDirectSoundBuffer** duplicate) = 0;

protected:
    virtual ~IDirectSound() = default;
};

} // namespace plat
