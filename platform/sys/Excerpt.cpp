// Outside text as a message quotes it.
#include "platform/sys/Excerpt.h"

#include "platform/sys/TextCodec.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace plat {
namespace {

bool IsControl(uint32_t c)
{
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

// How a control character is written: \t, \n, \r or \xNN (always ASCII).
std::string EscapeOf(uint32_t c)
{
    switch (c) {
    case '\t':
        return "\\t";
    case '\n':
        return "\\n";
    case '\r':
        return "\\r";
    default: {
        static const char kDigits[] = "0123456789ABCDEF";
        return std::string("\\x") + kDigits[(c >> 4) & 0xF] + kDigits[c & 0xF];
    }
    }
}

// Appends pieces while they fit in kExcerptLength characters; the first one that does not ends
// the text with the ellipsis.
template <class Text> class Builder
{
public:
    explicit Builder(Text ellipsis) : mEllipsis(std::move(ellipsis)) {}

    // False once the text is full (the ellipsis written).
    bool Put(const Text& piece, size_t width)
    {
        if (mWidth + width > kExcerptLength) {
            mOut += mEllipsis;
            return false;
        }
        mOut += piece;
        mWidth += width;
        return true;
    }
    bool PutEscape(uint32_t c)
    {
        const std::string escape = EscapeOf(c);
        return Put(Text(escape.begin(), escape.end()), escape.size());
    }
    Text Take() { return std::move(mOut); }

private:
    Text mOut;
    size_t mWidth = 0;
    Text mEllipsis;
};

// One character of program text as a quote writes it.
std::string QuotedCp1251(char byte)
{
    const uint32_t c = uint32_t(Cp1251ToWideChar(uint8_t(byte)));
    return IsControl(c) ? EscapeOf(c) : std::string(1, byte);
}

} // namespace

std::wstring ExcerptWide(std::wstring_view text)
{
    Builder<std::wstring> out(L"\u2026");
    for (const wchar_t ch : text) {
        const uint32_t c = uint32_t(ch);
        if (!(IsControl(c) ? out.PutEscape(c) : out.Put(std::wstring(1, ch), 1))) break;
    }
    return out.Take();
}

std::string ExcerptCp1251(std::string_view text)
{
    Builder<std::string> out("\x85");
    for (const char byte : text) {
        const uint32_t c = uint32_t(Cp1251ToWideChar(uint8_t(byte)));
        if (!(IsControl(c) ? out.PutEscape(c) : out.Put(std::string(1, byte), 1))) break;
    }
    return out.Take();
}

std::string ExcerptUtf8(std::string_view text)
{
    Builder<std::string> out("\xE2\x80\xA6");
    bool full = false;
    for (size_t i = 0; i < text.size() && !full;) {
        uint32_t c = 0;
        const size_t length = DecodeUtf8Char(text.substr(i), c);
        if (c == kNotUtf8) {
            // Each byte of what is no character is written as it stands.
            for (size_t k = 0; k < length && !full; ++k)
                full = !out.PutEscape(uint8_t(text[i + k]));
        } else {
            full = !(IsControl(c) ? out.PutEscape(c) : out.Put(std::string(text.substr(i, length)), 1));
        }
        i += length;
    }
    return out.Take();
}

std::string ExcerptPathCp1251(std::string_view path)
{
    size_t width = 0;
    for (const char byte : path)
        width += QuotedCp1251(byte).size();
    if (width <= kExcerptLength) return ExcerptCp1251(path);
    std::string head;
    for (const char byte : path) {
        const std::string piece = QuotedCp1251(byte);
        if (head.size() + piece.size() > kPathHeadLength) break;
        head += piece;
    }
    // The end, read backwards; it starts at its first separator when it holds one.
    std::vector<std::string> end;
    size_t endWidth = 0;
    for (size_t i = path.size(); i > 0; --i) {
        std::string piece = QuotedCp1251(path[i - 1]);
        if (endWidth + piece.size() > kExcerptLength - kPathHeadLength) break;
        endWidth += piece.size();
        end.push_back(std::move(piece));
    }
    std::reverse(end.begin(), end.end());
    const auto separator = std::find_if(
        end.begin(), end.end(), [](const std::string& piece) { return piece == "/" || piece == "\\"; });
    if (separator != end.end()) end.erase(end.begin(), separator);
    std::string out = head + "\x85";
    for (const std::string& piece : end)
        out += piece;
    return out;
}

} // namespace plat
