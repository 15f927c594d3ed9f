// GetKey: wait for one key from the caller or the sysop.
//
// Each round offers the local key (or none) to the sysop's key check, which
// also runs the minute tick, then looks at the line: a hang-up or a lost
// carrier ends the session, a waiting byte from the caller wins over the
// local key of the same round. A round that found nothing waits idle for a
// moment, so a waiting door uses no CPU.
#include "input/keys.h"

#include "input/sysop_keys.h"
#include "platform/platform.h"
#include "session/clock.h"
#include "session/door_state.h"
#include "session/exit.h"
#include "session/serial.h"

namespace vantra {

std::string GetKey(int16_t& source) {
  Platform& platform = CurrentPlatform();
  for (;;) {
    std::string key = platform.ReadLocalKey();
    SysopKeyCheck(key);
    if (platform.HangupRequested() || (Door.ComPort != 0 && ComCarrierLost()))
      ExitDoorAndEnd(kExitCarrierLost);
    int16_t from = -1;
    if (ComCharsWaiting()) {
      key = std::string(1, char(uint8_t(ComReadChar())));
      from = 0;
    }
    if (!key.empty()) {
      source = from;
      Door.LastActivity = ClockSecondsRounded();
      return key;
    }
    platform.IdleWait(kKeyWaitMs);
  }
}

}  // namespace vantra
