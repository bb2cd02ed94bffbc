// The program-wide objects of the framework, in the order they are built. Each object's end work
// runs in the reverse order at exit; a mark defined right after an object reports its end work,
// which follows at once.
#include "duzeze/appframework/app/ProgramGlobals.h"

#include "duzeze/appframework/app/CrashCatcher.h"
#include "duzeze/appframework/app/HTTPTransfer.h"
#include "duzeze/appframework/core/MemoryTracker.h"

#include <atomic>

namespace Kit {
namespace detail {
namespace {

std::atomic<TeardownObserver> gTeardownObserver{nullptr};

struct TeardownMark
{
    const char* name;
    ~TeardownMark()
    {
        if (TeardownObserver observer = gTeardownObserver.load())
            observer(name);
    }
};

} // namespace

void SetTeardownObserver(TeardownObserver observer) { gTeardownObserver.store(observer); }

} // namespace detail

namespace {
// Extended-precision arithmetic on the single-precision pi, stored as float.
constexpr long double kPi = 3.1415927f;
} // namespace

std::string gTypedCheatCode = "QWRT47";
static detail::TeardownMark gMark1{"typed cheat code"};
const std::string gValleysMenuName = "ValleysMenu";
static detail::TeardownMark gMark2{"valleys menu name"};
const std::string gDisplayEmptyText;
static detail::TeardownMark gMark8{"display empty text"};
const std::wstring gDialogYesLabel = L"YES";
const std::wstring gDialogNoLabel = L"NO";
const std::wstring gDialogOkLabel = L"OK";
const std::wstring gDialogCancelLabel = L"CANCEL";
static detail::TeardownMark gMark12{"dialog button labels"};
std::string gCrashReportTexts[4];
static detail::TeardownMark gMark13{"crash report texts"};
HTTPTransfer gCrashReportTransfer;
static detail::TeardownMark gMark14{"crash report transfer"};
const std::wstring gCrashHeading = L"An unexpected error has occured!";
static detail::TeardownMark gMark15{"crash window heading"};
std::string gCrashUploadHost;
static detail::TeardownMark gMark16{"upload host"};
const std::wstring gCrashPleaseHelpText =
    L"Please help out by providing as much information as you can about this crash.";
const std::wstring gCrashConnectFailedText = L"Failed to connect to server.";
const std::wstring gCrashRefusedText = L"The server refused the report.";
const std::wstring gCrashNoAnswerText = L"The server did not answer.";
const std::wstring gCrashBadAnswerText = L"The server's answer was too long to read.";
const std::wstring gCrashTooSlowText = L"The upload took too long.";
static detail::TeardownMark gMark17{"crash window texts"};
ProfilerState gProfilerState;
static detail::TeardownMark gMark18{"profiler tables"};

// The memory tracker's exit work is registered here (the tracker itself may have been built
// earlier, by the first release of memory anywhere), so it comes after the end work of everything
// below and before that of everything above.
[[maybe_unused]] static const bool gTrackerExitWork = (RegisterMemoryTrackerExitWork(), true);
static detail::TeardownMark gMark19{"memory tracker"};

ModValTables gModValTables;
static detail::TeardownMark gMark22{"live-tweak table"};

std::map<std::string, int32_t> gSoundNames;
static detail::TeardownMark gMark23{"sound-name table"};

static CrashCatcher gCrashCatcher(gCrashReportTransfer);
static detail::TeardownMark gMark24{"crash catcher"};

PerfTimer gFpsStopwatch;
static detail::TeardownMark gMark25{"FPS stopwatch"};

CrashCatcher& GetCrashCatcher()
{
    return gCrashCatcher;
}

const float gHalfPi = float(kPi / 2);
const float gMinusHalfPi = float(-kPi / 2);
const float gTwoPi = float(kPi * 2);
const float gDegreesToRadians = float(kPi / 180);
static detail::TeardownMark gMark27{"angle constants"};

} // namespace Kit
