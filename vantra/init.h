// InitDoor: the start of every door session.
#pragma once

#include <string>

namespace vantra {

// Set the program's command line (the arguments joined by single blanks);
// main() calls it before InitDoor.
void SetCommandLine(const std::string& line);
void SetCommandLine(int argc, char** argv);

// Reads the command line, configuration and drop file, prepares the local
// screen and the clock, clears the screen and opens the serial port.
// Ends the program with a message on the local console when it cannot.
void InitDoor();

}  // namespace vantra
