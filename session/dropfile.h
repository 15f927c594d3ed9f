// The drop files: DORINFOn.DEF, DOOR.SYS, CALLINFO.BBS, CHAIN.TXT,
// PCBOARD.SYS and DOOR32.SYS, read into DoorState and written back.
#pragma once

#include <cstdint>
#include <string>

namespace vantra {

// DropFilePath followed by the base name for DropFileType (DORINFO<node>.DEF,
// DOOR.SYS, CALLINFO.BBS, CHAIN.TXT, PCBOARD.SYS, DOOR32.SYS); "" for a type
// outside 1..6.
std::string DropFileName();

// Read the drop file of DropFileType into DoorState. Returns "" on success,
// or the message to show: "<name> not found..." when it does not exist, or a
// message naming the file and what is wrong with it.
std::string ReadDropFile();

// Write the current DoorState values back into the drop file (no-op for
// DropFileType 0). Returns "" on success, else a one-line message; the old
// file is then left whole.
std::string WriteBackDropFile();

}  // namespace vantra
