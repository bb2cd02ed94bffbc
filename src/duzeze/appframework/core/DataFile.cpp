// Reading, editing and writing INI-style files.
#include "duzeze/appframework/core/DataFile.h"

#include "duzeze/appframework/core/Common.h"
#include "duzeze/appframework/core/Trace.h"
#include "platform/sys/DebugOutput.h"
#include "platform/sys/Excerpt.h"
#include "platform/sys/Files.h"
#include "platform/sys/TextCodec.h"

#include <climits>
#include <cstring>

namespace {

// Turns INI-style text into ordered sections and keys in memory, looks them up and edits them, and
// writes them back as text. Loading runs from Load or LoadFromText through LoadText, which cuts
// the lines, to LoadLine, which stores each header or key with CreateSection and SetValue. Save
// writes what ToText builds. Vectors keep the written order while hash maps from folded names hold
// positions in them, so code that adds or removes an entry must keep both in step. SetValue and
// CreateSection set the changed mark that makes the destructor save.
const char kCommentMarks[] = ";#";
const char kSeparators[] = "=:";
const char kWhiteSpace[] = " \t\n\r";

bool InTrimSet(char c)
{
    // strchr also finds the terminating NUL of its list, so a NUL character counts as trimmable
    // here.
    return std::strchr(kWhiteSpace, c) != nullptr || std::strchr(kSeparators, c) != nullptr;
}

bool IsCommentMark(char c)
{
    // Without the first test a NUL would match the list's own terminator and pass for a comment
    // mark.
    return c != '\0' && std::strchr(kCommentMarks, c) != nullptr;
}

// The leading decimal number of a text as the C library reads it, clamped to 32 bits.
int32_t LeadingInt(const std::string& text)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r')))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    int64_t v = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        // Digits stop being added once the value is past 2147483648, so a number of any length
        // stays far inside 64 bits and still ends up clamped: "99999999999" gives 2147483647.
        if (v <= int64_t(INT32_MAX) + 1) v = v * 10 + (text[i] - '0');
    }
    if (negative) v = -v;
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return int32_t(v);
}

// The name as the no-case comparison sees it.
std::string FoldName(const std::string& name)
{
    // Both maps are keyed by this form, so each insert and lookup must fold the name first;
    // "Width" and "WIDTH" then meet in one entry.
    std::string folded = name;
    for (char& c : folded)
        c = char(plat::Cp1251ToLower(uint8_t(c)));
    return folded;
}

void AppendLine(std::string& out, const std::string& line)
{
    // A plain line feed on purpose: Save puts the CR in front of it later.
    out += line;
    out += '\n';
}

// The one line a load's repeated section headers give: the file, the first section repeated and
// how many repeats were merged.
std::string RepeatsText(const std::string& source,
                        const std::vector<std::pair<std::string, int64_t>>& repeats)
{
    // The total includes the first section's own repeats. With A repeated twice and B once the
    // text says "[A] repeated 2 times and 1 more section repeated (3 repeats in all)".
    int64_t merged = 0;
    for (const auto& entry : repeats)
        merged += entry.second;
    // Needs at least one entry; LoadText calls this only when the list is not empty.
    const auto& [name, count] = repeats.front();
    std::string text = (source.empty() ? std::string("settings text") : plat::ExcerptPathCp1251(source)) + ": section [" +
                       plat::ExcerptCp1251(name) + "] repeated " + std::to_string(count) +
                       (count == 1 ? " time" : " times");
    if (repeats.size() == 1) return text + "; the repeats were merged into the first";
    const size_t others = repeats.size() - 1;
    return text + " and " + std::to_string(others) + (others == 1 ? " more section" : " more sections") +
           " repeated (" + std::to_string(merged) +
           " repeats in all); the repeats were merged into the first of each name";
}

} // namespace

// ---- free functions ------------------------------------------------------------------------------

void DataFileTrim(std::string& text)
{
    size_t p = 0;
    while (p < text.size() && InTrimSet(text[p]))
        ++p;
    if (p < text.size() && p > 0) text.erase(0, p);
    // Only the last character goes, and only when it is in the set.
    if (!text.empty() && InTrimSet(text.back())) text.pop_back();
}

std::string DataFileNextWord(std::string& line)
{
    // The earliest of either separator wins, so "path=C:\x" splits at '=' and keeps the colon in
    // the value, while "a:b=c" gives the key "a" and the rest "b=c".
    size_t pos = line.find_first_of(kSeparators);
    std::string key;
    if (pos == std::string::npos) {
        key = line;
        line.clear();
    } else {
        key = line.substr(0, pos);
        line.erase(0, pos + 1);
    }
    DataFileTrim(key);
    return key;
}

int DataFileCompareNoCase(const std::string& a, const std::string& b)
{
    return plat::Cp1251CompareNoCase(a, b);
}

std::string DataFileFormatComment(const std::string& comment)
{
    std::string text = comment;
    // LoadLine puts a line feed before each comment line it collects; the trim takes off the first
    // one, so "\n; a\n; b" becomes "; a\n; b" and the mark test sees the ';'.
    DataFileTrim(text);
    if (text.empty()) return text;
    if (!IsCommentMark(text[0])) text = "; " + text;
    return text;
}

int DataFileWriteLine(FILE* stream, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::string line = FormatStringV(format, args);
    va_end(args);
    line += '\n';
    // A null stream writes nothing and gives 0. Otherwise the count includes the added line feed:
    // "abc" gives 4.
    if (!stream) return 0;
    return int(std::fwrite(line.data(), 1, line.size(), stream));
}

void DataFileReport(int level, const char* format, ...)
{
    static const char* const kPrefixes[] = {"<debug> ", "<info> ",  "<warn> ",
                                            "<error> ", "<fatal> ", "<critical> "};
    va_list args;
    va_start(args, format);
    std::string line = FormatStringV(format, args);
    va_end(args);
    line += '\n';
    // The range must match the prefix table; a level outside it is sent without a prefix.
    if (level >= 0 && level <= 5) line = kPrefixes[level] + line;
    plat::DebugOutput(line);
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fflush(stdout);
}

// ---- CDataFile -----------------------------------------------------------------------------------

CDataFile::CDataFile()
{
    Clear();
    mFlags = kAutoCreateSections | kAutoCreateKeys;
    // Added directly because CreateSection would set the changed mark on a new store. The unnamed
    // section has to come first: its keys are written without a header, so after another section
    // they would be read back as part of that one.
    mSections.push_back(DataFileSection{});
    mSectionIndex.emplace(std::string(), 0);
}

CDataFile::~CDataFile()
{
    // The result is dropped, so changes that cannot be written here are lost; an owner that must
    // know calls Save itself beforehand.
    if (mChanged) Save();
}

void CDataFile::Clear()
{
    // Flags and the last save error are kept. The unnamed section goes too, and a later write to
    // it brings it back only while kAutoCreateSections is set.
    mChanged = false;
    mFileName.clear();
    mSections.clear();
    mSectionIndex.clear();
}

void CDataFile::SetFileName(const std::string& name)
{
    // The first name given does not mark the store changed, nor does one differing only in case,
    // though the new spelling is still taken over.
    if (!mFileName.empty() && DataFileCompareNoCase(name, mFileName) != 0) {
        mChanged = true;
        DataFileReport(2, "[CDataFile::SetFileName] The filename has changed from <%s> to <%s>.",
                       mFileName.c_str(), name.c_str());
    }
    mFileName = name;
}

bool CDataFile::Load(const std::string& fileName)
{
    std::string text;
    if (!plat::ReadWholeFile(fileName, text)) {
        DataFileReport(1, "[CDataFile::Load] Unable to open %s. Does it exist?", fileName.c_str());
        return false;
    }
    // Storing the content sets the changed mark, so a caller that only wants to read clears it
    // afterwards with SetChanged(false).
    LoadText(text, fileName);
    return true;
}

void CDataFile::LoadFromText(const std::string& text)
{
    LoadText(text, mFileName);
}

void CDataFile::LoadText(const std::string& text, const std::string& source)
{
    const int32_t savedFlags = mFlags;
    // Loading goes through SetValue, which would turn away new sections and keys if the caller had
    // switched creation off; the caller's flags come back after the last line.
    mFlags |= kAutoCreateSections | kAutoCreateKeys;
    std::string current; // the unnamed section
    // Comment lines wait here for the next header or stored key. Those after the last one in the
    // text are dropped.
    std::string pendingComment;
    SectionRepeats repeats;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        // A CR before the line feed belongs to the line end, not to the text.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        LoadLine(std::move(line), current, pendingComment, repeats);
        // A last line without a line feed has end at the text size, so this steps past it and ends
        // the loop.
        start = end + 1;
    }
    mFlags = savedFlags;
    // Said once for the whole file however often and however many sections repeat.
    if (!repeats.counts.empty()) TellAndTrace(RepeatsText(source, repeats.counts));
}

void CDataFile::LoadLine(std::string line, std::string& currentSection, std::string& pendingComment,
                         SectionRepeats& repeats)
{
    DataFileTrim(line);
    if (line.empty()) return;
    if (IsCommentMark(line[0])) {
        pendingComment += "\n" + line;
        return;
    }
    if (line[0] == '[') {
        std::string name = line.substr(1);
        size_t close = name.rfind(']');
        // Only the last ']' is taken out, and text behind it stays in the name: "[a] b" gives "a
        // b".
        if (close != std::string::npos) name.erase(close, 1);
        // An existing section of that name stays current under its stored name (the comment
        // of the repeated header is dropped); the repeat is counted for the load's report.
        if (const DataFileSection* existing = GetSection(name)) {
            // The size before the append is the position a new entry will get. The emplace keeps
            // an older position if the name was met before, so three "[A]" headers in a new store
            // leave one entry with the count 2.
            auto [at, added] = repeats.index.emplace(FoldName(name), repeats.counts.size());
            if (added) repeats.counts.emplace_back(existing->name, 0);
            ++repeats.counts[at->second].second;
            currentSection = existing->name;
        } else {
            CreateSection(name, pendingComment);
            currentSection = name;
        }
        pendingComment.clear();
        return;
    }
    std::string value = line;
    std::string key = DataFileNextWord(value);
    // Lines without a separator, key or value are skipped, and the waiting comment stays for the
    // next key.
    if (key.empty() || value.empty()) return;
    // A key met again takes the new value and comment, even an empty comment, but keeps its first
    // place in the order.
    SetValue(key, value, pendingComment, currentSection);
    pendingComment.clear();
}

std::string CDataFile::ToText() const
{
    std::string out;
    for (const DataFileSection& section : mSections) {
        bool commentWritten = false;
        if (!section.comment.empty()) {
            // The comment brings the blank line that sets the section apart; without a comment the
            // header below adds it itself.
            std::string comment = "\n";
            comment += DataFileFormatComment(section.comment);
            AppendLine(out, comment);
            commentWritten = true;
        }
        if (!section.name.empty())
            AppendLine(out, std::string(commentWritten ? "" : "\n") + "[" + section.name + "]");
        for (const DataFileKey& key : section.keys) {
            // A key set to an empty value stays in memory but is left out here, so it is gone
            // after the next load.
            if (key.name.empty() || key.value.empty()) continue;
            std::string line;
            if (!key.comment.empty()) {
                line = "\n";
                line += DataFileFormatComment(key.comment);
                line += "\n";
            }
            line += key.name + "=" + key.value;
            AppendLine(out, line);
        }
    }
    return out;
}

bool CDataFile::Save()
{
    // Only a cleared store has no sections; a new one already counts its unnamed section and
    // passes this test.
    if (KeyCount() == 0 && SectionCount() == 0) {
        DataFileReport(1, "[CDataFile::Save] Nothing to save.");
        return false;
    }
    if (mFileName.empty()) {
        DataFileReport(3, "[CDataFile::Save] No filename has been set.");
        return false;
    }
    std::string text = ToText();
    std::string disk;
    // Room for one added CR per eight characters; the string still grows if the lines are shorter.
    disk.reserve(text.size() + text.size() / 8);
    for (char c : text) {
        if (c == '\n') disk += '\r';
        disk += c;
    }
    int error = 0;
    // On failure the changed mark stays set, so the destructor tries once more.
    if (!plat::WriteFileAtomic(mFileName, disk, &error)) {
        // The same failure again (no save worked since) was said already.
        const bool repeated = error == mLastSaveError;
        // Kept even when reporting is off, since GetLastSaveError reads it. A full disk twice in a
        // row is reported once; a full disk and then a denied access are reported separately.
        mLastSaveError = error;
        if (mReportSaveFailures && !repeated)
            DataFileReport(3, "[CDataFile::Save] Unable to save %s: %s.", mFileName.c_str(),
                           plat::ErrorText(error).c_str());
        return false;
    }
    mLastSaveError = 0;
    mChanged = false;
    return true;
}

bool CDataFile::SetValue(const std::string& key, const std::string& value, const std::string& comment,
                         const std::string& section)
{
    DataFileSection* s = GetSection(section);
    if (!s) {
        if (!(mFlags & kAutoCreateSections) || !CreateSection(section, "")) return false;
        // Looked up only after the creation, which may move every section in memory.
        s = GetSection(section);
        if (!s) return false;
    }
    std::string folded = FoldName(key);
    auto found = s->index.find(folded);
    if (found != s->index.end()) {
        DataFileKey& k = s->keys[found->second];
        // An existing key accepts an empty value, whatever the flags say.
        k.value = value;
        k.comment = comment;
        mChanged = true;
        return true;
    }
    // An empty value never creates a key and gives false, though a missing section may already
    // have been created above.
    if (!value.empty() && (mFlags & kAutoCreateKeys)) {
        s->keys.push_back(DataFileKey{key, value, comment});
        s->index.emplace(std::move(folded), s->keys.size() - 1);
        mChanged = true;
        return true;
    }
    return false;
}

bool CDataFile::SetInt(const std::string& key, int32_t value, const std::string& comment,
                       const std::string& section)
{
    return SetValue(key, FormatString("%d", value), comment, section);
}

bool CDataFile::SetBool(const std::string& key, bool value, const std::string& comment,
                        const std::string& section)
{
    return SetValue(key, value ? "True" : "False", comment, section);
}

std::string CDataFile::GetValue(const std::string& key, const std::string& section) const
{
    // The cast is only needed because GetKey is not const; the lookup changes nothing.
    const DataFileKey* k = const_cast<CDataFile*>(this)->GetKey(key, section);
    return k ? k->value : std::string();
}

std::string CDataFile::GetString(const std::string& key, const std::string& section) const
{
    return GetValue(key, section);
}

int32_t CDataFile::GetInt(const std::string& key, const std::string& section) const
{
    std::string value = GetValue(key, section);
    // A stored -2147483648 gives the same result as a missing key. Text without digits, such as
    // the "True" of SetBool, gives 0.
    if (value.empty()) return INT32_MIN;
    return LeadingInt(value);
}

bool CDataFile::DeleteKey(const std::string& key, const std::string& section)
{
    DataFileSection* s = GetSection(section);
    if (!s) return false;
    auto found = s->index.find(FoldName(key));
    if (found == s->index.end()) return false;
    s->keys.erase(s->keys.begin() + std::ptrdiff_t(found->second));
    // The erase moves each later key down by one, so the stored positions must be rebuilt. As the
    // changed mark is not touched, a deletion alone does not make the destructor save.
    IndexKeys(*s);
    return true;
}

void CDataFile::IndexKeys(DataFileSection& section)
{
    section.index.clear();
    for (size_t i = 0; i < section.keys.size(); ++i)
        section.index.emplace(FoldName(section.keys[i].name), i); // the first of a name stays
}

bool CDataFile::CreateSection(const std::string& name, const std::string& comment)
{
    // Names are compared folded, so "Video" blocks "VIDEO". The automatic-creation flag is not
    // asked here, only in SetValue.
    if (GetSection(name)) {
        DataFileReport(1, "[CDataFile::CreateSection] Section <%s> allready exists. Aborting.",
                       plat::ExcerptCp1251(name).c_str());
        return false;
    }
    mSections.push_back(DataFileSection{name, comment, {}, {}});
    mSectionIndex.emplace(FoldName(name), mSections.size() - 1);
    mChanged = true;
    return true;
}

int32_t CDataFile::SectionCount() const
{
    return int32_t(mSections.size());
}

int32_t CDataFile::KeyCount() const
{
    // Includes keys with an empty value, which ToText leaves out.
    size_t n = 0;
    for (const DataFileSection& s : mSections)
        n += s.keys.size();
    return int32_t(n);
}

DataFileKey* CDataFile::GetKey(const std::string& key, const std::string& section)
{
    DataFileSection* s = GetSection(section);
    if (!s) return nullptr;
    auto found = s->index.find(FoldName(key));
    // The pointer goes into the section's vector and holds only until a key or section is added or
    // removed. Changing the name through it would leave the index on the old one.
    return found == s->index.end() ? nullptr : &s->keys[found->second];
}

DataFileSection* CDataFile::GetSection(const std::string& name)
{
    auto found = mSectionIndex.find(FoldName(name));
    // Creating a section can move the others in memory, so a pointer from here must not be kept
    // across CreateSection, a load or a SetValue that may create one.
    return found == mSectionIndex.end() ? nullptr : &mSections[found->second];
}
