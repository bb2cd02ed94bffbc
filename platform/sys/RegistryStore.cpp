// The registry-like value store in one tab-separated text file.
#include "platform/sys/RegistryStore.h"

#include "platform/sys/Files.h"
#include "platform/sys/TextCodec.h"

namespace plat {
namespace {

// Stores typed values under a key path and a name, one per line of a text file, with the data
// written as hex digits. Nothing is cached: a lookup parses the whole file through Read, and a
// change reads it, edits the list and writes everything back through Write. Key paths and names
// are matched without regard to case in code page 1251, both when parsing and when searching.
// Lines that do not parse are skipped, so they are gone from the file after the next successful
// change.
bool SameName(const std::string& a, const std::string& b)
{
    return Cp1251CompareNoCase(a, b) == 0;
}

// Key paths and names are written unescaped, so a tab would shift the fields and a line break
// would split the entry. The data needs no such check, being hex.
bool IsStorable(const std::string& text)
{
    return text.find_first_of("\t\r\n") == std::string::npos;
}

int HexDigit(char ch)
{
    if (ch >= '0' && ch <= '9') return ch - '0';
    if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
    if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
    return -1;
}

// Splits at tabs; the line must have exactly `count` fields.
bool SplitFields(const std::string& line, size_t count, std::vector<std::string>& fields)
{
    fields.clear();
    size_t start = 0;
    for (;;) {
        const size_t tab = line.find('\t', start);
        // Empty fields are kept: "a", two tabs and "b" give three fields, the middle one empty. A
        // value with an empty name or no data therefore still has its four fields.
        fields.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos) break;
        start = tab + 1;
    }
    return fields.size() == count;
}

} // namespace

std::vector<RegistryStore::Entry> RegistryStore::Read() const
{
    std::vector<Entry> entries;
    std::string content;
    // A file that cannot be read gives an empty list, so the first SetValue can start from
    // nothing.
    if (!ReadWholeFile(mPath, content)) return entries;
    std::vector<std::string> fields;
    size_t start = 0;
    while (start < content.size()) {
        size_t end = content.find('\n', start);
        if (end == std::string::npos) end = content.size();
        std::string line = content.substr(start, end - start);
        // For a last line without a line break this lands one past the end of the content, which
        // ends the loop.
        start = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!SplitFields(line, 4, fields) || fields[0].empty()) continue;
        Entry entry;
        entry.keyPath = fields[0];
        entry.name = fields[1];
        const std::string& type = fields[2];
        // Digits only and at most nine of them: std::stoul then cannot throw, and the largest
        // value, 999999999, fits in 32 bits.
        if (type.empty() || type.size() > 9 || type.find_first_not_of("0123456789") != std::string::npos)
            continue;
        entry.type = uint32_t(std::stoul(type));
        const std::string& hex = fields[3];
        if (hex.size() % 2 != 0) continue;
        bool ok = true;
        for (size_t i = 0; i < hex.size() && ok; i += 2) {
            const int high = HexDigit(hex[i]), low = HexDigit(hex[i + 1]);
            ok = high >= 0 && low >= 0;
            // "3f" gives 3 * 16 + 15 = 63. After a bad digit the byte is meaningless, but the
            // whole entry is dropped below.
            entry.data.push_back(uint8_t(high * 16 + low));
        }
        if (!ok) continue;
        // A later line of the same value wins.
        bool replaced = false;
        for (Entry& old : entries)
            if (SameName(old.keyPath, entry.keyPath) && SameName(old.name, entry.name)) {
                // The later line takes the earlier one's place in the list along with its own
                // spelling of the names. The result holds each value once, which SetValue and
                // DeleteValue rely on.
                old = entry;
                replaced = true;
            }
        if (!replaced) entries.push_back(std::move(entry));
    }
    return entries;
}

bool RegistryStore::Write(const std::vector<Entry>& entries) const
{
    static const char kHex[] = "0123456789abcdef";
    std::string content;
    for (const Entry& entry : entries) {
        // Type 1 with the data "ru" ends the line as 1, a tab and 7275.
        content += entry.keyPath + '\t' + entry.name + '\t' + std::to_string(entry.type) + '\t';
        for (uint8_t byte : entry.data) {
            content += kHex[byte >> 4];
            content += kHex[byte & 15];
        }
        content += '\n';
    }
    const size_t slash = mPath.find_last_of("/\\");
    // A bare file name has no folder to make, and a slash at position 0 means the root, which
    // would leave an empty path here.
    if (slash != std::string::npos && slash > 0) CreateFolderTree(mPath.substr(0, slash));
    return WriteFileAtomic(mPath, content);
}

bool RegistryStore::SetValue(const std::string& keyPath, const std::string& name, uint32_t type,
                             const void* data, uint32_t length)
{
    // An empty name is allowed, an empty key path is not, since Read skips lines without one. Null
    // data is accepted only with a length of zero.
    if (keyPath.empty() || !IsStorable(keyPath) || !IsStorable(name) || (length && !data)) return false;
    std::vector<Entry> entries = Read();
    Entry entry;
    entry.keyPath = keyPath;
    entry.name = name;
    entry.type = type;
    const auto* bytes = static_cast<const uint8_t*>(data);
    entry.data.assign(bytes, bytes + length);
    bool replaced = false;
    for (Entry& old : entries)
        if (SameName(old.keyPath, keyPath) && SameName(old.name, name)) {
            // Replaces the whole entry, so the type and the spelling of the names change along
            // with the data.
            old = entry;
            replaced = true;
        }
    if (!replaced) entries.push_back(std::move(entry));
    return Write(entries);
}

bool RegistryStore::SetString(const std::string& keyPath, const std::string& name, const std::string& text)
{
    // The length leaves out the terminating zero; GetString copes with values stored either way.
    return SetValue(keyPath, name, REG_SZ, text.data(), uint32_t(text.size()));
}

bool RegistryStore::GetValue(const std::string& keyPath, const std::string& name, uint32_t& type,
                             std::vector<uint8_t>& data) const
{
    // When nothing matches, type and data are left untouched.
    for (const Entry& entry : Read())
        if (SameName(entry.keyPath, keyPath) && SameName(entry.name, name)) {
            type = entry.type;
            data = entry.data;
            return true;
        }
    return false;
}

bool RegistryStore::GetString(const std::string& keyPath, const std::string& name, std::string& text) const
{
    uint32_t type = 0;
    std::vector<uint8_t> data;
    // A value of another type is refused rather than read as text.
    if (!GetValue(keyPath, name, type, data) || type != REG_SZ) return false;
    text.assign(data.begin(), data.end());
    // A stored terminating zero is not part of the text.
    while (!text.empty() && text.back() == '\0')
        text.pop_back();
    return true;
}

bool RegistryStore::DeleteValue(const std::string& keyPath, const std::string& name)
{
    std::vector<Entry> entries = Read();
    for (size_t i = 0; i < entries.size(); ++i)
        if (SameName(entries[i].keyPath, keyPath) && SameName(entries[i].name, name)) {
            entries.erase(entries.begin() + long(i));
            // Returning at the first match is enough because Read has already merged duplicates,
            // and it also ends the loop before the shifted indexes matter. Without a match the
            // file is not rewritten.
            return Write(entries);
        }
    return false;
}

} // namespace plat
