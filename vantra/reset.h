// One reset of everything the library keeps for a process.
#pragma once

namespace vantra {

// Puts back what a new process finds: the session record and the
// interpreter's state, the door's open numbered files (closed), the command
// line, the line a DOOR32.SYS named, the file-fault hook, video memory,
// the session-end hooks, the idle limit and the output-wait round. Not the
// name door logs go under: a door sets it before RunDoor, which resets.
// A test fixture calls it before each case, so no case sees another's
// leftovers; a door never needs it. The installed platform stays as it is.
void ResetProcessState();

}  // namespace vantra
