// GetKey: the one place where a door waits for input.
#pragma once

#include <cstdint>
#include <string>

namespace vantra {

// The longest idle wait between two rounds of a key wait (GetKey, the
// chat). A key, a byte from the caller, a hang-up signal or a closed
// connection end it at once; only the minute tick (counted in whole
// seconds) and a serial line's carrier, read once a round, need the clock.
// Each wake-up costs the machine a scheduling round, and a node spends most
// of its life waiting for its caller.
constexpr int kKeyWaitMs = 500;

// Waits for a key from the caller (source 0) or the local keyboard
// (source -1); serves the minute tick and the sysop keys while it waits and
// ends the session when the carrier is lost.
std::string GetKey(int16_t& source);

}  // namespace vantra
