// The program's entry: creates the application object, starts it, runs it and deletes it.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace Kit {

class AppBase;

// Takes "--headless" from the arguments (selecting the headless backends before anything opens)
// and returns the others, without the program name.
std::vector<std::string> TakePlatformOptions(int argc, char** argv);

// Creates the application, hands it the command line, starts it up, runs it and deletes it.
// Returns 0.
int AppMain(const std::function<AppBase*()>& createApp, const std::vector<std::string>& args);

} // namespace Kit
