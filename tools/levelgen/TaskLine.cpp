#include "TaskLine.h"

#include "duzeze/appframework/core/Buffer.h"
#include "duzeze/appframework/core/Common.h"
#include "duzeze/appframework/files/DescParser.h"
#include "duzeze/appframework/files/PropertiesParser.h"
#include "platform/sys/Files.h"

#include <algorithm>
#include <sstream>

namespace levelgen {

namespace {

// The widths of the font's descriptor script: its defines, "LayerSetCharWidths" and
// "LayerSetSpacing" of every layer (a character measures as its widest layer); the other commands
// draw and place the letters and do not change their advance.
class FontWidths : public Kit::DescParser
{
public:
    std::array<int, 256> advance{};
    int spacing = 0;

    bool ExecuteCommand(Kit::ListDataElement& params) override
    {
        const auto* word = Single(params, 0);
        if (!word) return ReportError("Unknown Command");
        const std::string command = ToUpper(word->token);
        if (command == "DEFINE" && params.elements.size() == 3) {
            const auto* name = Single(params, 1);
            if (!name) return ReportError("Invalid Paramater Type");
            const Kit::DataElement* value = params.elements[2].get();
            std::unique_ptr<Kit::DataElement> stored;
            if (value->isList) {
                auto resolved = std::make_unique<Kit::ListDataElement>();
                if (!ResolveList(static_cast<const Kit::ListDataElement&>(*value), *resolved)) return false;
                stored = std::move(resolved);
            } else if (const Kit::DataElement* defined = GetDefine(static_cast<const Kit::SingleDataElement*>(value)->token)) {
                stored = defined->Clone();
            } else {
                stored = value->Clone();
            }
            mDefineMap[ToUpper(name->token)] = std::move(stored);
        } else if (command == "LAYERSETCHARWIDTHS" && params.elements.size() == 4) {
            std::vector<std::string> chars;
            std::vector<int32_t> widths;
            if (!DataToList(params.elements[2].get(), chars) || !DataToIntVector(params.elements[3].get(), widths) ||
                chars.size() != widths.size())
                return ReportError("Invalid Paramater Type");
            for (size_t i = 0; i < chars.size(); ++i)
                if (chars[i].size() == 1) {
                    int& width = advance[static_cast<uint8_t>(chars[i][0])];
                    width = std::max<int>(width, widths[i]);
                }
        } else if (command == "LAYERSETSPACING" && params.elements.size() == 3) {
            std::vector<int32_t> value;
            if (!DataToIntVector(params.elements[2].get(), value) || value.size() != 1)
                return ReportError("Invalid Paramater Type");
            spacing = std::max<int>(spacing, value[0]);
        }
        return true;
    }

private:
    static const Kit::SingleDataElement* Single(const Kit::ListDataElement& params, size_t i)
    {
        if (i >= params.elements.size() || params.elements[i]->isList) return nullptr;
        return static_cast<const Kit::SingleDataElement*>(params.elements[i].get());
    }
};

// The width of a PNG picture from its header, or -1.
int PngWidth(const std::string& bytes)
{
    if (bytes.size() < 24 || bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0 || bytes.compare(12, 4, "IHDR") != 0) return -1;
    int width = 0;
    for (size_t i = 16; i < 20; ++i)
        width = width * 256 + static_cast<uint8_t>(bytes[i]);
    return width;
}

// The width of an icon followed by the text, as the font measures it: the advances, and the
// spacing before every character but the first.
int Measure(const TaskLineContent& content, int icon, const std::wstring& text)
{
    const std::string narrow = ToNarrow(text);
    int width = icon;
    for (size_t i = 0; i < narrow.size(); ++i)
        width += content.advance[static_cast<uint8_t>(narrow[i])] + (i > 0 ? content.spacing : 0);
    return width;
}

// The numbers from 1 to `highest` as decimal text, the widest of them (the font's digits need not
// all be alike): the widest of each length below that of `highest`, and of those of its length that
// do not pass it.
std::wstring WidestCount(const TaskLineContent& content, int highest)
{
    const std::wstring digits = L"0123456789";
    auto wider = [&](const std::wstring& a, const std::wstring& b) {
        return Measure(content, 0, a) >= Measure(content, 0, b) ? a : b;
    };
    // The widest digit from `low` to `high`.
    auto widestDigit = [&](int low, int high) {
        std::wstring best(1, digits[size_t(low)]);
        for (int d = low + 1; d <= high; ++d)
            best = wider(best, std::wstring(1, digits[size_t(d)]));
        return best;
    };
    const std::wstring top = std::to_wstring(highest);
    std::wstring best = top;
    for (size_t length = 1; length < top.size(); ++length) {
        std::wstring candidate = widestDigit(1, 9);
        for (size_t i = 1; i < length; ++i)
            candidate += widestDigit(0, 9);
        best = wider(best, candidate);
    }
    // Of the length of `highest`: its first i digits, a smaller digit, then any digits.
    for (size_t i = 0; i < top.size(); ++i) {
        const int digit = top[i] - L'0';
        const int low = i == 0 ? 1 : 0;
        if (digit <= low) continue;
        std::wstring candidate = top.substr(0, i) + widestDigit(low, digit - 1);
        for (size_t k = i + 1; k < top.size(); ++k)
            candidate += widestDigit(0, 9);
        best = wider(best, candidate);
    }
    return best;
}

std::wstring Lookup(const TaskLineContent::Table& table, const std::string& id)
{
    const auto found = table.strings.find(id);
    return found == table.strings.end() ? std::wstring() : found->second;
}

} // namespace

bool ReadTaskLineContent(const std::string& root, TaskLineContent& content, std::string& fault)
{
    content = TaskLineContent();
    const std::string base = root.empty() || root.back() == '/' ? root : root + "/";
    FontWidths font;
    if (!font.LoadDescriptor(base + kTaskFontPath)) {
        fault = base + kTaskFontPath + ": " + (font.GetErrorText().empty() ? "cannot be read" : font.GetErrorText());
        return false;
    }
    content.advance = font.advance;
    content.spacing = font.spacing;
    for (const auto& [path, width] : {std::pair{kOpenIconPath, &content.openIcon}, std::pair{kDoneIconPath, &content.doneIcon}}) {
        std::string bytes;
        const bool read = plat::ReadRegularNativeFile(base + path, plat::kMaxWholeFileBytes, bytes).Read();
        *width = read ? PngWidth(bytes) : -1;
        if (*width < 0) {
            fault = base + path + ": no PNG picture";
            return false;
        }
    }
    for (const char* path : kStringTablePaths) {
        std::string bytes;
        if (!plat::ReadRegularNativeFile(base + path, plat::kMaxWholeFileBytes, bytes).Read()) {
            fault = base + path + ": cannot be read";
            return false;
        }
        TaskLineContent::Table table;
        table.path = path;
        Kit::PropertyTables tables;
        tables.setString = [&table](const std::string& id, const std::wstring& value) {
            // As the game looks a string up: one pair of surrounding quotes goes.
            std::wstring text = value;
            if (!text.empty() && text.front() == L'"' && text.back() == L'"')
                text = text.size() >= 2 ? text.substr(1, text.size() - 2) : std::wstring();
            table.strings[id] = text;
        };
        Kit::Buffer buffer;
        buffer.SetData(bytes.data(), bytes.size());
        Kit::PropertiesParser parser(std::move(tables));
        if (!parser.ParseBuffer(buffer)) {
            fault = base + path + ": " + ToNarrow(parser.GetErrorText());
            return false;
        }
        content.tables.push_back(std::move(table));
    }
    return true;
}

int TaskLineWidth(const std::vector<TaskEntry>& tasks, const TaskLineContent& content, const TaskLineContent::Table& table,
                  size_t* firstOver)
{
    const std::wstring left = Lookup(table, "GAME_TASK_X_LEFT");
    int width = 0;
    if (firstOver) *firstOver = tasks.size();
    for (size_t i = 0; i < tasks.size(); ++i) {
        const TaskEntry& task = tasks[i];
        // Done, the task shows its text after the done icon; open, after the open icon, and while
        // under way a counted task adds how many are still to go (count - 1 down to 1).
        const std::wstring text = Lookup(table, task.text);
        std::wstring open = text;
        if (task.count > 1) {
            std::wstring suffix = left;
            if (const size_t at = suffix.find(L"%d"); at != std::wstring::npos)
                suffix.replace(at, 2, WidestCount(content, task.count - 1));
            open += L" " + suffix;
        }
        const int part = std::max(Measure(content, content.doneIcon, text), Measure(content, content.openIcon, open));
        if (firstOver && *firstOver == tasks.size() && width + part > kTaskLineRoom) *firstOver = i;
        width += part;
        // Three blanks before the next task.
        if (i + 1 < tasks.size()) width += Measure(content, 0, text + L"   ") - Measure(content, 0, text);
    }
    return width;
}

std::string TaskLineFault(const Description& d, const TaskLineContent& content)
{
    for (const TaskLineContent::Table& table : content.tables) {
        size_t first = 0;
        const int width = TaskLineWidth(d.tasks, content, table, &first);
        if (width <= kTaskLineRoom) continue;
        std::ostringstream fault;
        fault << d.file << ":" << d.tasks[first].line << ": the task line is " << width << " pixels wide with " << table.path
              << ", " << width - kTaskLineRoom << " over the " << kTaskLineRoom
              << " it has; this task is the first that does not fit";
        return fault.str();
    }
    return "";
}

} // namespace levelgen
