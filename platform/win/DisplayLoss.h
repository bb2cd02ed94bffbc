// What happens when the X display the program shows its windows on goes away (the server ended or
// the connection broke): one line on stderr and the program ends at once with kDisplayLostExitCode.
#pragma once

namespace plat {

// The exit code of a run whose display went away.
constexpr int kDisplayLostExitCode = 1;

// Puts the program's handler in place of the X library's own for a broken display connection,
// when SDL's video runs on X (the library is loaded); otherwise does nothing. The X library would
// call exit(), running the program's exit work in the middle of whatever the program was doing
// (in a copy that SDL forked, in a process that is not the program at all). The handler instead
// says which display went away and ends the process without that work: player files are written
// whole or not at all, and the single-instance lock goes with the process. In a forked copy it
// ends the copy silently.
void InstallDisplayLossHandler();

} // namespace plat
