// The general-information screen of the menu (entry 1).
#pragma once

#include <string>

namespace vantra {

// Where GENINFO.ANS and GENINFO.AVT lie: "" for the current directory, else
// the program's directory, else the art directory the demo was built with.
std::string GenInfoPrefix();

// GENINFO.ANS for an ANSI caller, GENINFO.AVT for an AVATAR caller from
// `prefix` (a missing file shows nothing and is logged for the sysop), then
// the continue prompt. The screen is not cleared first.
void ShowGeneralInfo(const std::string& prefix);
// The same from where GenInfoPrefix finds the art.
void GeneralInfo();

}  // namespace vantra
