// A small store of named values under key paths, kept in one text file: where values that were
// meant for the system's per-user registry are written.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace plat {

// Value types.
constexpr uint32_t REG_SZ = 1;
constexpr uint32_t REG_BINARY = 3;
constexpr uint32_t REG_DWORD = 4;

// Key paths ("SOFTWARE\Quorvale\Test3D") and value names compare without regard to case. Every
// change rewrites the whole file atomically, creating its folder when missing. Each line of the
// file holds key path, value name, type and the data in hexadecimal, separated by tabs; lines
// that do not read that way are skipped (and dropped at the next write).
class RegistryStore
{
public:
    explicit RegistryStore(std::string filePath) : mPath(std::move(filePath)) {}

    // False when the key path or name holds a tab or line end, or the file cannot be written.
    bool SetValue(const std::string& keyPath, const std::string& name, uint32_t type, const void* data,
                  uint32_t length);
    bool SetString(const std::string& keyPath, const std::string& name, const std::string& text);

    // False when the value is missing.
    bool GetValue(const std::string& keyPath, const std::string& name, uint32_t& type,
                  std::vector<uint8_t>& data) const;
    bool GetString(const std::string& keyPath, const std::string& name, std::string& text) const;

    // True when the value was there and the file was written without it.
    bool DeleteValue(const std::string& keyPath, const std::string& name);

    const std::string& GetPath() const { return mPath; }

private:
    struct Entry
    {
        std::string keyPath;
        std::string name;
        uint32_t type = 0;
        std::vector<uint8_t> data;
    };

    std::vector<Entry> Read() const;
    bool Write(const std::vector<Entry>& entries) const;

    std::string mPath;
};

} // namespace plat
