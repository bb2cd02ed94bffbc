/*
 * Checks the two routes from a command line to name and value options. A single line of text first
 * loses its program name and is then split at blanks, with quotes grouping and disappearing.
 * Arguments a shell has already separated skip both steps, and each becomes at most one option
 * with its quotes and blanks untouched.
 */
#include "duzeze/appframework/core/CommandLine.h"

#include <gtest/gtest.h>

namespace {

using Kit::CommandLineOption;

struct SplitCase
{
    const char* text;
    std::vector<CommandLineOption> options;
};

TEST(CommandLine, WholeTextSplitsIntoOptions)
{
    // Quotes protect blanks but not '=', so a fully quoted "-x=1 2" still splits into name and
    // value. A second unquoted '=' is dropped, turning b=c into bc, and an option without a name
    // is left out.
    const SplitCase cases[] = {
        {"-rus -screensaver", {{"-rus", ""}, {"-screensaver", ""}}},
        {"-changedir=\"C:\\My Games\\Quorvale\"", {{"-changedir", "C:\\My Games\\Quorvale"}}},
        {"-changedir=\"a b\" -rus", {{"-changedir", "a b"}, {"-rus", ""}}},
        {"-rus    -crash", {{"-rus", ""}, {"-crash", ""}}},
        {"=value -rus", {{"-rus", ""}}},
        {"-a=b=c", {{"-a", "bc"}}},
        {"\"-x=1 2\"", {{"-x", "1 2"}}},
        // A closing quote ends the option; what follows starts a new one.
        {"-a=\"1\"2", {{"-a", "1"}, {"2", ""}}},
        {"-r", {{"-r", ""}}},
        {"", {}},
        {"   ", {}},
    };
    for (const SplitCase& c : cases)
        EXPECT_EQ(Kit::SplitCommandLineText(c.text), c.options) << c.text;
}

TEST(CommandLine, ProgramNameIsSkipped)
{
    struct Case
    {
        const char* line;
        const char* rest; // null: nothing is parsed
    };
    // A blank after the name is what makes a rest: "quorvale " gives an empty one, "quorvale"
    // gives none. An unclosed quote swallows the whole line, so nothing is left to parse.
    const Case cases[] = {
        {"quorvale -rus", "-rus"},
        {"\"C:\\Program Files\\quorvale.exe\" -rus -screensaver", "-rus -screensaver"},
        {"\"C:\\Program Files\\quorvale.exe -rus", nullptr},
        {"quorvale", nullptr},
        {"\"quorvale\"", nullptr},
        {"quorvale ", ""},
    };
    for (const Case& c : cases) {
        auto rest = Kit::CommandLineAfterProgramName(c.line);
        if (!c.rest) {
            EXPECT_FALSE(rest.has_value()) << c.line;
        } else {
            ASSERT_TRUE(rest.has_value()) << c.line;
            EXPECT_EQ(*rest, c.rest);
        }
    }
}

TEST(CommandLine, ShellSplitArgumentsAreOneOptionEach)
{
    // Unlike the whole-text splitter, only the first '=' separates here, so a value such as /x=y
    // keeps its own.
    EXPECT_EQ(Kit::SplitCommandLineArgument("-changedir=/a b"), (CommandLineOption{"-changedir", "/a b"}));
    EXPECT_EQ(Kit::SplitCommandLineArgument("-changedir=/x=y"), (CommandLineOption{"-changedir", "/x=y"}));
    EXPECT_EQ(Kit::SplitCommandLineArgument("-rus"), (CommandLineOption{"-rus", ""}));
    EXPECT_EQ(Kit::SplitCommandLineArgument("\"-rus\""), (CommandLineOption{"\"-rus\"", ""}));
    EXPECT_FALSE(Kit::SplitCommandLineArgument("=x").has_value());
    EXPECT_FALSE(Kit::SplitCommandLineArgument("").has_value());
}

} // namespace
