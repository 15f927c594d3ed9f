// The local ANSI/AVATAR interpreter, writing into text-mode video memory:
// its entry points and the screen services the rest of the library uses.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vantra {

// One byte; a reply it asks for (the cursor report) is sent at once.
void AnsiAvatarDriver(uint8_t byte);
// The bytes as AnsiAvatarDriver takes them one at a time, with runs of
// text, ^Y and pattern repeats and ESC[ parameters taken whole. Stops before
// a byte that reaches beyond the screen (bell, end of a tune, a cursor
// report request), so that a remote session can send the bytes before it
// first; that byte, when first, is the only one taken. Returns how many
// were taken. A reply stays queued: the caller sends it (SendDriverReplies,
// terminal/interpreter/replies.h) before the bytes taken.
std::size_t AnsiAvatarDriverBytes(const uint8_t* bytes, std::size_t count);

void InitLocalScreen();
void SetTextWindow(int16_t left, int16_t top, int16_t right, int16_t bottom);
int16_t GetVideoSegment();
void PlaceLocalCursor();
void ClearLocalWindow();
void ScrollAreaUp(int16_t top, int16_t left, int16_t bottom, int16_t right, int16_t lines);
void ScrollAreaDown(int16_t top, int16_t left, int16_t bottom, int16_t right, int16_t lines);
// Transmits the cursor report now (ESC[rr;ccR).
void SendCursorReport();

// The character byte shown at (row, col) of the local screen (0 outside it);
// the chat's word wrap reads the screen back with it.
uint8_t LocalScreenChar(int16_t row, int16_t col);

// Argument bytes that follow the AVATAR command byte after ^V (0 for the
// commands without arguments and for bytes that are no command).
int AvatarArgumentCount(int command);

}  // namespace vantra
