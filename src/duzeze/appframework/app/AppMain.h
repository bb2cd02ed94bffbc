// The program's entry: creates the application object, starts it, runs it and deletes it.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace Kit {

class AppBase;

// Takes "--headless" (selecting the headless backends before anything opens) and the shared
// options of ProgramOptions from the arguments and returns the others, without the program name.
// A malformed shared option is reported on stderr (followed by `usage` when given) and ends the
// process with code 2.
std::vector<std::string> TakePlatformOptions(int argc, char** argv, const char* usage = nullptr);

// Whether the application object takes the argument as an option of its own ("-crash",
// "-screensaver", "-changedir=FOLDER", "-rus"). A tool on the framework hands on only these and
// refuses any other argument it does not know before the application starts.
bool IsApplicationOption(const std::string& argument);

// Reads the count of a "--frames N" option: decimal digits only, 1 to 100000000.
bool ParseFrameCount(const std::string& text, int& frames);

// The framework's entry checks, first thing in every program on it. Writes past the file-size
// limit fail with EFBIG rather than kill the process. In a process started to show a crash report
// this shows it, sets the exit code and returns false; otherwise it installs the crash catcher and
// returns true.
bool EnterFramework(int& exitCode);

// Runs EnterFramework, then creates the application, hands it the command line, starts it up,
// runs it and deletes it. Returns 0 (or the report process's exit code).
int AppMain(const std::function<AppBase*()>& createApp, const std::vector<std::string>& args);

} // namespace Kit
