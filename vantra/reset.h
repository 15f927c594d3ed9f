// One reset of the state the library keeps for a session.
#pragma once

namespace vantra {

// Puts back, as a new process finds them: the session record and the
// interpreter's state, the door's open numbered files (closed), the command
// line and the door's arguments, the line a DOOR32.SYS named, the file
// layer (no fault or replace hook armed, no last error, no temporary left
// for a fatal signal to remove), video memory, the session-end hooks, the
// idle limit, the output wait's hook, and the late cursor reports expected
// with the bytes held back while telling one from keys.
//
// Left as they are, since they belong to the real process or are set again
// before they are used:
// - the installed platform, and what the POSIX platform's signal handlers
//   noted: the hang-up signals so far (one that came before RunDoor's reset
//   must still end the session), a window change or a continue its next
//   frame has not taken yet, and that the sysop's shell runs (only while
//   it runs);
// - the sysop's terminal (its saved modes and descriptors, given back when
//   the process stops or ends) and the console socket's path and identity
//   while it is bound (removed at the door's end or on a fatal signal);
// - the descriptors the process started with, the name the system log was
//   opened under, and whether this is a child forked without the line's
//   writer thread;
// - the line's stall limit, set from the environment by every line opened;
// - the name door logs go under (a door sets it before RunDoor, which
//   resets) and the door whose log the sysop's keys go to (set only inside
//   RunDoor's session, cleared by its frame on every way out);
// - the interpreter's colour table resolved through the colour map, a cache
//   made again whenever the map it was made for changes.
// A test fixture calls it before each case, so no case sees another's
// leftovers; a door never needs it.
void ResetProcessState();

}  // namespace vantra
