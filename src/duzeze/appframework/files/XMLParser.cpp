/*
 * Splits a character stream into start tags, end tags, text and processing instructions, one per
 * call of ReadNextElement. Characters come from NextChar, which empties mPutBack before it decodes
 * bytes from the file; a string source lives wholly in mPutBack. The same stack takes back a '<'
 * that ended a text and the end tag made up for a self-closing element. Between calls, mSection
 * holds the path of open elements, which start tags extend and end tags are checked against.
 * OpenSourceFile or SetString must set the source first.
 */
#include "duzeze/appframework/files/XMLParser.h"

#include "duzeze/appframework/core/Buffer.h"
#include "duzeze/appframework/core/Common.h"
#include "duzeze/appframework/files/PakFile.h"

#include "platform/sys/Excerpt.h"
#include "platform/sys/TextCodec.h"

namespace Kit {

namespace {

constexpr size_t kBlockSize = 4096;

// Wider than XML's own four blanks: vertical tab, form feed and whatever the platform counts as
// wide space are included.
bool IsXmlSpace(wchar_t c)
{
    return c == L'\t' || c == L'\n' || c == L'\v' || c == L'\f' || c == L'\r' || c == L' ' ||
           plat::WideIsSpace(c);
}

bool EndsWith(const std::wstring& s, const wchar_t* tail)
{
    const std::wstring t(tail);
    return s.size() >= t.size() && s.compare(s.size() - t.size(), t.size(), t) == 0;
}

} // namespace

XMLParser::~XMLParser() { CloseFile(); }

// Also forgets the buffered bytes, so nothing of the old file leaks into the next source. mPutBack
// is left to the callers, and a second call does nothing harmful because mFile is null by then.
void XMLParser::CloseFile()
{
    if (mFile)
        PakClose(mFile);
    mFile = nullptr;
    mBytes.clear();
    mBytePos = 0;
    mFileEnded = false;
}

// Leaves the source alone (file, bytes, reader and mPutBack), so it can run after the file has
// been opened and its first bytes buffered.
void XMLParser::Reset()
{
    mLineNumber = 1;
    mErrorText.clear();
    mFailed = false;
    mSection.clear();
    mFirstCharPending = true;
    mByteSwapped = false;
}

bool XMLParser::OpenSourceFile(const std::string& fileName)
{
    CloseFile();
    mPutBack.clear();
    mFile = PakOpen(fileName, "r");
    if (!mFile) {
        mLineNumber = 0;
        mErrorText = L"Unable to open file " + ToWide(fileName);
        mFailed = true;
        return false;
    }
    mReader = CharReader::Bytes;
    // Only looks ahead: mBytePos stays 0, so the mark is still in the buffer and ReadFromFile
    // drops it as the first character. With no mark, each byte becomes one character, so 0xE9
    // reads as U+00E9.
    const size_t have = Fill(3);
    if (have >= 2 && ((mBytes[0] == 0xFF && mBytes[1] == 0xFE) || (mBytes[0] == 0xFE && mBytes[1] == 0xFF)))
        mReader = CharReader::Utf16;
    else if (have >= 3 && mBytes[0] == 0xEF && mBytes[1] == 0xBB && mBytes[2] == 0xBF)
        mReader = CharReader::Utf8;
    mFileName = fileName;
    Reset();
    return true;
}

void XMLParser::SetString(const std::wstring& text)
{
    CloseFile();
    Reset();
    // Stored backwards because NextChar takes from the end: "ab" is held as 'b', 'a'. The
    // assignment also discards leftovers of the previous source.
    mPutBack.assign(text.rbegin(), text.rend());
}

size_t XMLParser::Fill(size_t count)
{
    // Drops used bytes once they make up half the buffer, which keeps it small without moving
    // bytes on every call. With 4096 bytes held, this happens from position 2048 on. Since bytes
    // and mBytePos may shift, take pointers and indexes after calling Fill, not before.
    if (mBytePos > 0 && mBytePos >= mBytes.size() / 2) {
        mBytes.erase(mBytes.begin(), mBytes.begin() + static_cast<std::ptrdiff_t>(mBytePos));
        mBytePos = 0;
    }
    while (mFile && !mFileEnded && mBytes.size() - mBytePos < count) {
        uint8_t block[kBlockSize];
        const size_t n = PakRead(block, 1, sizeof block, mFile);
        // A read of nothing counts as the end for good; later calls return what is left, which may
        // be less than count.
        if (n == 0)
            mFileEnded = true;
        mBytes.insert(mBytes.end(), block, block + n);
    }
    return mBytes.size() - mBytePos;
}

XMLParser::CharResult XMLParser::ReadFromFile(wchar_t& c)
{
    // Loops only to skip a leading byte-order mark. The flag is copied first because it is cleared
    // before the test, so a second U+FEFF is handed out as a character.
    for (;;) {
        const bool first = mFirstCharPending;
        switch (mReader) {
        case CharReader::Bytes:
            if (Fill(1) < 1)
                return CharResult::End;
            c = static_cast<wchar_t>(mBytes[mBytePos++]);
            mFirstCharPending = false;
            return CharResult::Ok;

        case CharReader::Utf8: {
            // The decoder gets a few bytes of lookahead, fewer near the end of the file, and is
            // told how many there are.
            const size_t have = Fill(5);
            if (have == 0)
                return CharResult::End;
            const uint8_t* p = mBytes.data() + mBytePos;
            // Returns the number of bytes used; 0 means they form no character and ends up as
            // "Illegal Character".
            const int n = DecodeUtf8Char(p, have, c);
            if (n == 0)
                return CharResult::Error;
            mBytePos += static_cast<size_t>(n);
            mFirstCharPending = false;
            if (first && c == 0xFEFF)
                continue;
            return CharResult::Ok;
        }

        case CharReader::Utf16: {
            // A single odd byte at the end of the file is ignored.
            if (Fill(2) < 2)
                return CharResult::End;
            auto unit = static_cast<uint16_t>(mBytes[mBytePos] | mBytes[mBytePos + 1] << 8);
            mBytePos += 2;
            mFirstCharPending = false;
            if (first && unit == 0xFEFF)
                continue;
            // Units are put together low byte first, so a big-endian mark FE FF shows up as
            // 0xFFFE. From then on each unit is swapped: the bytes 00 41 give 0x4100, then 0x0041.
            if (first && unit == 0xFFFE) {
                mByteSwapped = true;
                continue;
            }
            if (mByteSwapped)
                unit = static_cast<uint16_t>((unit >> 8) | (unit << 8));
            if (unit >= 0xD800 && unit <= 0xDFFF) {
                // A character beyond 16 bits cannot be held: a surrogate pair, or a lone half,
                // reads as the replacement character.
                if (unit <= 0xDBFF && Fill(2) >= 2) {
                    auto next = static_cast<uint16_t>(mBytes[mBytePos] | mBytes[mBytePos + 1] << 8);
                    if (mByteSwapped)
                        next = static_cast<uint16_t>((next >> 8) | (next << 8));
                    // The second unit is consumed only if it completes the pair: D83D DE00 yields
                    // one replacement character. Otherwise it stays for the next call.
                    if (next >= 0xDC00 && next <= 0xDFFF)
                        mBytePos += 2;
                }
                c = 0xFFFD;
                return CharResult::Ok;
            }
            c = static_cast<wchar_t>(unit);
            return CharResult::Ok;
        }
        }
        return CharResult::End;
    }
}

XMLParser::CharResult XMLParser::NextChar(wchar_t& c)
{
    if (!mPutBack.empty()) {
        c = mPutBack.back();
        mPutBack.pop_back();
        return CharResult::Ok;
    }
    if (!mFile)
        return CharResult::End;
    return ReadFromFile(c);
}

// Added in reverse, so the text comes out in its own order and ahead of anything already waiting.
void XMLParser::PutBack(const std::wstring& text) { mPutBack.insert(mPutBack.end(), text.rbegin(), text.rend()); }

bool XMLParser::Fail(const std::wstring& text)
{
    mErrorText = text;
    mFailed = true;
    return false;
}

// A state machine over single characters. The record's kind is the main state, and the flags below
// cover quotes, blanks and attributes within one element. The outer loop starts afresh after a
// comment.
bool XMLParser::ReadNextElement(XMLElementRecord* record)
{
    if (!record)
        return false;
    for (;;) {
        record->kind = XMLElementKind::None;
        // Taken before the tag is read, so a start tag's path does not include itself, while an
        // end tag's does.
        record->section = mSection;
        record->value.clear();
        record->instruction.clear();
        record->attributes.clear();
        bool inQuotes = false, quoteClosed = false, spacePending = false, inAttributes = false,
             afterEquals = false;
        std::wstring attrName, attrValue;
        bool finished = false;

        // Files the collected name and value, entities decoded, and clears both for the next
        // attribute. The decoded name is returned so that the entry can be found again.
        auto commitAttribute = [&]() {
            record->attributes[DecodeXmlEntities(attrName)] = DecodeXmlEntities(attrValue);
            const std::wstring name = DecodeXmlEntities(attrName);
            attrName.clear();
            attrValue.clear();
            return name;
        };

        while (!finished) {
            wchar_t c;
            const CharResult got = NextChar(c);
            if (got == CharResult::Error)
                return Fail(L"Illegal Character");
            if (got == CharResult::End) {
                // Blanks alone leave the kind at None, so trailing blanks are a normal end.
                // Running out inside a tag, comment or text is an error.
                if (record->kind == XMLElementKind::None)
                    return false;
                return Fail(L"Unexpected End of File");
            }
            if (c == L'\n')
                ++mLineNumber;

            auto& kind = record->kind;
            auto& value = record->value;

            // Comes before the quote and bracket handling, so quotes and '<' in a comment have no
            // effect.
            if (kind == XMLElementKind::Comment) {
                record->instruction.push_back(c);
                if (c == L'>' && EndsWith(record->instruction, L"-->")) {
                    record->instruction.resize(record->instruction.size() - 3);
                    finished = true;
                }
                continue;
            }
            if (kind == XMLElementKind::Instruction) {
                // The target runs to the first blank; that blank and all after it go to
                // instruction. For <?xml version="1.0"?> the value is "xml" and the instruction is
                // ' version="1.0"' with its leading blank.
                std::wstring& target =
                    (record->instruction.empty() && !IsXmlSpace(c)) ? value : record->instruction;
                target.push_back(c);
                if (c == L'>' && EndsWith(target, L"?>")) {
                    target.resize(target.size() - 2);
                    finished = true;
                }
                continue;
            }

            bool keep = false;
            if (c == L'"') {
                inQuotes = !inQuotes;
                // Marks the value as complete even when it is empty, which attrValue alone could
                // not show.
                if (!inQuotes)
                    quoteClosed = true;
                // Quotes belong to the content in text but are only delimiters in a tag.
                keep = kind == XMLElementKind::None || kind == XMLElementKind::Text;
            } else if (inQuotes) {
                keep = true;
            } else if (c == L'<') {
                if (kind == XMLElementKind::Text) {
                    // The '<' belongs to the next element, so the next call must see it again.
                    PutBack(std::wstring(1, c));
                    finished = true;
                } else if (kind == XMLElementKind::None) {
                    // Taken as a start tag until a following '/', '?' or "!--" shows otherwise.
                    kind = XMLElementKind::Start;
                } else {
                    return Fail(L"Unexpected '<'");
                }
            } else if (c == L'>') {
                if (kind == XMLElementKind::Start) {
                    bool selfClosing = false;
                    // The slash of a self-closing tag ends up in one of three places: as a name of
                    // its own after a blank (<a />), at the end of the last value (<a b="1"/>
                    // collects "1/"), or at the end of the element name (<a/>).
                    if (attrName == L"/") {
                        selfClosing = true;
                    } else {
                        bool committed = false;
                        if (!attrName.empty()) {
                            const std::wstring name = commitAttribute();
                            committed = true;
                            std::wstring& stored = record->attributes[name];
                            if (!stored.empty() && stored.back() == L'/') {
                                stored.pop_back();
                                stored = DecodeXmlEntities(stored);
                                selfClosing = true;
                            }
                        }
                        if (!committed && !value.empty() && value.back() == L'/') {
                            value.pop_back();
                            selfClosing = true;
                        }
                    }
                    if (selfClosing) {
                        // Queues the matching end tag, so callers see a start and an end for
                        // either spelling and mSection is shortened by the usual path. The slash
                        // must be off the name by now.
                        PutBack(L"</" + value + L">");
                        attrName.clear();
                    }
                    if (!mSection.empty())
                        mSection.push_back(L'/');
                    mSection += value;
                    finished = true;
                } else if (kind == XMLElementKind::End) {
                    // With "Properties/String" open, the slash is at 10, so "String" must match
                    // and the path shrinks to "Properties". Both names are still undecoded here,
                    // so they compare as written.
                    const size_t p = mSection.rfind(L'/');
                    if (p == std::wstring::npos && mSection.empty())
                        return Fail(L"Unexpected End");
                    const std::wstring last = p == std::wstring::npos ? mSection : mSection.substr(p + 1);
                    if (value != last)
                        return Fail(L"End '" + plat::ExcerptWide(value) + L"' Doesn't Match Start '" +
                                    plat::ExcerptWide(last) + L"'");
                    mSection.resize(p == std::wstring::npos ? 0 : p);
                    finished = true;
                } else {
                    return Fail(L"Unexpected '>'");
                }
            } else if (c == L'/' && kind == XMLElementKind::Start && value.empty()) {
                kind = XMLElementKind::End;
            } else if (c == L'?' && kind == XMLElementKind::Start && value.empty()) {
                kind = XMLElementKind::Instruction;
            } else if (IsXmlSpace(c)) {
                // Blanks are only noted, and only once there is content. Leading and trailing ones
                // vanish, a run becomes one space ("  a \n b " gives "a b"), and blanks between
                // tags produce no text element.
                if (!value.empty())
                    spacePending = true;
            } else if (static_cast<uint32_t>(c) <= 0x20) {
                return Fail(L"Illegal Character");
            } else {
                keep = true;
            }

            if (!keep)
                continue;
            if (kind == XMLElementKind::None)
                kind = XMLElementKind::Text;
            if (kind == XMLElementKind::Start) {
                if (spacePending) {
                    if (inAttributes) {
                        // Decides whether the blank ended an attribute. In 'a = "1"' it did not,
                        // as '=' follows or the value has yet to begin. After a bare name, a
                        // filled value or a closed empty pair of quotes it did, so the attribute
                        // is filed.
                        if ((!afterEquals && c != L'=') ||
                            (afterEquals && (!attrValue.empty() || quoteClosed))) {
                            commitAttribute();
                            afterEquals = false;
                        }
                    } else {
                        // The first blank after the element name switches from the name to the
                        // attributes.
                        inAttributes = true;
                        afterEquals = false;
                    }
                    spacePending = false;
                }
                if (!inAttributes) {
                    value.push_back(c);
                    // "<!--" opens a comment whatever follows it, a blank or the comment's text.
                    if (value == L"!--") kind = XMLElementKind::Comment;
                } else if (!afterEquals && c == L'=') {
                    afterEquals = true;
                    quoteClosed = false;
                } else if (!afterEquals) {
                    attrName.push_back(c);
                } else {
                    attrValue.push_back(c);
                }
            } else {
                if (spacePending) {
                    value.push_back(L' ');
                    spacePending = false;
                }
                value.push_back(c);
            }
        }

        // Decoded last, so an escaped '<' cannot be mistaken for a tag. The instruction text stays
        // as written.
        record->value = DecodeXmlEntities(record->value);
        if (record->kind != XMLElementKind::Comment)
            return true;
    }
}

} // namespace Kit
