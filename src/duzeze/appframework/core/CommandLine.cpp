// Command-line splitting for whole command-line texts and for arguments split by the shell.
#include "duzeze/appframework/core/CommandLine.h"

namespace Kit {
namespace {

bool IsBlank(char ch)
{
    return ch == ' ' || ch == '\t';
}

} // namespace

std::optional<std::string> CommandLineAfterProgramName(std::string_view commandLine)
{
    size_t from = 0;
    if (!commandLine.empty() && commandLine[0] == '"') {
        from = commandLine.find('"', 1);
        if (from == std::string_view::npos) return std::nullopt;
    }
    // For a quoted name the scan starts at the closing quote, so blanks inside the quotes are
    // passed over. Only one blank is removed; SplitCommandLineText copes with more.
    for (size_t i = from; i < commandLine.size(); ++i)
        if (IsBlank(commandLine[i])) return std::string(commandLine.substr(i + 1));
    return std::nullopt;
}

std::vector<CommandLineOption> SplitCommandLineText(std::string_view text)
{
    std::vector<CommandLineOption> options;
    CommandLineOption option;
    bool inQuotes = false;
    bool afterEquals = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char ch = text[i];
        // The last character closes the option too, after it has been handled below, so an
        // unclosed quote still yields its option.
        bool ends = (i + 1 == text.size());
        if (ch == '"') {
            inQuotes = !inQuotes;
            // Text right after a closing quote begins a new option: -a="b c"d gives -a with "b c",
            // then d.
            if (!inQuotes) ends = true;
        } else if (IsBlank(ch) && !inQuotes) {
            ends = true;
        } else if (ch == '=') {
            afterEquals = true;
        } else if (afterEquals) {
            option.value += ch;
        } else {
            option.name += ch;
        }
        if (ends) {
            // A run of blanks ends an empty option at each further blank; this check drops those.
            if (!option.name.empty()) options.push_back(option);
            option = CommandLineOption();
            afterEquals = false;
        }
    }
    return options;
}

std::optional<CommandLineOption> SplitCommandLineArgument(std::string_view argument)
{
    const size_t equals = argument.find('=');
    CommandLineOption option;
    // Without '=', equals is npos, and substr then takes the whole argument as the name.
    option.name = std::string(argument.substr(0, equals));
    if (equals != std::string_view::npos) option.value = std::string(argument.substr(equals + 1));
    if (option.name.empty()) return std::nullopt;
    return option;
}

} // namespace Kit
