// CLOCK_MONOTONIC: never set back, not moved by the wall clock.
#include "platform/system/monotonic.h"

#include <errno.h>
#include <time.h>

namespace vantra {

int64_t MonotonicNs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

void SleepUntilNs(int64_t deadline_ns) {
  timespec until{};
  until.tv_sec = time_t(deadline_ns / 1000000000);
  until.tv_nsec = long(deadline_ns % 1000000000);
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
  }
}

}  // namespace vantra
