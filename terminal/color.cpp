// ChangeColor: a PC colour pair (foreground 0..15, background 0..7) in the
// caller's emulation: an ANSI SGR that resets or brightens first, or the
// AVATAR ^V^A attribute. The last pair asked for is remembered and a repeat
// of it sends nothing, whatever else changed the colours in between.
#include "terminal/color.h"

#include <string>

#include "platform/video.h"
#include "session/door_state.h"
#include "session/text.h"
#include "terminal/output.h"

namespace vantra {

namespace {

// ANSI colour code of a PC colour (the bright bit goes as "1;"); 0 outside.
int AnsiForeground(int f) { return f >= 0 && f <= 15 ? 30 + AnsiColorOfPc(f) : 0; }

int AnsiBackground(int b) { return b >= 0 && b <= 7 ? 40 + AnsiColorOfPc(b) : 0; }

}  // namespace

void ChangeColor(int16_t foreground, int16_t background) {
  if (foreground == Door.LastForeground && background == Door.LastBackground) return;
  Door.LastForeground = foreground;
  Door.LastBackground = background;
  // The codes hold no pipe code ("|" can only be the last byte of the
  // AVATAR one, where SendText would show it as itself), so they go out
  // raw: the same bytes, and colours stay below the pipe codes built on them.
  switch (Door.GraphicsMode) {
    case kGraphicsAnsi:
      SendRaw("\x1b[" + std::string(foreground > 7 ? "1;" : "0;") +
              DecimalText(AnsiForeground(foreground)) + ";" +
              DecimalText(AnsiBackground(background)) + "m");
      break;
    case kGraphicsAvatar:
      SendRaw(std::string{'\x16', '\x01', char((background * 16 + foreground) & 0x7F)});
      break;
    default: break;
  }
}

std::string AttributeCode(uint8_t attr) {
  const int foreground = attr & 15, background = (attr >> 4) & 7;
  const bool blink = attr & 0x80;
  switch (Door.GraphicsMode) {
    case kGraphicsAnsi:
      return "\x1b[0;" + std::string(foreground > 7 ? "1;" : "") +
             DecimalText(AnsiForeground(foreground)) + ";" +
             DecimalText(AnsiBackground(background)) + (blink ? ";5m" : "m");
    case kGraphicsAvatar:
      return std::string{'\x16', '\x01', char(attr & 0x7F)} +
             (blink ? std::string("\x16\x02", 2) : "");
    default: return "";
  }
}

}  // namespace vantra
