// The once-a-minute tick that counts the caller's time down.
//
// A tick is due after more than 60 whole seconds since the last one and
// the new mark is the time of the tick itself, so a counted minute lasts at
// least 61 seconds. A mark ahead of the clock (a clock set back) makes a
// tick due at once, which takes the mark back to the clock. The idle limit
// is looked at only when a tick is due. Both differences are the clock's
// SecondsBetween, which carries them across midnight. The idle time is
// measured from LastActivity in whole seconds rounded to the nearest, which
// can stand up to half a second ahead of the clock just after an output:
// then the caller was active just now and the idle time is 0.
//
// TimeLeft never goes below 0: the last minute ends the session with 0
// minutes, and a session that starts with none ends at once (EndTimeUp).
#include "input/minute_tick.h"

#include <algorithm>
#include <cstdint>

#include "platform/platform.h"
#include "session/clock.h"
#include "session/door_state.h"
#include "session/exit.h"
#include "session/text.h"
#include "terminal/status_line.h"

namespace vantra {

namespace {

constexpr int32_t kMinute = 60;
int32_t idle_limit = kDefaultIdleLimit;  // seconds; 0: none

}  // namespace

void SetIdleLimit(int32_t seconds) { idle_limit = seconds < 0 ? 0 : seconds; }

void MinuteTick() {
  int32_t now = Round32(TimeOfDay());
  const double elapsed = SecondsBetween(Door.MinuteMark, now);
  if (elapsed >= 0 && elapsed <= kMinute) return;

  const double idle = std::max(0.0, SecondsSince(Door.LastActivity));
  if (idle_limit > 0 && idle >= idle_limit) {
    CurrentPlatform().ConsoleClear();
    ExitDoorAndEnd(kExitIdle);
  }

  if (Door.TimeLeft <= 1) EndTimeUp();
  --Door.TimeLeft;

  ShowStatusLine();
  Door.MinuteMark = now;
}

void EndTimeUp() {
  Door.TimeLeft = 0;
  CurrentPlatform().ConsoleClear();
  ExitDoorAndEnd(kExitTimeUp);
}

}  // namespace vantra
