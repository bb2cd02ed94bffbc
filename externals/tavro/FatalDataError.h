// The one way the library reports a fatal data error (a broken dialog file, a missing style or
// effect block): the message is shown and the process ends with abort.
#pragma once

#include <stdexcept>
#include <string>

namespace Kit {

// Shows the message as a fatal error and ends the process. With a hook set (tests, fuzz targets)
// the hook gets the message instead; should it return, the process still ends.
[[noreturn]] void FatalDataError(const std::string& message);

using FatalDataErrorHook = void (*)(const std::string& message);
// Installs a hook (null restores the default) and returns the one it replaces.
FatalDataErrorHook SetFatalDataErrorHook(FatalDataErrorHook hook);

// What ThrowFatalDataError throws: what() is the exact message.
class FatalDataException : public std::runtime_error
{
public:
    explicit FatalDataException(const std::string& message) : std::runtime_error(message) {}
};

// A ready hook for tests and fuzz targets: throws FatalDataException with the message.
void ThrowFatalDataError(const std::string& message);

} // namespace Kit
