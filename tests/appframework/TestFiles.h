// Helpers for the file-format tests: a scratch folder below the current folder and a small pak
// writer that can also produce broken archives.
#pragma once

#include "duzeze/appframework/files/PakArchive.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace testfiles {

using Bytes = std::vector<uint8_t>;

inline Bytes ToBytes(const std::string& s) { return Bytes(s.begin(), s.end()); }

inline void WriteFile(const std::filesystem::path& path, const Bytes& bytes)
{
    std::filesystem::create_directories(path.parent_path().empty() ? "." : path.parent_path());
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline Bytes ReadFile(const std::filesystem::path& path)
{
    std::ifstream f(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// A folder below the current one, unique to the test, removed afterwards. Its relative name
// (with '/') is `rel`.
struct ScratchFolder
{
    std::string rel;
    explicit ScratchFolder(const std::string& tag)
        : rel("scratch_" + tag + "_" + std::to_string(::getpid()))
    {
        std::filesystem::remove_all(rel);
        std::filesystem::create_directories(rel);
    }
    ~ScratchFolder() { std::filesystem::remove_all(rel); }
    std::string operator/(const std::string& name) const { return rel + "/" + name; }
};

struct PakEntry
{
    std::string name;
    Bytes data;
    uint64_t fileTime = 0x01D0000012345678ull;
};

inline void Put32(Bytes& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// The archive unscrambled: header, directory, end mark, data.
inline Bytes PlainPak(const std::vector<PakEntry>& entries)
{
    Bytes out;
    Put32(out, PakArchive::kMagic);
    Put32(out, PakArchive::kVersion);
    for (const auto& e : entries) {
        out.push_back(0);
        out.push_back(static_cast<uint8_t>(e.name.size()));
        out.insert(out.end(), e.name.begin(), e.name.end());
        Put32(out, static_cast<uint32_t>(e.data.size()));
        Put32(out, static_cast<uint32_t>(e.fileTime));
        Put32(out, static_cast<uint32_t>(e.fileTime >> 32));
    }
    out.push_back(PakArchive::kEndOfDirectory);
    for (const auto& e : entries)
        out.insert(out.end(), e.data.begin(), e.data.end());
    return out;
}

inline Bytes Scramble(Bytes plain)
{
    for (auto& b : plain)
        b ^= PakArchive::kScrambleByte;
    return plain;
}

inline void WritePak(const std::string& path, const std::vector<PakEntry>& entries)
{
    WriteFile(path, Scramble(PlainPak(entries)));
}

} // namespace testfiles
