// The streaming-music front ("bass.dll" in the module table, version 2): streams decoded from
// memory as they play (Ogg Vorbis, PCM WAV), with levels, looping and positions, mixed by the
// process mixer. Tracker music has no decoder here: loading it gives 0.
#pragma once

#include "platform/win/WindowMessage.h"

#include <cstdint>

namespace plat {

class AudioMixer;

using BassBool = int32_t;
using BassHandle = uint32_t;

constexpr BassBool BASS_TRUE = 1;
constexpr BassBool BASS_FALSE = 0;

// Options of BASS_SetConfig.
constexpr uint32_t BASS_CONFIG_BUFFER = 0;
constexpr uint32_t BASS_CONFIG_GVOL_STREAM = 5;
constexpr uint32_t BASS_CONFIG_GVOL_MUSIC = 6;
// Channel flags.
constexpr uint32_t BASS_SAMPLE_LOOP = 4;
constexpr uint32_t BASS_MUSIC_RAMP = 0x200;
constexpr uint32_t BASS_MUSIC_POSRESET = 0x8000;
// Answers of BASS_ChannelIsActive.
constexpr uint32_t BASS_ACTIVE_STOPPED = 0;
constexpr uint32_t BASS_ACTIVE_PLAYING = 1;
constexpr uint32_t BASS_ACTIVE_PAUSED = 3;
// Error codes of BASS_ErrorGetCode.
constexpr int32_t BASS_OK = 0;
constexpr int32_t BASS_ERROR_HANDLE = 5;
constexpr int32_t BASS_ERROR_INIT = 8;
constexpr int32_t BASS_ERROR_ALREADY = 14;
constexpr int32_t BASS_ERROR_ILLPARAM = 20;
constexpr int32_t BASS_ERROR_NOTAVAIL = 37;
constexpr int32_t BASS_ERROR_FILEFORM = 41;
constexpr int32_t BASS_ERROR_DRIVER = 3;

// Opens the process's audio output (or the mixer given to BassLikeUseMixer). The device, window
// and identifier are not used.
BassBool BASS_Init(int32_t device, uint32_t frequency, uint32_t flags, WindowHandle window, const void* clsid);
// Frees every stream and closes the output.
BassBool BASS_Free();
// Stop pauses all output; Start resumes it.
BassBool BASS_Stop();
BassBool BASS_Start();
// Global levels 0 to 100 (music, samples, streams); -1 leaves one as it is.
BassBool BASS_SetGlobalVolumes(int32_t music, int32_t samples, int32_t streams);
// Options: the buffer length (kept, not used) and the global stream and music levels 0 to 100.
uint32_t BASS_SetConfig(uint32_t option, uint32_t value);
uint32_t BASS_GetConfig(uint32_t option);

// Stops and keeps the position.
BassBool BASS_ChannelStop(BassHandle handle);
// Restart TRUE plays from the start; FALSE continues (a stream that has ended starts over).
BassBool BASS_ChannelPlay(BassHandle handle, BassBool restart);
BassBool BASS_ChannelPause(BassHandle handle);
// Frequency in Hz (100 to 100000; 0 the stream's own; -1 unchanged), level 0 to 100 (-1
// unchanged), pan -100 to 100 (-101 unchanged).
BassBool BASS_ChannelSetAttributes(BassHandle handle, int32_t frequency, int32_t level, int32_t pan);
// A byte offset into the decoded 16-bit PCM.
BassBool BASS_ChannelSetPosition(BassHandle handle, uint64_t position);
// BASS_SAMPLE_LOOP loops seamlessly; other flags are kept.
BassBool BASS_ChannelSetFlags(BassHandle handle, uint32_t flags);
uint32_t BASS_ChannelIsActive(BassHandle handle);

// Tracker music: no decoder, always 0.
BassHandle BASS_MusicLoad(BassBool memory, const void* file, uint32_t offset, uint32_t length, uint32_t flags,
                          uint32_t frequency);
BassBool BASS_MusicFree(BassHandle handle);
BassBool BASS_MusicSetAttribute(BassHandle handle, uint32_t attribute, uint32_t value);

// A stream over `length` bytes of memory from `offset` (memory TRUE only); the bytes stay the
// caller's and must live until BASS_StreamFree. Ogg Vorbis and PCM WAV; anything else gives 0.
BassHandle BASS_StreamCreateFile(BassBool memory, const void* file, uint64_t offset, uint64_t length, uint32_t flags);
BassBool BASS_StreamFree(BassHandle handle);
int32_t BASS_ErrorGetCode();

// Test hooks: the next BASS_Init uses this mixer instead of the process output (null: back to
// the output); the number of streams alive.
void BassLikeUseMixer(AudioMixer* mixer);
int BassLikeStreamCount();

} // namespace plat
