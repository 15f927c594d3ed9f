// GetKey: the one place where a door waits for input.
#pragma once

#include <cstdint>
#include <string>

#include "input/input_round.h"

namespace vantra {

// Waits for a key from the caller (source 0) or the local keyboard
// (source -1); serves the minute tick and the sysop keys while it waits and
// ends the session when the carrier is lost.
std::string GetKey(int16_t& source);

// The next byte from the caller within 0.1 second, or 0: how the widgets
// read the rest of a key sequence after the caller's ESC, and the scan code
// after his NUL. It takes the byte as GetKey does (bytes held back while
// telling a late cursor report from keys come first). A NUL reads as
// nothing; the local keyboard is not looked at; a hang-up or a lost carrier
// ends the session as in a key wait.
int16_t ReadCallerByteWithin100ms();

}  // namespace vantra
