// Testing a door written on vantra/door.h: the scripted platform, run with
// RunDoor(sp, {"door.cfg", ...}, door), and the caller's text.
#pragma once

#include <string>

#include "door/strip_codes.h"
#include "platform/scripted.h"
#include "vantra/door.h"

namespace vantra {

// What the caller has been sent so far, with the codes taken out.
inline std::string SentText(const ScriptedPlatform& sp) { return StripCodes(sp.Sent()); }

}  // namespace vantra
