// GetKey: the one place where a door waits for input.
#pragma once

#include <cstdint>
#include <string>

#include "input/key_wait.h"

namespace vantra {

// Waits for a key from the caller (source 0) or the local keyboard
// (source -1); serves the minute tick and the sysop keys while it waits and
// ends the session when the carrier is lost.
std::string GetKey(int16_t& source);

}  // namespace vantra
