// Live-tweakable constants: the records, the tables and the reparse of the source files.
#include "duzeze/appframework/app/ModVals.h"
#include "duzeze/appframework/core/MemoryTracker.h"

#include "duzeze/appframework/app/AppBase.h"
#include "duzeze/appframework/app/ProgramGlobals.h"
#include "duzeze/appframework/core/Common.h"

#include "platform/sys/TextCodec.h"
#include "platform/win/MessageBox.h"

#include <cctype>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

// The pointers the tweakable expressions place in their section; absent (null) when no part of
// the program has one.
extern "C" {
// The linker defines these two symbols for a section whose name is a valid C identifier, so they
// must match the section name in ModValMacros.h. Being weak, they link even when that section does
// not exist.
extern Kit::ModValRecord* const __start_quorvale_modvals[] __attribute__((weak));
extern Kit::ModValRecord* const __stop_quorvale_modvals[] __attribute__((weak));
}

namespace Kit {
namespace {

// Last write time of a file in nanoseconds since 1970; 0 when it cannot be read.
int64_t FileWriteTime(const std::string& path)
{
    // The error_code overload reports a missing file without throwing.
    std::error_code error;
    const auto time = std::filesystem::last_write_time(std::filesystem::path(path), error);
    if (error)
        return 0;
    // The file clock may count from another epoch than 1970, hence the conversion to system time
    // first.
    const auto since = std::chrono::file_clock::to_sys(time).time_since_epoch();
    return int64_t(std::chrono::duration_cast<std::chrono::nanoseconds>(since).count());
}

void ShowBox(const std::string& text, const std::string& title, unsigned flags)
{
    // The two calls take text and title in opposite order. Without an application object the
    // Cp1251 strings are converted here, as the platform box gets UTF-8.
    if (gApp)
        gApp->MsgBox(text, title, flags);
    else
        plat::ShowMessageBox(plat::Cp1251ToUtf8(title), plat::Cp1251ToUtf8(text), flags);
}

bool IsLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Whether the '(' at index i of the line opens a tweakable expression: "M(" or "M1(" .. "M9("
// after something that is not a letter.
bool OpensExpression(const std::string& line, size_t i)
{
    // In "x=M(5)" the '(' is at 3, with 'M' at 2 and '=' at 1, so it opens an expression; "SUM(5)"
    // does not, because a letter stands before the 'M'.
    if (i >= 2 && line[i - 1] == 'M' && !IsLetter(line[i - 2]))
        return true;
    return i >= 3 && line[i - 1] >= '1' && line[i - 1] <= '9' && line[i - 2] == 'M' && !IsLetter(line[i - 3]);
}

// Reads the lines of a text-mode file (any length; the line end is dropped).
bool ReadLines(const std::string& path, std::vector<std::string>& lines)
{
    FILE* file = std::fopen(path.c_str(), "r");
    if (!file)
        return false;
    std::string line;
    // True while a line has begun without its line end, so "a\nb" gives two lines and "a\n" gives
    // one.
    bool any = false;
    for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file)) {
        any = true;
        if (c == '\n') {
            lines.push_back(line);
            line.clear();
            any = false;
        } else {
            line.push_back(char(c));
        }
    }
    if (any)
        lines.push_back(line);
    std::fclose(file);
    return true;
}

// Parses one active file; false after showing the error.
bool ReparseFile(const std::string& name, ModValFile& file)
{
    // Scans the text one character at a time, skipping strings and comments, and pairs each
    // expression found with the registered entry of the same line. The line index also advances
    // inside the loop when a string or comment runs on.
    std::vector<std::string> lines;
    if (!ReadLines(name, lines)) {
        ShowBox("ERROR: Unable to open " + name + " for reparsing.", "MODVAL ERROR!", plat::MB_ICONERROR);
        return false;
    }
    // Returns false so that callers can leave with it directly; the index is raised by one because
    // editors count lines from 1.
    auto fail = [&](const char* format, size_t lineIndex) {
        ShowBox(FormatString(format, name.c_str(), int(lineIndex + 1)), "MODVAL ERROR", plat::MB_ICONERROR);
        return false;
    };

    // The entries are ordered by id, which grows along the source, so one cursor that only moves
    // forward is enough.
    auto cursor = file.entries.begin();
    for (size_t ln = 0; ln < lines.size(); ++ln) {
        // Cleared for each line, so a '/' at the end of one line and another at the start of the
        // next do not make a comment.
        char previous = 0;
        for (size_t i = 0; i < lines[ln].size(); ++i) {
            const char c = lines[ln][i];
            if (c == '"') {
                // A string literal, continued over lines by a backslash at the end.
                size_t j = i + 1;
                for (;;) {
                    // Fetched anew on each pass, because a continued string moves on to the next
                    // line.
                    const std::string& text = lines[ln];
                    if (j >= text.size())
                        return fail("ERROR in %s on line %d: Error parsing quotes", ln);
                    if (text[j] == '\\') {
                        if (j + 1 == text.size()) {
                            if (ln + 1 >= lines.size())
                                return fail("ERROR in %s on line %d: Error parsing quotes", ln);
                            ++ln;
                            j = 0;
                            continue;
                        }
                        // Skips the escaped character too, so \" does not end the string.
                        j += 2;
                        continue;
                    }
                    if (text[j] == '"')
                        break;
                    ++j;
                }
                // Scanning resumes after the closing quote, on whichever line that was.
                i = j;
                previous = '"';
                continue;
            }
            if (c == '/' && previous == '/') {
                // A line comment, continued by a backslash at the end of its line.
                while (!lines[ln].empty() && lines[ln].back() == '\\') {
                    if (ln + 1 >= lines.size())
                        return fail("ERROR in %s on line %d: Error parsing c++ comment", ln);
                    ++ln;
                }
                // Leaves the comment's last line; the outer loop goes on with the one below it.
                break;
            }
            if (c == '*' && previous == '/') {
                // A block comment: up to the first '/' after a '*' (the opening '*' counts).
                size_t j = i;
                char before = '*';
                bool closed = false;
                for (;;) {
                    const std::string& text = lines[ln];
                    for (j = j + 1; j < text.size(); ++j) {
                        if (text[j] == '/' && before == '*') {
                            closed = true;
                            break;
                        }
                        before = text[j];
                    }
                    if (closed)
                        break;
                    if (ln + 1 >= lines.size())
                        return fail("ERROR in %s on line %d: Error parsing c comment", ln);
                    ++ln;
                    // The loop above starts with j + 1, which wraps to 0, the first character of
                    // the new line.
                    j = size_t(-1);
                    // A '*' at the end of one line must not pair with a '/' that starts the next.
                    before = 0;
                }
                i = j;
                // Forgets the closing '/', which could otherwise open a new comment with the
                // character after it.
                previous = 0;
                continue;
            }
            if (c == '(' && OpensExpression(lines[ln], i)) {
                // Entries carry the line they were compiled at, so a literal can be edited in
                // place, but an expression moved to another line no longer meets its own entry.
                const int32_t lineNumber = int32_t(ln + 1);
                // Passes over entries of earlier lines where no expression was found.
                while (cursor != file.entries.end() && cursor->second.line < lineNumber)
                    ++cursor;
                if (cursor != file.entries.end() && cursor->second.line == lineNumber) {
                    ModValEntry& entry = cursor->second;
                    // Stepping on at once gives several expressions on one line their entries in
                    // order of id, from left to right.
                    ++cursor;
                    const char* literal = lines[ln].c_str() + i + 1;
                    std::string text;
                    int32_t integer = 0;
                    double decimal = 0.0;
                    // The order matters: "12)" is taken as an integer, while "12.5)" is refused
                    // there, since a '.' follows the digits, and goes on to the decimal reader.
                    if (!ModValParseString(literal, text) && !ModValParseInt(literal, integer) &&
                        !ModValParseDouble(literal, decimal))
                        return fail("ERROR in %s on line %d.  Parsing Error.", ln);
                    // The file can be active through another expression while this one has not
                    // been evaluated yet. Its name is already a key of the file table, so binding
                    // inserts nothing into the map that ReparseModVals is walking.
                    if (!entry.record->bound)
                        ModValBind(entry.record);
                    ModValHolder* holder = entry.record->holder;
                    holder->intValue = integer;
                    holder->doubleValue = decimal;
                    holder->textValue = text;
                    holder->changed = true;
                }
            }
            previous = c;
        }
    }
    return true;
}

} // namespace

ModValTables& GetModValTables()
{
    return gModValTables;
}

std::map<std::string, ModValFile>& GetModValFiles()
{
    return gModValTables.files;
}

ModValHolder* ModValCreateHolder(ModValRecord* record)
{
    // Allocated with its source position, so the memory tracker records it.
    std::unique_ptr<ModValHolder> holder(KIT_NEW ModValHolder());
    // The table owns the holder and the record keeps only this pointer. It stays valid as the
    // vector grows, because the holder itself does not move.
    ModValHolder* raw = holder.get();
    gModValTables.holders.push_back(std::move(holder));
    // Remembered so that ResetModVals can find the record and unbind it.
    gModValTables.boundRecords.push_back(record);
    record->holder = raw;
    record->bound = true;
    return raw;
}

void ModValBind(ModValRecord* record)
{
    // From here on a reparse reads this file. Callers check `bound` first, since binding again
    // would replace the holder and lose its stored value.
    gModValTables.files[record->file ? record->file : ""].active = true;
    ModValCreateHolder(record);
}

void ModValRegister(ModValRecord* record)
{
    // The same key as in ModValBind, so both reach one file entry whichever runs first.
    // Registering a record again only rewrites the same values, and the file does not become
    // active by it.
    ModValEntry& entry = gModValTables.files[record->file ? record->file : ""].entries[record->id];
    entry.record = record;
    entry.line = record->line;
}

void ModValCollectRecords()
{
    if (!__start_quorvale_modvals || !__stop_quorvale_modvals)
        return;
    for (ModValRecord* const* it = __start_quorvale_modvals; it < __stop_quorvale_modvals; ++it)
        if (*it)
            ModValRegister(*it);
}

bool ReparseModVals()
{
    ModValTables& tables = gModValTables;
    // Zero stands for not collected yet. The program file's own write time is the starting mark,
    // so a source saved after the build counts as changed.
    if (tables.newestFileTime == 0) {
        tables.newestFileTime = FileWriteTime("/proc/self/exe");
        ModValCollectRecords();
    }
    bool changed = false;
    std::string parsed;
    for (auto& [name, file] : tables.files) {
        if (!file.active)
            continue;
        const int64_t time = FileWriteTime(name);
        // Times only decide whether a change is reported; active files are parsed either way. With
        // a mark of 100 and files of 120 and 110, the first raises the mark to 120, and the second
        // is still read though it is not newer.
        if (time > tables.newestFileTime) {
            changed = true;
            tables.newestFileTime = time;
        }
        if (!parsed.empty())
            parsed += "\r\n  ";
        parsed += name;
        // The error has already been shown, and the files after this one are left unread.
        if (!ReparseFile(name, file))
            return false;
    }
    // The values read above are stored in this case too; false only says that no file was newer
    // than the mark.
    if (!changed) {
        ShowBox("WARNING: No file changes detected.  Files parsed: \r\n  " + (parsed.empty() ? "none" : parsed),
                "MODVAL WARNING!", plat::MB_ICONWARNING);
        return false;
    }
    return true;
}

bool ModValParseString(const char* text, std::string& value)
{
    value.clear();
    if (!text || *text != '"')
        return false;
    // Reads up to the closing quote and does not look at what follows it. On every failure the
    // value is left empty.
    const char* p = text + 1;
    for (;;) {
        if (*p == '\0') {
            value.clear();
            return false;
        }
        if (*p == '"')
            break;
        if (*p == '\\') {
            // A backslash at the very end meets the terminating zero here and falls to the
            // default, so the reading never runs past the text.
            switch (p[1]) {
            case '"':
                value.push_back('"');
                break;
            case '\\':
                value.push_back('\\');
                break;
            case 'n':
                value.push_back('\n');
                break;
            case 't':
                value.push_back('\t');
                break;
            default:
                value.clear();
                return false;
            }
            p += 2;
            continue;
        }
        value.push_back(*p++);
    }
    return true;
}

bool ModValParseInt(const char* text, int32_t& value)
{
    value = 0;
    if (!text)
        return false;
    if (IsLetter(*text) || *text == '_') {
        const char* end = text;
        while (IsLetter(*end) || IsDigit(*end) || *end == '_')
            ++end;
        const auto& constants = gModValTables.constants;
        // An unknown name falls through to the number reading, finds no digits there and is
        // refused.
        auto it = constants.find(std::string(text, end));
        if (it != constants.end()) {
            value = it->second;
            return true;
        }
    }
    const char* p = text;
    const bool negative = *p == '-';
    if (negative)
        ++p;
    // Unsigned, so a large number wraps without undefined behaviour: 0xFFFFFFFF comes out as -1.
    uint32_t number = 0;
    int digits = 0;
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
        for (p += 2; std::isxdigit(static_cast<unsigned char>(*p)); ++p, ++digits) {
            const int d = IsDigit(*p) ? *p - '0' : (std::tolower(static_cast<unsigned char>(*p)) - 'a' + 10);
            number = number * 16u + uint32_t(d);
        }
    } else {
        for (; IsDigit(*p); ++p, ++digits)
            number = number * 10u + uint32_t(*p - '0');
    }
    // The ')' has to follow the digits directly. A bare "0x" has no digits and is refused as well.
    if (digits == 0 || *p != ')')
        return false;
    // Negating in unsigned arithmetic also covers -2147483648, whose positive value does not fit
    // an int32_t.
    value = int32_t(negative ? 0u - number : number);
    return true;
}

bool ModValParseDouble(const char* text, double& value)
{
    value = 0.0;
    if (!text)
        return false;
    const char* p = text;
    if (*p == '-')
        ++p;
    // The form is checked by hand because from_chars would accept more, such as an exponent:
    // "1e5)" stops at the 'e' and is refused. Digits on one side of the point are enough, so
    // "-.5)" passes.
    const char* digitsStart = p;
    while (IsDigit(*p))
        ++p;
    bool any = p != digitsStart;
    if (*p == '.') {
        const char* fraction = ++p;
        while (IsDigit(*p))
            ++p;
        any = any || p != fraction;
    }
    if (!any)
        return false;
    // Marked before the optional 'f', which from_chars does not take; for "2.5f)" the number ends
    // after the 5.
    const char* end = p;
    if (*p == 'f')
        ++p;
    if (*p != ')')
        return false;
    double parsed = 0.0;
    const auto result = std::from_chars(text, end, parsed);
    // The conversion must use exactly the characters checked above; a number out of range is
    // refused too.
    if (result.ec != std::errc() || result.ptr != end)
        return false;
    value = parsed;
    return true;
}

int32_t ModValValue(ModValRecord& record, int value)
{
    // The first evaluation binds the record and so makes its file active. Until a reparse stores a
    // value, the literal from the call is returned.
    if (!record.bound)
        ModValBind(&record);
    return record.holder->changed ? record.holder->intValue : int32_t(value);
}

double ModValValue(ModValRecord& record, double value)
{
    if (!record.bound)
        ModValBind(&record);
    return record.holder->changed ? record.holder->doubleValue : value;
}

float ModValValue(ModValRecord& record, float value)
{
    if (!record.bound)
        ModValBind(&record);
    // The holder keeps decimals as double, so the value is narrowed on each read.
    return record.holder->changed ? float(record.holder->doubleValue) : value;
}

const char* ModValValue(ModValRecord& record, const char* value)
{
    if (!record.bound)
        ModValBind(&record);
    // A stored text is returned as a pointer into the holder, good only until the next reparse
    // stores there or ResetModVals drops the holder.
    return record.holder->changed ? record.holder->textValue.c_str() : value;
}

namespace detail {
void ResetModVals()
{
    ModValTables& tables = gModValTables;
    // The records are static and outlive the tables. They are unbound before the holders go, or
    // they would keep pointers to freed memory and never bind again.
    for (ModValRecord* record : tables.boundRecords) {
        record->bound = false;
        record->holder = nullptr;
    }
    tables.boundRecords.clear();
    tables.files.clear();
    tables.constants.clear();
    // Makes the next reparse collect the records again, which the emptied file table needs.
    tables.newestFileTime = 0;
    tables.holders.clear();
}
} // namespace detail

} // namespace Kit
