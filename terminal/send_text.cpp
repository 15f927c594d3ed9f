// SendText: "|" and a colour letter become a ChangeColor; any other "|" is
// shown as itself; everything else goes out through SendRaw unchanged.
#include "terminal/send_text.h"

#include <cstddef>
#include <cstdint>

#include "session/door_state.h"
#include "terminal/color.h"
#include "terminal/output.h"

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
