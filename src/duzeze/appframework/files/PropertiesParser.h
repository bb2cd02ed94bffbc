// Reads a properties file (the string table among them) and stores its named strings, string
// lists, booleans, integers and doubles in the application's tables.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Kit {

class Buffer;
class XMLParser;

// Where the values of a properties file go. The setters replace an earlier value; the string-array
// adder keeps the first list given for an id.
struct PropertyTables
{
    std::function<void(const std::string& id, const std::wstring& value)> setString;
    std::function<void(const std::string& id, const std::vector<std::string>& items)> addStringArray;
    std::function<void(const std::string& id, bool value)> setBoolean;
    std::function<void(const std::string& id, int32_t value)> setInteger;
    std::function<void(const std::string& id, double value)> setDouble;
};

class PropertiesParser
{
public:
    explicit PropertiesParser(PropertyTables tables);
    virtual ~PropertiesParser();

    // Decodes the buffer as UTF-8 and reads the document; true when no error was recorded.
    bool ParseBuffer(const Buffer& buffer);
    // The first error, with " on Line n" when the line is known.
    const std::wstring& GetErrorText() const { return mErrorText; }

private:
    bool ParseDocument();
    bool ParseProperties();
    bool ParseStringArray(std::vector<std::string>& items);
    bool ParseSingleElement(std::wstring& text);
    bool Fail(const std::wstring& text);

    PropertyTables mTables;
    std::unique_ptr<XMLParser> mXMLParser;
    std::wstring mErrorText;
    bool mFailed = false;
};

} // namespace Kit
