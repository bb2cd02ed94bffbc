// Objects that live for the whole process: built before the entry point in the order of this
// file's definitions and torn down in the reverse order at exit, with the memory tracker's exit
// work between the objects built before it and those built after it.
#pragma once

#include "duzeze/appframework/app/ModVals.h"
#include "duzeze/appframework/app/Profiler.h"
#include "duzeze/appframework/core/PerfTimer.h"

#include <cstdint>
#include <map>
#include <string>

namespace Kit {

// The code typed in the pause menu or on the world map that turns the cheat mode on: "QWRT47"
// unless the "CheatCode" setting replaces it; empty switches the matcher off.
extern std::string gTypedCheatCode;
// The widget name of the valleys screen.
extern const std::string gValleysMenuName;
// The display's empty error text.
extern const std::string gDisplayEmptyText;
// The labels of the framework dialogs' buttons.
extern const std::wstring gDialogYesLabel;
extern const std::wstring gDialogNoLabel;
extern const std::wstring gDialogOkLabel;
extern const std::wstring gDialogCancelLabel;
// What the crash report collects, and the texts of its windows.
extern std::string gCrashReportTexts[4];
extern const std::wstring gCrashHeading;
extern std::string gCrashUploadHost;
extern const std::wstring gCrashPleaseHelpText;
extern const std::wstring gCrashConnectFailedText;
// The upload's other failures: the server answered with an error status, said nothing for too
// long, sent an answer too long to read, or the whole upload took longer than its time limit.
extern const std::wstring gCrashRefusedText;
extern const std::wstring gCrashNoAnswerText;
extern const std::wstring gCrashBadAnswerText;
extern const std::wstring gCrashTooSlowText;
// The crash report upload's one HTTP transfer.
class HTTPTransfer;
extern HTTPTransfer gCrashReportTransfer;

// The profiler's records, pending events and run state.
extern ProfilerState gProfilerState;
// The live-tweak tables.
extern ModValTables gModValTables;
// The names that AppBase::PlayNamedSound and its kin look sound ids up by. The framework adds no
// entries: a program that wants named sounds fills it.
extern std::map<std::string, int32_t> gSoundNames;
// The stopwatch of the frame-rate overlay.
extern PerfTimer gFpsStopwatch;

// Angle constants, each the single-precision pi 3.1415927 worked in extended precision and
// stored as a float.
extern const float gHalfPi;
extern const float gMinusHalfPi;
extern const float gTwoPi;
extern const float gDegreesToRadians;

namespace detail {
// Called with a name as each program-wide object is torn down at exit (null: nobody listens).
// Tests use it to see the order of the end work.
using TeardownObserver = void (*)(const char* name);
void SetTeardownObserver(TeardownObserver observer);
} // namespace detail

} // namespace Kit
