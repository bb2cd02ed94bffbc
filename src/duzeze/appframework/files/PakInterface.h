// The program's pak layer: archives held in memory, a table from normalised names to packed files,
// and the disk behind them.
#pragma once

#include "duzeze/appframework/files/PakInterfaceBase.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <list>
#include <map>
#include <string>
#include <vector>

// One archive, unscrambled, kept for the rest of the process.
struct PakCollection
{
    std::string fileName;
    std::vector<uint8_t> data;
};

// One packed file.
struct PakRecord
{
    PakCollection* collection = nullptr;
    std::string name;      // as stored in the archive
    uint64_t fileTime = 0; // FILETIME
    uint64_t start = 0;    // offset in the archive
    uint64_t size = 0;
};

// One file as an archive's directory lists it.
struct PakDirectoryEntry
{
    std::string name;
    uint64_t size = 0;
    uint64_t fileTime = 0; // FILETIME
    uint64_t offset = 0;   // of its data, from the start of the archive
};

// An open file: a packed record, a disk file, or a disk file read in text mode (held in memory with
// CR LF turned into LF, as the original's text mode reads it).
struct PakFileHandle
{
    PakRecord* record = nullptr;
    uint64_t position = 0;
    FILE* file = nullptr;
    bool textMode = false;
    bool textEof = false;
    std::vector<uint8_t> text;
};

// A search in progress: first over the packed records, then over the disk.
struct PakFindData
{
    std::string pattern; // normalised
    std::string lastKey; // key of the last packed record returned
    bool started = false;
    bool native = false;
    std::vector<PakFindInfo> diskMatches;
    size_t diskIndex = 0;
};

class PakInterface : public PakInterfaceBase
{
public:
    // The most bytes a content file read from the folder tree may hold: 16 MiB (the largest
    // picture holds less than 2 MiB). A longer file is refused unread, as a FIFO, device or
    // folder in a file's place is.
    static constexpr size_t kMaxContentFileBytes = size_t(16) << 20;
    // The most bytes an archive may hold: 512 MiB (it is held in memory whole).
    static constexpr size_t kMaxArchiveBytes = size_t(512) << 20;
    // The most files an archive's directory may list: 65,536 (the shipped archive lists about
    // 600). The files are counted before anything is kept for them. Each one kept costs at most
    // about 750 bytes (its directory entry, its table record and its name twice, 255 bytes at
    // most), so the largest directory accepted takes under 50 MB besides the archive's own bytes;
    // the names need no limit of their own. An archive that lists more is refused whole.
    static constexpr size_t kMaxArchiveEntries = 65536;

    // Publishes itself as the program's shared interface when none is published yet.
    PakInterface();
    ~PakInterface() override;
    PakInterface(const PakInterface&) = delete;
    PakInterface& operator=(const PakInterface&) = delete;

    // Loads an archive and adds its files; a later archive wins on a name both hold. A missing,
    // truncated or inconsistent archive, or one whose directory lists more than
    // kMaxArchiveEntries files, is rejected whole: false, and nothing is added (RefusalReason
    // says why).
    bool AddPakFile(const std::string& fileName);
    // The same for an archive's bytes as stored (scrambled) held in memory; fileName only names it.
    bool AddPakData(std::vector<uint8_t> bytes, const std::string& fileName);
    // When the last AddPakFile or AddPakData refused an archive for listing too many files: why,
    // naming the archive, the count and the limit ("main.pak: the archive's directory lists 70000
    // files, more than an archive may list (65536)"); empty after any other outcome.
    const std::string& DirectoryRefusal() const { return mDirectoryRefusal; }
    // Why the last AddPakFile or AddPakData refused an archive that is there, as a clause about it:
    // "it is cut short within its header, at 5 of its 8 bytes", "it is cut short, its file 'a.png'
    // of 900 bytes running 12 bytes past its end", "the name of its file 3 runs past its end",
    // "the size of its file 3, 'a.png', runs past its end", "its directory has no end mark", "it is
    // no pak archive, its header is wrong", "it is a FIFO, not a regular file", "it holds more than
    // ... bytes, ..."; empty when the archive was added or is not there.
    const std::string& RefusalReason() const { return mRefusalReason; }

    // The directory of an archive's bytes as stored (scrambled). False unless the header is right,
    // the directory ends with its end mark, lists at most kMaxArchiveEntries files and every file
    // lies inside the archive.
    static bool ParsePakDirectory(const uint8_t* data, size_t size, std::vector<PakDirectoryEntry>& entries);
    // The same for an archive file on disk.
    static bool ReadPakDirectory(const std::string& fileName, std::vector<PakDirectoryEntry>& entries);

    // The table key of a path: separators folded to one '\', ".." segments folded, upper case,
    // and the current folder dropped from an absolute path below it.
    static std::string NormalizePath(const std::string& path);
    // The native (UTF-8) disk name of a program path: '\' becomes '/', and a missing name is
    // looked up without regard to case, folder by folder.
    // The folders' listings are kept while the folders are unchanged (see PakInterface.cpp).
    static std::string DiskPath(const std::string& path);
    // How many times DiskPath has read a folder (for tests).
    static std::atomic<uint64_t> gFolderScans;

    // Whether a packed file of this name exists.
    bool HasPackedFile(const std::string& name) const;

    PakFileHandle* FOpen(const std::string& name, const std::string& mode) override;
    int FClose(PakFileHandle* handle) override;
    bool ExtractFile(const std::string& source, const std::string& destination) override;
    int FSeek(PakFileHandle* handle, long offset, int origin) override;
    long FTell(PakFileHandle* handle) override;
    size_t FRead(void* buffer, size_t size, size_t count, PakFileHandle* handle) override;
    int FGetC(PakFileHandle* handle) override;
    int UnGetC(int c, PakFileHandle* handle) override;
    char* FGetS(char* buffer, int n, PakFileHandle* handle) override;
    int FEof(PakFileHandle* handle) override;
    PakFindData* FindFirstFile(const std::string& pattern, PakFindInfo* out) override;
    bool FindNextFile(PakFindData* search, PakFindInfo* out) override;
    bool FindClose(PakFindData* search) override;

private:
    bool FindNextPakRecord(PakFindData* search, PakFindInfo* out);
    bool StartDiskSearch(PakFindData* search, PakFindInfo* out);

    std::list<PakCollection> mCollections;
    std::map<std::string, PakRecord> mTable;
    std::string mDirectoryRefusal;
    std::string mRefusalReason;
};

// The program-wide pak interface ("main.pak" is added to it at start-up).
extern PakInterface* gPakInterface;
