// The input round. The report of the idle wait is used only by the round
// right after it: anything the round itself runs (a sysop key may start a
// shell or a chat) can change the picture, so after a key the line is
// asked again.
#include "input/input_round.h"

#include <algorithm>

#include "session/clock.h"
#include "session/door_state.h"
#include "session/serial.h"
#include "terminal/charset.h"

namespace vantra {

// A key wait that runs the minute tick need not wake before the tick is
// due: it sleeps until then (the platform wakes earlier for what only the
// clock shows it, such as a serial line's carrier). The tick is due once
// the rounded time of day is more than 60 seconds past MinuteMark, that is
// from MinuteMark + 60.5 seconds on.
int InputRound::WaitMs() const {
  if (!rules_.check || rules_.wait_ms != kKeyWaitMs) return rules_.wait_ms;
  const double until = 60.5 - SecondsBetween(Door.MinuteMark, TimeOfDay());
  if (until > 61) return rules_.wait_ms;  // a mark ahead of the clock: look often
  return std::max(rules_.wait_ms, int(until * 1000));
}

RoundResult InputRound::Next() {
  Platform& platform = CurrentPlatform();
  if (idle_) {
    seen_ = platform.IdleWait(WaitMs());
  } else {
    seen_ = WaitReport{};
  }
  RoundResult r;
  // A resized window or a late terminal name comes without a byte for the
  // door; the session takes it in the round after the wait that saw it.
  if (seen_.terminal) NoteCallerTerminal();

  // A byte that waits is a caller who is there: the tick that follows must
  // not end him as idle (GetKey returns that byte in this round).
  bool look_line = rules_.line && seen_.line;
  if (look_line && rules_.check && ComCharsWaiting() > 0) Door.LastActivity = ClockSecondsRounded();

  if (rules_.local == RoundRules::Local::kTake) {
    if (seen_.local) r.key = platform.ReadLocalKey();
    r.pressed = !r.key.empty();
  } else if (rules_.local == RoundRules::Local::kLook) {
    r.local_waiting = seen_.local && platform.LocalKeyWaiting();
  }
  if (rules_.check) rules_.check(r.key);
  if (rules_.local_first && r.key.size() == 1) {
    idle_ = false;
    return r;
  }

  look_line = rules_.line && (seen_.line || r.pressed);
  if (rules_.line && platform.HangupRequested()) r.gone = true;
  if (look_line && !r.gone && Door.ComPort != 0 && ComCarrierLost()) r.gone = true;
  if (look_line && !r.gone && ComCharsWaiting()) r.caller = int16_t(ComReadChar());

  idle_ = !r.gone && !r.pressed && r.caller < 0;
  return r;
}

}  // namespace vantra
