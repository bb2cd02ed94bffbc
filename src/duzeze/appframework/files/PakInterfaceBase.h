// The file layer every content file is read through: packed files first, then the disk.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct PakFileHandle;
struct PakFindData;

// File attribute bits reported by the find operations.
inline constexpr uint32_t kPakAttributeDirectory = 0x10;
inline constexpr uint32_t kPakAttributeNormal = 0x80;

// One result of FindFirstFile / FindNextFile. Times are FILETIMEs (100-ns intervals since 1601).
struct PakFindInfo
{
    uint32_t attributes = 0;
    uint64_t creationTime = 0;
    uint64_t lastAccessTime = 0;
    uint64_t lastWriteTime = 0;
    uint32_t fileSizeHigh = 0;
    uint32_t fileSizeLow = 0;
    std::string fileName; // without its folder
};

// C-stdio-like operations on handles that stand for a packed file or a real one. A null handle is
// answered with the operation's failure value.
class PakInterfaceBase
{
public:
    virtual ~PakInterfaceBase() = default;

    // Modes "r", "rb" and "rt" look in the archives first; any other mode opens the disk file.
    // Null when the file cannot be opened.
    virtual PakFileHandle* FOpen(const std::string& name, const std::string& mode) = 0;
    virtual int FClose(PakFileHandle* handle) = 0;
    // Copies a (packed or disk) file to a new disk file.
    virtual bool ExtractFile(const std::string& source, const std::string& destination) = 0;
    // origin: 0 from the start, 1 from the position, 2 from the end. Packed positions are clamped
    // to the file.
    virtual int FSeek(PakFileHandle* handle, long offset, int origin) = 0;
    virtual long FTell(PakFileHandle* handle) = 0;
    // Returns the number of whole elements read.
    virtual size_t FRead(void* buffer, size_t size, size_t count, PakFileHandle* handle) = 0;
    // The next byte (0-255), or -1 at the end. Packed files skip carriage returns here.
    virtual int FGetC(PakFileHandle* handle) = 0;
    // Steps back one byte; the next read returns the byte that stands there.
    virtual int UnGetC(int c, PakFileHandle* handle) = 0;
    // Reads a line (carriage returns of packed files dropped) with its line feed, at most n - 1
    // bytes, and terminates it. Null when the data had already ended.
    virtual char* FGetS(char* buffer, int n, PakFileHandle* handle) = 0;
    virtual int FEof(PakFileHandle* handle) = 0;

    // Lists the packed files matching the pattern (one '*'), then the disk's matches. Null when
    // nothing matches; otherwise a search to pass to FindNextFile and finally FindClose.
    virtual PakFindData* FindFirstFile(const std::string& pattern, PakFindInfo* out) = 0;
    virtual bool FindNextFile(PakFindData* search, PakFindInfo* out) = 0;
    virtual bool FindClose(PakFindData* search) = 0;
};
