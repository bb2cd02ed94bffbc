// The program's entry.
#include "duzeze/appframework/AppMain.h"

#include "duzeze/appframework/AppBase.h"
#include "duzeze/appframework/CrashCatcher.h"

#include "platform/sys/Headless.h"

namespace Kit {

std::vector<std::string> TakePlatformOptions(int argc, char** argv)
{
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--headless")
            plat::SetHeadless(true);
        else
            args.push_back(arg);
    }
    return args;
}

bool EnterFramework(int& exitCode)
{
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
    app->InitApplication();
    app->RunApplication();
    delete app;
    return 0;
}

} // namespace Kit
