#include "duzeze/appframework/files/PakFile.h"
#include "duzeze/appframework/core/MemoryTracker.h"

#include "duzeze/appframework/files/PakInterface.h"

#include "platform/sys/Files.h"

#include <atomic>
#include <cstdio>

namespace {
constinit std::atomic<PakInterfaceBase*> gSharedPakInterface{nullptr};
}

PakInterfaceBase* GetSharedPakInterface()
{
    return gSharedPakInterface.load(std::memory_order_acquire);
}

void SetSharedPakInterface(PakInterfaceBase* pakInterface)
{
    gSharedPakInterface.store(pakInterface, std::memory_order_release);
}

PakFileHandle* PakOpen(const std::string& name, const std::string& mode)
{
    if (PakInterfaceBase* pak = GetSharedPakInterface())
        return pak->FOpen(name, mode);
    FILE* f = plat::OpenFile(name, mode.c_str());
    if (!f)
        return nullptr;
    auto* handle = KIT_NEW PakFileHandle;
    handle->file = f;
    return handle;
}

int PakClose(PakFileHandle* handle)
{
    if (PakInterfaceBase* pak = GetSharedPakInterface())
        return pak->FClose(handle);
    if (!handle)
        return -1;
    const int result = handle->file ? std::fclose(handle->file) : 0;
    delete handle;
    return result;
}

int PakSeek(PakFileHandle* handle, long offset, int origin)
{
    if (PakInterfaceBase* pak = GetSharedPakInterface())
        return pak->FSeek(handle, offset, origin);
    return handle && handle->file ? std::fseek(handle->file, offset, origin) : -1;
}

long PakTell(PakFileHandle* handle)
{
    if (PakInterfaceBase* pak = GetSharedPakInterface())
        return pak->FTell(handle);
    return handle && handle->file ? std::ftell(handle->file) : -1;
}

size_t PakRead(void* buffer, size_t size, size_t count, PakFileHandle* handle)
{
    if (PakInterfaceBase* pak = GetSharedPakInterface())
        return pak->FRead(buffer, size, count, handle);
    return handle && handle->file ? std::fread(buffer, size, count, handle->file) : 0;
}

int PakGetC(PakFileHandle* handle)
{
    if (PakInterfaceBase* pak = GetSharedPakInterface())
        return pak->FGetC(handle);
    return handle && handle->file ? std::fgetc(handle->file) : -1;
}

int PakUnGetC(int c, PakFileHandle* handle)
{
    if (PakInterfaceBase* pak = GetSharedPakInterface())
        return pak->UnGetC(c, handle);
    return handle && handle->file ? std::ungetc(c, handle->file) : -1;
}

int PakEof(PakFileHandle* handle)
{
    if (PakInterfaceBase* pak = GetSharedPakInterface())
        return pak->FEof(handle);
    return handle && handle->file ? std::feof(handle->file) : 1;
}
