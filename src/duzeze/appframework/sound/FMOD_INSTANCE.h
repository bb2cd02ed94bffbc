// The run-time binding of the sample-music library ("fmod.dll"): its 30 entry points looked up by
// their decorated names, shared by every user through a use count.
#pragma once

#include "platform/audio/FmodLike.h"
#include "platform/sys/ModuleTable.h"

#include <cstdint>

namespace Kit {

class FMOD_INSTANCE
{
public:
    using Bool = plat::FmodBool;
    using Sample = plat::FmodSample;
    using Song = plat::FmodSong;
    using Stream = plat::FmodStream;

    // Loads the library and fills the table; a missing entry point ends the program.
    explicit FMOD_INSTANCE(const char* libraryName);
    virtual ~FMOD_INSTANCE();
    FMOD_INSTANCE(const FMOD_INSTANCE&) = delete;
    FMOD_INSTANCE& operator=(const FMOD_INSTANCE&) = delete;

    plat::ModuleHandle mModule = nullptr;

    Bool (*FSOUND_SetBufferSize)(int32_t milliseconds) = nullptr;
    Bool (*FSOUND_SetHWND)(plat::WindowHandle window) = nullptr;
    Bool (*FSOUND_Init)(int32_t mixRate, int32_t maxChannels, uint32_t flags) = nullptr;
    void (*FSOUND_Close)() = nullptr;
    Sample* (*FSOUND_Sample_Load)(int32_t index, const char* name, uint32_t mode, int32_t memoryLength) = nullptr;
    Sample* (*FSOUND_Sample_Alloc)(int32_t index, int32_t length, uint32_t mode, int32_t frequency, int32_t volume,
                                   int32_t pan, int32_t priority) = nullptr;
    void (*FSOUND_Sample_Free)(Sample* sample) = nullptr;
    Bool (*FSOUND_Sample_Lock)(Sample* sample, int32_t offset, int32_t length, void** part1, void** part2,
                               uint32_t* length1, uint32_t* length2) = nullptr;
    Bool (*FSOUND_Sample_Unlock)(Sample* sample, void* part1, void* part2, uint32_t length1, uint32_t length2) = nullptr;
    Bool (*FSOUND_Sample_SetLoopPoints)(Sample* sample, int32_t loopStart, int32_t loopEnd) = nullptr;
    uint32_t (*FSOUND_Sample_GetLength)(Sample* sample) = nullptr;
    Bool (*FSOUND_Sample_GetDefaults)(Sample* sample, int32_t* frequency, int32_t* volume, int32_t* pan,
                                      int32_t* priority) = nullptr;
    uint32_t (*FSOUND_Sample_GetMode)(Sample* sample) = nullptr;
    int32_t (*FSOUND_PlaySound)(int32_t channel, Sample* sample) = nullptr;
    Bool (*FSOUND_StopSound)(int32_t channel) = nullptr;
    Bool (*FSOUND_SetVolume)(int32_t channel, int32_t volume) = nullptr;
    Bool (*FSOUND_SetPaused)(int32_t channel, Bool paused) = nullptr;
    Bool (*FSOUND_SetLoopMode)(int32_t channel, uint32_t mode) = nullptr;
    Bool (*FSOUND_IsPlaying)(int32_t channel) = nullptr;
    Stream* (*FSOUND_Stream_OpenFile)(const char* name, uint32_t mode, int32_t length) = nullptr;
    Bool (*FSOUND_Stream_Close)(Stream* stream) = nullptr;
    int32_t (*FSOUND_Stream_Play)(int32_t channel, Stream* stream) = nullptr;
    Song* (*FMUSIC_LoadSong)(const char* name) = nullptr;
    Bool (*FMUSIC_PlaySong)(Song* song) = nullptr;
    Bool (*FMUSIC_StopSong)(Song* song) = nullptr;
    Bool (*FMUSIC_SetLooping)(Song* song, Bool looping) = nullptr;
    Bool (*FMUSIC_SetOrder)(Song* song, int32_t order) = nullptr;
    Bool (*FMUSIC_SetPaused)(Song* song, Bool paused) = nullptr;
    Bool (*FMUSIC_SetMasterVolume)(Song* song, int32_t volume) = nullptr;
    Bool (*FMUSIC_IsPlaying)(Song* song) = nullptr;
};

// The shared binding (null while nobody holds it).
extern FMOD_INSTANCE* gFmodInstance;

// One more user; creates the binding ("fmod.dll") on first use. A missing library shows "Can't
// find fmod.dll." and ends the program.
void AcquireFmodInstance();
// One user less; the last one deletes the binding. Nothing when there is none.
void ReleaseFmodInstance();
// Ends the program with "\"<name>\" function not found in fmod.dll" when the pointer is null.
void CheckFmodEntryPoint(plat::ModuleProc pointer, const char* name);

} // namespace Kit
