// ExitDoor: hand the caller back to the BBS, and the exit statuses that
// tell the BBS why the door ended.
#pragma once

#include <functional>

namespace vantra {

// The program's exit status, one per way a session ends, so that a BBS can
// log why its door came back.
enum ExitStatus : int {
  kExitNormal = 0,          // the door ended itself, or the sysop's F7
  kExitStartupFailure = 1,  // no session: configuration, drop file or line
  kExitCarrierLost = 2,     // carrier lost, a line that counts as lost, SIGHUP/SIGTERM
  kExitTimeUp = 3,          // the caller's minutes ran out
  kExitIdle = 4,            // the caller was idle too long
  kExitSysopHangup = 5      // the sysop's F9
};

// Writes the drop file back and closes the serial port. Does not end the
// program; every caller ends it right after.
void ExitDoor();

// ExitDoor, then the end of the program with the status of the reason.
[[noreturn]] void ExitDoorAndEnd(ExitStatus status);

// For a framework that runs the door's code inside its own frame (the
// door-author API): `before` runs first in ExitDoorAndEnd, once, while the
// line is still open (it may tell the caller why); `instead_of_end` runs
// after ExitDoor in place of the platform's program end and leaves by
// throwing (if it returns, the program ends as usual). Empty: neither.
void SetSessionEndHooks(std::function<void(ExitStatus)> before,
                        std::function<void(ExitStatus)> instead_of_end);

}  // namespace vantra
