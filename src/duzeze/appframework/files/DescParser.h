// The generic part of the descriptor-script language: commands cut from a file, tokenised into
// values and lists, and values turned into strings, lists and numbers with named defines.
#pragma once

#include "duzeze/appframework/files/ListDataElement.h"
#include "duzeze/appframework/files/SingleDataElement.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Kit {

class DescParser
{
public:
    DescParser() = default;
    virtual ~DescParser() = default;
    DescParser(const DescParser&) = delete;
    DescParser& operator=(const DescParser&) = delete;

    // Reads the file (mode "r") and runs every command in order. False when the file cannot be
    // opened (no error text then) or when a command fails (the first failure stops the file).
    bool LoadDescriptor(const std::string& fileName);
    // Tokenises one command and runs it.
    bool ParseLine(const std::string& command);
    // Tokenises text from *position (0 when null) into out; position advances past what was used.
    bool ParseToList(const std::string& text, ListDataElement& out, bool expectListEnd, size_t* position);

    // Stores the text and returns false; derived classes may add the line number.
    virtual bool ReportError(const std::string& text);
    // The value defined under the upper-cased name, or null.
    virtual DataElement* GetDefine(const std::string& name);
    // Runs one command: the first element is its name, the others its unresolved arguments.
    virtual bool ExecuteCommand(ListDataElement& params) = 0;

    bool DataToString(const DataElement* value, std::string& out);
    bool DataToList(const DataElement* value, std::vector<std::string>& out);
    bool TryDataToList(const DataElement* value, ListDataElement& out);
    bool DataToIntVector(const DataElement* value, std::vector<int32_t>& out);
    bool DataToDoubleVector(const DataElement* value, std::vector<double>& out);
    // Quoted tokens unquoted, immediates copied, names replaced by copies of their defines.
    bool ResolveList(const ListDataElement& list, ListDataElement& out);

    // Starts with a digit, '-', '+' or a quote.
    static bool IsImmediate(const std::string& token);
    // Without its quotes; a doubled quote stands for one.
    static std::string Unquote(const std::string& token);
    // A token as written; a list as "(a, b, ...)".
    static std::string DataElementToString(const DataElement* value);

    const std::string& GetErrorText() const { return mError; }
    int GetCurrentLineNumber() const { return mCurrentLineNum; }

    // Lists may nest this deep; deeper nesting is refused.
    static constexpr int kMaxListDepth = 256;

protected:
    std::string mError;
    // While a file is read, the line on which the running command starts; 0 otherwise.
    int mCurrentLineNum = 0;
    std::string mCurrentLine;
    // Defines by upper-cased name; the parser owns the values.
    std::map<std::string, std::unique_ptr<DataElement>> mDefineMap;

private:
    bool ParseToListAt(const std::string& text, ListDataElement& out, bool expectListEnd, size_t& position,
                       int depth);
    bool ResolveListAt(const ListDataElement& list, ListDataElement& out, int depth);
};

} // namespace Kit
