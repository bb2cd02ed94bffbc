// The table of built-in modules and its test hooks.
#include "platform/sys/ModuleTable.h"

#include "platform/audio/DirectSound.h"
#include "platform/audio/MusicModuleExports.h"
#include "platform/d3d/SoftD3D.h"
#include "platform/ddraw/DirectDraw.h"

#include <deque>
#include <mutex>
#include <strings.h>

namespace plat {

// Keeps a process-wide list of named modules and the entry points each one offers, so that a
// lookup by name needs no real library file. LoadModule returns a pointer to a record, and
// GetModuleProc searches that record's exports. The test hooks hide, edit or append records and
// never erase one, which keeps earlier handles pointing at live memory. Searches run from the
// newest record back, so an appended module shadows an older one of the same name. One mutex
// guards both the list and the exports.
struct ModuleRecord
{
    std::string name;
    std::vector<ModuleExport> exports;
    // Cleared instead of erasing the record, since handles are pointers to it.
    bool present = true;
};

namespace {

// The modules the program knows, in one list.
std::vector<ModuleExport> BuiltInExports(const std::string& module)
{
    if (module == "dsound.dll")
        return {{"DirectSoundCreate", reinterpret_cast<ModuleProc>(&DirectSoundCreate)}};
    if (module == "bass.dll")
        return BassLikeExports();
    if (module == "fmod.dll")
        return FmodLikeExports();
    if (module == "d3d8.dll") return {{"Direct3DCreate8", reinterpret_cast<ModuleProc>(&Direct3DCreate8)}};
    if (module == "ddraw.dll")
        return {{"DirectDrawCreateEx", reinterpret_cast<ModuleProc>(&DirectDrawCreateEx)},
                {"DirectDrawCreate", reinterpret_cast<ModuleProc>(&DirectDrawCreate)}};
    // A listed name without a branch above, such as "version.dll", still loads but offers no entry
    // points.
    return {};
}
// The system libraries the program checks for by name; ours are built in.
const char* const kBuiltInModules[] = {"version.dll", "ddraw.dll", "d3d8.dll", "dsound.dll", "bass.dll", "fmod.dll"};

struct Table
{
    std::mutex mutex;
    std::deque<ModuleRecord> records; // never shrinks, so handles stay valid
    Table() { AddBuiltIns(); }
    void AddBuiltIns()
    {
        for (const char* name : kBuiltInModules)
            records.push_back({name, BuiltInExports(name), true});
    }
    ModuleRecord* Find(const char* name)
    {
        // Newest first: an installed fake is found before the built-in module it stands in for.
        for (auto it = records.rbegin(); it != records.rend(); ++it)
            if (it->present && strcasecmp(it->name.c_str(), name) == 0)
                return &*it;
        return nullptr;
    }
};

Table& TheTable()
{
    // Built on first use, which also fills in the built-in modules before any lookup can run.
    static Table table;
    return table;
}

} // namespace

ModuleHandle LoadModule(const char* name)
{
    if (!name)
        return nullptr;
    // A path names the module of its last part (".\\bass.dll" is "bass.dll").
    for (const char* p = name; *p; ++p)
        if (*p == '\\' || *p == '/')
            name = p + 1;
    Table& t = TheTable();
    std::lock_guard<std::mutex> lock(t.mutex);
    return t.Find(name);
}

ModuleProc GetModuleProc(ModuleHandle module, const char* name)
{
    if (!module || !name)
        return nullptr;
    Table& t = TheTable();
    // RemoveModuleProc and ResetModules change the export lists under the same mutex.
    std::lock_guard<std::mutex> lock(t.mutex);
    for (const ModuleExport& e : module->exports)
        if (e.name == name)
            return e.proc;
    return nullptr;
}

void FreeModule(ModuleHandle) {}

void RemoveModule(const char* name)
{
    Table& t = TheTable();
    std::lock_guard<std::mutex> lock(t.mutex);
    // Repeats until no match is left. With a fake "bass.dll" installed over the built-in one,
    // hiding only the fake would bring the built-in back.
    while (ModuleRecord* r = t.Find(name))
        r->present = false;
}

void RemoveModuleProc(const char* module, const char* proc)
{
    Table& t = TheTable();
    std::lock_guard<std::mutex> lock(t.mutex);
    if (ModuleRecord* r = t.Find(module))
        std::erase_if(r->exports, [&](const ModuleExport& e) { return e.name == proc; });
}

void InstallModule(const char* name, std::vector<ModuleExport> exports)
{
    Table& t = TheTable();
    std::lock_guard<std::mutex> lock(t.mutex);
    t.records.push_back({name, std::move(exports), true});
}

void ResetModules()
{
    Table& t = TheTable();
    std::lock_guard<std::mutex> lock(t.mutex);
    // Old records stay as hidden, empty shells: a handle taken before the reset finds no entry
    // points, and LoadModule must be called again to reach the fresh records.
    for (ModuleRecord& r : t.records) {
        r.present = false;
        r.exports.clear();
    }
    t.AddBuiltIns();
}

} // namespace plat
