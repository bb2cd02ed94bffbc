// The program's entry.
#include "duzeze/appframework/AppMain.h"

#include "duzeze/appframework/AppBase.h"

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

int AppMain(const std::function<AppBase*()>& createApp, const std::vector<std::string>& args)
{
    AppBase* app = createApp();
    app->SetCommandLine(args);
    app->InitApplication();
    app->RunApplication();
    delete app;
    return 0;
}

} // namespace Kit
