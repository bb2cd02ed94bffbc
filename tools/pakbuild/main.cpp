// pakbuild <folder> <archive>: packs every file below the folder into one pak archive. Each file
// is stored under the folder's own name and its path inside it, with '\' between the parts
// ("res\images\a.png"), in name order; the archive is written atomically.

#include "duzeze/appframework/files/PakArchive.h"

#include "platform/sys/Files.h"

#include "ToolHelp.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Collects the regular files below a folder, sorts them by stored name, reads them all into memory
// and builds the archive as one string: header, directory, then the contents back to back. An
// Entry ties a stored name to its disk file and time, and the contents are matched to entries by
// index alone, so sorting has to come before reading. The output is written only once everything
// has succeeded.
struct Entry
{
    std::string name;   // program text, '\' separators
    fs::path path;      // on disk
    uint64_t fileTime;  // FILETIME
};

void Put8(std::string& out, uint8_t v) { out.push_back(static_cast<char>(v)); }

// Lowest byte first, whatever the machine's own order: 0x01020304 is stored as 04 03 02 01.
void Put32(std::string& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        Put8(out, static_cast<uint8_t>(v >> (8 * i)));
}

uint64_t FileTimeOf(const fs::path& path)
{
    const auto t = fs::last_write_time(path);
    const auto sys = fs::file_time_type::clock::to_sys(t);
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(sys.time_since_epoch()).count();
    // Fractions of a second are dropped, and times before 1970 are stored as 1970.
    return seconds < 0 ? PakArchive::UnixToFileTime(0) : PakArchive::UnixToFileTime(seconds);
}

} // namespace

int main(int argc, char** argv)
{
    const char usage[] = "usage: pakbuild <folder> <archive>\n";
    if (tools::ShowHelpWhenAsked(argc, argv, usage)) return 0;
    // An option it does not know is no file to read or write.
    if (argc != 3 || tools::HasOptionAmong(argc, argv)) return tools::ShowUsageError(usage);
    const fs::path folder = argv[1];
    const std::string archive = argv[2];
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) {
        std::fprintf(stderr, "pakbuild: %s is not a folder\n", argv[1]);
        return 1;
    }
    // A trailing slash leaves an empty last part, so "res/" is cut back to "res"; otherwise the
    // stored names would lack the folder's name.
    fs::path root = folder.lexically_normal();
    if (root.filename().empty())
        root = root.parent_path();
    const std::string prefix = plat::ProgramPath(fs::absolute(root).filename().string());

    std::vector<Entry> entries;
    // Both paths are made absolute and normalised, so the comparison in the loop works however the
    // two arguments were typed.
    const fs::path archivePath = fs::absolute(archive).lexically_normal();
    // The error code form ends the loop on a failed step instead of throwing; the test after the
    // loop tells a failure from the normal end.
    for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        // Folders get no entry of their own, so empty ones leave no trace in the archive.
        if (!it->is_regular_file())
            continue;
        if (fs::absolute(it->path()).lexically_normal() == archivePath)
            continue; // never pack the archive into itself
        std::string name = prefix;
        for (const auto& part : it->path().lexically_relative(root)) {
            name += '\\';
            name += plat::ProgramPath(part.string());
        }
        // The directory stores the name's length in a single byte, so the limit counts the
        // converted name with its prefix and separators.
        if (name.size() > 255) {
            std::fprintf(stderr, "pakbuild: name longer than 255 bytes: %s\n", it->path().c_str());
            return 1;
        }
        // The size field in the directory has 32 bits; a larger value would be cut off there.
        if (it->file_size() > 0xFFFFFFFFull) {
            std::fprintf(stderr, "pakbuild: file larger than 4 GiB: %s\n", it->path().c_str());
            return 1;
        }
        entries.push_back({name, it->path(), FileTimeOf(it->path())});
    }
    if (ec) {
        std::fprintf(stderr, "pakbuild: cannot list %s: %s\n", argv[1], ec.message().c_str());
        return 1;
    }
    // Directory iteration has no set order; sorting by bytes makes the layout depend on the names
    // alone.
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });

    std::vector<std::string> contents;
    contents.reserve(entries.size());
    for (const auto& e : entries) {
        std::string bytes;
        if (!plat::ReadWholeFile(plat::ProgramPath(e.path.string()), bytes)) {
            std::fprintf(stderr, "pakbuild: cannot read %s\n", e.path.c_str());
            return 1;
        }
        contents.push_back(std::move(bytes));
    }

    std::string out;
    Put32(out, PakArchive::kMagic);
    Put32(out, PakArchive::kVersion);
    for (size_t i = 0; i < entries.size(); ++i) {
        // One entry is a zero byte, the name's length, the name, the size and the two halves of
        // the time, low half first: a 16-byte name takes 30 bytes. No offset is stored, so where a
        // file's data begins follows from the sizes before it, and the contents must keep the
        // directory's order.
        Put8(out, 0);
        Put8(out, static_cast<uint8_t>(entries[i].name.size()));
        out += entries[i].name;
        Put32(out, static_cast<uint32_t>(contents[i].size()));
        Put32(out, static_cast<uint32_t>(entries[i].fileTime));
        Put32(out, static_cast<uint32_t>(entries[i].fileTime >> 32));
    }
    // Stands where the next entry's zero byte would be, which marks the end of the list without a
    // count.
    Put8(out, PakArchive::kEndOfDirectory);
    for (const auto& c : contents)
        out += c;
    // Covers header, directory and contents alike, so it must come after the last append. Applying
    // the same XOR again restores the bytes.
    for (auto& c : out)
        c = static_cast<char>(static_cast<uint8_t>(c) ^ PakArchive::kScrambleByte);

    if (!plat::WriteFileAtomic(plat::ProgramPath(archive), out)) {
        std::fprintf(stderr, "pakbuild: cannot write %s\n", archive.c_str());
        return 1;
    }
    std::printf("pakbuild: %zu files, %zu bytes -> %s\n", entries.size(), out.size(), archive.c_str());
    return 0;
}
