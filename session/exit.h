// ExitDoor: hand the caller back to the BBS.
#pragma once

namespace vantra {

// Writes the drop file back and closes the serial port. Does not end the
// program; every caller ends it right after.
void ExitDoor();

// ExitDoor, then the end of the program with the given status.
[[noreturn]] void ExitDoorAndEnd(int status = 0);

}  // namespace vantra
