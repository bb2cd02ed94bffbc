// Entry points of the DirectSound-like front ("dsound.dll" in the module table) and its test hook.
#pragma once

#include "platform/audio/IDirectSound.h"
#include "platform/audio/IDirectSoundBuffer.h"

namespace plat {

class AudioMixer;

// Opens the process's audio output (the backend the table chooses) and makes a device object on
// it. `device` must be null (the default device) and `outer` null. Fails with DSERR_NODRIVER when
// no output can be opened.
HRESULT DirectSoundCreate(const void* device, IDirectSound** object, void* outer);

// A device object on a mixer the caller owns (tests mix by hand). The mixer outlives its buffers.
HRESULT DirectSoundCreateOnMixer(AudioMixer& mixer, IDirectSound** object);

// Test hook: the next DuplicateSoundBuffer fails with this code (0 clears it).
void FailNextDuplicate(HRESULT code);

} // namespace plat
