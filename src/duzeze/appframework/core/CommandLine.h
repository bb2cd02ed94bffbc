// Splitting command lines into name/value options ("-name" or "-name=value").
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Kit {

// One option: the name as typed (dash included) and the value after '=' (empty without one).
struct CommandLineOption
{
    std::string name;
    std::string value;

    bool operator==(const CommandLineOption&) const = default;
};

// The text after the program name of a whole command line: a quoted name ends at its closing
// quote, an unquoted one at the start of the text; the options begin after the first blank from
// there. Nothing (no value) when the closing quote or the blank is missing.
std::optional<std::string> CommandLineAfterProgramName(std::string_view commandLine);

// Splits a whole command line (without the program name) into options. Blanks outside double
// quotes end an option, as does a closing quote; quotes are dropped; every '=' (also inside quotes)
// switches from the name to the value and is dropped. Options with an empty name are left out.
std::vector<CommandLineOption> SplitCommandLineText(std::string_view text);

// One argument as the shell hands it over (already split and unquoted): the name up to the first
// '=' and the value after it, verbatim. Nothing for an empty name.
std::optional<CommandLineOption> SplitCommandLineArgument(std::string_view argument);

} // namespace Kit
