// The run-time binding of the streaming-music library ("bass.dll", version 1 or 2): its entry
// points looked up by name, shared by every user through a use count.
#pragma once

#include "platform/audio/BassLike.h"
#include "platform/sys/ModuleTable.h"

#include <cstdint>

namespace Kit {

class BASS_INSTANCE
{
public:
    using Bool = plat::BassBool;
    using Handle = plat::BassHandle;
    using Generic = uint32_t (*)();

    // Loads the library and fills the table; a missing required entry point ends the program.
    explicit BASS_INSTANCE(const char* libraryName);
    virtual ~BASS_INSTANCE();
    BASS_INSTANCE(const BASS_INSTANCE&) = delete;
    BASS_INSTANCE& operator=(const BASS_INSTANCE&) = delete;

    // BASS_MusicSetAttribute(handle, 0 = amplify, value); true whatever the library answers.
    bool SetAmplification(Handle handle, int amplification);
    // BASS_ChannelPlay(handle, TRUE).
    Bool RestartChannel(Handle handle);
    // BASS_ChannelPlay(handle, FALSE).
    Bool ContinueChannel(Handle handle);
    // Stop, position 0x80000000 | order (sign-widened), flags, then play without restart.
    Bool PlayMusicFromOrder(Handle handle, int order, uint32_t flags);
    // Flags, then play.
    Bool PlayStreamWithFlags(Handle handle, Bool restart, uint32_t flags);

    plat::ModuleHandle mModule = nullptr;
    bool mVersion2 = false;

    Generic BASS_GetVersion = nullptr;
    Bool (*BASS_Init)(int32_t device, uint32_t frequency, uint32_t flags, plat::WindowHandle window) = nullptr;
    Bool (*BASS_Init2)(int32_t device, uint32_t frequency, uint32_t flags, plat::WindowHandle window,
                       const void* clsid) = nullptr;
    Bool (*BASS_Free)() = nullptr;
    Bool (*BASS_Stop)() = nullptr;
    Bool (*BASS_Start)() = nullptr;
    Bool (*BASS_SetGlobalVolumes)(int32_t music, int32_t samples, int32_t streams) = nullptr;
    Bool (*BASS_SetVolume)(uint32_t volume) = nullptr;
    Generic BASS_GetVolume = nullptr;
    Generic BASS_GetInfo = nullptr;
    uint32_t (*BASS_SetConfig)(uint32_t option, uint32_t value) = nullptr;
    uint32_t (*BASS_GetConfig)(uint32_t option) = nullptr;
    Bool (*BASS_ChannelStop)(Handle handle) = nullptr;
    Bool (*BASS_ChannelPlay)(Handle handle, Bool restart) = nullptr;
    Bool (*BASS_ChannelPause)(Handle handle) = nullptr;
    Bool (*BASS_ChannelSetAttributes)(Handle handle, int32_t frequency, int32_t level, int32_t pan) = nullptr;
    Generic BASS_ChannelGetAttributes = nullptr;
    Bool (*BASS_ChannelSetPosition)(Handle handle, uint64_t position) = nullptr;
    Generic BASS_ChannelGetPosition = nullptr;
    Bool (*BASS_ChannelSetFlags)(Handle handle, uint32_t flags) = nullptr;
    uint32_t (*BASS_ChannelIsActive)(Handle handle) = nullptr;
    Generic BASS_ChannelSlideAttributes = nullptr;
    Generic BASS_ChannelIsSliding = nullptr;
    Generic BASS_ChannelGetLevel = nullptr;
    Generic BASS_ChannelSetFX = nullptr;
    Generic BASS_ChannelRemoveFX = nullptr;
    Generic BASS_ChannelGetLength = nullptr;
    Generic BASS_ChannelGetData = nullptr;
    Generic BASS_ChannelPreBuf = nullptr;
    Generic BASS_ChannelSetSync = nullptr;
    Generic BASS_ChannelRemoveSync = nullptr;
    Handle (*BASS_MusicLoad)(Bool memory, const void* file, uint32_t offset, uint32_t length, uint32_t flags) = nullptr;
    Handle (*BASS_MusicLoad2)(Bool memory, const void* file, uint32_t offset, uint32_t length, uint32_t flags,
                              uint32_t frequency) = nullptr;
    Bool (*BASS_MusicFree)(Handle handle) = nullptr;
    Handle (*BASS_StreamCreateFile)(Bool memory, const void* file, uint64_t offset, uint64_t length,
                                    uint32_t flags) = nullptr;
    Bool (*BASS_StreamFree)(Handle handle) = nullptr;
    Generic BASS_FXSetParameters = nullptr;
    Generic BASS_FXGetParameters = nullptr;
    Generic BASS_MusicGetAttribute = nullptr;
    Bool (*BASS_MusicSetAttribute)(Handle handle, uint32_t attribute, uint32_t value) = nullptr;
    Generic BASS_MusicGetOrders = nullptr;
    Generic BASS_MusicGetOrderPosition = nullptr;
    Generic BASS_PluginLoad = nullptr;
    Generic BASS_SampleLoad = nullptr;
    Generic BASS_SampleFree = nullptr;
    Generic BASS_SampleSetInfo = nullptr;
    Generic BASS_SampleGetInfo = nullptr;
    Generic BASS_SampleGetChannel = nullptr;
    Generic BASS_SampleStop = nullptr;
    int32_t (*BASS_ErrorGetCode)() = nullptr;
};

// The shared binding (null while nobody holds it) and its users.
extern BASS_INSTANCE* gBassInstance;

// One more user; creates the binding (".\bass.dll") on first use. A missing library shows "Can't
// find bass.dll." and ends the program.
void AcquireBassInstance();
// One user less; the last one deletes the binding. Nothing when there is none.
void ReleaseBassInstance();
// Ends the program with "<name> function not found in bass.dll" when the pointer is null.
void CheckBassEntryPoint(plat::ModuleProc pointer, const char* name);

} // namespace Kit
