// The one monotonic clock of the POSIX platform: every timeout, pacing and
// key-sequence pause of the platform, its lines and vxsysop reads it here.
#pragma once

#include <cstdint>

namespace vantra {

int64_t MonotonicNs();
inline int64_t MonotonicMs() { return MonotonicNs() / 1000000; }
// Sleeps until MonotonicNs() reaches `deadline_ns` (signals do not cut it
// short).
void SleepUntilNs(int64_t deadline_ns);

}  // namespace vantra
