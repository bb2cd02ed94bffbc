// The sample-music front ("fmod.dll" in the module table, its entry points under their decorated
// names): samples decoded whole from WAV PCM or Ogg Vorbis files on disk, or allocated empty,
// played on numbered channels through the process mixer. Tracker songs and streams have no
// decoder here: loading them gives null.
#pragma once

#include "platform/win/WindowMessage.h"

#include <cstdint>

namespace plat {

class AudioMixer;
struct FmodSample;
struct FmodSong;
struct FmodStream;

using FmodBool = int32_t;

// Sample modes.
constexpr uint32_t FSOUND_LOOP_OFF = 0x1;
constexpr uint32_t FSOUND_LOOP_NORMAL = 0x2;
constexpr uint32_t FSOUND_8BITS = 0x8;
constexpr uint32_t FSOUND_16BITS = 0x10;
constexpr uint32_t FSOUND_MONO = 0x20;
constexpr uint32_t FSOUND_STEREO = 0x40;
// "Any free slot or channel".
constexpr int32_t FSOUND_FREE = -1;

// The buffer length in ms and the window are kept, not used.
FmodBool FSOUND_SetBufferSize(int32_t milliseconds);
FmodBool FSOUND_SetHWND(WindowHandle window);
// Opens the process's audio output (or the mixer given to FmodLikeUseMixer).
FmodBool FSOUND_Init(int32_t mixRate, int32_t maxChannels, uint32_t flags);
// Stops every channel, frees every sample and closes the output.
void FSOUND_Close();

// Reads a WAV (PCM) or Ogg Vorbis file from disk and decodes it whole; null for anything else.
// Works before FSOUND_Init too.
FmodSample* FSOUND_Sample_Load(int32_t index, const char* name, uint32_t mode, int32_t memoryLength);
// An empty sample of `length` samples in the mode's format (16 bits and stereo unless the mode
// says 8 bits or mono).
FmodSample* FSOUND_Sample_Alloc(int32_t index, int32_t length, uint32_t mode, int32_t frequency, int32_t volume,
                                int32_t pan, int32_t priority);
void FSOUND_Sample_Free(FmodSample* sample);
// Offset and length in bytes; the second part is always null.
FmodBool FSOUND_Sample_Lock(FmodSample* sample, int32_t offset, int32_t length, void** part1, void** part2,
                            uint32_t* length1, uint32_t* length2);
FmodBool FSOUND_Sample_Unlock(FmodSample* sample, void* part1, void* part2, uint32_t length1, uint32_t length2);
// In samples; a looping sample plays on from the start once it passes the end point.
FmodBool FSOUND_Sample_SetLoopPoints(FmodSample* sample, int32_t loopStart, int32_t loopEnd);
// In samples (frames).
uint32_t FSOUND_Sample_GetLength(FmodSample* sample);
FmodBool FSOUND_Sample_GetDefaults(FmodSample* sample, int32_t* frequency, int32_t* volume, int32_t* pan,
                                   int32_t* priority);
uint32_t FSOUND_Sample_GetMode(FmodSample* sample);

// Plays the sample on that channel (FSOUND_FREE: the lowest free one) from its start, looping
// when the sample's mode says so; the channel index, -1 without output.
int32_t FSOUND_PlaySound(int32_t channel, FmodSample* sample);
FmodBool FSOUND_StopSound(int32_t channel);
// 0 to 100, linear.
FmodBool FSOUND_SetVolume(int32_t channel, int32_t volume);
FmodBool FSOUND_SetPaused(int32_t channel, FmodBool paused);
// FSOUND_LOOP_OFF or FSOUND_LOOP_NORMAL.
FmodBool FSOUND_SetLoopMode(int32_t channel, uint32_t mode);
FmodBool FSOUND_IsPlaying(int32_t channel);

FmodStream* FSOUND_Stream_OpenFile(const char* name, uint32_t mode, int32_t length);
FmodBool FSOUND_Stream_Close(FmodStream* stream);
int32_t FSOUND_Stream_Play(int32_t channel, FmodStream* stream);

FmodSong* FMUSIC_LoadSong(const char* name);
FmodBool FMUSIC_PlaySong(FmodSong* song);
FmodBool FMUSIC_StopSong(FmodSong* song);
FmodBool FMUSIC_SetLooping(FmodSong* song, FmodBool looping);
FmodBool FMUSIC_SetOrder(FmodSong* song, int32_t order);
FmodBool FMUSIC_SetPaused(FmodSong* song, FmodBool paused);
FmodBool FMUSIC_SetMasterVolume(FmodSong* song, int32_t volume);
FmodBool FMUSIC_IsPlaying(FmodSong* song);

// Test hooks: the next FSOUND_Init uses this mixer instead of the process output (null: back to
// the output); the number of samples alive.
void FmodLikeUseMixer(AudioMixer* mixer);
int FmodLikeSampleCount();

} // namespace plat
