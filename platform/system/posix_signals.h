// The door's signal handling on POSIX.
//
// Hang-up (SIGHUP) and termination (SIGTERM) from the BBS only raise a flag
// that key input treats as a lost carrier, so the session still ends
// through its normal end and the drop file is written; a second one ends
// the program at once, except while the sysop's local shell runs: the door
// waits for the shell then, and a second signal has the shell hung up
// (posix_shell.cpp) and the session ends as for the first. Fatal signals put the terminal back before the
// default action. SIGPIPE is ignored (a dead line is noticed by the kit).
// A stop (SIGTSTP from outside) gives the terminal back while stopped.
#pragma once

namespace vantra {

// Installs the handlers; SIGINT and SIGQUIT end the program (terminal
// restored) until IgnoreBreakSignals.
void InstallSignalHandlers();
// From now on SIGINT and SIGQUIT do nothing.
void IgnoreBreakSignals();
// In a child about to exec: every disposition and the mask back to the
// defaults (ignored signals are inherited through exec otherwise).
void DefaultSignalsForChild();

bool HangupSignalled();
// How many hang-up signals came: 0, 1, or 2 for two or more.
int HangupSignals();
// While true a second hang-up signal does not end the program.
void SetShellRunning(bool running);
// True once after each change of the terminal's size.
bool TakeWindowChanged();
// True once after the process was stopped and continued.
bool TakeResumed();

}  // namespace vantra
