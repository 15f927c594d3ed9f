// The sysop's interactive shell on a terminal taken for a console: the
// door's own F8, and vxsysop's when the door it is attached to asks.
#pragma once

#include <string>

#include "platform/console/console_tty.h"

namespace vantra {

// Leaves raw mode and the alternate screen, runs $SHELL (or /bin/sh when it
// is unset) in its own process group in the terminal's foreground, waits
// for it and takes the terminal back. "" when the shell ran, else why it
// could not start (shown on the terminal for a moment first).
std::string RunShellOnConsole(TtyConsole& console);

}  // namespace vantra
