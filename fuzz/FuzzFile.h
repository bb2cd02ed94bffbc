// Writes the fuzzer's input to a scratch file, for readers that take a file name.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

inline std::string FuzzInputFile(const uint8_t* data, size_t size, const char* extension)
{
    static const std::string path = "/tmp/quorvale_fuzz_" + std::to_string(::getpid()) + extension;
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    return path;
}
