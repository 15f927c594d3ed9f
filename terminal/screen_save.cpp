// Saving a rectangle of the local screen and redrawing it on both sides.
//
// The caller's screen cannot be read, but the local screen shows exactly
// what the caller was sent, so a save is a copy out of video memory and a
// restore resends the saved characters with the colour changes between
// them. While restoring, the local text window is opened to row 24 so that a
// character in row 23, column 80 does not scroll the window; afterwards it
// is left at the door's usual rows 1 to 23.
//
// Setting the window homes the local cursor, but nothing of that reaches
// the caller, whose cursor stays where the output left it. The local cursor
// is put back after each window change, so that it still follows the wire
// and PositionCursor sends the first row's position whenever the caller's
// cursor is elsewhere.
//
// Blink is set after the colour of a cell, not before: an ANSI colour with a
// dark foreground starts with a reset and the AVATAR colour code has no
// blink bit, so either would undo a blink sent first. Where blink ends
// behind the same colour pair, or behind a bright ANSI foreground (whose
// colour sequence resets nothing), the colour is sent anew after a reset.
#include "terminal/screen_save.h"

#include <cstddef>

#include "session/door_state.h"
#include "terminal/color.h"
#include "terminal/cursor.h"
#include "terminal/driver.h"
#include "terminal/output.h"

namespace vantra {

namespace {

constexpr int16_t kBlinkBit = 0x80;

// Foreground bits 0-3 and background bits 4-6 with ChangeColor, then bit 7
// (blink). The blink in force is the local driver's, which follows every
// byte sent.
void SetCellColours(uint8_t attr) {
  const bool blink = attr & kBlinkBit;
  const int16_t foreground = int16_t(attr % 16), background = int16_t((attr / 16) % 8);
  if (!blink && (Door.CurrentAttr & kBlinkBit)) {
    if (Door.GraphicsMode == kGraphicsAnsi && foreground > 7) SendRaw("\x1b[0m");
    // The pair ChangeColor remembers no longer says what is in force.
    Door.LastForeground = Door.LastBackground = -1;
  }
  ChangeColor(foreground, background);
  if (blink && !(Door.CurrentAttr & kBlinkBit)) SendBlink();
}

// SetTextWindow without moving the local cursor away from the caller's.
void SetWindowKeepingCursor(int16_t left, int16_t top, int16_t right, int16_t bottom) {
  const int16_t row = Door.CursorRow, col = Door.CursorCol;
  SetTextWindow(left, top, right, bottom);
  Door.CursorRow = row;
  Door.CursorCol = col;
  PlaceLocalCursor();
}

std::string WithoutTrailingBlanks(const std::string& run) {
  std::size_t end = run.find_last_not_of(' ');
  return end == std::string::npos ? std::string() : run.substr(0, end + 1);
}

}  // namespace

void GetANSIScreen(CellBuffer& buffer, int16_t top, int16_t left, int16_t bottom, int16_t right) {
  if (Door.GraphicsMode == kGraphicsPlain) return;
  SaveVideoRect(buffer, top, left, bottom, right, 0, 1);
}

void PutANSIScreen(const CellBuffer& buffer, int16_t top, int16_t left, int16_t bottom,
                   int16_t right, const std::string& trim_rows) {
  if (Door.GraphicsMode == kGraphicsPlain) return;
  SetWindowKeepingCursor(1, 1, 80, 24);
  if (!buffer.empty()) {
    uint8_t current = uint8_t(buffer[0] >> 8);
    SetCellColours(current);
    bool trim = trim_rows != "N";
    std::size_t i = 0;
    for (int r = top; r <= bottom && i < buffer.size(); ++r) {
      PositionCursor(int16_t(r), left);
      std::string run;
      for (int c = left; c <= right && i < buffer.size(); ++c, ++i) {
        uint8_t ch = uint8_t(buffer[i] & 0xFF);
        uint8_t attr = uint8_t(buffer[i] >> 8);
        if (attr != current) {
          SendRaw(run);
          run.clear();
          SetCellColours(attr);
          current = attr;
        }
        run.push_back(char(ch));
      }
      SendRaw(trim ? WithoutTrailingBlanks(run) : run);
    }
  }
  SetWindowKeepingCursor(1, 1, 80, 23);
}

int16_t ScreenBufferSize(int16_t top, int16_t left, int16_t bottom, int16_t right) {
  if (top < 1 || bottom > 23 || left < 1 || right > 80) return -1;
  return int16_t((bottom - top + 1) * (right - left + 1));
}

void SendBlink() {
  if (Door.GraphicsMode == kGraphicsAnsi) {
    SendRaw("\x1b[5m");
  } else if (Door.GraphicsMode == kGraphicsAvatar) {
    SendRaw(std::string("\x16\x02", 2));
  }
}

}  // namespace vantra
