// How long a key wait sleeps between two rounds.
#pragma once

namespace vantra {

// The longest idle wait between two rounds of a key wait (GetKey, the
// chat). A key, a byte from the caller, a hang-up signal or a closed
// connection end it at once; only the minute tick (counted in whole
// seconds) and a serial line's carrier, read once a round, need the clock.
// Each wake-up costs the machine a scheduling round, and a node spends most
// of its life waiting for its caller.
constexpr int kKeyWaitMs = 500;

}  // namespace vantra
