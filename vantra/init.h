// InitDoor: the start of every door session.
#pragma once

#include <string>

namespace vantra {

// Set the program's command line (the arguments joined by single blanks);
// main() calls it before InitDoor.
void SetCommandLine(const std::string& line);
void SetCommandLine(int argc, char** argv);
// The configuration's path and LOCAL as separate, whole arguments (the
// door-author API's command line): InitDoor takes the path as it stands,
// with no search for LOCAL inside it. SetCommandLine undoes it.
void SetDoorArguments(const std::string& config_path, bool local);

// Reads the command line, configuration and drop file, prepares the local
// screen and the clock, clears the screen and opens the serial port.
// Ends the program with a message on the local console when it cannot.
void InitDoor();

}  // namespace vantra
