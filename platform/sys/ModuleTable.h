// The built-in module table: modules the program loads by name ("dsound.dll") and the entry
// points it looks up in them, all of them our own fronts. Tests remove entries or install fakes.
#pragma once

#include <string>
#include <vector>

namespace plat {

// An entry point; cast to its real type before calling.
using ModuleProc = void (*)();
// A loaded module; null when the name is not in the table.
struct ModuleRecord;
using ModuleHandle = const ModuleRecord*;

struct ModuleExport
{
    std::string name;
    ModuleProc proc;
};

// Looks a module up by name (case-insensitive; a path names its last part); null when the table
// has none.
ModuleHandle LoadModule(const char* name);
// An entry point of a loaded module; null when it has none of that name (case-sensitive).
ModuleProc GetModuleProc(ModuleHandle module, const char* name);
// Gives a handle back (handles stay valid for the whole process).
void FreeModule(ModuleHandle module);

// Test hooks. A removed module no longer loads; a removed entry point is no longer found, also
// through handles taken before; an installed module replaces any of the same name.
void RemoveModule(const char* name);
void RemoveModuleProc(const char* module, const char* proc);
void InstallModule(const char* name, std::vector<ModuleExport> exports);
// Back to the built-in table.
void ResetModules();

} // namespace plat
