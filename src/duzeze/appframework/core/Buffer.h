// A growable byte buffer with its own read and write positions, and the UTF-8 decoder it uses.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Decodes one UTF-8 character at p (at most bytesLeft bytes). On success stores it in out, moves p
// past the sequence and returns its length in bytes; on a bad or cut-short sequence returns 0 and
// moves nothing. Values above 0xFFFF keep their low 16 bits.
int DecodeUtf8Char(const uint8_t*& p, size_t bytesLeft, wchar_t& out);

namespace Kit {

// Sizes and positions are kept in bits; every operation moves them by whole bytes. Reads past the
// stored bytes give 0 and leave the read position where it was.
class Buffer
{
public:
    Buffer() = default;
    virtual ~Buffer() = default;

    void Clear();
    // Replaces the content by a copy of count bytes; the positions do not change.
    void SetData(const void* bytes, size_t count);

    void WriteByte(uint8_t value);
    void WriteShort(uint16_t value);
    // Writes a 16-bit length and then the bytes. A string longer than 65535 bytes does not fit the
    // length field: nothing is written and false is returned.
    bool WriteString(const std::string& text);
    void WriteBytes(const void* bytes, size_t count);

    uint8_t ReadByte();
    uint16_t ReadShort();
    // A 16-bit length, then that many bytes (zero bytes where the data ends early).
    std::string ReadString();
    void ReadBytes(void* out, size_t count);

    void SeekFront() { mReadBitPos = 0; }
    // The first stored byte, or null when there is none.
    const uint8_t* GetDataPtr() const { return mBytes.empty() ? nullptr : mBytes.data(); }
    size_t GetDataLen() const { return static_cast<size_t>((mDataBitSize + 7) / 8); }
    bool AtEnd() const { return mReadBitPos >= mDataBitSize; }

    // The bytes decoded as UTF-8 up to the first bad sequence; a leading byte-order mark is dropped.
    std::wstring ToWideString() const;

private:
    std::vector<uint8_t> mBytes;
    int64_t mDataBitSize = 0;
    int64_t mReadBitPos = 0;
    int64_t mWriteBitPos = 0;
};

} // namespace Kit
