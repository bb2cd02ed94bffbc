// A scratch data folder for the player-file fuzz targets, and a working folder for their trace lines.
#pragma once

#include "duzeze/appframework/core/Common.h"

#include "FuzzFile.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

// Made once per process: the target's scratch folder holds the data folder "data/" and is the
// working folder; it is removed when the process ends.
inline std::string PlayerFuzzDataFolder()
{
    static const std::string folder = [] {
        const std::string root = FuzzScratchFolder();
        MakeDirectoryTree(root + "/data");
        EnterFuzzScratchFolder();
        SetAppDataFolder(root + "/data/");
        return root + "/data/";
    }();
    return folder;
}

inline void WritePlayerFuzzFile(const std::string& path, const uint8_t* data, size_t size)
{
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
}

inline size_t PlayerFuzzFileSize(const std::string& path)
{
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return 0;
    std::fseek(f, 0, SEEK_END);
    const long size = std::ftell(f);
    std::fclose(f);
    return size < 0 ? 0 : size_t(size);
}
