// The one output path. SendRaw hands every byte first to the local
// interpreter (so the sysop's screen, the bell and a tune happen before the
// byte leaves) and then, in a remote session, to the serial kit. SendText
// adds the pipe colour codes on top: "|" and a colour letter become a
// ChangeColor; any other "|" is shown as itself.
#include "terminal/output.h"

#include <cstddef>
#include <cstdint>

#include "platform/platform.h"
#include "session/clock.h"
#include "session/door_state.h"
#include "terminal/color.h"
#include "terminal/driver.h"

namespace vantra {

namespace {

// The foreground of a pipe code's letter, or -1 when the letter is none.
// Case matters; there is no code for black, and "l" is not one.
int PipeForeground(char letter) {
  switch (letter) {
    case 'b': return 1;
    case 'g': return 2;
    case 'c': return 3;
    case 'r': return 4;
    case 'm': return 5;
    case 'y': return 6;
    case 'w': return 7;
    case 'L': return 8;
    case 'B': return 9;
    case 'G': return 10;
    case 'C': return 11;
    case 'R': return 12;
    case 'M': return 13;
    case 'Y': return 14;
    case 'W': return 15;
    default: return -1;
  }
}

}  // namespace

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

void SendText(const std::string& text) {
  std::string::size_type start = 0;
  for (;;) {
    const std::string::size_type pipe = text.find('|', start);
    if (pipe == std::string::npos) {
      SendRaw(text.substr(start));
      return;
    }
    SendRaw(text.substr(start, pipe - start));
    const int foreground = pipe + 1 < text.size() ? PipeForeground(text[pipe + 1]) : -1;
    if (foreground >= 0) {
      // The background in force stays: the high half of the local attribute.
      ChangeColor(int16_t(foreground), int16_t(Door.CurrentAttr / 16));
      start = pipe + 2;
    } else {
      // Only the "|" goes; the byte after it is looked at again as text.
      SendRaw("|");
      start = pipe + 1;
    }
  }
}

}  // namespace vantra
