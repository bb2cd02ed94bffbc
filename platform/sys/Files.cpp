// POSIX implementation of the file and folder services.
#include "platform/sys/Files.h"

#include "platform/sys/TextCodec.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace plat {
namespace {

// Deletes everything inside the open folder `dirFd` (which it closes), then nothing else.
bool RemoveContents(int dirFd)
{
    DIR* dir = fdopendir(dirFd);
    if (!dir) {
        close(dirFd);
        return false;
    }
    bool ok = true;
    while (dirent* e = readdir(dir)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
        struct stat st
        {
        };
        // Entries are looked at, opened and removed relative to the open folder, so renaming a
        // folder higher up does not redirect the deletion. A link is judged as itself: a link to a
        // folder is not S_ISDIR here and is unlinked, leaving its target alone.
        if (fstatat(dirfd(dir), e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) {
            ok = false;
            continue;
        }
        if (S_ISDIR(st.st_mode)) {
            // O_NOFOLLOW makes the open fail if the subfolder was swapped for a link after the
            // look above. A failure only clears ok; the loop goes on, so as much as possible is
            // removed and the caller still gets false.
            int sub = openat(dirfd(dir), e->d_name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (sub < 0 || !RemoveContents(sub)) ok = false;
            if (unlinkat(dirfd(dir), e->d_name, AT_REMOVEDIR) != 0) ok = false;
        } else if (unlinkat(dirfd(dir), e->d_name, 0) != 0) {
            ok = false;
        }
    }
    closedir(dir);
    return ok;
}

// The words for a kind of file that is not a regular file.
const char* FileTypeWords(uint32_t type)
{
    switch (type & S_IFMT) {
    case S_IFLNK: return "a symbolic link";
    case S_IFDIR: return "a folder";
    case S_IFIFO: return "a FIFO";
    case S_IFSOCK: return "a socket";
    case S_IFCHR: return "a character device";
    case S_IFBLK: return "a block device";
    default: return "a special file";
    }
}

// Opens a file for reading when, once links are followed, it is a regular file; anything else is
// refused before it is opened, so no open waits (a FIFO without a writer) or touches a device.
// The descriptor reads blocking as usual; -1 with the reason in `result` otherwise.
int OpenRegular(const std::string& native, ReadResult& result)
{
    const auto refuse = [&result](int error) {
        result.fault = error == ENOENT || error == ENOTDIR ? ReadFault::Missing : ReadFault::Failed;
        result.error = error;
        return -1;
    };
    struct stat st
    {
    };
    if (native.empty()) return refuse(ENOENT);
    if (::stat(native.c_str(), &st) != 0) return refuse(errno);
    if (!S_ISREG(st.st_mode)) {
        result.fault = ReadFault::NotAFile;
        result.type = uint32_t(st.st_mode & S_IFMT);
        return -1;
    }
    // O_NONBLOCK covers a FIFO that takes the name after the stat() above: the open returns at
    // once and the fstat() check then refuses it. O_NOCTTY keeps a terminal from becoming the
    // controlling one.
    const int fd = ::open(native.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return refuse(errno);
    // The name may have been given to something else between the two looks.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        result.fault = ReadFault::NotAFile;
        result.type = uint32_t(st.st_mode & S_IFMT);
        return -1;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    result = ReadResult();
    return fd;
}

} // namespace

// Unlike OpenRegular, this creates a missing file and refuses a link as the last part of the path;
// links in the folders before it are still followed. It adds no O_TRUNC, so existing content stays
// until the caller empties it.
int OpenOwnDescriptor(const char* native, int flags, mode_t mode, ReadResult& result)
{
    result = ReadResult();
    struct stat st
    {
    };
    const auto notAFile = [&result](uint32_t type) {
        result.fault = ReadFault::NotAFile;
        result.type = type & S_IFMT;
        return -1;
    };
    if (!native || !*native) {
        result.fault = ReadFault::Failed;
        result.error = ENOENT;
        return -1;
    }
    const int fd = ::open(native, flags | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, mode);
    if (fd < 0) {
        const int error = errno;
        // A link gives ELOOP, a folder EISDIR, a socket or a FIFO without a reader ENXIO: the name
        // tells what stands there better than the system's words.
        if ((error == ELOOP || error == EISDIR || error == ENXIO) && ::lstat(native, &st) == 0 &&
            !S_ISREG(st.st_mode))
            return notAFile(uint32_t(st.st_mode));
        result.fault = ReadFault::Failed;
        result.error = error;
        return -1;
    }
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return notAFile(uint32_t(st.st_mode));
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

namespace {

bool StatPath(std::string_view path, struct stat& st)
{
    if (path.empty()) return false;
    return ::stat(NativePath(path).c_str(), &st) == 0;
}

std::atomic<FileChangeHook> gFileChangeHook{nullptr};

// Tells the test's seam (when set) of a change about to be made.
void BeforeChange(std::string_view path)
{
    if (const FileChangeHook hook = gFileChangeHook.load()) hook(path);
}

} // namespace

void SetFileChangeHook(FileChangeHook hook)
{
    gFileChangeHook.store(hook);
}

std::string NativePath(std::string_view path)
{
    std::string out = Cp1251ToUtf8(path);
    // The swap is done after the conversion, where it cannot hit half a character: the bytes of a
    // multi-byte UTF-8 character are all 0x80 or above, so a 0x5C byte is a real backslash.
    // ProgramPath does not turn the slashes back.
    for (char& c : out) {
        if (c == '\\') c = '/';
    }
    return out;
}

std::string ProgramPath(std::string_view nativePath)
{
    return Utf8ToCp1251(nativePath);
}

bool IsPlainFileName(std::string_view name)
{
    if (name.empty() || name == "." || name == "..") return false;
    for (char c : name) {
        // The cast matters where char is signed: a code page 1251 letter such as 0xC0 would be
        // -64, below 0x20, and a Cyrillic name would be refused as holding control characters.
        if (c == '/' || c == '\\' || c == ':' || static_cast<unsigned char>(c) < 0x20) return false;
    }
    return true;
}

FILE* OpenFile(std::string_view path, const char* mode)
{
    if (path.empty() || !mode) {
        errno = ENOENT;
        return nullptr;
    }
    const std::string native = NativePath(path);
    const std::string_view m(mode);
    const bool update = m.find('+') != std::string_view::npos;
    if (m.empty() || (m[0] == 'r' && !update)) {
        ReadResult result;
        const int fd = OpenRegular(native, result);
        if (fd < 0) {
            errno = result.error != 0 ? result.error : result.type == S_IFDIR ? EISDIR : EINVAL;
            return nullptr;
        }
        FILE* file = ::fdopen(fd, "r");
        if (!file) ::close(fd);
        return file;
    }
    int flags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK | (update ? O_RDWR : O_WRONLY);
    if (m[0] == 'w') flags |= O_CREAT | O_TRUNC;
    else if (m[0] == 'a') flags |= O_CREAT | O_APPEND;
    else if (m[0] != 'r') {
        errno = EINVAL;
        return nullptr;
    }
    if (m.find('x') != std::string_view::npos) flags |= O_EXCL;
    // A FIFO without a reader is refused at once (ENXIO) rather than waited for.
    const int fd = ::open(native.c_str(), flags, 0666);
    if (fd < 0) return nullptr;
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    const char* streamMode = m[0] == 'r' ? "r+" : m[0] == 'w' ? (update ? "w+" : "w") : (update ? "a+" : "a");
    FILE* file = ::fdopen(fd, streamMode);
    if (!file) ::close(fd);
    return file;
}

// Only 'w' and 'a' modes are taken, since the file is created when missing. The outcome goes to
// result (when given) on success and on failure alike, and a failure sets errno as well for
// callers that pass no result.
FILE* OpenOwnFile(std::string_view path, const char* mode, ReadResult* result)
{
    ReadResult outcome;
    const std::string_view m(mode ? mode : "");
    if (m.empty() || (m[0] != 'w' && m[0] != 'a')) {
        outcome.fault = ReadFault::Failed;
        outcome.error = EINVAL;
        if (result) *result = outcome;
        errno = EINVAL;
        return nullptr;
    }
    const bool update = m.find('+') != std::string_view::npos;
    int flags = update ? O_RDWR : O_WRONLY;
    if (m[0] == 'a') flags |= O_APPEND;
    if (m.find('x') != std::string_view::npos) flags |= O_EXCL;
    const int fd = OpenOwnDescriptor(NativePath(path).c_str(), flags, 0666, outcome);
    // Emptied only now that it is known to be a regular file of its own.
    if (fd >= 0 && m[0] == 'w' && ::ftruncate(fd, 0) != 0) {
        outcome.fault = ReadFault::Failed;
        outcome.error = errno;
        ::close(fd);
    } else if (fd >= 0) {
        const char* streamMode = m[0] == 'w' ? (update ? "w+" : "w") : (update ? "a+" : "a");
        if (FILE* file = ::fdopen(fd, streamMode)) {
            if (result) *result = outcome;
            return file;
        }
        outcome.fault = ReadFault::Failed;
        outcome.error = errno;
        ::close(fd);
    }
    if (result) *result = outcome;
    errno = outcome.error != 0 ? outcome.error : outcome.type == S_IFDIR ? EISDIR
                                                  : outcome.type == S_IFLNK ? ELOOP
                                                                            : ENXIO;
    return nullptr;
}

bool PathExists(std::string_view path)
{
    struct stat st
    {
    };
    return StatPath(path, st);
}

// Looks at the name itself with lstat(), so a dangling link counts as taken although PathExists
// says false for it. FreeAsideName and MoveAsideToFreeName rely on this to pass over such a link.
bool IsNameTaken(std::string_view path)
{
    struct stat st
    {
    };
    return !path.empty() && ::lstat(NativePath(path).c_str(), &st) == 0;
}

bool IsFile(std::string_view path)
{
    struct stat st
    {
    };
    return StatPath(path, st) && S_ISREG(st.st_mode);
}

bool IsPlainRegularFile(std::string_view path)
{
    struct stat st
    {
    };
    return !path.empty() && ::lstat(NativePath(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::vector<std::string> FolderEntries(std::string_view folder)
{
    std::vector<std::string> names;
    DIR* dir = ::opendir(folder.empty() ? "." : NativePath(folder).c_str());
    if (!dir) return names;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(ProgramPath(name));
    }
    ::closedir(dir);
    return names;
}

bool IsFolder(std::string_view path)
{
    struct stat st
    {
    };
    return StatPath(path, st) && S_ISDIR(st.st_mode);
}

int64_t FileModifiedTime(std::string_view path)
{
    struct stat st
    {
    };
    return StatPath(path, st) ? int64_t(st.st_mtime) : 0;
}

int64_t FileModifiedTimeNs(std::string_view path)
{
    struct stat st {};
    if (::stat(NativePath(path).c_str(), &st) != 0) return 0;
    return int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

// An inode number is unique only within one file system, and hard links made by LinkOrCopyFile
// share it. WriteFileAtomic gives the path a new one, because its temporary file exists beside the
// old file before the rename.
uint64_t FileIdentity(std::string_view path)
{
    struct stat st {};
    if (::stat(NativePath(path).c_str(), &st) != 0) return 0;
    return uint64_t(st.st_ino);
}

int64_t FileSize(std::string_view path)
{
    struct stat st
    {
    };
    return StatPath(path, st) ? int64_t(st.st_size) : -1;
}

bool CreateFolder(std::string_view path)
{
    if (path.empty()) return false;
    std::string native = NativePath(path);
    if (::mkdir(native.c_str(), 0777) == 0) return true;
    struct stat st
    {
    };
    return errno == EEXIST && ::stat(native.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool CreateFolderTree(std::string_view path, int* error, std::string* failed)
{
    std::string native = NativePath(path);
    while (native.size() > 1 && native.back() == '/')
        native.pop_back();
    const auto fail = [&](const std::string& folder, int reason) {
        if (error) *error = reason;
        if (failed) *failed = ProgramPath(folder);
        return false;
    };
    if (native.empty()) return fail(native, ENOENT);
    // Each folder on the way is made, or is there already as a folder (a link to one counts);
    // the first that is neither is the one to name, with its own reason.
    const auto make = [](const std::string& folder) -> int {
        if (::mkdir(folder.c_str(), 0777) == 0) return 0;
        const int refused = errno;
        struct stat st
        {
        };
        // The look follows any refusal, not just EEXIST, so a folder that is there counts whatever
        // mkdir() said. For a dangling link mkdir() gives EEXIST and stat() ENOENT, and the second
        // is the reason returned.
        if (::stat(folder.c_str(), &st) == 0) return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
        return refused == EEXIST ? errno : refused;
    };
    for (size_t i = 1; i <= native.size(); ++i) {
        // A cut is made before each separator that ends a name and at the end of the text. "/a//b"
        // gives "/a" at i = 2 and "/a//b" at i = 5; the leading root and the second '/' of the
        // pair are skipped.
        if (i < native.size() && (native[i] != '/' || native[i - 1] == '/')) continue;
        const std::string folder = native.substr(0, i);
        if (const int reason = make(folder); reason != 0) return fail(folder, reason);
    }
    return true;
}

bool RemoveFile(std::string_view path)
{
    if (path.empty()) return false;
    std::string native = NativePath(path);
    struct stat st
    {
    };
    if (::lstat(native.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
    BeforeChange(path);
    return ::unlink(native.c_str()) == 0;
}

bool RemoveFolder(std::string_view path)
{
    if (path.empty()) return false;
    return ::rmdir(NativePath(path).c_str()) == 0;
}

bool RemoveTree(std::string_view path)
{
    if (path.empty()) return false;
    std::string native = NativePath(path);
    // With a trailing '/' the system would resolve a link before O_NOFOLLOW is applied, so "link/"
    // would open the link's target. A lone "/" keeps its only character.
    while (native.size() > 1 && native.back() == '/')
        native.pop_back();
    int fd = ::open(native.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = RemoveContents(fd);
    if (::rmdir(native.c_str()) != 0) ok = false;
    return ok;
}

bool RenameFile(std::string_view from, std::string_view to)
{
    if (from.empty() || to.empty()) return false;
    BeforeChange(to);
    return std::rename(NativePath(from).c_str(), NativePath(to).c_str()) == 0;
}

bool RenameFileNoReplace(std::string_view from, std::string_view to)
{
    if (from.empty() || to.empty()) return false;
    const std::string source = NativePath(from);
    const std::string target = NativePath(to);
    BeforeChange(to);
    if (::renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
    // A file system without the flag: a hard link fails on an existing target, then the old name goes.
    if (::link(source.c_str(), target.c_str()) != 0) return false;
    // Until the unlink both names lead to the same file, so a failure is undone by dropping the
    // new name, and the source stays. errno is saved because the second unlink() may change it.
    if (::unlink(source.c_str()) != 0) {
        const int failure = errno;
        ::unlink(target.c_str());
        errno = failure;
        return false;
    }
    return true;
}

namespace {

std::string AsideName(std::string_view aside, int n)
{
    std::string name(aside);
    if (n > 0) {
        name += '.';
        name += std::to_string(n);
    }
    return name;
}

} // namespace

std::string FreeAsideName(std::string_view aside)
{
    // The candidates run from the name itself to the suffix kAsideNames - 1: "a.bak", "a.bak.1",
    // "a.bak.2" and so on. An empty result means that they are all taken. The name is free only at
    // the moment of the look; MoveAsideToFreeName also handles one taken afterwards.
    for (int n = 0; n < kAsideNames; ++n) {
        std::string name = AsideName(aside, n);
        if (!IsNameTaken(name)) return name;
    }
    return std::string();
}

std::string MoveAsideToFreeName(std::string_view path, std::string_view aside, int* error)
{
    // EEXIST stands when the loop runs out of names. errno is cleared before each rename because
    // RenameFileNoReplace returns false for an empty path without setting it; that case is
    // reported as EIO.
    int failure = EEXIST;
    for (int n = 0; n < kAsideNames; ++n) {
        std::string name = AsideName(aside, n);
        if (IsNameTaken(name)) continue;
        errno = 0;
        if (RenameFileNoReplace(path, name)) return name;
        // Taken between the look and the rename: the next name. Any other refusal ends the search.
        if (errno != EEXIST) {
            failure = errno != 0 ? errno : EIO;
            break;
        }
    }
    if (error) *error = failure;
    return std::string();
}

namespace {

// Writes the content to a fresh temporary file beside `native` ("<name>.tmp<pid>_<n>"), flushed to
// disk; its name in `tmpl`. False with the system's error number in `failure` (nothing is left).
bool WriteTemporaryFile(const std::string& native, std::string_view content, std::string& tmpl, int& failure)
{
    // A fresh name beside the target; open() applies the process's umask like fopen would.
    static std::atomic<unsigned> counter{0};
    int fd = -1;
    // O_EXCL refuses a name already in use, and the next counter value is tried, up to 100 times.
    // The pid keeps processes apart, the atomic counter threads: "a.dat" saved by pid 4321 with
    // the counter at 0 gives "a.dat.tmp4321_0". RemoveStaleTempFiles parses this form, so the two
    // must change together.
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        tmpl = native + ".tmp" + std::to_string(::getpid()) + "_" + std::to_string(counter.fetch_add(1));
        fd = ::open(tmpl.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) {
            failure = errno;
            return false;
        }
    }
    if (fd < 0) {
        failure = EEXIST;
        return false;
    }
    const char* p = content.data();
    size_t left = content.size();
    bool written = true;
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            failure = errno;
            written = false;
            break;
        }
        p += n;
        left -= size_t(n);
    }
    // The flush comes before the caller's rename, so the final name does not come to stand for
    // content that is not yet on disk. An error from close() counts too, but does not replace an
    // earlier one.
    if (written && ::fsync(fd) != 0) {
        failure = errno;
        written = false;
    }
    if (::close(fd) != 0 && written) {
        failure = errno;
        written = false;
    }
    if (!written) ::unlink(tmpl.c_str());
    return written;
}

} // namespace

bool WriteFileAtomic(std::string_view path, std::string_view content, int* error)
{
    int failure = 0;
    const bool ok = [&] {
        if (path.empty()) {
            failure = ENOENT;
            return false;
        }
        const std::string native = NativePath(path);
        std::string tmpl;
        if (!WriteTemporaryFile(native, content, tmpl, failure)) return false;
        BeforeChange(path);
        // The temporary file stands in the target's own folder because rename() cannot cross file
        // systems. A reader opening the path gets the old content or the new, not a mixture. If
        // the path is a link, the link itself is replaced, and the new file does not take over the
        // old one's permissions.
        if (std::rename(tmpl.c_str(), native.c_str()) != 0) {
            failure = errno;
            ::unlink(tmpl.c_str());
            return false;
        }
        return true;
    }();
    if (!ok && error) *error = failure != 0 ? failure : EIO;
    return ok;
}

bool LinkOrCopyFile(std::string_view from, std::string_view to)
{
    if (from.empty() || to.empty()) {
        errno = ENOENT;
        return false;
    }
    const std::string source = NativePath(from);
    const std::string target = NativePath(to);
    BeforeChange(to);
    // A hard link shares its content with the source: a later write in place through either name
    // shows under both, while a WriteFileAtomic on one leaves the other as it was. An existing
    // target fails with EEXIST and is kept.
    if (::link(source.c_str(), target.c_str()) == 0) return true;
    // File systems without second names refuse with one of these; any other refusal stands.
    if (errno != EPERM && errno != EOPNOTSUPP && errno != ENOSYS && errno != EMLINK) return false;
    std::string bytes;
    const ReadResult read = ReadRegularFile(from, kMaxWholeFileBytes, bytes);
    if (!read.Read()) {
        errno = read.error != 0 ? read.error : EIO;
        return false;
    }
    std::string tmpl;
    int failure = 0;
    if (!WriteTemporaryFile(target, bytes, tmpl, failure)) {
        errno = failure;
        return false;
    }
    // The temporary name goes back through ProgramPath because RenameFileNoReplace converts its
    // arguments itself. That call also runs the change hook for the target a second time. The
    // no-replace form keeps a target that appeared during the copy.
    if (RenameFileNoReplace(ProgramPath(tmpl), to)) return true;
    failure = errno;
    ::unlink(tmpl.c_str());
    errno = failure;
    return false;
}

// By default SIGXFSZ ends the process when a write passes the file size limit. Once it is ignored,
// write() fails with EFBIG instead, and WriteTemporaryFile can remove its file and report the
// error. The setting holds for the whole process.
void LetOversizedWritesFail()
{
    struct sigaction action
    {
    };
    action.sa_handler = SIG_IGN;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGXFSZ, &action, nullptr);
}

std::string ErrorText(int error)
{
    char buffer[256];
    // The GNU form returns the text (which may or may not be the buffer).
    return std::string(::strerror_r(error, buffer, sizeof buffer));
}

int RemoveStaleTempFiles(std::string_view folder, const std::function<bool(const std::string&)>& ours)
{
    const std::string native = folder.empty() ? std::string(".") : NativePath(folder);
    DIR* dir = ::opendir(native.c_str());
    if (!dir) return 0;
    std::vector<std::string> stale;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string file = entry->d_name;
        // "<name>.tmp<pid>_<n>": both numbers decimal, nothing after them.
        const size_t mark = file.rfind(".tmp");
        // For "a.dat.tmp4321_7", mark is 5, rest is "4321_7" and bar is 4. The search runs from
        // the end, so a saved name that itself holds ".tmp" keeps it. At most 9 digits are taken
        // for the pid, which keeps it within a 32-bit pid_t.
        if (mark == std::string::npos || mark == 0) continue;
        const std::string rest = file.substr(mark + 4);
        const size_t bar = rest.find('_');
        if (bar == 0 || bar == std::string::npos || bar > 9 || bar + 1 >= rest.size()) continue;
        if (rest.find_first_not_of("0123456789", bar + 1) != std::string::npos ||
            rest.find_first_not_of("0123456789") != bar)
            continue;
        if (!ours(ProgramPath(file.substr(0, mark)))) continue;
        const long pid = std::strtol(rest.substr(0, bar).c_str(), nullptr, 10);
        // kill() with signal 0 sends nothing and only asks. A pid of 0 would mean the caller's own
        // process group, so it is dropped first. Only ESRCH proves the process gone: EPERM means
        // that it lives under another user, and its file is kept.
        if (pid <= 0) continue;
        // No process of that pid: the save that made the file ended without finishing.
        if (::kill(pid_t(pid), 0) == 0 || errno != ESRCH) continue;
        stale.push_back(native + "/" + file);
    }
    ::closedir(dir);
    int removed = 0;
    for (const std::string& path : stale)
        if (::unlink(path.c_str()) == 0) ++removed;
    return removed;
}

FileLock::FileLock(std::string_view path)
{
    mFd = OpenOwnDescriptor(NativePath(path).c_str(), O_RDWR, 0666, mOpenFault);
    if (mFd < 0) return;
    // Waits without a limit, and starts again when a signal interrupts it. flock() belongs to the
    // open file, so two FileLock objects on one path exclude each other even within one process.
    // On failure mFd is -1, with the reason in mOpenFault.
    while (::flock(mFd, LOCK_EX) != 0) {
        if (errno == EINTR) continue;
        mOpenFault.fault = ReadFault::Failed;
        mOpenFault.error = errno;
        ::close(mFd);
        mFd = -1;
        return;
    }
}

FileLock::FileLock(std::string_view path, std::chrono::milliseconds wait)
{
    mFd = OpenOwnDescriptor(NativePath(path).c_str(), O_RDWR, 0666, mOpenFault);
    if (mFd < 0) return;
    const auto deadline = std::chrono::steady_clock::now() + wait;
    for (;;) {
        // The lock is tried before the clock is looked at, so a wait of 0 still makes one attempt.
        // With 12 ms the tries come at about 0, 5, 10 and 15 ms, and the last one gives up. mBusy
        // tells a lock held elsewhere from a real failure, which goes to mOpenFault.
        if (::flock(mFd, LOCK_EX | LOCK_NB) == 0) return;
        const int error = errno;
        if (error == EINTR) continue;
        if (error != EWOULDBLOCK || std::chrono::steady_clock::now() >= deadline) {
            mBusy = error == EWOULDBLOCK;
            if (!mBusy) {
                mOpenFault.fault = ReadFault::Failed;
                mOpenFault.error = error;
            }
            ::close(mFd);
            mFd = -1;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

FileLock::~FileLock()
{
    if (mFd >= 0) ::close(mFd); // closing gives the lock back
}

std::string ReadResult::Reason() const
{
    switch (fault) {
    case ReadFault::None: return std::string();
    case ReadFault::NotAFile: return std::string("it is ") + FileTypeWords(type) + ", not a regular file";
    case ReadFault::TooLarge:
        return "it holds more than " + std::to_string(limit) + " bytes, the most such a file may hold";
    case ReadFault::Missing:
    case ReadFault::Failed: break;
    }
    return ErrorText(error != 0 ? error : EIO);
}

ReadResult ReadRegularNativeFile(const std::string& nativePath, size_t limit, std::string& content, PastLimit past)
{
    content.clear();
    ReadResult result;
    const int fd = OpenRegular(nativePath, result);
    if (fd < 0) return result;
    // One byte past the limit tells a file that is too long from one that just fits.
    const size_t most = past == PastLimit::Ignore || limit == SIZE_MAX ? limit : limit + 1;
    struct stat st
    {
    };
    if (::fstat(fd, &st) == 0 && st.st_size > 0) {
        // The reported size only saves reading a file known to be too long. A /proc file can
        // report 0 and a file can grow, so the loop below reads on up to most and the length is
        // checked again.
        if (past == PastLimit::Refuse && uint64_t(st.st_size) > limit) {
            ::close(fd);
            result.fault = ReadFault::TooLarge;
            result.limit = limit;
            return result;
        }
        content.reserve(std::min(most, size_t(st.st_size)));
    }
    char buffer[65536];
    // With a limit of 10 and Refuse, most is 11: an 11th byte proves the file too long. With
    // Ignore most is 10, and the first 10 bytes are the result. A limit of SIZE_MAX gets no extra
    // byte, as the sum would wrap to 0.
    while (content.size() < most) {
        const ssize_t n = ::read(fd, buffer, std::min(sizeof buffer, most - content.size()));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            result.fault = ReadFault::Failed;
            result.error = errno;
            break;
        }
        if (n == 0) break;
        content.append(buffer, size_t(n));
    }
    ::close(fd);
    if (result.Read() && content.size() > limit) {
        result.fault = ReadFault::TooLarge;
        result.limit = limit;
    }
    if (!result.Read()) content.clear();
    return result;
}

ReadResult ReadRegularFile(std::string_view path, size_t limit, std::string& content, PastLimit past)
{
    return ReadRegularNativeFile(NativePath(path), limit, content, past);
}

FILE* OpenRegularNativeFile(const std::string& nativePath, size_t limit, ReadResult* result)
{
    ReadResult outcome;
    int fd = OpenRegular(nativePath, outcome);
    struct stat st
    {
    };
    // The size is checked once, at opening; growth after that is not noticed, unlike in
    // ReadRegularNativeFile. A size equal to the limit passes. The caller owns the stream and
    // closes it with fclose().
    if (fd >= 0 && ::fstat(fd, &st) == 0 && uint64_t(st.st_size) > limit) {
        ::close(fd);
        fd = -1;
        outcome.fault = ReadFault::TooLarge;
        outcome.limit = limit;
    }
    FILE* file = fd >= 0 ? ::fdopen(fd, "r") : nullptr;
    if (fd >= 0 && !file) {
        outcome.fault = ReadFault::Failed;
        outcome.error = errno;
        ::close(fd);
    }
    if (result) *result = outcome;
    return file;
}

bool ReadWholeFile(std::string_view path, std::string& content)
{
    return ReadRegularFile(path, kMaxWholeFileBytes, content).Read();
}

bool IsFolderWritable(std::string_view folder)
{
    std::string native = folder.empty() ? std::string(".") : NativePath(folder);
    return ::access(native.c_str(), W_OK | X_OK) == 0;
}

bool CanUseFolder(std::string_view folder, int* error)
{
    const std::string native = folder.empty() ? std::string(".") : NativePath(folder);
    struct stat st
    {
    };
    // The checks stop at the first refusal, so error names one reason; on success it is set to 0.
    // Read permission is asked for besides those of IsFolderWritable, since listing the folder
    // needs it.
    int refused = 0;
    if (::stat(native.c_str(), &st) != 0)
        refused = errno;
    else if (!S_ISDIR(st.st_mode))
        refused = ENOTDIR;
    else if (::access(native.c_str(), R_OK | W_OK | X_OK) != 0)
        refused = errno;
    if (error) *error = refused;
    return refused == 0;
}

} // namespace plat
