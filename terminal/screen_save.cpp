// Saving a rectangle of the local screen and redrawing it on both sides.
//
// The caller's screen cannot be read, but the local screen shows exactly
// what the caller was sent, so a save is a copy out of video memory and a
// restore resends the saved characters with the colour changes between
// them. While restoring, the local text window is opened to row 24 so that a
// character in row 23, column 80 does not scroll the window; afterwards it
// is left at the door's usual rows 1 to 23.
#include "terminal/screen_save.h"

#include <cstddef>

#include "session/door_state.h"
#include "terminal/color.h"
#include "terminal/cursor.h"
#include "terminal/driver.h"
#include "terminal/output.h"

namespace vantra {

namespace {

// Foreground bits 0-3 and background bits 4-6; bit 7 (blink) is announced
// separately, before the colour.
void SetCellColours(uint8_t attr) {
  if (attr & 0x80) SendBlink();
  ChangeColor(int16_t(attr % 16), int16_t((attr / 16) % 8));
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
  SetTextWindow(1, 1, 80, 24);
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
  SetTextWindow(1, 1, 80, 23);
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
