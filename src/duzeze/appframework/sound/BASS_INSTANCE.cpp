// Binding the streaming-music library by name, its shared instance and its fatal errors.
#include "duzeze/appframework/sound/BASS_INSTANCE.h"

#include "platform/win/MessageBox.h"

#include <atomic>
#include <cstdlib>
#include <string>
#include <type_traits>

namespace Kit {

// Loads bass.dll at run time and fills a table of function pointers that music code calls through
// one shared object. AcquireBassInstance counts a user and creates the object on first use;
// ReleaseBassInstance drops a user and deletes it with the last one, so the two calls must pair
// up. The constructor looks up the entry points by name, then decides between the version 1 and
// version 2 layout. A missing library or required entry point ends the program with a message, so
// after AcquireBassInstance returns, gBassInstance is not null.
BASS_INSTANCE* gBassInstance = nullptr;

namespace detail {

std::atomic<int32_t> gBassUsers{0};

// Shows the binding's error and ends the program (code 1: it did not run to its end).
[[noreturn]] void BassBindingFailure(const std::string& text)
{
    // The message comes first because std::exit does not return. It does not unwind the stack
    // either, so a BASS_INSTANCE still under construction is not destroyed.
    plat::ShowMessageBox("Error", text, plat::MB_OK | plat::MB_ICONERROR);
    std::exit(1);
}

} // namespace detail

void CheckBassEntryPoint(plat::ModuleProc pointer, const char* name)
{
    if (!pointer)
        detail::BassBindingFailure(std::string(name) + " function not found in bass.dll");
}

BASS_INSTANCE::BASS_INSTANCE(const char* libraryName)
{
    mModule = plat::LoadModule(libraryName);
    // Without a module every pointer stays null and mVersion2 stays false. The constructor reports
    // nothing itself, so its caller has to test mModule before using the table.
    if (!mModule)
        return;
    auto find = [&](const char* name) { return plat::GetModuleProc(mModule, name); };
    // The check runs before the store. decltype(field) is a reference here, so the reference is
    // stripped to get the pointer type that the generic address is cast to.
    auto required = [&](auto& field, const char* name) {
        const plat::ModuleProc p = find(name);
        CheckBassEntryPoint(p, name);
        field = reinterpret_cast<std::remove_reference_t<decltype(field)>>(p);
    };
    // A name that is not found leaves null in the field, so users of these entries must test them
    // before calling.
    auto optional = [&](auto& field, const char* name) {
        field = reinterpret_cast<std::remove_reference_t<decltype(field)>>(find(name));
    };

    required(BASS_Init, "BASS_Init");
    required(BASS_Free, "BASS_Free");
    required(BASS_Stop, "BASS_Stop");
    required(BASS_Start, "BASS_Start");
    optional(BASS_SetGlobalVolumes, "BASS_SetGlobalVolumes");
    optional(BASS_SetVolume, "BASS_SetVolume");
    // Either volume function will do, but one must exist: BassMusicInterface::SetVolume calls
    // BASS_SetVolume untested when BASS_SetGlobalVolumes is null.
    if (!BASS_SetGlobalVolumes && !BASS_SetVolume)
        detail::BassBindingFailure("Neither BASS_SetGlobalVolumes or BASS_SetVolume found in bass.dll");
    optional(BASS_SetConfig, "BASS_SetConfig");
    optional(BASS_GetConfig, "BASS_GetConfig");
    required(BASS_GetVolume, "BASS_GetVolume");
    required(BASS_GetInfo, "BASS_GetInfo");
    required(BASS_GetVersion, "BASS_GetVersion");
    required(BASS_ChannelStop, "BASS_ChannelStop");
    required(BASS_ChannelPlay, "BASS_ChannelPlay");
    required(BASS_ChannelPause, "BASS_ChannelPause");
    required(BASS_ChannelSetAttributes, "BASS_ChannelSetAttributes");
    required(BASS_ChannelGetAttributes, "BASS_ChannelGetAttributes");
    required(BASS_ChannelSetPosition, "BASS_ChannelSetPosition");
    required(BASS_ChannelGetPosition, "BASS_ChannelGetPosition");
    required(BASS_ChannelIsActive, "BASS_ChannelIsActive");
    required(BASS_ChannelSetFlags, "BASS_ChannelSetFlags");
    required(BASS_ChannelSlideAttributes, "BASS_ChannelSlideAttributes");
    required(BASS_ChannelIsSliding, "BASS_ChannelIsSliding");
    required(BASS_ChannelGetLevel, "BASS_ChannelGetLevel");
    required(BASS_ChannelSetSync, "BASS_ChannelSetSync");
    required(BASS_ChannelRemoveSync, "BASS_ChannelRemoveSync");
    required(BASS_ChannelGetData, "BASS_ChannelGetData");
    required(BASS_FXSetParameters, "BASS_FXSetParameters");
    required(BASS_FXGetParameters, "BASS_FXGetParameters");
    required(BASS_ChannelSetFX, "BASS_ChannelSetFX");
    required(BASS_ChannelRemoveFX, "BASS_ChannelRemoveFX");
    required(BASS_MusicLoad, "BASS_MusicLoad");
    required(BASS_MusicFree, "BASS_MusicFree");
    required(BASS_MusicGetAttribute, "BASS_MusicGetAttribute");
    required(BASS_MusicSetAttribute, "BASS_MusicSetAttribute");
    required(BASS_StreamCreateFile, "BASS_StreamCreateFile");
    required(BASS_StreamFree, "BASS_StreamFree");
    required(BASS_MusicGetOrders, "BASS_MusicGetOrders");
    required(BASS_MusicGetOrderPosition, "BASS_MusicGetOrderPosition");
    required(BASS_SampleLoad, "BASS_SampleLoad");
    required(BASS_SampleFree, "BASS_SampleFree");
    required(BASS_SampleSetInfo, "BASS_SampleSetInfo");
    required(BASS_SampleGetInfo, "BASS_SampleGetInfo");
    required(BASS_SampleGetChannel, "BASS_SampleGetChannel");
    required(BASS_SampleStop, "BASS_SampleStop");
    required(BASS_ErrorGetCode, "BASS_ErrorGetCode");

    // The presence of BASS_SetConfig is the version test, so this must follow its lookup above.
    mVersion2 = BASS_SetConfig != nullptr;
    if (mVersion2) {
        // Version 2 exports the same name with one more parameter. The address moves to the field
        // with the matching signature and the old field becomes null, so in version 2 only
        // BASS_Init2 may be called. BASS_MusicLoad is handled the same way.
        BASS_Init2 = reinterpret_cast<decltype(BASS_Init2)>(reinterpret_cast<plat::ModuleProc>(BASS_Init));
        BASS_Init = nullptr;
        BASS_MusicLoad2 = reinterpret_cast<decltype(BASS_MusicLoad2)>(reinterpret_cast<plat::ModuleProc>(BASS_MusicLoad));
        BASS_MusicLoad = nullptr;
        optional(BASS_PluginLoad, "BASS_PluginLoad");
        optional(BASS_ChannelGetLength, "BASS_ChannelGetLength");
        optional(BASS_ChannelPreBuf, "BASS_ChannelPreBuf");
    }
}

BASS_INSTANCE::~BASS_INSTANCE()
{
    // After this the pointers in the table lead nowhere, so no call through them may follow.
    if (mModule)
        plat::FreeModule(mModule);
}

bool BASS_INSTANCE::SetAmplification(Handle handle, int amplification)
{
    BASS_MusicSetAttribute(handle, 0, uint32_t(amplification));
    return true;
}

BASS_INSTANCE::Bool BASS_INSTANCE::RestartChannel(Handle handle) { return BASS_ChannelPlay(handle, plat::BASS_TRUE); }

BASS_INSTANCE::Bool BASS_INSTANCE::ContinueChannel(Handle handle) { return BASS_ChannelPlay(handle, plat::BASS_FALSE); }

BASS_INSTANCE::Bool BASS_INSTANCE::PlayMusicFromOrder(Handle handle, int order, uint32_t flags)
{
    BASS_ChannelStop(handle);
    // The high bit marks the position as an order number and the low 16 bits hold the order. Order
    // 5 gives 0x80000005, which is negative as int32_t and widens to 0xFFFFFFFF80000005; order
    // 0x10005 is cut to 5 as well.
    const int32_t position = int32_t(0x80000000u | (uint32_t(order) & 0xFFFFu));
    BASS_ChannelSetPosition(handle, uint64_t(int64_t(position)));
    BASS_ChannelSetFlags(handle, flags);
    return BASS_ChannelPlay(handle, plat::BASS_FALSE);
}

BASS_INSTANCE::Bool BASS_INSTANCE::PlayStreamWithFlags(Handle handle, Bool restart, uint32_t flags)
{
    BASS_ChannelSetFlags(handle, flags);
    return BASS_ChannelPlay(handle, restart);
}

void AcquireBassInstance()
{
    ++detail::gBassUsers;
    if (gBassInstance)
        return;
    gBassInstance = new BASS_INSTANCE(".\\bass.dll");
    if (!gBassInstance->mModule)
        detail::BassBindingFailure("Can't find bass.dll.");
}

void ReleaseBassInstance()
{
    // Returning before the decrement keeps the count from going below zero when there is no
    // binding.
    if (!gBassInstance)
        return;
    // With two users the first release leaves 1 and keeps the library; the second reaches 0 and
    // unloads it. The null pointer lets a later AcquireBassInstance load it again.
    if (--detail::gBassUsers <= 0) {
        delete gBassInstance;
        gBassInstance = nullptr;
    }
}

} // namespace Kit
