/*
 * Turns the XML of a properties document into calls on the setters in PropertyTables. ParseBuffer
 * turns away bytes that are not text and gives the rest to a fresh XMLParser; ParseDocument looks
 * for Properties elements, and ParseProperties reads their children with one helper for text
 * content and one for lists. All levels pull from the same mXMLParser, so each must consume its
 * own end tag before it returns true. A false return unwinds every level. Values are delivered as
 * they are read, so those ahead of an error stay stored.
 */
#include "duzeze/appframework/files/PropertiesParser.h"

#include "duzeze/appframework/core/Buffer.h"
#include "duzeze/appframework/core/Common.h"
#include "duzeze/appframework/files/XMLParser.h"

#include "platform/sys/Excerpt.h"

namespace Kit {

PropertiesParser::PropertiesParser(PropertyTables tables) : mTables(std::move(tables)) {}

PropertiesParser::~PropertiesParser() = default;

bool PropertiesParser::Fail(const std::wstring& text)
{
    // The first error wins, so a message recorded deep in the document is not replaced when
    // ParseDocument adds the reader's. Nothing in the class clears mFailed: after a failure, use a
    // new object for the next document.
    if (!mFailed) {
        mErrorText = text;
        if (mXMLParser && mXMLParser->GetLineNumber() > 0)
            mErrorText += L" on Line " + std::to_wstring(mXMLParser->GetLineNumber());
        mFailed = true;
    }
    return false;
}

namespace {

// Why the bytes are no UTF-8 text at all (a UTF-16 file, a binary file); empty when they may be.
// Bytes that stop being UTF-8 part way are read up to that point, as the XML reader does.
std::wstring WhyNotText(const uint8_t* bytes, size_t size)
{
    // Tested before the zero scan, because Latin text in UTF-16 is full of zero bytes and would
    // otherwise get the less exact reason.
    if (size >= 2 && ((bytes[0] == 0xFF && bytes[1] == 0xFE) || (bytes[0] == 0xFE && bytes[1] == 0xFF)))
        return L"it starts with a UTF-16 byte-order mark";
    for (size_t i = 0; i < size; ++i)
        if (bytes[i] == 0)
            return L"it holds a zero byte at offset " + std::to_wstring(i);
    return std::wstring();
}

} // namespace

bool PropertiesParser::ParseBuffer(const Buffer& buffer)
{
    // Without a reader, Fail adds no line number, which is right for an error about the raw bytes.
    mXMLParser.reset();
    if (const std::wstring why = WhyNotText(buffer.GetDataPtr(), buffer.GetDataLen()); !why.empty())
        return Fail(L"the file could not be read as text (" + why + L"); it must be UTF-8");
    mXMLParser = std::make_unique<XMLParser>();
    mXMLParser->SetString(buffer.ToWideString());
    return ParseDocument();
}

bool PropertiesParser::ParseDocument()
{
    XMLElementRecord record;
    if (!mXMLParser->HasFailed()) {
        while (mXMLParser->ReadNextElement(&record)) {
            if (record.kind == XMLElementKind::Start) {
                if (record.value != L"Properties") {
                    Fail(L"Invalid Section '" + plat::ExcerptWide(record.value) + L"'");
                    break;
                }
                // Reads through the matching end tag, so the loop goes on behind it and a further
                // Properties section is read too.
                if (!ParseProperties())
                    break;
            } else if (record.kind == XMLElementKind::Text) {
                Fail(L"Element Not Expected '" + plat::ExcerptWide(record.value) + L"'");
                break;
            }
        }
    }
    // ReadNextElement returns false both at the end and on an error; HasFailed tells them apart.
    // This must come before the reset, because Fail takes the line number from the reader.
    if (mXMLParser->HasFailed())
        Fail(mXMLParser->GetErrorText());
    mXMLParser.reset();
    return !mFailed;
}

// Starts just behind the Properties start tag. The helpers swallow the end tags of the children,
// so an End seen in this loop closes Properties itself. False with no error recorded means the
// reader stopped; ParseDocument then asks it why.
bool PropertiesParser::ParseProperties()
{
    XMLElementRecord record;
    while (mXMLParser->ReadNextElement(&record)) {
        if (record.kind == XMLElementKind::Start) {
            const std::wstring element = record.value;
            const auto idIt = record.attributes.find(L"id");
            // A missing id is no error: the value is stored under the empty id.
            const std::string id = ToNarrow(idIt == record.attributes.end() ? std::wstring() : idIt->second);

            if (element == L"StringArray") {
                std::vector<std::string> items;
                if (!ParseStringArray(items))
                    return false;
                // With no setter the content is still parsed and checked, then dropped. The same
                // holds for the other kinds.
                if (mTables.addStringArray)
                    mTables.addStringArray(id, items);
                continue;
            }
            // Checked before the content is read, so an unknown element is reported by its name,
            // and the last else below can only mean Double.
            if (element != L"String" && element != L"Boolean" && element != L"Integer" && element != L"Double")
                return Fail(L"Invalid Section '" + plat::ExcerptWide(element) + L"'");

            std::wstring text;
            if (!ParseSingleElement(text))
                return false;
            if (element == L"String") {
                if (mTables.setString)
                    mTables.setString(id, text);
            } else if (element == L"Boolean") {
                // Case does not matter: "yes" becomes "YES" and gives true. Any other word, or an
                // empty element, is an error.
                const std::wstring upper = ToUpper(text);
                bool value;
                if (upper == L"1" || upper == L"YES" || upper == L"ON" || upper == L"TRUE")
                    value = true;
                else if (upper == L"0" || upper == L"NO" || upper == L"OFF" || upper == L"FALSE")
                    value = false;
                else
                    return Fail(L"Invalid Boolean Value: '" + plat::ExcerptWide(upper) + L"'");
                if (mTables.setBoolean)
                    mTables.setBoolean(id, value);
            } else if (element == L"Integer") {
                int32_t value;
                if (!ParseInt(text, value))
                    return Fail(L"Invalid Integer Value: '" + plat::ExcerptWide(text) + L"'");
                if (mTables.setInteger)
                    mTables.setInteger(id, value);
            } else {
                double value;
                if (!ParseDouble(text, value))
                    return Fail(L"Invalid Double Value: '" + plat::ExcerptWide(text) + L"'");
                if (mTables.setDouble)
                    mTables.setDouble(id, value);
            }
        } else if (record.kind == XMLElementKind::Text) {
            return Fail(L"Element Not Expected '" + plat::ExcerptWide(record.value) + L"'");
        } else if (record.kind == XMLElementKind::End) {
            return true;
        }
    }
    return false;
}

// Called just after a start tag; consumes the matching end tag. The reader delivers a self-closing
// tag as a start and an end with no text between, so text stays empty for it.
bool PropertiesParser::ParseSingleElement(std::wstring& text)
{
    text.clear();
    XMLElementRecord record;
    while (mXMLParser->ReadNextElement(&record)) {
        if (record.kind == XMLElementKind::Text)
            text = record.value;
        else if (record.kind == XMLElementKind::End)
            return true;
        else if (record.kind == XMLElementKind::Start)
            return Fail(L"Unexpected Section: '" + plat::ExcerptWide(record.value) + L"'");
    }
    return false;
}

// Each item's end tag is taken by ParseSingleElement, so an End here closes the list. Empty items
// are kept, and an id on an item is ignored.
bool PropertiesParser::ParseStringArray(std::vector<std::string>& items)
{
    items.clear();
    XMLElementRecord record;
    while (mXMLParser->ReadNextElement(&record)) {
        if (record.kind == XMLElementKind::Start) {
            if (record.value != L"String")
                return Fail(L"Invalid Section '" + plat::ExcerptWide(record.value) + L"'");
            std::wstring text;
            if (!ParseSingleElement(text))
                return false;
            items.push_back(ToNarrow(text));
        } else if (record.kind == XMLElementKind::Text) {
            return Fail(L"Element Not Expected '" + plat::ExcerptWide(record.value) + L"'");
        } else if (record.kind == XMLElementKind::End) {
            return true;
        }
    }
    return false;
}

} // namespace Kit
