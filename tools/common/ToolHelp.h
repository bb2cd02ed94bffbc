// "--help" for the tools: the usage on stdout and exit code 0, before any other argument is read.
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

} // namespace tools
