// Whether the main loop runs on the stepped clock of InstallManualClockForThisThread (Clock.h).
#pragma once

namespace plat {

// True while that clock is the one in use: the main loop steps through game time on its own
// waits, so nothing may wait on it for a moment of the real world, such as a display's blank.
bool SteppedClockInUse();

} // namespace plat
