// Cursor and screen control on both sides of the session, in the caller's
// emulation: ANSI sequences for kGraphicsAnsi, AVATAR codes for
// kGraphicsAvatar, and for plain text (kGraphicsPlain) nothing but the few
// operations that are only text. The local interpreter performs every code
// it is sent, so the local cursor (Door.CursorRow/Col) is taken as the
// caller's cursor too.
//
// Three choices of this implementation: the ANSI clear is ESC[2J ESC[H
// rather than ESC[2J alone, so that a terminal that does not home on 2J ends
// at 1;1 too; a ^Y run longer than 255 goes out as several ^Y codes of at
// most 255 each (the length is one byte); and an ANSI cursor move by a
// negative count sends nothing (there is no such code; the minus sign would
// be drawn as text on both screens).
#include "terminal/cursor.h"

#include <algorithm>

#include "session/door_state.h"
#include "session/serial.h"
#include "session/text.h"
#include "terminal/color.h"
#include "terminal/driver.h"
#include "terminal/output.h"
#include "terminal/send_text.h"
#include "terminal/status_line.h"

namespace vantra {

namespace {

constexpr char kEsc = '\x1b', kAvatar = '\x16', kRepeat = '\x19';

// ANSI: ESC "[" final, or with the count written out unless it is 1.
// AVATAR: the two-byte code, n times, each with its own call.
void MoveBy(int16_t n, char ansi_final, char avatar_code) {
  if (Door.GraphicsMode == kGraphicsAnsi) {
    if (n < 0) return;
    SendText(std::string{kEsc, '['} + (n == 1 ? "" : DecimalText(n)) + ansi_final);
  } else if (Door.GraphicsMode == kGraphicsAvatar) {
    for (int i = 0; i < n; ++i) SendText(std::string{kAvatar, avatar_code});
  }
}

}  // namespace

void PositionCursor(int16_t row, int16_t column) {
  // The local cursor stands for the caller's, except after a wrap at the
  // right edge, which the caller's terminal may not have made.
  if (row == Door.CursorRow && column == Door.CursorCol && !Driver.PastRightEdge) return;
  if (Door.GraphicsMode == kGraphicsAnsi)
    SendText(std::string{kEsc, '['} + DecimalText(row) + ";" + DecimalText(column) + "H");
  else if (Door.GraphicsMode == kGraphicsAvatar)
    SendText(std::string{kAvatar, '\x08', char(uint8_t(row)), char(uint8_t(column))});
}

void CursorUp(int16_t n) {
  MoveBy(n, 'A', '\x03');
}
void CursorDown(int16_t n) {
  MoveBy(n, 'B', '\x04');
}
void CursorRight(int16_t n) {
  MoveBy(n, 'C', '\x06');
}
void CursorLeft(int16_t n) {
  MoveBy(n, 'D', '\x05');
}

void ClearToEndOfLine() {
  if (Door.GraphicsMode == kGraphicsAnsi)
    SendText("\x1b[K");
  else if (Door.GraphicsMode == kGraphicsAvatar)
    SendText(std::string{kAvatar, '\x07'});
}

void ClearScreen() {
  if (Door.GraphicsMode == kGraphicsPlain) return;
  // ESC[2J homes the cursor on a BBS terminal but not on a VT-style one
  // (xterm, PuTTY, a web terminal), which leaves it where it was; what is
  // drawn next at 1;1 without a position of its own would land there. The
  // ESC[H costs three bytes and changes nothing where 2J homes already.
  SendRaw(Door.GraphicsMode == kGraphicsAnsi ? "\x1b[2J\x1b[H" : "\x0c");
  ShowStatusLine();
}

void SaveCursor() {
  if (Door.GraphicsMode == kGraphicsAnsi) {
    SendRaw("\x1b[s");
  } else if (Door.GraphicsMode == kGraphicsAvatar) {
    // AVATAR has no such code: only the local cursor is remembered.
    Door.SavedCursorCol = Door.CursorCol;
    Door.SavedCursorRow = Door.CursorRow;
  }
}

void RestoreCursor() {
  if (Door.GraphicsMode == kGraphicsAnsi) {
    SendRaw("\x1b[u");
  } else if (Door.GraphicsMode == kGraphicsAvatar) {
    Door.CursorCol = Door.SavedCursorCol;
    Door.CursorRow = Door.SavedCursorRow;
    PlaceLocalCursor();
    // The local side has moved already; the caller's goes straight out.
    if (Door.ComPort != 0)
      ComWriteString(std::string{kAvatar, '\x08', char(uint8_t(Door.CursorRow)),
                                 char(uint8_t(Door.CursorCol))});
  }
}

std::string AvatarScrollCode(bool up, int16_t lines, int16_t top, int16_t left, int16_t bottom,
                             int16_t right) {
  return std::string{kAvatar, char(up ? 10 : 11), char(lines), char(top), char(left), char(bottom),
                     char(right)};
}

void SendRepeat(const std::string& text) {
  if (Door.GraphicsMode != kGraphicsAvatar) {
    SendRaw(text);
    return;
  }
  if (text.empty()) return;
  std::string codes;
  for (std::size_t left = text.size(); left > 0;) {
    const std::size_t run = std::min<std::size_t>(left, 255);
    codes += {kRepeat, text[0], char(uint8_t(run))};
    left -= run;
  }
  SendRaw(codes);
}

void SendBackspaces(int16_t n) {
  for (int i = 0; i < n; ++i) SendRaw("\x08 \x08");
}

void SendNewLines(int16_t n) {
  for (int i = 0; i < n; ++i) SendRaw("\r\n");
}

void PrintAt(int16_t row, int16_t column, const std::string& text, int16_t foreground,
             int16_t background) {
  ChangeColor(foreground, background);
  PositionCursor(row, column);
  SendText(text);
}

void PrintAtRaw(int16_t row, int16_t column, const std::string& text, int16_t foreground,
                int16_t background) {
  ChangeColor(foreground, background);
  PositionCursor(row, column);
  SendRaw(text);
}

int16_t MaxInt(int16_t a, int16_t b) {
  return b >= a ? b : a;
}
int16_t MinInt(int16_t a, int16_t b) {
  return a >= b ? b : a;
}

}  // namespace vantra
