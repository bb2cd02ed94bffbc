// The options every program on the framework shares ("--keys", "--dump-frames"): the input is a
// command line, one argument per line.
#include "duzeze/appframework/core/ProgramOptions.h"

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::istringstream text(std::string(reinterpret_cast<const char*>(data), size));
    std::vector<std::string> args;
    for (std::string line; std::getline(text, line);)
        args.push_back(line);
    Kit::ProgramOptions options;
    std::string error;
    for (size_t i = 0; i < args.size(); ++i) {
        const size_t before = i;
        if (Kit::TakeProgramOption(args, i, options, error) && i < before)
            __builtin_trap();
        if (i >= args.size() + 1)
            __builtin_trap();
    }
    return 0;
}
