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
// Why the last open of `name` (or of `name` with an extension added) refused the file that stands
// on disk under it: "it is a FIFO, not a regular file", "it holds more than ... bytes"; empty when
// it was not refused, or opened since. A reader that names a file it could not open adds this.
std::string PakOpenRefusal(const std::string& name);
// Notes (empty `reason`: forgets) why the file of that name was refused (the pak layer calls it).
void NotePakOpenRefusal(const std::string& name, const std::string& reason);
// Notes (empty: forgets) that the archive the program's content comes from is there but was left
// out, and why: "main.pak was left out: its directory has no end mark".
void NoteArchiveLeftOut(const std::string& note);
// That note, or empty. A reader that cannot find or load a file it needs adds it to its message,
// since the file would have come from the archive.
std::string ArchiveLeftOut();
int PakClose(PakFileHandle* handle);
int PakSeek(PakFileHandle* handle, long offset, int origin);
long PakTell(PakFileHandle* handle);
size_t PakRead(void* buffer, size_t size, size_t count, PakFileHandle* handle);
int PakGetC(PakFileHandle* handle);
int PakUnGetC(int c, PakFileHandle* handle);
int PakEof(PakFileHandle* handle);
