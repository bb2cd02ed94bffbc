// The name tables of "bass.dll" and "fmod.dll".
#include "platform/audio/MusicModuleExports.h"

#include "platform/audio/BassLike.h"
#include "platform/audio/FmodLike.h"

namespace plat {
namespace detail {

// The entry points the program looks up but never calls.
uint32_t BassStub() { return 0; }

// F is deduced as the whole function type, so one template takes every signature, and the cast
// then drops it. Nothing checks the type afterwards: a pointer taken from the table must be cast
// back to the function's real type before the call, so a signature changed in a front has to be
// changed at its callers too.
template <class F> ModuleProc Proc(F* f) { return reinterpret_cast<ModuleProc>(f); }

} // namespace detail

// Builds a new vector on each call from two groups: 20 names bound to their own functions, then 28
// that share one stub, which makes 48.
std::vector<ModuleExport> BassLikeExports()
{
    using detail::Proc;
    // These names are undecorated, unlike those of the other table. The text and the function are
    // paired by hand, so a renamed function still compiles with its old string and the lookup name
    // stays as it was.
    std::vector<ModuleExport> e = {
        {"BASS_Init", Proc(&BASS_Init)},
        {"BASS_Free", Proc(&BASS_Free)},
        {"BASS_Stop", Proc(&BASS_Stop)},
        {"BASS_Start", Proc(&BASS_Start)},
        {"BASS_SetGlobalVolumes", Proc(&BASS_SetGlobalVolumes)},
        {"BASS_SetConfig", Proc(&BASS_SetConfig)},
        {"BASS_GetConfig", Proc(&BASS_GetConfig)},
        {"BASS_ChannelStop", Proc(&BASS_ChannelStop)},
        {"BASS_ChannelPlay", Proc(&BASS_ChannelPlay)},
        {"BASS_ChannelPause", Proc(&BASS_ChannelPause)},
        {"BASS_ChannelSetAttributes", Proc(&BASS_ChannelSetAttributes)},
        {"BASS_ChannelSetPosition", Proc(&BASS_ChannelSetPosition)},
        {"BASS_ChannelSetFlags", Proc(&BASS_ChannelSetFlags)},
        {"BASS_ChannelIsActive", Proc(&BASS_ChannelIsActive)},
        {"BASS_MusicLoad", Proc(&BASS_MusicLoad)},
        {"BASS_MusicFree", Proc(&BASS_MusicFree)},
        {"BASS_MusicSetAttribute", Proc(&BASS_MusicSetAttribute)},
        {"BASS_StreamCreateFile", Proc(&BASS_StreamCreateFile)},
        {"BASS_StreamFree", Proc(&BASS_StreamFree)},
        {"BASS_ErrorGetCode", Proc(&BASS_ErrorGetCode)},
    };
    // All these names get the same address, so their pointers cannot be told apart. To give one a
    // real body, take it out of this list and add a row above; left in both places, the name would
    // be in the table twice. The strings are literals, so the pointers to them outlast the loop.
    for (const char* name :
         {"BASS_SetVolume", "BASS_GetVolume", "BASS_GetInfo", "BASS_GetVersion", "BASS_ChannelGetAttributes",
          "BASS_ChannelGetPosition", "BASS_ChannelSlideAttributes", "BASS_ChannelIsSliding", "BASS_ChannelGetLevel",
          "BASS_ChannelSetSync", "BASS_ChannelRemoveSync", "BASS_ChannelGetData", "BASS_FXSetParameters",
          "BASS_FXGetParameters", "BASS_ChannelSetFX", "BASS_ChannelRemoveFX", "BASS_MusicGetAttribute",
          "BASS_MusicGetOrders", "BASS_MusicGetOrderPosition", "BASS_SampleLoad", "BASS_SampleFree",
          "BASS_SampleSetInfo", "BASS_SampleGetInfo", "BASS_SampleGetChannel", "BASS_SampleStop",
          "BASS_PluginLoad", "BASS_ChannelGetLength", "BASS_ChannelPreBuf"})
        e.push_back({name, Proc(&detail::BassStub)});
    return e;
}

// Unlike the other table, every row here has a function of its own, the stream and song entries
// included.
std::vector<ModuleExport> FmodLikeExports()
{
    using detail::Proc;
    // The names follow the 32-bit stdcall form: a leading underscore, then @ and the bytes of
    // arguments, four for each integer or pointer. FSOUND_Init takes three, so @12;
    // FSOUND_Sample_Alloc takes seven, so @28. The suffix is plain text and does not follow the
    // declaration when a parameter is added or removed.
    return {
        {"_FSOUND_SetBufferSize@4", Proc(&FSOUND_SetBufferSize)},
        {"_FSOUND_SetHWND@4", Proc(&FSOUND_SetHWND)},
        {"_FSOUND_Init@12", Proc(&FSOUND_Init)},
        {"_FSOUND_Close@0", Proc(&FSOUND_Close)},
        {"_FSOUND_Sample_Load@16", Proc(&FSOUND_Sample_Load)},
        {"_FSOUND_Sample_Alloc@28", Proc(&FSOUND_Sample_Alloc)},
        {"_FSOUND_Sample_Free@4", Proc(&FSOUND_Sample_Free)},
        {"_FSOUND_Sample_Lock@28", Proc(&FSOUND_Sample_Lock)},
        {"_FSOUND_Sample_Unlock@20", Proc(&FSOUND_Sample_Unlock)},
        {"_FSOUND_Sample_SetLoopPoints@12", Proc(&FSOUND_Sample_SetLoopPoints)},
        {"_FSOUND_Sample_GetLength@4", Proc(&FSOUND_Sample_GetLength)},
        {"_FSOUND_Sample_GetDefaults@20", Proc(&FSOUND_Sample_GetDefaults)},
        {"_FSOUND_Sample_GetMode@4", Proc(&FSOUND_Sample_GetMode)},
        {"_FSOUND_PlaySound@8", Proc(&FSOUND_PlaySound)},
        {"_FSOUND_StopSound@4", Proc(&FSOUND_StopSound)},
        {"_FSOUND_SetVolume@8", Proc(&FSOUND_SetVolume)},
        {"_FSOUND_SetPaused@8", Proc(&FSOUND_SetPaused)},
        {"_FSOUND_SetLoopMode@8", Proc(&FSOUND_SetLoopMode)},
        {"_FSOUND_IsPlaying@4", Proc(&FSOUND_IsPlaying)},
        {"_FSOUND_Stream_OpenFile@12", Proc(&FSOUND_Stream_OpenFile)},
        {"_FSOUND_Stream_Close@4", Proc(&FSOUND_Stream_Close)},
        {"_FSOUND_Stream_Play@8", Proc(&FSOUND_Stream_Play)},
        {"_FMUSIC_LoadSong@4", Proc(&FMUSIC_LoadSong)},
        {"_FMUSIC_PlaySong@4", Proc(&FMUSIC_PlaySong)},
        {"_FMUSIC_StopSong@4", Proc(&FMUSIC_StopSong)},
        {"_FMUSIC_SetLooping@8", Proc(&FMUSIC_SetLooping)},
        {"_FMUSIC_SetOrder@8", Proc(&FMUSIC_SetOrder)},
        {"_FMUSIC_SetPaused@8", Proc(&FMUSIC_SetPaused)},
        {"_FMUSIC_SetMasterVolume@8", Proc(&FMUSIC_SetMasterVolume)},
        {"_FMUSIC_IsPlaying@4", Proc(&FMUSIC_IsPlaying)},
    };
}

} // namespace plat
