/*
 * Sends each file call to the published pak interface or, when there is none, to the C library.
 * The interface is looked up anew on every call, so a handle must be used and closed under the
 * same choice that opened it; publishing or withdrawing one while handles are open breaks that.
 * Beside this, it keeps a locked record of refused opens and of an archive left out, which readers
 * use to explain a missing file.
 */
#include "duzeze/appframework/files/PakFile.h"
#include "duzeze/appframework/core/MemoryTracker.h"

#include "duzeze/appframework/files/PakInterface.h"

#include "platform/sys/Files.h"

#include <atomic>
#include <cstdio>
#include <map>
#include <mutex>

namespace {
// Initialised at compile time, so static constructors in other files can already use it. The
// pointer is not owned: replacing it deletes nothing.
constinit std::atomic<PakInterfaceBase*> gSharedPakInterface{nullptr};
}

PakInterfaceBase* GetSharedPakInterface()
{
    // Pairs with the release store, so a thread that sees the pointer also sees everything written
    // to the object before it was published.
    return gSharedPakInterface.load(std::memory_order_acquire);
}

void SetSharedPakInterface(PakInterfaceBase* pakInterface)
{
    gSharedPakInterface.store(pakInterface, std::memory_order_release);
}

namespace {

// The files the pak layer refused, by table key, with the reason; a file that opens later is taken
// off. Kept for every thread alike: pictures are read ahead by workers, and their failures told by
// the loading thread. Beside them, why the content's archive was left out.
struct Refusals
{
    // Guards both fields below; every function that touches them takes it first.
    std::mutex lock;
    std::map<std::string, std::string> reasons;
    std::string archiveLeftOut;
};

Refusals& TheRefusals()
{
    static Refusals* refusals = new Refusals; // kept to the end: files are read until then
    return *refusals;
}

} // namespace

void NotePakOpenRefusal(const std::string& name, const std::string& reason)
{
    Refusals& refusals = TheRefusals();
    std::lock_guard<std::mutex> guard(refusals.lock);
    if (reason.empty() && refusals.reasons.empty())
        return; // every open that succeeds comes here
    // Notes and lookups both go through NormalizePath, so different spellings it brings to one
    // form share an entry.
    const std::string key = PakInterface::NormalizePath(name);
    if (reason.empty())
        refusals.reasons.erase(key);
    else
        refusals.reasons[key] = reason;
}

void NoteArchiveLeftOut(const std::string& note)
{
    Refusals& refusals = TheRefusals();
    std::lock_guard<std::mutex> guard(refusals.lock);
    // One note for the whole process: a new one replaces the last, and an empty one clears it.
    refusals.archiveLeftOut = note;
}

std::string ArchiveLeftOut()
{
    Refusals& refusals = TheRefusals();
    std::lock_guard<std::mutex> guard(refusals.lock);
    return refusals.archiveLeftOut;
}

std::string PakOpenRefusal(const std::string& name)
{
    Refusals& refusals = TheRefusals();
    std::lock_guard<std::mutex> guard(refusals.lock);
    if (refusals.reasons.empty())
        return std::string();
    const std::string key = PakInterface::NormalizePath(name);
    // The exact name wins over any name with an extension. The reason is returned as a copy, so it
    // stays valid once the lock is released.
    if (const auto it = refusals.reasons.find(key); it != refusals.reasons.end())
        return it->second;
    // The name without its extension: the first refused file of that name with one.
    for (auto it = refusals.reasons.lower_bound(key + "."); it != refusals.reasons.end(); ++it) {
        // The map is sorted, so keys that begin with the name and a dot stand together, and the
        // first one that does not ends the search.
        if (it->first.compare(0, key.size() + 1, key + ".") != 0)
            break;
        // Passes over files in a folder whose name merely begins the same way: for images\hero,
        // the key images\hero.png counts but images\hero.old\a.png does not.
        if (it->first.find('\\', key.size()) == std::string::npos)
            return it->second;
    }
    return std::string();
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
    // The handle is freed even when fclose reports an error, so it must not be closed again.
    const int result = handle->file ? std::fclose(handle->file) : 0;
    delete handle;
    return result;
}

int PakSeek(PakFileHandle* handle, long offset, int origin)
{
    if (PakInterfaceBase* pak = GetSharedPakInterface())
        return pak->FSeek(handle, offset, origin);
    // A null handle, or one without a file, counts as a failed call, here and in the functions
    // below.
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
    // The result counts whole items, not bytes: with size 4, count 10 and 22 bytes left, it is 5.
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
    // Without a file the answer is "at the end", so a loop that reads until then stops. With one,
    // the C library reports the end only after a read has tried to pass it.
    return handle && handle->file ? std::feof(handle->file) : 1;
}
