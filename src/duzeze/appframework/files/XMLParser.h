// The framework's small XML reader: hands out one element at a time from a file (through the pak
// layer) or from a wide string.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct PakFileHandle;

enum class XMLElementKind
{
    None = 0,
    Start = 1,
    End = 2,
    Text = 3,
    Instruction = 4,
    Comment = 5, // read but never handed out
};

// One element. The caller owns it and passes it to XMLParser::ReadNextElement.
struct XMLElementRecord
{
    XMLElementKind kind = XMLElementKind::None;
    // The names of the elements open before this one, joined by '/'; for an end tag it still
    // holds the element being closed.
    std::wstring section;
    // Element name (start and end tags), the text (text), the target (processing instruction).
    std::wstring value;
    // The rest of a processing instruction after its target, or the body of a comment.
    std::wstring instruction;
    // An attribute given twice keeps its last value.
    std::map<std::wstring, std::wstring> attributes;
};

namespace Kit {

class XMLParser
{
public:
    XMLParser() = default;
    virtual ~XMLParser();
    XMLParser(const XMLParser&) = delete;
    XMLParser& operator=(const XMLParser&) = delete;

    // Opens the file (mode "r") and picks the character reader from its byte-order mark: bytes,
    // UTF-8 or UTF-16. False, with the error set, when it cannot be opened.
    bool OpenSourceFile(const std::string& fileName);
    // Makes the text the source (line 1, no error, no open elements). The file name is kept.
    void SetString(const std::wstring& text);

    // The next element; false at the end of the source (HasFailed() false) or on an error.
    bool ReadNextElement(XMLElementRecord* record);

    bool HasFailed() const { return mFailed; }
    // The error without a line number; callers add GetLineNumber().
    const std::wstring& GetErrorText() const { return mErrorText; }
    const std::string& GetFileName() const { return mFileName; }
    int GetLineNumber() const { return mLineNumber; }

private:
    enum class CharReader
    {
        Bytes,
        Utf8,
        Utf16
    };
    enum class CharResult
    {
        Ok,
        End,
        Error
    };

    void Reset();
    void CloseFile();
    bool Fail(const std::wstring& text);
    CharResult NextChar(wchar_t& c);
    CharResult ReadFromFile(wchar_t& c);
    // Makes at least `count` bytes available unless the file ends first; returns how many are.
    size_t Fill(size_t count);
    void PutBack(const std::wstring& text);

    std::string mFileName;
    std::wstring mErrorText;
    int32_t mLineNumber = 0;
    PakFileHandle* mFile = nullptr;
    bool mFailed = false;
    std::vector<wchar_t> mPutBack; // read from its end first
    std::wstring mSection;
    CharReader mReader = CharReader::Bytes;
    bool mFirstCharPending = false;
    bool mByteSwapped = false;

    // Bytes read from the file but not yet turned into characters.
    std::vector<uint8_t> mBytes;
    size_t mBytePos = 0;
    bool mFileEnded = false;
};

} // namespace Kit
