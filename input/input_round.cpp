// The input round. The report of the idle wait is used only by the round
// right after it: anything the round itself runs (a sysop key may start a
// shell or a chat) can change the picture, so after a key the line is
// asked again.
#include "input/input_round.h"

#include <algorithm>
#include <string>

#include "session/clock.h"
#include "session/door_state.h"
#include "session/serial.h"
#include "terminal/charset.h"

namespace vantra {

namespace {

// Late reports still expected, since when and for how long.
int late_reports = 0;
double late_since = 0;
double late_seconds = 0;
// Bytes read while telling a report from keys that turned out to be keys:
// the next rounds give them to the door, before anything from the line.
std::string held_keys;

enum class Report { kNo, kMaybe, kYes };

// Whether `seq` (from its ESC on) is a cursor report, may still become
// one, or is not one.
Report MatchReport(const std::string& seq) {
  size_t i = 1;
  if (seq.size() <= i) return Report::kMaybe;
  if (seq[i++] != '[') return Report::kNo;
  for (int field = 0; field < 2; ++field) {
    size_t digits = 0;
    while (i < seq.size() && seq[i] >= '0' && seq[i] <= '9' && digits < 3) {
      ++i;
      ++digits;
    }
    if (i == seq.size()) return Report::kMaybe;
    if (digits == 0) return Report::kNo;
    if (seq[i++] != (field == 0 ? ';' : 'R')) return Report::kNo;
  }
  return i == seq.size() ? Report::kYes : Report::kNo;
}

// The caller's next byte for the door, -1 when the bytes waiting were a
// late report (dropped) or nothing waits.
int16_t TakeCallerByte() {
  if (!held_keys.empty()) {
    const int16_t b = int16_t(uint8_t(held_keys.front()));
    held_keys.erase(0, 1);
    return b;
  }
  if (!ComCharsWaiting()) return -1;
  const int16_t b = int16_t(ComReadChar());
  if (b != 0x1b || late_reports <= 0) return b;
  const double waited = SecondsSince(late_since);
  if (waited < 0 || waited > late_seconds) {
    late_reports = 0;
    return b;
  }
  std::string seq(1, '\x1b');
  Report match = Report::kMaybe;
  while (match == Report::kMaybe && ComCharsWaiting() > 0) {
    seq.push_back(char(ComReadChar()));
    match = MatchReport(seq);
  }
  if (match == Report::kYes) {
    --late_reports;
    return -1;
  }
  held_keys.assign(seq, 1, std::string::npos);
  return b;
}

}  // namespace

void ExpectLateReports(int reports, double seconds) {
  late_reports = reports > 0 ? reports : 0;
  late_since = ClockSeconds();
  late_seconds = seconds;
}

void ResetLateReports() {
  late_reports = 0;
  late_since = late_seconds = 0;
  held_keys.clear();
}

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
  // Keys held back come first, whatever the wait saw of the line.
  if (!r.gone && (look_line || (rules_.line && !held_keys.empty()))) r.caller = TakeCallerByte();

  idle_ = !r.gone && !r.pressed && r.caller < 0;
  return r;
}

}  // namespace vantra
