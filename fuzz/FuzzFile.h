// A scratch folder of the fuzz target's own, and the fuzzer's input written to a file in it, for
// readers that take a file name.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

// Made once per process below the system's temporary folder ("quorvale_fuzz_XXXXXX") and removed
// with everything in it when the process ends.
inline const std::string& FuzzScratchFolder()
{
    static const std::string folder = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "quorvale_fuzz_XXXXXX").string();
        const char* made = ::mkdtemp(pattern.data());
        if (!made) {
            std::perror("mkdtemp");
            std::abort();
        }
        static std::string removeAtExit = made;
        std::atexit([] {
            std::error_code ignored;
            // The folder may be the current one: leave it first.
            std::filesystem::current_path(std::filesystem::temp_directory_path(), ignored);
            std::filesystem::remove_all(removeAtExit, ignored);
        });
        return std::string(made);
    }();
    return folder;
}

// Makes the scratch folder the current one, so that trace files and other files written to the
// current folder land there.
inline void EnterFuzzScratchFolder()
{
    if (::chdir(FuzzScratchFolder().c_str()) != 0) std::perror("chdir");
}

inline std::string FuzzInputFile(const uint8_t* data, size_t size, const char* extension)
{
    static const std::string path = FuzzScratchFolder() + "/input" + extension;
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    return path;
}
