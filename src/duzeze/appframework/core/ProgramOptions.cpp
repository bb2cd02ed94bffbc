// The options shared by every program on the framework.
#include "duzeze/appframework/core/ProgramOptions.h"

namespace Kit {

ProgramOptions& GetProgramOptions()
{
    static ProgramOptions options;
    return options;
}

// index must be below args.size(). When a value is taken, index is left on it, so one more step
// moves past the pair; when the value is missing, index stays on the option.
bool TakeProgramOption(const std::vector<std::string>& args, size_t& index, ProgramOptions& options,
                       std::string& error)
{
    error.clear();
    if (args[index] == "--dump-frames") {
        if (index + 1 >= args.size() || args[index + 1].empty())
            error = "--dump-frames needs a folder";
        else
            options.dumpFramesFolder = args[++index];
        return true;
    }
    if (args[index] != "--keys")
        return false;
    if (index + 1 >= args.size()) {
        error = "--keys needs a list of keys";
        return true;
    }
    std::string reason;
    // index moves onto the list before parsing, so a malformed list is still consumed.
    if (!plat::ParseKeyChordList(args[++index], options.keys, reason))
        error = "--keys: " + reason;
    return true;
}

} // namespace Kit
