// The fields of the text drop files: which line feeds which DoorState
// field, and which lines the door writes back.
#pragma once

#include <cstdint>
#include <string>

namespace vantra {

// Set the session fields from Door.DropFileLines for a text type (1 to 4
// or 6). Returns "" or a message about the file `name`.
std::string TakeTextFields(int16_t type, const std::string& name);

// Put the type's write-back values into Door.DropFileLines, extending a
// file that is too short up to the last line written back.
void PutWriteBackValues(int16_t type);

}  // namespace vantra
