/*
 * Reads a script and turns its text into commands and values. LoadDescriptor collects characters
 * up to a semicolon outside quotes, ParseLine splits that text into nested lists of tokens, and
 * the result goes to ExecuteCommand. Tokens keep their quotes through parsing, because the
 * conversions use them to tell literal text from names looked up in mDefineMap. Failure is a false
 * return; mError is filled where ReportError is called, so it can be empty after a failure.
 */
#include "duzeze/appframework/files/DescParser.h"

#include "duzeze/appframework/core/Common.h"
#include "duzeze/appframework/files/PakFile.h"

#include "platform/sys/Excerpt.h"

#include <cctype>

namespace Kit {

namespace {

// isList alone decides the cast here and in AsList, so it must match the real class. Null gives
// null, which lets callers pass in a failed lookup.
const SingleDataElement* AsSingle(const DataElement* value)
{
    return value && !value->isList ? static_cast<const SingleDataElement*>(value) : nullptr;
}

const ListDataElement* AsList(const DataElement* value)
{
    return value && value->isList ? static_cast<const ListDataElement*>(value) : nullptr;
}

} // namespace

// Stops at the first command that fails. A file that cannot be opened gives false with mError
// empty. mCurrentLine and mCurrentLineNum describe a command while it runs and are reset once the
// loop ends.
bool DescParser::LoadDescriptor(const std::string& fileName)
{
    mCurrentLineNum = 0;
    mError.clear();
    PakFileHandle* file = PakOpen(fileName, "r");
    if (!file)
        return false;

    bool ok = true;
    int lineCounter = 0;
    bool fileEnded = false;
    while (!fileEnded) {
        bool atLineStart = true, inComment = false, inSingle = false, inDouble = false, escape = false;
        mCurrentLine.clear();
        for (;;) {
            const int c = PakGetC(file);
            if (c < 0) {
                fileEnded = true;
                break;
            }
            if (c == '\r')
                continue;
            if (c == '\n')
                ++lineCounter;
            if (inComment) {
                if (c == '\n') {
                    inComment = false;
                    atLineStart = true;
                }
                continue;
            }
            // Leading blanks and empty lines are dropped. A # opens a comment as the first other
            // character of a line or after the semicolon that ended a command; further on it is
            // plain text. This applies inside quotes too.
            if (atLineStart) {
                if (c == ' ' || c == '\t' || c == '\n')
                    continue;
                atLineStart = false;
                if (c == '#') {
                    inComment = true;
                    continue;
                }
            }
            if (c == '\n')
                atLineStart = true;
            // Inside quotes a backslash is held until the next character is seen, so that an
            // escaped quote does not close the text. It is put back below, because ParseToList
            // does the unescaping.
            if ((inSingle || inDouble) && c == '\\' && !escape) {
                escape = true;
                continue;
            }
            if (c == '\'' && !inDouble && !escape)
                inSingle = !inSingle;
            else if (c == '"' && !inSingle && !escape)
                inDouble = !inDouble;
            else if (c == ';' && !inSingle && !inDouble)
                break;
            if (escape) {
                mCurrentLine.push_back('\\');
                escape = false;
            }
            if (mCurrentLine.empty())
                mCurrentLineNum = lineCounter + 1;
            mCurrentLine.push_back(static_cast<char>(c));
        }
        // The end of the file closes a command too, so the last one needs no semicolon.
        if (!mCurrentLine.empty() && !ParseLine(mCurrentLine)) {
            ok = false;
            break;
        }
        mCurrentLine.clear();
    }
    mCurrentLine.clear();
    mCurrentLineNum = 0;
    PakClose(file);
    return ok;
}

bool DescParser::ParseLine(const std::string& command)
{
    ListDataElement list;
    if (!ParseToList(command, list, false, nullptr))
        return false;
    if (list.elements.empty())
        return true;
    if (list.elements.front()->isList)
        return ReportError("Missing Command");
    return ExecuteCommand(list);
}

// Appends to out without clearing it. On success, a position passed in ends up after the text
// read, which is just past the closing parenthesis when expectListEnd is set.
bool DescParser::ParseToList(const std::string& text, ListDataElement& out, bool expectListEnd, size_t* position)
{
    size_t local = 0;
    return ParseToListAt(text, out, expectListEnd, position ? *position : local, 0);
}

// A nested list is a recursive call sharing position, so the outer call goes on after the inner
// closing parenthesis. The text Define X (1, "a b") gives the tokens Define and X and a list of 1
// and "a b", quotes included. After a failure out keeps what was parsed so far.
bool DescParser::ParseToListAt(const std::string& text, ListDataElement& out, bool expectListEnd,
                               size_t& position, int depth)
{
    bool inSingle = false, inDouble = false, escape = false;
    SingleDataElement* current = nullptr; // the token being built
    auto add = [&](char c) {
        if (!current) {
            auto token = std::make_unique<SingleDataElement>();
            // The raw pointer stays valid while the vector grows, because the token itself lives
            // on the heap.
            current = token.get();
            out.elements.push_back(std::move(token));
        }
        current->token.push_back(c);
    };

    while (position < text.size()) {
        const char c = text[position++];
        // An escaped character is taken literally, inside or outside quotes, and the backslash is
        // dropped.
        if (escape) {
            add(c);
            escape = false;
            continue;
        }
        if (c == '\'' && !inDouble)
            inSingle = !inSingle;
        else if (c == '"' && !inSingle)
            inDouble = !inDouble;

        if (c == '\\') {
            escape = true;
        } else if (inSingle || inDouble) {
            add(c);
        } else if (c == ')') {
            if (expectListEnd)
                return true;
            return ReportError("Unexpected List End");
        } else if (c == '(') {
            // A list must be set apart from the token before it: a(b) is refused, a (b) is
            // accepted.
            if (current)
                return ReportError("Unexpected List Start");
            if (depth + 1 >= kMaxListDepth)
                return ReportError("Lists Nested Too Deeply");
            auto list = std::make_unique<ListDataElement>();
            ListDataElement& inner = *list;
            out.elements.push_back(std::move(list));
            if (!ParseToListAt(text, inner, true, position, depth + 1))
                return false;
        } else if (c == ' ' || c == '\t' || c == '\n' || c == ',') {
            current = nullptr;
        } else {
            add(c);
        }
    }
    if (inSingle)
        return ReportError("Unterminated Single Quotes");
    if (inDouble)
        return ReportError("Unterminated Double Quotes");
    if (expectListEnd)
        return ReportError("Unterminated List");
    return true;
}

bool DescParser::ReportError(const std::string& text)
{
    mError = text;
    return false;
}

// The name is uppercased for the lookup, so keys in mDefineMap must be in upper case. The map
// keeps ownership of the result.
DataElement* DescParser::GetDefine(const std::string& name)
{
    const auto it = mDefineMap.find(ToUpper(name));
    return it == mDefineMap.end() ? nullptr : it->second.get();
}

// The first character decides, so -x counts as a value and not as a name.
bool DescParser::IsImmediate(const std::string& token)
{
    if (token.empty())
        return false;
    const char c = token[0];
    return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '\'' || c == '"';
}

// Drops the opening kind of quote except where it follows another one, so 'it''s' becomes it's.
// The other kind is kept.
std::string DescParser::Unquote(const std::string& token)
{
    if (token.empty() || (token[0] != '\'' && token[0] != '"'))
        return token;
    const char q = token[0];
    std::string out;
    for (size_t i = 0; i < token.size(); ++i) {
        if (token[i] == q && !(i > 0 && token[i - 1] == q))
            continue;
        out.push_back(token[i]);
    }
    return out;
}

std::string DescParser::DataElementToString(const DataElement* value)
{
    if (const auto* single = AsSingle(value))
        return single->token;
    const auto* list = AsList(value);
    if (!list)
        return std::string();
    std::string out = "(";
    for (size_t i = 0; i < list->elements.size(); ++i) {
        if (i)
            out += ", ";
        out += DataElementToString(list->elements[i].get());
    }
    return out + ")";
}

bool DescParser::ResolveList(const ListDataElement& list, ListDataElement& out)
{
    return ResolveListAt(list, out, 0);
}

// out is cleared first, so it must not be the same object as list. A name is replaced by a copy of
// its define, and that copy is not resolved again: names inside it stay names.
bool DescParser::ResolveListAt(const ListDataElement& list, ListDataElement& out, int depth)
{
    out.elements.clear();
    if (depth >= kMaxListDepth)
        return ReportError("Lists Nested Too Deeply");
    for (const auto& element : list.elements) {
        if (const auto* inner = AsList(element.get())) {
            auto resolved = std::make_unique<ListDataElement>();
            if (!ResolveListAt(*inner, *resolved, depth + 1))
                return false;
            out.elements.push_back(std::move(resolved));
            continue;
        }
        const std::string& token = static_cast<const SingleDataElement*>(element.get())->token;
        if (token.empty())
            continue;
        if (token[0] == '\'' || token[0] == '"') {
            out.elements.push_back(std::make_unique<SingleDataElement>(Unquote(token)));
        } else if (IsImmediate(token)) {
            out.elements.push_back(std::make_unique<SingleDataElement>(token));
        } else {
            const DataElement* define = GetDefine(token);
            if (!define) return ReportError("Unable to Dereference \"" + plat::ExcerptCp1251(token) + "\"");
            out.elements.push_back(define->Clone());
        }
    }
    return true;
}

// A token without a define stands for its own text, whereas ResolveList refuses an unknown name. A
// define that holds a list gives false.
bool DescParser::DataToString(const DataElement* value, std::string& out)
{
    out.clear();
    const auto* single = AsSingle(value);
    if (!single)
        return false;
    if (const DataElement* define = GetDefine(single->token)) {
        const auto* defined = AsSingle(define);
        if (!defined)
            return false;
        out = Unquote(defined->token);
        return true;
    }
    out = Unquote(single->token);
    return true;
}

// The result must be flat: a nested list empties out and gives false. A name yields its define's
// tokens as stored, quotes included, while a list written in place is resolved first.
bool DescParser::DataToList(const DataElement* value, std::vector<std::string>& out)
{
    out.clear();
    ListDataElement resolved;
    const ListDataElement* source = nullptr;
    if (const auto* single = AsSingle(value)) {
        const DataElement* define = GetDefine(single->token);
        if (!define)
            return ReportError("Unable to Dereference \"" + plat::ExcerptCp1251(single->token) + "\"");
        source = AsList(define);
        if (!source)
            return false;
    } else if (const auto* list = AsList(value)) {
        if (!ResolveList(*list, resolved))
            return false;
        source = &resolved;
    } else {
        return false;
    }
    for (const auto& element : source->elements) {
        const auto* single = AsSingle(element.get());
        if (!single) {
            out.clear();
            return false;
        }
        out.push_back(single->token);
    }
    return true;
}

// Unlike DataToList, this lets nested lists through, and an unknown name gives false without
// touching mError or out.
bool DescParser::TryDataToList(const DataElement* value, ListDataElement& out)
{
    if (const auto* single = AsSingle(value)) {
        const auto* defined = AsList(GetDefine(single->token));
        if (!defined)
            return false;
        out = *defined;
        return true;
    }
    if (const auto* list = AsList(value))
        return ResolveList(*list, out);
    return false;
}

// Conversion stops at the first string ParseInt refuses and leaves the earlier numbers in out: (1,
// 2, 'x') gives false with 1 and 2 stored.
bool DescParser::DataToIntVector(const DataElement* value, std::vector<int32_t>& out)
{
    out.clear();
    std::vector<std::string> strings;
    if (!DataToList(value, strings))
        return false;
    for (const auto& s : strings) {
        int32_t n;
        if (!ParseInt(s, n))
            return false;
        out.push_back(n);
    }
    return true;
}

// As with the integers, a false return can leave out partly filled.
bool DescParser::DataToDoubleVector(const DataElement* value, std::vector<double>& out)
{
    out.clear();
    std::vector<std::string> strings;
    if (!DataToList(value, strings))
        return false;
    for (const auto& s : strings) {
        double d;
        if (!ParseDouble(s, d))
            return false;
        out.push_back(d);
    }
    return true;
}

} // namespace Kit
