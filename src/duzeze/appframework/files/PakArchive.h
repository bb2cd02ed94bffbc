// The layout constants of a pak archive, shared by the reader and the tool that writes archives.
#pragma once

#include <cstdint>

namespace PakArchive {

// Header: magic, then version, both unsigned 32-bit little-endian.
inline constexpr uint32_t kMagic = 0xBAC04AC0u;
inline constexpr uint32_t kVersion = 0;
inline constexpr uint32_t kHeaderSize = 8;

// Flags byte of a directory entry: this bit alone (a one-byte entry) ends the directory.
inline constexpr uint8_t kEndOfDirectory = 0x80;

// Every byte of an archive is stored XOR-ed with this. It keeps casual eyes off the content; it is
// not protection.
inline constexpr uint8_t kScrambleByte = 0xD7;

// Size of an entry after its name: data size (4) and last-write FILETIME (8).
inline constexpr uint32_t kEntryTailSize = 12;

// Seconds since 1970 to a FILETIME (100-ns intervals since 1601-01-01 UTC) and back.
inline constexpr uint64_t kFileTimeUnixEpoch = 116444736000000000ull;
inline constexpr uint64_t UnixToFileTime(int64_t seconds)
{
    return static_cast<uint64_t>(seconds) * 10000000ull + kFileTimeUnixEpoch;
}

} // namespace PakArchive
