// pakls <archive>: lists the files of a pak archive: size in bytes, last-write time (UTC) and
// stored name, one file a line.

#include "duzeze/appframework/files/PakArchive.h"
#include "duzeze/appframework/files/PakInterface.h"

#include "platform/sys/TextCodec.h"

#include "ToolHelp.h"

#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    const char usage[] = "usage: pakls <archive>\n";
    if (tools::ShowHelpWhenAsked(argc, argv, usage)) return 0;
    // An option it does not know is no file to read or write.
    if (argc != 2 || tools::HasOptionAmong(argc, argv)) return tools::ShowUsageError(usage);
    std::vector<PakDirectoryEntry> entries;
    if (!PakInterface::ReadPakDirectory(argv[1], entries)) {
        std::fprintf(stderr, "pakls: %s is missing or not a valid pak archive\n", argv[1]);
        return 1;
    }
    uint64_t total = 0;
    for (const auto& e : entries) {
        char when[32] = "-";
        if (e.fileTime >= PakArchive::kFileTimeUnixEpoch) {
            const std::time_t t = static_cast<std::time_t>((e.fileTime - PakArchive::kFileTimeUnixEpoch) / 10000000ull);
            std::tm tm{};
            if (gmtime_r(&t, &tm))
                std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S", &tm);
        }
        std::printf("%10llu  %s  %s\n", static_cast<unsigned long long>(e.size), when,
                    plat::Cp1251ToUtf8(e.name).c_str());
        total += e.size;
    }
    std::printf("%zu files, %llu bytes\n", entries.size(), static_cast<unsigned long long>(total));
    return 0;
}
