/*
 * Keeps bytes in a growing vector and reads them back through a read position of its own, so
 * reading does not disturb writing. The wider writes and reads are built on WriteByte and
 * ReadByte, which step the positions. No type information is stored, so a reader must ask for the
 * same widths in the same order as the writer. ToWideString ignores the read position and feeds
 * the content from its start through DecodeUtf8Char.
 */
#include "duzeze/appframework/core/Buffer.h"

#include <algorithm>

int DecodeUtf8Char(const uint8_t*& p, size_t bytesLeft, wchar_t& out)
{
    if (bytesLeft == 0 || p == nullptr)
        return 0;
    const uint8_t first = p[0];
    if (first < 0x80) {
        out = static_cast<wchar_t>(first);
        ++p;
        return 1;
    }
    size_t length;
    uint32_t value;
    uint32_t minimum;
    if ((first & 0xE0) == 0xC0) {
        length = 2, value = first & 0x1F, minimum = 0x80;
    } else if ((first & 0xF0) == 0xE0) {
        length = 3, value = first & 0x0F, minimum = 0x800;
    } else if ((first & 0xF8) == 0xF0) {
        length = 4, value = first & 0x07, minimum = 0x10000;
    } else if ((first & 0xFC) == 0xF8) {
        length = 5, value = first & 0x03, minimum = 0x200000;
    } else {
        return 0;
    }
    // Must precede the loop, which reads p[1] up to p[length - 1] without another bounds check.
    if (length > bytesLeft)
        return 0;
    // Each continuation byte adds six bits: E2 82 AC starts at 2, becomes 0x82 and then 0x20AC.
    for (size_t i = 1; i < length; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return 0;
        value = (value << 6) | (p[i] & 0x3F);
    }
    // Refuses forms longer than the value needs: C0 80 would decode to 0, below the two-byte
    // minimum of 0x80.
    if (value < minimum)
        return 0;
    if ((value >= 0xD800 && value <= 0xDFFF) || value == 0xFFFE || value == 0xFFFF)
        return 0;
    out = static_cast<wchar_t>(value & 0xFFFF);
    p += length;
    return static_cast<int>(length);
}

namespace Kit {

void Buffer::Clear()
{
    mBytes.clear();
    mDataBitSize = mReadBitPos = mWriteBitPos = 0;
}

void Buffer::SetData(const void* bytes, size_t count)
{
    const auto* b = static_cast<const uint8_t*>(bytes);
    mBytes.assign(b, b + (b ? count : 0));
    mDataBitSize = static_cast<int64_t>(mBytes.size()) * 8;
}

void Buffer::WriteByte(uint8_t value)
{
    mBytes.push_back(value);
    mWriteBitPos += 8;
    mDataBitSize = std::max(mDataBitSize, mWriteBitPos);
}

void Buffer::WriteShort(uint16_t value)
{
    // Low byte first, the order ReadShort expects: 0x1234 is stored as 34 12.
    WriteByte(static_cast<uint8_t>(value & 0xFF));
    WriteByte(static_cast<uint8_t>(value >> 8));
}

bool Buffer::WriteString(const std::string& text)
{
    if (text.size() > 0xFFFF)
        return false;
    WriteShort(static_cast<uint16_t>(text.size()));
    WriteBytes(text.data(), text.size());
    return true;
}

void Buffer::WriteBytes(const void* bytes, size_t count)
{
    const auto* b = static_cast<const uint8_t*>(bytes);
    for (size_t i = 0; i < count; ++i)
        WriteByte(b[i]);
}

uint8_t Buffer::ReadByte()
{
    const int64_t index = mReadBitPos / 8;
    if (index < 0 || index >= static_cast<int64_t>(mBytes.size()))
        return 0;
    mReadBitPos += 8;
    return mBytes[static_cast<size_t>(index)];
}

uint16_t Buffer::ReadShort()
{
    const uint16_t low = ReadByte();
    const uint16_t high = ReadByte();
    return static_cast<uint16_t>(low | (high << 8));
}

std::string Buffer::ReadString()
{
    // At the end of the data ReadShort gives 0, so the result is an empty string.
    const uint16_t length = ReadShort();
    std::string text(length, '\0');
    for (auto& c : text)
        c = static_cast<char>(ReadByte());
    return text;
}

void Buffer::ReadBytes(void* out, size_t count)
{
    auto* b = static_cast<uint8_t*>(out);
    for (size_t i = 0; i < count; ++i)
        b[i] = ReadByte();
}

std::wstring Buffer::ToWideString() const
{
    std::wstring text;
    const uint8_t* p = mBytes.data();
    const uint8_t* end = p + GetDataLen();
    bool first = true;
    wchar_t c;
    while (p < end && DecodeUtf8Char(p, static_cast<size_t>(end - p), c) > 0) {
        // Only the first character can be a byte-order mark; a later 0xFEFF is kept as text.
        if (!(first && c == 0xFEFF))
            text.push_back(c);
        first = false;
    }
    return text;
}

} // namespace Kit
