// The one output path. SendRaw hands every byte first to the local
// interpreter (so the sysop's screen, the bell and a tune happen before the
// byte leaves) and then, in a remote session, to the serial kit. The pipe
// colour codes are one floor up, in send_text.cpp.
#include "terminal/output.h"

#include <cstddef>
#include <cstdint>

#include "platform/platform.h"
#include "session/clock.h"
#include "session/door_state.h"
#include "terminal/driver.h"

namespace vantra {

// The interpreter takes the bytes in stretches that never reach beyond the
// screen; in a remote session each stretch then goes to the kit, so a byte
// that does reach out (a cursor report, a tune) still finds the bytes
// before it sent and its own not yet. A call that is one stretch (the
// usual case) goes to the kit as one string.
void SendRaw(const std::string& text) {
  Door.LastActivity = ClockSecondsRounded();
  Platform& platform = CurrentPlatform();
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  for (std::size_t done = 0; done < text.size();) {
    const std::size_t n = AnsiAvatarDriverBytes(bytes + done, text.size() - done);
    if (Door.ComPort != 0 && n == text.size())
      platform.ComWriteString(text);
    else if (Door.ComPort != 0)
      for (std::size_t i = done; i < done + n; ++i) platform.ComWriteChar(bytes[i]);
    done += n;
  }
  platform.ComFlushOutput();
  platform.Present();
}

}  // namespace vantra
