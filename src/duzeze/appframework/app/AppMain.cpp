// The program's entry.
#include "duzeze/appframework/app/AppMain.h"

#include "duzeze/appframework/app/AppBase.h"
#include "duzeze/appframework/app/CrashCatcher.h"
#include "duzeze/appframework/core/CommandLine.h"
#include "duzeze/appframework/core/ProgramOptions.h"
#include "duzeze/appframework/files/ResourceManagerException.h"

#include "platform/sys/Files.h"
#include "platform/sys/Headless.h"

#include <cstdio>
#include <cstdlib>

namespace Kit {

std::vector<std::string> TakePlatformOptions(int argc, char** argv, const char* usage)
{
    std::vector<std::string> all(argv + (argc > 0 ? 1 : 0), argv + (argc > 0 ? argc : 0));
    std::vector<std::string> args;
    for (size_t i = 0; i < all.size(); ++i) {
        std::string error;
        if (all[i] == "--headless") {
            plat::SetHeadless(true);
        } else if (TakeProgramOption(all, i, GetProgramOptions(), error)) {
            if (!error.empty()) {
                std::fprintf(stderr, "%s\n", error.c_str());
                if (usage) std::fputs(usage, stderr);
                std::exit(2);
            }
        } else {
            args.push_back(all[i]);
        }
    }
    return args;
}

bool IsApplicationOption(const std::string& argument)
{
    const std::optional<CommandLineOption> option = SplitCommandLineArgument(argument);
    return option && AppBase::IsOwnCommandLineOption(option->name);
}

bool ParseFrameCount(const std::string& text, int& frames)
{
    char* end = nullptr;
    const long n = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || !end || *end != '\0' || n <= 0 || n > 100000000)
        return false;
    frames = int(n);
    return true;
}

bool EnterFramework(int& exitCode)
{
    // Under a file-size limit a long write (a sound cache file, a save) fails with EFBIG and takes
    // its writer's failure route; it does not end the program without a word.
    plat::LetOversizedWritesFail();
    CrashCatcher& catcher = GetCrashCatcher();
    // A crashed run started this process to show its report: no catcher, no single-instance
    // guard, no settings.
    if (CrashCatcher::IsReportProcess()) {
        exitCode = catcher.RunReportProcess();
        return false;
    }
    catcher.Install();
    return true;
}

int AppMain(const std::function<AppBase*()>& createApp, const std::vector<std::string>& args)
{
    int exitCode = 0;
    if (!EnterFramework(exitCode)) return exitCode;
    AppBase* app = createApp();
    app->SetCommandLine(args);
    try {
        app->InitApplication();
        app->RunApplication();
    } catch (const ResourceManagerException& error) {
        // A resource the program needs is missing: a load error, not a crash.
        app->EndWithLoadError(error.mText);
    }
    delete app;
    return 0;
}

} // namespace Kit
