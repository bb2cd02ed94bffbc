#include "duzeze/appframework/files/PakInterface.h"
#include "duzeze/appframework/core/MemoryTracker.h"

#include "duzeze/appframework/core/Common.h"
#include "duzeze/appframework/files/PakArchive.h"
#include "duzeze/appframework/files/PakFile.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>

#include "platform/sys/Excerpt.h"
#include "platform/sys/Files.h"
#include "platform/sys/TextCodec.h"

#include <sys/stat.h>

namespace fs = std::filesystem;

namespace detail {

unsigned char PakToUpper(unsigned char c) { return plat::Cp1251ToUpper(c); }

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// '*' any run, '?' any one character; without regard to case.
bool WildcardMatch(const std::string& pattern, const std::string& name)
{
    size_t p = 0, n = 0, starP = std::string::npos, starN = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == '*') {
            starP = p++;
            starN = n;
        } else if (p < pattern.size() &&
                   (pattern[p] == '?' || PakToUpper(static_cast<unsigned char>(pattern[p])) ==
                                             PakToUpper(static_cast<unsigned char>(name[n])))) {
            ++p, ++n;
        } else if (starP != std::string::npos) {
            p = starP + 1;
            n = ++starN;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

uint64_t FileTimeOf(const fs::path& path)
{
    std::error_code ec;
    const auto t = fs::last_write_time(path, ec);
    if (ec)
        return 0;
    const auto sys = fs::file_time_type::clock::to_sys(t);
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(sys.time_since_epoch()).count();
    return seconds < -11644473600LL ? 0 : PakArchive::UnixToFileTime(seconds);
}

// Reads a regular disk file of at most `limit` bytes whole, straight into `out`: an archive of
// hundreds of megabytes is held once, never copied from a first buffer.
plat::ReadResult ReadWholeFile(const std::string& diskName, size_t limit, std::vector<uint8_t>& out)
{
    out.clear();
    plat::ReadResult result;
    FILE* file = plat::OpenRegularNativeFile(diskName, limit, &result);
    if (!file)
        return result;
    struct stat st
    {
    };
    // One byte past the limit tells a file that grew too long while it was read; one byte past
    // its size, held in the room reserved, that it ended where its size said, so that the buffer
    // never grows (to twice the size) at the last read.
    const size_t most = limit == SIZE_MAX ? limit : limit + 1;
    if (::fstat(::fileno(file), &st) == 0 && st.st_size > 0)
        out.reserve(std::min(most, size_t(st.st_size) + 1));
    constexpr size_t kBlock = size_t(1) << 16;
    errno = 0;
    while (out.size() < most) {
        const size_t had = out.size();
        const size_t room = out.capacity() > had ? out.capacity() - had : kBlock;
        const size_t want = std::min({kBlock, most - had, room});
        out.resize(had + want);
        const size_t got = std::fread(out.data() + had, 1, want, file);
        out.resize(had + got);
        if (got < want) {
            if (std::ferror(file)) {
                result.fault = plat::ReadFault::Failed;
                result.error = errno != 0 ? errno : EIO;
            }
            break;
        }
    }
    std::fclose(file);
    if (result.Read() && out.size() > limit) {
        result.fault = plat::ReadFault::TooLarge;
        result.limit = limit;
    }
    if (!result.Read())
        std::vector<uint8_t>().swap(out);
    return result;
}

uint32_t Le32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Sets *why (when given) to the reason and returns false.
bool Refuse(std::string* why, std::string reason)
{
    if (why) *why = std::move(reason);
    return false;
}

// Walks the directory of an unscrambled archive without keeping anything: false unless the header
// is right, every entry's fields are there and the end mark is found; then `count` is the number
// of files it lists and `end` the offset just past the end mark. On false, *why (when given) says
// what is wrong, as a clause about the archive ("its directory has no end mark").
bool ScanDirectory(const uint8_t* data, uint64_t size, uint64_t& count, uint64_t& end,
                   std::string* why = nullptr)
{
    count = 0;
    end = 0;
    if (size < PakArchive::kHeaderSize)
        return Refuse(why, "it is cut short within its header, at " + std::to_string(size) + " of its " +
                               std::to_string(PakArchive::kHeaderSize) + " bytes");
    if (Le32(&data[0]) != PakArchive::kMagic) return Refuse(why, "it is no pak archive, its header is wrong");
    if (Le32(&data[4]) != PakArchive::kVersion)
        return Refuse(why, "it is a pak archive of version " + std::to_string(Le32(&data[4])) +
                               ", which this program does not read");
    uint64_t pos = PakArchive::kHeaderSize;
    for (;;) {
        if (pos >= size) return Refuse(why, "its directory has no end mark");
        const uint8_t flags = data[pos++];
        if (flags & PakArchive::kEndOfDirectory)
            break;
        const std::string file = "its file " + std::to_string(count + 1);
        if (pos >= size || size - (pos + 1) < uint64_t(data[pos]))
            return Refuse(why, "the name of " + file + " runs past its end");
        if (size - (pos + 1) < uint64_t(data[pos]) + PakArchive::kEntryTailSize)
            return Refuse(why, "the size of " + file + ", '" +
                                   plat::ExcerptCp1251(std::string_view(
                                       reinterpret_cast<const char*>(&data[pos + 1]), data[pos])) +
                                   "', runs past its end");
        pos += 1 + uint64_t(data[pos]) + PakArchive::kEntryTailSize;
        ++count;
    }
    end = pos;
    return true;
}

// Reads the directory of an unscrambled archive. False unless every field is there, the end mark
// is found, the directory lists at most PakInterface::kMaxArchiveEntries files and every file's
// data lies inside the archive; nothing is kept then. The files are counted before anything is
// allocated for them; `listed` (when given) receives their count when there are too many, else 0.
// On false, *why (when given) says what is wrong, as ScanDirectory does.
bool ReadDirectory(const uint8_t* data, uint64_t size, std::vector<PakDirectoryEntry>& entries,
                   uint64_t* listed = nullptr, std::string* why = nullptr)
{
    entries.clear();
    if (listed)
        *listed = 0;
    uint64_t count = 0, end = 0;
    if (!ScanDirectory(data, size, count, end, why)) return false;
    if (count > PakInterface::kMaxArchiveEntries) {
        if (listed)
            *listed = count;
        return Refuse(why, "its directory lists " + std::to_string(count) +
                               " files, more than an archive may list (" +
                               std::to_string(PakInterface::kMaxArchiveEntries) + ")");
    }
    entries.reserve(size_t(count));
    // The walk above checked every field.
    uint64_t pos = PakArchive::kHeaderSize;
    for (uint64_t i = 0; i < count; ++i) {
        ++pos; // the flags
        const uint64_t nameLength = data[pos++];
        PakDirectoryEntry e;
        e.name.assign(reinterpret_cast<const char*>(&data[pos]), nameLength);
        pos += nameLength;
        e.size = Le32(&data[pos]);
        e.fileTime = uint64_t(Le32(&data[pos + 4])) | uint64_t(Le32(&data[pos + 8])) << 32;
        pos += PakArchive::kEntryTailSize;
        entries.push_back(std::move(e));
    }
    // The data follows the directory, file after file; all of it must lie inside the archive.
    uint64_t offset = end;
    for (auto& e : entries) {
        if (e.size > size - offset) {
            // The archive ends inside this file's data (or before it): cut short, or the size
            // this entry or one before it gives is wrong.
            const uint64_t past = e.size - (size - offset);
            const std::string reason = "it is cut short, its file '" + plat::ExcerptCp1251(e.name) + "' of " +
                                       std::to_string(e.size) + " bytes running " + std::to_string(past) +
                                       (past == 1 ? " byte" : " bytes") + " past its end";
            entries.clear();
            return Refuse(why, reason);
        }
        e.offset = offset;
        offset += e.size;
    }
    return true;
}

// The disk matches of a normalised pattern such as "RES\*.PNG", in name order.
std::vector<PakFindInfo> ListDisk(const std::string& pattern)
{
    std::vector<PakFindInfo> result;
    std::string folded(pattern);
    std::replace(folded.begin(), folded.end(), '\\', '/');
    const size_t slash = folded.rfind('/');
    std::string folder = slash == std::string::npos ? std::string(".") : folded.substr(0, slash + 1);
    // The folder goes to the disk; the mask is matched against program-text names.
    const std::string mask = slash == std::string::npos ? folded : folded.substr(slash + 1);
    folder = PakInterface::DiskPath(folder);
    std::error_code ec;
    fs::directory_iterator it(folder.empty() ? fs::path(".") : fs::path(folder), ec);
    if (ec)
        return result;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec)
            break;
        const std::string name = plat::ProgramPath(it->path().filename().string());
        if (!WildcardMatch(mask, name))
            continue;
        PakFindInfo info;
        std::error_code e2;
        const bool isDir = it->is_directory(e2);
        info.attributes = isDir ? kPakAttributeDirectory : kPakAttributeNormal;
        if (!isDir) {
            const uint64_t size = it->file_size(e2);
            if (!e2) {
                info.fileSizeLow = static_cast<uint32_t>(size);
                info.fileSizeHigh = static_cast<uint32_t>(size >> 32);
            }
        }
        info.creationTime = info.lastAccessTime = info.lastWriteTime = FileTimeOf(it->path());
        info.fileName = name;
        result.push_back(std::move(info));
    }
    std::sort(result.begin(), result.end(),
              [](const PakFindInfo& a, const PakFindInfo& b) { return a.fileName < b.fileName; });
    return result;
}

bool IsReadMode(const std::string& mode)
{
    const std::string m = ToUpper(mode);
    return m == "R" || m == "RB" || m == "RT";
}

bool IsTextReadMode(const std::string& mode)
{
    const std::string m = ToUpper(mode);
    return m == "R" || m == "RT";
}

// The mode as the C library takes it: lower case, without the text-mode letter.
std::string CMode(const std::string& mode)
{
    std::string out;
    for (char c : mode) {
        const char l = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (l != 't')
            out.push_back(l);
    }
    return out;
}

} // namespace detail

using namespace detail;

namespace {
std::unique_ptr<PakInterface> gPakInterfaceOwner;
}

// Created during static initialisation, deleted at exit.
PakInterface* gPakInterface = (gPakInterfaceOwner = std::make_unique<PakInterface>()).get();

PakInterface::PakInterface()
{
    if (GetSharedPakInterface() == nullptr)
        SetSharedPakInterface(this);
}

PakInterface::~PakInterface()
{
    if (GetSharedPakInterface() == this)
        SetSharedPakInterface(nullptr);
    if (gPakInterface == this)
        gPakInterface = nullptr;
}

bool PakInterface::AddPakFile(const std::string& fileName)
{
    mDirectoryRefusal.clear();
    mRefusalReason.clear();
    std::vector<uint8_t> bytes;
    const plat::ReadResult read = ReadWholeFile(DiskPath(fileName), kMaxArchiveBytes, bytes);
    if (!read.Read()) {
        if (read.fault != plat::ReadFault::Missing) mRefusalReason = read.Reason();
        NotePakOpenRefusal(fileName, mRefusalReason);
        return false;
    }
    return AddPakData(std::move(bytes), fileName);
}

bool PakInterface::AddPakData(std::vector<uint8_t> bytes, const std::string& fileName)
{
    mDirectoryRefusal.clear();
    mRefusalReason.clear();
    PakCollection collection;
    collection.fileName = fileName;
    collection.data = std::move(bytes);
    for (auto& b : collection.data)
        b ^= PakArchive::kScrambleByte;

    std::vector<PakDirectoryEntry> entries;
    uint64_t listed = 0;
    if (!ReadDirectory(collection.data.data(), collection.data.size(), entries, &listed, &mRefusalReason)) {
        if (listed > 0)
            mDirectoryRefusal = plat::ExcerptPathCp1251(fileName) + ": the archive's directory lists " +
                                std::to_string(listed) + " files, more than an archive may list (" +
                                std::to_string(kMaxArchiveEntries) + ")";
        return false;
    }

    mCollections.push_back(std::move(collection));
    PakCollection* added = &mCollections.back();
    for (auto& e : entries) {
        // Archives name folders with '\'; one written with '/' is read the same way.
        std::replace(e.name.begin(), e.name.end(), '/', '\\');
        PakRecord& record = mTable[ToUpper(e.name)];
        record.collection = added;
        record.name = std::move(e.name);
        record.fileTime = e.fileTime;
        record.start = e.offset;
        record.size = e.size;
    }
    return true;
}

bool PakInterface::ParsePakDirectory(const uint8_t* data, size_t size, std::vector<PakDirectoryEntry>& entries)
{
    entries.clear();
    if (!data)
        return false;
    std::vector<uint8_t> plain(data, data + size);
    for (auto& b : plain)
        b ^= PakArchive::kScrambleByte;
    return ReadDirectory(plain.data(), plain.size(), entries);
}

bool PakInterface::ReadPakDirectory(const std::string& fileName, std::vector<PakDirectoryEntry>& entries)
{
    entries.clear();
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(DiskPath(fileName), kMaxArchiveBytes, bytes).Read())
        return false;
    return ParsePakDirectory(bytes.data(), bytes.size(), entries);
}

std::string PakInterface::NormalizePath(const std::string& path)
{
    std::string rest = path;
    // An absolute path below the current folder is looked up without that prefix.
    if (!rest.empty() && IsSeparator(rest[0])) {
        std::error_code ec;
        std::string cwd = plat::ProgramPath(fs::current_path(ec).string());
        if (!ec && !cwd.empty()) {
            if (!IsSeparator(cwd.back()))
                cwd.push_back('/');
            bool under = rest.size() >= cwd.size();
            for (size_t i = 0; under && i < cwd.size(); ++i) {
                const char a = rest[i], b = cwd[i];
                under = (IsSeparator(a) && IsSeparator(b)) ||
                        PakToUpper(static_cast<unsigned char>(a)) == PakToUpper(static_cast<unsigned char>(b));
            }
            if (under)
                rest = rest.substr(cwd.size());
        }
    }

    const bool leading = !rest.empty() && IsSeparator(rest[0]);
    const bool trailing = !rest.empty() && IsSeparator(rest.back());
    std::vector<std::string> segments;
    bool lastFolded = false;
    size_t i = 0;
    while (i < rest.size()) {
        while (i < rest.size() && IsSeparator(rest[i]))
            ++i;
        if (i >= rest.size())
            break;
        size_t j = i;
        while (j < rest.size() && !IsSeparator(rest[j]))
            ++j;
        std::string segment = rest.substr(i, j - i);
        i = j;
        if (segment == ".." && !segments.empty() && segments.back() != "..") {
            segments.pop_back();
            lastFolded = true;
        } else {
            segments.push_back(std::move(segment));
            lastFolded = false;
        }
    }
    std::string key;
    if (leading)
        key.push_back('\\');
    for (size_t k = 0; k < segments.size(); ++k) {
        if (k)
            key.push_back('\\');
        key += segments[k];
    }
    if (trailing && !lastFolded && !segments.empty())
        key.push_back('\\');
    return ToUpper(key);
}

namespace {

// The names of the disk's folders, kept for the case-insensitive lookups of DiskPath: the program
// asks for many names that are not there (the optional alpha pictures "_name" and "name_" of every
// picture), and each such question would otherwise read the whole folder again. A listing is used
// while its folder's change time is the one it was read at; a folder changed so shortly before it
// was read that a change after it could keep the same time stamp is read again each time, so a
// name added or removed is seen at once.
class FolderListings
{
public:
    // The disk name in `folder` ("" for the current one) that matches `part` without regard to
    // case, the first in the folder's own order, as a scan of the folder finds it; empty for none.
    std::string Find(const std::string& folder, const std::string& part)
    {
        const fs::path where = folder.empty() ? fs::path(".") : fs::path(folder);
        std::error_code ec;
        const fs::file_time_type changed = fs::last_write_time(where, ec);
        if (ec)
            return std::string();
        const std::string wanted = plat::ProgramPath(part);
        std::lock_guard<std::mutex> lock(mLock);
        Listing& listing = mListings[folder];
        if (!listing.trusted || listing.changed != changed) {
            listing = Read(where, changed);
            ++PakInterface::gFolderScans;
        }
        for (const auto& [disk, program] : listing.names)
            if (plat::Cp1251CompareNoCase(program, wanted) == 0)
                return disk;
        return std::string();
    }

private:
    struct Listing
    {
        fs::file_time_type changed{};
        bool trusted = false;
        std::vector<std::pair<std::string, std::string>> names; // the disk's and as program text
    };

    // The stamps of a folder changed within this time of its reading may not move again at a
    // further change: such a listing is not kept.
    static constexpr std::chrono::milliseconds kStampSlack{100};

    static Listing Read(const fs::path& where, fs::file_time_type changed)
    {
        Listing listing;
        listing.changed = changed;
        listing.trusted = fs::file_time_type::clock::now() - changed > kStampSlack;
        std::error_code ec;
        fs::directory_iterator it(where, ec);
        for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
            std::string name = it->path().filename().string();
            std::string program = plat::ProgramPath(name);
            listing.names.emplace_back(std::move(name), std::move(program));
        }
        return listing;
    }

    std::mutex mLock;
    std::map<std::string, Listing> mListings;
};

FolderListings& Listings()
{
    static FolderListings* listings = new FolderListings; // kept to the end: used by static objects
    return *listings;
}

} // namespace

std::atomic<uint64_t> PakInterface::gFolderScans{0};

std::string PakInterface::DiskPath(const std::string& path)
{
    std::string folded = plat::NativePath(path);
    if (folded.empty())
        return folded;
    std::error_code ec;
    if (fs::exists(folded, ec))
        return folded;

    // Walk the folders, taking a case-insensitive match where the exact name is missing.
    std::string resolved = folded[0] == '/' ? "/" : "";
    size_t i = 0;
    bool lost = false;
    while (i < folded.size()) {
        size_t j = folded.find('/', i);
        if (j == std::string::npos)
            j = folded.size();
        std::string part = folded.substr(i, j - i);
        const bool hasSlash = j < folded.size();
        i = j + 1;
        if (part.empty()) {
            continue;
        }
        std::string candidate = resolved + part;
        if (!lost && part != "." && part != ".." && !fs::exists(candidate, ec)) {
            const std::string found = Listings().Find(resolved, part);
            lost = found.empty();
            if (!lost)
                candidate = resolved + found;
        }
        resolved = candidate + (hasSlash ? "/" : "");
    }
    return resolved;
}

bool PakInterface::HasPackedFile(const std::string& name) const
{
    return mTable.count(NormalizePath(name)) != 0;
}

PakFileHandle* PakInterface::FOpen(const std::string& name, const std::string& mode)
{
    if (IsReadMode(mode)) {
        auto it = mTable.find(NormalizePath(name));
        if (it != mTable.end()) {
            auto* handle = KIT_NEW PakFileHandle;
            handle->record = &it->second;
            return handle;
        }
    }
    const std::string diskName = DiskPath(name);
    // A file that is there but is no regular file or is too long is refused, and the reason kept
    // for the reader's message; a missing file is simply not there.
    const auto refused = [&name](const plat::ReadResult& result) {
        if (result.fault != plat::ReadFault::Missing)
            NotePakOpenRefusal(name, result.Reason());
        return nullptr;
    };
    if (IsTextReadMode(mode)) {
        std::vector<uint8_t> raw;
        if (const plat::ReadResult read = ReadWholeFile(diskName, kMaxContentFileBytes, raw); !read.Read())
            return refused(read);
        NotePakOpenRefusal(name, std::string());
        auto* handle = KIT_NEW PakFileHandle;
        handle->textMode = true;
        handle->text.reserve(raw.size());
        for (size_t k = 0; k < raw.size(); ++k) {
            if (raw[k] == '\r' && k + 1 < raw.size() && raw[k + 1] == '\n')
                continue;
            handle->text.push_back(raw[k]);
        }
        return handle;
    }
    FILE* f = nullptr;
    if (IsReadMode(mode)) {
        plat::ReadResult read;
        f = plat::OpenRegularNativeFile(diskName, kMaxContentFileBytes, &read);
        if (!f)
            return refused(read);
        NotePakOpenRefusal(name, std::string());
    } else {
        f = std::fopen(diskName.c_str(), CMode(mode).c_str());
    }
    if (!f)
        return nullptr;
    auto* handle = KIT_NEW PakFileHandle;
    handle->file = f;
    return handle;
}

int PakInterface::FClose(PakFileHandle* handle)
{
    if (!handle)
        return -1;
    int result = 0;
    if (handle->file)
        result = std::fclose(handle->file);
    delete handle;
    return result;
}

bool PakInterface::ExtractFile(const std::string& source, const std::string& destination)
{
    PakFileHandle* in = FOpen(source, "rb");
    if (!in)
        return false;
    FILE* out = std::fopen(DiskPath(destination).c_str(), "wb+");
    if (!out) {
        FClose(in);
        return false;
    }
    std::vector<uint8_t> block(65536);
    bool ok = true;
    while (!FEof(in)) {
        const size_t n = FRead(block.data(), 1, block.size(), in);
        if (n == 0)
            break;
        if (std::fwrite(block.data(), 1, n, out) != n) {
            ok = false;
            break;
        }
    }
    if (std::fclose(out) != 0)
        ok = false;
    FClose(in);
    return ok;
}

namespace {

// Size and bytes of what a record or text-mode handle reads from.
uint64_t DataSize(const PakFileHandle* h)
{
    return h->record ? h->record->size : h->text.size();
}

const uint8_t* DataBytes(const PakFileHandle* h)
{
    if (h->record)
        return h->record->collection->data.data() + h->record->start;
    return h->text.data();
}

} // namespace

int PakInterface::FSeek(PakFileHandle* handle, long offset, int origin)
{
    if (!handle)
        return -1;
    if (handle->file)
        return std::fseek(handle->file, offset, origin);
    const int64_t size = static_cast<int64_t>(DataSize(handle));
    int64_t base;
    switch (origin) {
    case SEEK_SET: base = 0; break;
    case SEEK_CUR: base = static_cast<int64_t>(handle->position); break;
    case SEEK_END: base = size; break;
    default: return -1;
    }
    const int64_t target = std::clamp<int64_t>(base + static_cast<int64_t>(offset), 0, size);
    handle->position = static_cast<uint64_t>(target);
    handle->textEof = false;
    return 0;
}

long PakInterface::FTell(PakFileHandle* handle)
{
    if (!handle)
        return -1;
    if (handle->file)
        return std::ftell(handle->file);
    return static_cast<long>(handle->position);
}

size_t PakInterface::FRead(void* buffer, size_t size, size_t count, PakFileHandle* handle)
{
    if (!handle || !buffer || size == 0)
        return 0;
    if (handle->file)
        return std::fread(buffer, size, count, handle->file);
    const uint64_t left = DataSize(handle) - handle->position;
    const uint64_t wanted = count > SIZE_MAX / size ? SIZE_MAX : size * count;
    const uint64_t n = std::min(wanted, left);
    if (n > 0)
        std::memcpy(buffer, DataBytes(handle) + handle->position, n);
    handle->position += n;
    if (n < wanted)
        handle->textEof = true;
    return static_cast<size_t>(n / size);
}

int PakInterface::FGetC(PakFileHandle* handle)
{
    if (!handle)
        return -1;
    if (handle->file)
        return std::fgetc(handle->file);
    const uint64_t size = DataSize(handle);
    const uint8_t* bytes = DataBytes(handle);
    while (handle->position < size) {
        const uint8_t c = bytes[handle->position++];
        if (c == '\r' && handle->record)
            continue;
        return c;
    }
    handle->textEof = true;
    return -1;
}

int PakInterface::UnGetC(int c, PakFileHandle* handle)
{
    if (!handle)
        return -1;
    if (handle->file)
        return std::ungetc(c, handle->file);
    if (handle->position > 0)
        --handle->position;
    handle->textEof = false;
    return c;
}

char* PakInterface::FGetS(char* buffer, int n, PakFileHandle* handle)
{
    if (!handle || !buffer || n <= 0)
        return nullptr;
    if (handle->file)
        return std::fgets(buffer, n, handle->file);
    const uint64_t size = DataSize(handle);
    const uint8_t* bytes = DataBytes(handle);
    int stored = 0;
    while (stored < n - 1 && handle->position < size) {
        const uint8_t c = bytes[handle->position++];
        if (c == '\r' && handle->record)
            continue;
        buffer[stored++] = static_cast<char>(c);
        if (c == '\n')
            break;
    }
    if (stored == 0 && handle->position >= size) {
        handle->textEof = true;
        return nullptr;
    }
    buffer[stored] = '\0';
    return buffer;
}

int PakInterface::FEof(PakFileHandle* handle)
{
    if (!handle)
        return 1;
    if (handle->file)
        return std::feof(handle->file);
    if (handle->record)
        return handle->position >= handle->record->size ? 1 : 0;
    return handle->textEof ? 1 : 0;
}

bool PakInterface::FindNextPakRecord(PakFindData* search, PakFindInfo* out)
{
    const std::string& pattern = search->pattern;
    const size_t star = pattern.find('*');
    if (star == std::string::npos)
        return false;
    const std::string head = pattern.substr(0, star);
    const std::string tail = pattern.substr(star + 1);
    auto it = search->started ? mTable.upper_bound(search->lastKey) : mTable.begin();
    for (; it != mTable.end(); ++it) {
        const std::string& key = it->first;
        if (key.compare(0, head.size(), head) != 0 || key.size() < head.size())
            continue;
        const bool any = tail.empty() || tail == ".*";
        if (!any && (key.size() < head.size() + tail.size() ||
                     key.compare(key.size() - tail.size(), tail.size(), tail) != 0))
            continue;
        const PakRecord& record = it->second;
        if (out) {
            out->attributes = 0;
            const size_t backslash = record.name.rfind('\\');
            out->fileName = backslash == std::string::npos ? record.name : record.name.substr(backslash + 1);
            out->fileSizeLow = static_cast<uint32_t>(record.size);
            out->creationTime = out->lastAccessTime = out->lastWriteTime = record.fileTime;
            const size_t tailLength = std::min(tail.size(), key.size());
            if (key.find('\\', key.size() - tailLength) != std::string::npos)
                out->attributes |= kPakAttributeDirectory;
        }
        search->started = true;
        search->lastKey = key;
        return true;
    }
    return false;
}

bool PakInterface::StartDiskSearch(PakFindData* search, PakFindInfo* out)
{
    search->native = true;
    search->diskMatches = ListDisk(search->pattern);
    search->diskIndex = 0;
    if (search->diskMatches.empty())
        return false;
    if (out)
        *out = search->diskMatches[search->diskIndex];
    ++search->diskIndex;
    return true;
}

PakFindData* PakInterface::FindFirstFile(const std::string& pattern, PakFindInfo* out)
{
    auto* search = KIT_NEW PakFindData;
    search->pattern = NormalizePath(pattern);
    if (FindNextPakRecord(search, out))
        return search;
    if (StartDiskSearch(search, out))
        return search;
    delete search;
    return nullptr;
}

bool PakInterface::FindNextFile(PakFindData* search, PakFindInfo* out)
{
    if (!search)
        return false;
    if (!search->native) {
        if (FindNextPakRecord(search, out))
            return true;
        return StartDiskSearch(search, out);
    }
    if (search->diskIndex >= search->diskMatches.size())
        return false;
    if (out)
        *out = search->diskMatches[search->diskIndex];
    ++search->diskIndex;
    return true;
}

bool PakInterface::FindClose(PakFindData* search)
{
    delete search;
    return true;
}
