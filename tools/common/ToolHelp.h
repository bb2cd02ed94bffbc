// The tools' command lines: "--help" (the usage on stdout and exit code 0, before any other
// argument is read) and wrong arguments (the usage on stderr and exit code 2, nothing written).
#pragma once

#include <cstdio>
#include <cstring>

namespace tools {

// True when one of the arguments is "--help"; the usage has then been printed on stdout and the
// tool ends with exit code 0 (a tool that writes files writes none).
inline bool ShowHelpWhenAsked(int argc, char** argv, const char* usage)
{
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--help") == 0) {
            std::fputs(usage, stdout);
            std::fflush(stdout);
            return true;
        }
    return false;
}

// The usage on stderr, after arguments the tool cannot use; returns the exit code 2.
inline int ShowUsageError(const char* usage)
{
    std::fputs(usage, stderr);
    return 2;
}

// True when the argument is written as an option ("-x", "--name"; a lone "-" is not one).
inline bool LooksLikeOption(const char* argument)
{
    return argument[0] == '-' && argument[1] != '\0';
}

// True when one of argv[first] .. argv[argc - 1] is written as an option. A tool whose arguments
// are only names refuses such an argument as one it does not know, rather than read or write a
// file of that name.
inline bool HasOptionAmong(int argc, char** argv, int first = 1)
{
    for (int i = first; i < argc; ++i)
        if (LooksLikeOption(argv[i])) return true;
    return false;
}

} // namespace tools
