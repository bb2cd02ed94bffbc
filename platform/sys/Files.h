// Files and folders on disk: existence, dates, folder creation, deletion and atomic saves.
// Paths are the program's narrow text (code page 1251, '\' or '/' as separators); they are turned
// into UTF-8 with '/' at this boundary.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

// The path as the operating system takes it: UTF-8, every '\' turned into '/'.
std::string NativePath(std::string_view path);
// A path from the operating system (UTF-8) as program text (code page, '?' for what it lacks).
std::string ProgramPath(std::string_view nativePath);

// Whether a name from outside (a user name, an entry of a data file) can stand as one file name in
// a folder: not empty, not "." or "..", and free of '/', '\', ':' and control characters.
bool IsPlainFileName(std::string_view name);

// Opens a file with fopen's mode string. The open never waits (a FIFO without a writer, a device):
// a mode that only reads opens a regular file only, once links are followed.
FILE* OpenFile(std::string_view path, const char* mode);

// Whether anything (file or folder) exists under the name.
bool PathExists(std::string_view path);
// Whether anything at all stands under the name, without following it: a link counts, whether
// it leads to a file, to nothing or round in a loop.
bool IsNameTaken(std::string_view path);
bool IsFile(std::string_view path);
bool IsFolder(std::string_view path);
// Last modification in seconds since 1970-01-01 00:00 UTC; 0 when the file is missing.
int64_t FileModifiedTime(std::string_view path);
// Last modification in nanoseconds since 1970; 0 when the file is missing.
int64_t FileModifiedTimeNs(std::string_view path);
// The file's identity on its device (inode); 0 when the file is missing.
uint64_t FileIdentity(std::string_view path);
// Size in bytes; -1 when the file is missing.
int64_t FileSize(std::string_view path);

// Creates one folder; true when it exists afterwards.
bool CreateFolder(std::string_view path);
// Creates the folder and every missing parent, from the top down; true when it exists afterwards.
// Otherwise the first folder on the way that could not be made stops it: `error` (when given)
// receives the system's error number for that folder (ENOTDIR when something that is no folder
// stands in its place) and `failed` (when given) that folder, as program text.
bool CreateFolderTree(std::string_view path, int* error = nullptr, std::string* failed = nullptr);

// Removes one file (or a symbolic link itself, never what it points to).
bool RemoveFile(std::string_view path);
// Removes an empty folder.
bool RemoveFolder(std::string_view path);
// Removes a folder with everything below it. Symbolic links inside are removed as links and never
// followed; a path that is itself a link is refused. False when anything could not be removed
// (the rest is still removed).
bool RemoveTree(std::string_view path);

// Whether a regular file stands under the name itself (a link to one does not count).
bool IsPlainRegularFile(std::string_view path);
// The names in a folder (program text), "." and ".." left out; empty when it cannot be listed.
std::vector<std::string> FolderEntries(std::string_view folder);

// Renames, replacing an existing target in one step.
bool RenameFile(std::string_view from, std::string_view to);
// Renames only when nothing exists under the target name; an existing target is never replaced
// and the rename is then refused (false, errno EEXIST).
bool RenameFileNoReplace(std::string_view from, std::string_view to);

// Gives the file `from` a second name `to` (a hard link) and leaves `from` as it is; where the file
// system has no second names (or refuses one), `to` becomes a copy of its bytes, written as
// WriteFileAtomic writes and flushed before it is put in place. Nothing under `to` is ever replaced
// (false, errno EEXIST); false with errno set when the system refuses.
bool LinkOrCopyFile(std::string_view from, std::string_view to);

// How many names a file moved aside may take: `aside`, then `aside`.1 to `aside`.99.
inline constexpr int kAsideNames = 100;
// The first of those names under which nothing stands now (a file, a link, a folder or anything
// else counts, never followed); empty when every one is taken.
std::string FreeAsideName(std::string_view aside);
// Moves whatever stands under `path` (a file, a link itself, a folder) to the first free one of
// those names, in one step that never replaces anything: a name taken meanwhile is skipped as
// well. Returns the name it now has; empty when it could not be moved, with the system's reason in
// `error` (when given): EEXIST when every name is taken. What stood there stays as it was then.
std::string MoveAsideToFreeName(std::string_view path, std::string_view aside, int* error = nullptr);

// Writes the whole content through a temporary file in the same folder, flushed to disk and then
// renamed over the target, so a crash leaves either the old or the new file.
// On failure `error` (when given) receives the system's error number (errno).
bool WriteFileAtomic(std::string_view path, std::string_view content, int* error = nullptr);
// A test's seam: when set, called with the target's path before each change these functions make on
// disk (the rename that puts a written file in place, a rename, a link or a copy put in place, a
// removal), so that a test can stop a process between any two of them. Null in the program.
using FileChangeHook = void (*)(std::string_view path);
void SetFileChangeHook(FileChangeHook hook);

// Why a bounded read did not read a file.
enum class ReadFault
{
    None,     // read
    Missing,  // nothing under the name (a link that leads nowhere counts as missing)
    NotAFile, // once links are followed, a folder, FIFO, socket or device: never opened
    TooLarge, // more bytes than the reader's limit
    Failed,   // the system refused the open or the read
};

struct ReadResult
{
    ReadFault fault = ReadFault::None;
    int error = 0;     // the system's error number (Missing, Failed)
    uint32_t type = 0; // the file-type bits of st_mode (NotAFile)
    size_t limit = 0;  // the reader's limit (TooLarge)

    bool Read() const { return fault == ReadFault::None; }
    // Why the file was not read, to follow its name: "it is a FIFO, not a regular file", "it holds
    // more than 16777216 bytes, the most such a file may hold", or the system's reason.
    std::string Reason() const;
};

// What a reader does with a file longer than its limit.
enum class PastLimit
{
    Refuse, // the file is not read (TooLarge)
    Ignore, // the bytes up to the limit are read; the rest is ignored
};

// Reads a whole file that is a regular file once links are followed, at most `limit` bytes of it.
// A folder, FIFO, socket or device is refused without being opened, and no open ever waits. The
// bytes are read until the file ends, not as many as its size says (a file that grows while it is
// read stops at the limit all the same).
ReadResult ReadRegularFile(std::string_view path, size_t limit, std::string& content,
                           PastLimit past = PastLimit::Refuse);
// The same for a path as the operating system takes it (UTF-8, '/').
ReadResult ReadRegularNativeFile(const std::string& nativePath, size_t limit, std::string& content,
                                 PastLimit past = PastLimit::Refuse);
// Opens such a file for reading (binary) when it holds at most `limit` bytes; null otherwise, with
// the reason in `result` (when given).
FILE* OpenRegularNativeFile(const std::string& nativePath, size_t limit, ReadResult* result = nullptr);

// Opens (creating it when nothing stands under the name, with `mode`) a file the program writes
// under a name of its own, as a descriptor, never through a link: a symbolic link in its place,
// wherever it leads, is refused and nothing is made at its end; so is anything but a regular file
// (a folder, FIFO, socket or device), which is never truncated nor waited for. `flags` adds the
// access mode and O_APPEND or O_EXCL; `native` is a path of the system's own. The descriptor
// blocks as usual; -1 with the reason in `result` otherwise. Allocates nothing, so that a crash
// handler may call it.
int OpenOwnDescriptor(const char* native, int flags, mode_t mode, ReadResult& result);

// Opens a file the program writes under a name of its own (a trace, a report, a lock), with mode
// "w" or "a" (and "+", "b", "x" as for fopen), never through a link: a symbolic link in its place,
// wherever it leads, is refused and left as it is, with nothing made at its end; so is anything but
// a regular file (a folder, FIFO, socket, device), never truncated and never waited for. A missing
// file is created. Null otherwise, with the reason in `result` (when given) and errno set (ELOOP
// for a link, EISDIR for a folder, ENXIO for other kinds, or the system's own).
FILE* OpenOwnFile(std::string_view path, const char* mode, ReadResult* result = nullptr);

// The most ReadWholeFile reads: 16 MiB.
inline constexpr size_t kMaxWholeFileBytes = size_t(16) << 20;
// Reads a whole regular file of at most kMaxWholeFileBytes; false when it cannot be read.
bool ReadWholeFile(std::string_view path, std::string& content);

// Whether a new file can be created in the folder (empty means the current folder).
bool IsFolderWritable(std::string_view folder);
// Whether this process may enter the folder, list it and make files in it; otherwise `error` (when
// given) receives the system's reason (EACCES, EROFS, ENOTDIR...).
bool CanUseFolder(std::string_view folder, int* error = nullptr);

// Makes a write past the process's file-size limit (ulimit -f) fail with EFBIG, which the writer
// handles as any failed write, instead of letting the system kill the process (SIGXFSZ).
void LetOversizedWritesFail();

// The system's text for an error number (strerror).
std::string ErrorText(int error);

// Removes the temporary files that WriteFileAtomic left in the folder ("<name>.tmp<pid>_<n>")
// for the names that `ours` accepts, when no process of that pid runs any more (a save that was
// killed). Returns how many were removed.
int RemoveStaleTempFiles(std::string_view folder, const std::function<bool(const std::string&)>& ours);

// An exclusive lock (flock) on a lock file, created when missing, held while the object lives;
// other processes that take the same lock wait. The file is opened as OpenOwnFile opens one: never
// through a link (nothing is made where a link leads) and only when it is a regular file. Locked()
// is false when it cannot be opened or locked; OpenFault() then says why (unless Busy()).
class FileLock
{
public:
    explicit FileLock(std::string_view path);
    // Waits for the lock no longer than `wait` (tries that do not block, a few milliseconds
    // apart), so that a holder that never lets go cannot stop the caller. Without the lock then,
    // Busy() is true.
    FileLock(std::string_view path, std::chrono::milliseconds wait);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    bool Locked() const { return mFd >= 0; }
    // Another holder kept the lock for the whole wait.
    bool Busy() const { return mBusy; }
    // Why the lock file could not be opened or locked ("it is a symbolic link, not a regular file",
    // the system's reason); None when locked or busy.
    const ReadResult& OpenFault() const { return mOpenFault; }

private:
    int mFd = -1;
    bool mBusy = false;
    ReadResult mOpenFault;
};

} // namespace plat
