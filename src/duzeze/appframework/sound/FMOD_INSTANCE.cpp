// Binding the sample-music library by its decorated names, its shared instance and its fatal errors.
#include "duzeze/appframework/sound/FMOD_INSTANCE.h"

#include "platform/win/MessageBox.h"

#include <atomic>
#include <cstdlib>
#include <string>
#include <type_traits>

namespace Kit {

// Binds the sample-music library at run time and shares one table of function pointers among its
// users through a global pointer and a use count. The first acquire constructs the table, which
// loads the module and looks up the entry points by name. A missing module or entry point shows a
// message and exits, so code after a returned acquire can call through the table without null
// checks. Each acquire needs one matching release, since the last release deletes the table and
// unloads the module.
FMOD_INSTANCE* gFmodInstance = nullptr;

namespace detail {

std::atomic<int32_t> gFmodUsers{0};

[[noreturn]] void FmodBindingFailure(const std::string& text)
{
    plat::ShowMessageBox("Error", text, plat::MB_OK | plat::MB_ICONERROR);
    std::exit(1);
}

} // namespace detail

void CheckFmodEntryPoint(plat::ModuleProc pointer, const char* name)
{
    if (!pointer)
        detail::FmodBindingFailure("\"" + std::string(name) + "\" function not found in fmod.dll");
}

FMOD_INSTANCE::FMOD_INSTANCE(const char* libraryName)
{
    // A failed load only leaves mModule null here; AcquireFmodInstance tests it and ends the
    // program.
    mModule = plat::LoadModule(libraryName);
    if (!mModule)
        return;
    // The cast takes its type from the field, so the signatures declared in the header decide how
    // each entry is called.
    auto bind = [&](auto& field, const char* name) {
        const plat::ModuleProc p = plat::GetModuleProc(mModule, name);
        CheckFmodEntryPoint(p, name);
        field = reinterpret_cast<std::remove_reference_t<decltype(field)>>(p);
    };
    // The suffix is the stdcall decoration, the byte size of the arguments: FSOUND_Init takes
    // three four-byte values, hence @12.
    bind(FSOUND_SetBufferSize, "_FSOUND_SetBufferSize@4");
    bind(FSOUND_SetHWND, "_FSOUND_SetHWND@4");
    bind(FSOUND_Init, "_FSOUND_Init@12");
    bind(FSOUND_Close, "_FSOUND_Close@0");
    bind(FSOUND_Sample_Load, "_FSOUND_Sample_Load@16");
    bind(FSOUND_Sample_Alloc, "_FSOUND_Sample_Alloc@28");
    bind(FSOUND_Sample_Free, "_FSOUND_Sample_Free@4");
    bind(FSOUND_Sample_Lock, "_FSOUND_Sample_Lock@28");
    bind(FSOUND_Sample_Unlock, "_FSOUND_Sample_Unlock@20");
    bind(FSOUND_Sample_SetLoopPoints, "_FSOUND_Sample_SetLoopPoints@12");
    bind(FSOUND_Sample_GetLength, "_FSOUND_Sample_GetLength@4");
    bind(FSOUND_Sample_GetDefaults, "_FSOUND_Sample_GetDefaults@20");
    bind(FSOUND_Sample_GetMode, "_FSOUND_Sample_GetMode@4");
    bind(FSOUND_PlaySound, "_FSOUND_PlaySound@8");
    bind(FSOUND_StopSound, "_FSOUND_StopSound@4");
    bind(FSOUND_SetVolume, "_FSOUND_SetVolume@8");
    bind(FSOUND_SetPaused, "_FSOUND_SetPaused@8");
    bind(FSOUND_SetLoopMode, "_FSOUND_SetLoopMode@8");
    bind(FSOUND_IsPlaying, "_FSOUND_IsPlaying@4");
    bind(FSOUND_Stream_OpenFile, "_FSOUND_Stream_OpenFile@12");
    bind(FSOUND_Stream_Close, "_FSOUND_Stream_Close@4");
    bind(FSOUND_Stream_Play, "_FSOUND_Stream_Play@8");
    bind(FMUSIC_LoadSong, "_FMUSIC_LoadSong@4");
    bind(FMUSIC_PlaySong, "_FMUSIC_PlaySong@4");
    bind(FMUSIC_StopSong, "_FMUSIC_StopSong@4");
    bind(FMUSIC_SetLooping, "_FMUSIC_SetLooping@8");
    bind(FMUSIC_SetOrder, "_FMUSIC_SetOrder@8");
    bind(FMUSIC_SetPaused, "_FMUSIC_SetPaused@8");
    bind(FMUSIC_SetMasterVolume, "_FMUSIC_SetMasterVolume@8");
    bind(FMUSIC_IsPlaying, "_FMUSIC_IsPlaying@4");
}

FMOD_INSTANCE::~FMOD_INSTANCE()
{
    if (mModule)
        plat::FreeModule(mModule);
}

void AcquireFmodInstance()
{
    // Counted before the early return, so users who find the binding already made are counted too.
    ++detail::gFmodUsers;
    if (gFmodInstance)
        return;
    gFmodInstance = new FMOD_INSTANCE("fmod.dll");
    if (!gFmodInstance->mModule)
        detail::FmodBindingFailure("Can't find fmod.dll.");
}

void ReleaseFmodInstance()
{
    // Returning before the decrement keeps a surplus release from driving the count below zero.
    if (!gFmodInstance)
        return;
    // With two users the first release goes from 2 to 1 and keeps the table; the second reaches 0
    // and deletes it.
    if (--detail::gFmodUsers <= 0) {
        delete gFmodInstance;
        gFmodInstance = nullptr;
    }
}

} // namespace Kit
