// Reading an archive's directory: the memory and the time PakInterface::AddPakFile takes for the
// shipped content (res/ packed by the build's pakbuild, as `pakbuild res main.pak` makes it) and
// for the largest directory the reader accepts (PakInterface::kMaxArchiveEntries files, each
// with a name of 255 bytes, the longest a directory holds), and what refusing a directory one
// file past the limit, and one of 38,347,921 files (empty names) filling the 512 MiB an archive may hold, costs.
// Beside each, from the same run: a plain read of the same file into one buffer (the floor of
// the reading) and, of an archive that is read, its names alone in a std::vector<std::string>
// (the floor of keeping them).
// Memory is measured twice: the peak of the heap bytes in use during the read (every malloc and
// free counted while a case runs, at their usable sizes) and, by the kernel, the growth of the
// peak resident set of a child process that runs the case once (VmHWM, reset before the case).
// Times are the median of 7 runs. `pak_directory WORD`: only the cases whose names hold WORD.
#include "bench/BenchMain.h"
#include "bench/Clocks.h"

#include "duzeze/appframework/files/PakArchive.h"
#include "duzeze/appframework/files/PakInterface.h"

#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

extern "C" void* __libc_malloc(size_t size);
extern "C" void __libc_free(void* p);

namespace {
std::atomic<bool> gCounting{false};
std::atomic<long long> gLive{0};
std::atomic<long long> gPeak{0};
} // namespace

// Every allocation of C++ code ends in malloc and free: counted while a case runs.
extern "C" void* malloc(size_t size)
{
    void* p = __libc_malloc(size);
    if (p && gCounting.load(std::memory_order_relaxed)) {
        const long long size = static_cast<long long>(malloc_usable_size(p));
        const long long now = gLive.fetch_add(size) + size;
        long long peak = gPeak.load();
        while (now > peak && !gPeak.compare_exchange_weak(peak, now)) {
        }
    }
    return p;
}

extern "C" void free(void* p)
{
    if (p && gCounting.load(std::memory_order_relaxed))
        gLive.fetch_sub(static_cast<long long>(malloc_usable_size(p)));
    __libc_free(p);
}

namespace {

namespace fs = std::filesystem;
using benchsupport::Now;

constexpr int kRuns = 7;

void Put32(std::string& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out += char(v >> (8 * i));
}

// An archive as stored listing `files` files of no bytes, each named by its number and padded to
// `nameBytes` bytes (0: all with the empty name).
std::string Listing(size_t files, size_t nameBytes)
{
    std::string plain;
    plain.reserve(9 + files * (14 + nameBytes));
    Put32(plain, PakArchive::kMagic);
    Put32(plain, PakArchive::kVersion);
    for (size_t i = 0; i < files; ++i) {
        plain += '\0';
        std::string name;
        if (nameBytes > 0) {
            name = "res\\" + std::to_string(i);
            name.resize(nameBytes, 'n');
        }
        plain += char(name.size());
        plain += name;
        Put32(plain, 0);
        Put32(plain, 0);
        Put32(plain, 0);
    }
    plain += char(PakArchive::kEndOfDirectory);
    for (char& c : plain)
        c = char(c ^ PakArchive::kScrambleByte);
    return plain;
}

void WriteFile(const fs::path& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

// Walks an archive's directory the plainest way (no checks), handing over each name unscrambled.
void ForEachName(const std::vector<char>& stored, const std::function<void(std::string&&)>& take)
{
    size_t pos = PakArchive::kHeaderSize;
    while (pos < stored.size()) {
        const uint8_t flags = uint8_t(stored[pos++] ^ PakArchive::kScrambleByte);
        if (flags & PakArchive::kEndOfDirectory)
            break;
        const size_t length = uint8_t(stored[pos++] ^ PakArchive::kScrambleByte);
        std::string name(&stored[pos], length);
        for (char& c : name)
            c = char(c ^ PakArchive::kScrambleByte);
        take(std::move(name));
        pos += length + PakArchive::kEntryTailSize;
    }
}

std::vector<char> PlainRead(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    in.seekg(0, std::ios::end);
    std::vector<char> bytes(size_t(in.tellg()));
    in.seekg(0);
    in.read(bytes.data(), std::streamsize(bytes.size()));
    return bytes;
}

struct Figures
{
    double medianMs = 0;
    double heapPeakMb = 0;
    double rssPeakMb = 0;
    std::string outcome;
};

long StatusKb(const char* key)
{
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.compare(0, std::strlen(key), key) == 0)
            return std::atol(line.c_str() + std::strlen(key));
    return -1;
}

// The growth of the peak resident set while `work` runs once in a child process, in MB.
double RssPeakMb(const std::function<void()>& work)
{
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return -1;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeFds[0]);
        malloc_trim(0);
        { std::ofstream("/proc/self/clear_refs") << "5"; } // the peak starts again from here
        const long before = StatusKb("VmRSS:");
        work();
        const long peak = StatusKb("VmHWM:");
        const double mb = double(peak - before) / 1024.0;
        if (::write(pipeFds[1], &mb, sizeof mb) != sizeof mb)
            ::_exit(1);
        ::_exit(0);
    }
    ::close(pipeFds[1]);
    double mb = -1;
    if (::read(pipeFds[0], &mb, sizeof mb) != sizeof mb)
        mb = -1;
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return mb;
}

// Times `work` (the median of kRuns), then counts its heap peak once and its resident peak once.
Figures Measure(const std::function<std::string()>& work)
{
    Figures f;
    std::vector<double> ms;
    for (int i = 0; i < kRuns; ++i) {
        const double start = Now();
        f.outcome = work();
        ms.push_back((Now() - start) * 1e3);
    }
    std::sort(ms.begin(), ms.end());
    f.medianMs = ms[ms.size() / 2];
    gLive = 0;
    gPeak = 0;
    gCounting = true;
    (void)work();
    gCounting = false;
    f.heapPeakMb = double(gPeak.load()) / 1e6;
    f.rssPeakMb = RssPeakMb([&work] { (void)work(); });
    return f;
}

void Row(const std::string& what, const Figures& f)
{
    std::printf("  %-44s %9.2f ms %9.1f MB heap %9.1f MB resident  %s\n", what.c_str(), f.medianMs, f.heapPeakMb,
                f.rssPeakMb, f.outcome.c_str());
    std::fflush(stdout);
}

// One archive: our reader, then the two references.
void Case(const std::string& name, const fs::path& archive, const std::string& word)
{
    if (!word.empty() && name.find(word) == std::string::npos)
        return;
    const std::vector<char> stored = PlainRead(archive);
    size_t files = 0;
    ForEachName(stored, [&files](std::string&&) { ++files; });
    std::printf("%s: %zu files, %.1f MB\n", name.c_str(), files, double(stored.size()) / 1e6);
    const Figures ours = Measure([&archive] {
        PakInterface pak;
        if (pak.AddPakFile(archive.string()))
            return std::string("read");
        return pak.DirectoryRefusal().empty() ? std::string("refused") : "refused: " + pak.DirectoryRefusal();
    });
    Row("PakInterface::AddPakFile", ours);
    if (files > 0 && ours.outcome == "read")
        std::printf("  %-44s %9.0f bytes a file besides the archive's own bytes\n", "",
                    (ours.heapPeakMb * 1e6 - double(stored.size())) / double(files));
    Row("plain read of the file (reference)", Measure([&archive] {
            const std::vector<char> bytes = PlainRead(archive);
            return std::to_string(bytes.size()) + " bytes";
        }));
    // Of an archive that is read: the names are what its directory keeps.
    if (ours.outcome == "read")
        Row("its names in a std::vector<std::string> (reference)", Measure([&stored] {
                std::vector<std::string> names;
                ForEachName(stored, [&names](std::string&& name) { names.push_back(std::move(name)); });
                return std::to_string(names.size()) + " names";
            }));
}

} // namespace

int main(int argc, char** argv)
{
    const std::string word = benchsupport::PickedWord(argc, argv);
    const std::vector<std::string> names = {"shipped", "largest accepted", "one past the limit",
                                            "the most files 512 MiB holds"};
    if (!word.empty() && std::none_of(names.begin(), names.end(),
                                      [&word](const std::string& n) { return n.find(word) != std::string::npos; }))
        benchsupport::NothingMatched(benchsupport::ProgramName(argv), word);

    char folderTemplate[] = "/tmp/quorvale_bench_pak_XXXXXX";
    if (!::mkdtemp(folderTemplate)) {
        std::fprintf(stderr, "pak_directory: no temporary folder\n");
        return 1;
    }
    const fs::path folder = folderTemplate;
    std::printf("Reading an archive's directory (the limit: %zu files; the median of %d runs)\n",
                PakInterface::kMaxArchiveEntries, kRuns);

#ifdef QUORVALE_PAKBUILD
    if (word.empty() || names[0].find(word) != std::string::npos) {
        const std::string make = std::string("cd '") + QUORVALE_SOURCE_DIR + "' && '" + QUORVALE_PAKBUILD + "' res '" +
                                 (folder / "main.pak").string() + "' >/dev/null";
        if (std::system(make.c_str()) != 0) {
            std::fprintf(stderr, "pak_directory: pakbuild failed\n");
            fs::remove_all(folder);
            return 1;
        }
        Case(names[0], folder / "main.pak", word);
        fs::remove(folder / "main.pak");
    }
#else
    std::printf("%s: left out (this build has no pakbuild)\n", names[0].c_str());
#endif
    const struct
    {
        size_t files, nameBytes;
    } made[] = {{PakInterface::kMaxArchiveEntries, 255},
                {PakInterface::kMaxArchiveEntries + 1, 255},
                {(PakInterface::kMaxArchiveBytes - PakArchive::kHeaderSize - 1) / (2 + PakArchive::kEntryTailSize), 0}};
    for (size_t i = 0; i < 3; ++i) {
        if (!word.empty() && names[i + 1].find(word) == std::string::npos)
            continue;
        const fs::path archive = folder / "made.pak";
        WriteFile(archive, Listing(made[i].files, made[i].nameBytes));
        Case(names[i + 1], archive, word);
        fs::remove(archive);
    }
    fs::remove_all(folder);
    return 0;
}
