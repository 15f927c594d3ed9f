// The local ANSI/AVATAR interpreter: every byte the door sends is drawn
// into text-mode video memory, as an ANSI terminal and an AVATAR terminal
// would show it (both at once, whatever the caller's emulation), so the
// sysop sees what the caller sees without any console driver.
//
// Three parts, each in its own file of terminal/interpreter/:
// - parser.cpp: the state machine, phase stored in DriverState, one table
//   of the AVATAR commands; text between control bytes goes on as a run.
// - screen.cpp: the one writer of cells (draw, wrap, scroll, insert, fill,
//   cursor), clipped to the screen, and the set-up and scroll services.
// - replies.cpp: what the interpreter answers the caller (the cursor
//   report), queued for the output path.
// This file is the library's entry to them.
#include "terminal/driver.h"

#include "session/door_state.h"
#include "session/serial.h"
#include "terminal/interpreter/parser.h"
#include "terminal/interpreter/replies.h"
#include "terminal/interpreter/screen.h"

namespace vantra {

void AnsiAvatarDriver(uint8_t byte) {
  ParseBytes(&byte, 1);
  // One byte at a time there is no stretch to keep the reply's place in:
  // it leaves now, before the byte itself is sent.
  SendDriverReplies();
}

std::size_t AnsiAvatarDriverBytes(const uint8_t* bytes, std::size_t count) {
  return ParseBytes(bytes, count);
}

void InitLocalScreen() { ScreenInit(); }

void SetTextWindow(int16_t left, int16_t top, int16_t right, int16_t bottom) {
  ScreenSetWindow(left, top, right, bottom);
}

int16_t GetVideoSegment() { return Door.VideoSegment; }

void PlaceLocalCursor() { ScreenPlaceCursor(); }

void ClearLocalWindow() { ScreenClearWindow(); }

void ScrollAreaUp(int16_t top, int16_t left, int16_t bottom, int16_t right, int16_t lines) {
  ScreenScrollUp(top, left, bottom, right, lines);
}

void ScrollAreaDown(int16_t top, int16_t left, int16_t bottom, int16_t right, int16_t lines) {
  ScreenScrollDown(top, left, bottom, right, lines);
}

void SendCursorReport() { ComWriteString(CursorReport()); }

uint8_t LocalScreenChar(int16_t row, int16_t col) { return ScreenChar(row, col); }

int AvatarArgumentCount(int command) { return AvatarCommandArguments(command); }

}  // namespace vantra
