// GetKey: wait for one key from the caller or the sysop.
//
// Input rounds (input_round.h) until one gives a key: the local key (or
// none) goes to the sysop's key check, which also runs the minute tick; a
// hang-up or a lost carrier ends the session; a waiting byte from the
// caller wins over the local key of the same round.
#include "input/keys.h"

#include "input/sysop_keys.h"
#include "session/clock.h"
#include "session/door_state.h"
#include "session/exit.h"

namespace vantra {

std::string GetKey(int16_t& source) {
  RoundRules rules;
  rules.check = SysopKeyCheck;
  InputRound round(rules);
  for (;;) {
    RoundResult r = round.Next();
    if (r.gone) ExitDoorAndEnd(kExitCarrierLost);
    if (r.caller >= 0) {
      r.key = std::string(1, char(uint8_t(r.caller)));
      source = 0;
    } else if (!r.key.empty()) {
      source = -1;
    } else {
      continue;
    }
    Door.LastActivity = ClockSecondsRounded();
    return r.key;
  }
}

// Polls of the line within one 0.1-second wait at most: a backstop for a
// platform whose idle wait returns at once (a local key waiting) while its
// clock stands still; a real clock ends the wait long before.
constexpr int kMaxSequencePolls = 100000;


int16_t ReadCallerByteWithin100ms() {
  RoundRules rules;
  rules.local = RoundRules::Local::kLeave;
  rules.wait_ms = 10;
  InputRound round(rules);
  const double start = ClockSeconds();
  for (int polls = 0;; ++polls) {
    RoundResult r = round.Next();
    if (r.gone) ExitDoorAndEnd(kExitCarrierLost);
    if (r.caller > 0) return r.caller;
    // A clock set back (a negative time) ends the wait as if it were over.
    const double waited = SecondsSince(start);
    if (waited < 0 || waited >= 0.1f || polls >= kMaxSequencePolls) return 0;
  }
}

}  // namespace vantra
