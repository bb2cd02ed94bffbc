// The application object's part of the crash report: its lines, its extra upload fields and what
// it does when told of a crash.
#include "duzeze/appframework/app/AppBase.h"

#include "duzeze/appframework/app/CrashCatcher.h"

#include "platform/sys/Clock.h"

namespace Kit {

void AppBase::OnCrash()
{
    SetMusicVolume(0.0);
    if (mMainWindow) mMainWindow->Hide();
    mCrashed.store(true);
    UpdateCursor();
}

std::string AppBase::GetCrashInfoText()
{
    char lines[1024];
    const size_t n = CrashCatcher::FormatApplicationLines(
        lines, sizeof(lines), mProductName.c_str(), mProductVersion.c_str(), mStartTick, plat::TickCount(),
        mWindowedRequested, mMainThreadSystemId);
    return std::string(lines, n);
}

void AppBase::GetCrashReportParams(std::map<std::string, std::string>&) {}

} // namespace Kit
