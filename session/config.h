// The door configuration file: nine items read into DoorState.
#pragma once

#include <cstdint>
#include <string>

namespace vantra {

// Reads the open configuration file (a number from OpenInputFile) into
// BbsName, SysopName, DropFilePath, DropFileType, the four colours and
// NodeNumber, and closes it. Returns "" on success, else a message for the
// sysop that names what is wrong.
std::string ReadConfigFile(int16_t file, const std::string& name);

}  // namespace vantra
