// The file functions through which content files are read: through the published pak interface
// when there is one, else straight from the C library.
#pragma once

#include "duzeze/appframework/files/PakInterfaceBase.h"

#include <cstddef>
#include <string>

// The published interface, or null while none is published.
PakInterfaceBase* GetSharedPakInterface();
// Publishes an interface for the whole process (null withdraws it).
void SetSharedPakInterface(PakInterfaceBase* pakInterface);

PakFileHandle* PakOpen(const std::string& name, const std::string& mode);
int PakClose(PakFileHandle* handle);
int PakSeek(PakFileHandle* handle, long offset, int origin);
long PakTell(PakFileHandle* handle);
size_t PakRead(void* buffer, size_t size, size_t count, PakFileHandle* handle);
int PakGetC(PakFileHandle* handle);
int PakUnGetC(int c, PakFileHandle* handle);
int PakEof(PakFileHandle* handle);
