// GetKey: wait for one key from the caller or the sysop.
//
// Input rounds (input_round.h) until one gives a key: the local key (or
// none) goes to the sysop's key check, which also runs the minute tick; a
// hang-up or a lost carrier ends the session; a waiting byte from the
// caller wins over the local key of the same round.
#include "input/keys.h"

#include "input/sysop_keys.h"
#include "terminal/charset.h"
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
    NoteCallerTerminal();  // a resized window shows from this round on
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

}  // namespace vantra
