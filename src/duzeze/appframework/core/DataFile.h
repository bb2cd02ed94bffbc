// An INI-style settings file kept in memory as ordered sections of ordered keys (CDataFile).
#pragma once

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

// One "name=value" line and the comment lines written above it.
struct DataFileKey
{
    std::string name;
    std::string value;
    std::string comment;
};

// A "[name]" block; the first section of every store is the unnamed one ("").
struct DataFileSection
{
    std::string name;
    std::string comment;
    std::vector<DataFileKey> keys;
    // Key name folded to lower case -> the first key of that name in `keys`.
    std::unordered_map<std::string, size_t> index;
};

// Section and key names compare without regard to case; lookups take the first match. Lines may
// be of any length; the file is written with CR LF line ends, atomically, and only the keys with
// a non-empty value are written. The destructor saves when the content changed.
class CDataFile
{
public:
    // A write to a missing section creates it.
    static constexpr int32_t kAutoCreateSections = 2;
    // A write of a missing key (with a non-empty value) creates it.
    static constexpr int32_t kAutoCreateKeys = 4;

    CDataFile();
    virtual ~CDataFile();
    CDataFile(const CDataFile&) = delete;
    CDataFile& operator=(const CDataFile&) = delete;

    // Drops every section (also the unnamed one) and the file name; clears the changed mark.
    void Clear();
    // Where Save writes. Changing a set name marks the store changed.
    void SetFileName(const std::string& name);
    const std::string& GetFileName() const { return mFileName; }

    // Adds the file's sections and keys to the content (keys found again are overwritten).
    // Neither clears the store nor sets the file name. False when the file cannot be opened.
    // A section header met again (in the file or already in the store) merges its keys into the
    // section of that name; the repeats of one load are told once, on stderr and in the trace:
    // one line naming the file, the first repeated section and how many repeats were merged.
    bool Load(const std::string& fileName);
    // The same from text already in memory (line ends LF or CR LF); a report names the store's
    // file name.
    void LoadFromText(const std::string& text);
    // Writes the whole store to the file name; clears the changed mark on success.
    bool Save();
    // The written form with plain line feeds (Save writes each as CR LF).
    std::string ToText() const;

    // The last Save's system error number (errno); 0 after a save that worked.
    int GetLastSaveError() const { return mLastSaveError; }
    // Whether Save reports a failure itself (the default): once, until a save works again or
    // fails for another reason. An owner that tells the failure itself turns this off.
    void SetReportSaveFailures(bool report) { mReportSaveFailures = report; }

    bool SetValue(const std::string& key, const std::string& value, const std::string& comment = "",
                  const std::string& section = "");
    bool SetInt(const std::string& key, int32_t value, const std::string& comment = "",
                const std::string& section = "");
    // Stores "True" or "False".
    bool SetBool(const std::string& key, bool value, const std::string& comment = "",
                 const std::string& section = "");

    // Empty when the section or key is missing.
    std::string GetValue(const std::string& key, const std::string& section = "") const;
    std::string GetString(const std::string& key, const std::string& section = "") const;
    // -2147483648 when the value is empty or missing; otherwise the leading decimal number
    // (blanks, an optional sign, digits; 0 without digits), clamped to 32 bits.
    int32_t GetInt(const std::string& key, const std::string& section = "") const;

    // Removes the first matching key; does not mark the store changed.
    bool DeleteKey(const std::string& key, const std::string& section = "");
    // False (and a report) when a section of that name exists.
    bool CreateSection(const std::string& name, const std::string& comment);

    int32_t SectionCount() const;
    int32_t KeyCount() const;
    DataFileKey* GetKey(const std::string& key, const std::string& section = "");
    DataFileSection* GetSection(const std::string& name);

    int32_t GetFlags() const { return mFlags; }
    void SetFlags(int32_t flags) { mFlags = flags; }
    bool IsChanged() const { return mChanged; }
    // Sets or clears the changed mark (a store just read from disk is not changed).
    void SetChanged(bool changed) { mChanged = changed; }

private:
    // The section headers one load met again: per name, as first met, how often.
    struct SectionRepeats
    {
        std::vector<std::pair<std::string, int64_t>> counts;
        std::unordered_map<std::string, size_t> index; // folded name -> entry of `counts`
    };

    void LoadText(const std::string& text, const std::string& source);
    void LoadLine(std::string line, std::string& currentSection, std::string& pendingComment,
                  SectionRepeats& repeats);

    // Rebuilds a section's key index after keys were removed.
    static void IndexKeys(DataFileSection& section);

    int32_t mFlags = kAutoCreateSections | kAutoCreateKeys;
    std::vector<DataFileSection> mSections;
    // Section name folded to lower case -> the first section of that name.
    std::unordered_map<std::string, size_t> mSectionIndex;
    int mLastSaveError = 0;
    bool mReportSaveFailures = true;
    std::string mFileName;
    bool mChanged = false;
};

// Removes leading blanks, line ends and separators ("=:"), and the last character when it is one
// of them (only that one).
void DataFileTrim(std::string& text);
// Splits a key line at its first '=' or ':': returns the trimmed key and leaves the rest of the
// line (untrimmed) in `line`; without a separator the whole line is the key and `line` is empty.
std::string DataFileNextWord(std::string& line);
// Case-insensitive comparison of program text: 0 when equal.
int DataFileCompareNoCase(const std::string& a, const std::string& b);
// The comment trimmed, with "; " in front unless it starts with ';' or '#'.
std::string DataFileFormatComment(const std::string& comment);
// Formats one line, appends "\n" and writes it; returns the number of characters written.
int DataFileWriteLine(FILE* stream, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Sends a formatted line with its level's prefix ("<info> ", "<error> "...) to the debugger
// output and to standard output.
void DataFileReport(int level, const char* format, ...) __attribute__((format(printf, 2, 3)));
