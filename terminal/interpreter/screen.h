// The interpreter's screen: the one writer of cells for the local ANSI/AVATAR
// interpreter. It owns what a drawn character does (overwrite or insert,
// advance, wrap at the window's right edge, scroll at its bottom), the
// cursor moves and the rectangles the AVATAR codes clear, fill and shift.
// The parser (parser.cpp) says what to do; only this file touches
// video memory, and every write it makes is clipped to the 80x25 page, so no
// position a stream can produce writes anywhere else.
//
// The state it works on is the screen half of DoorState: cursor, window,
// attribute and saved cursor. terminal/driver.h offers the set-up and the
// BIOS-like services below to the rest of the library.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vantra {

// `count` characters drawn one after the other as ordinary characters in
// overwrite mode: each goes into the cell at the cursor in CurrentAttr, the
// cursor advances, wraps at the window's right edge and scrolls the window
// at its bottom. A run is written a window row at a time.
void ScreenDraw(const uint8_t* chars, std::size_t count);
// One character drawn `count` times the same way.
void ScreenRepeat(uint8_t ch, std::size_t count);

// Insert mode: the cells of the cursor's row from the cursor through column
// 79 move one place right (column 80's character is lost), the moved ones
// taking CurrentAttr. The character is then drawn with ScreenDraw.
void ScreenOpenCell();
// Columns CursorCol..79 of the cursor's row take the cell to their right;
// column 80 becomes a space in CurrentAttr.
void ScreenDeleteCell();

// Rows r0..r1, columns c0..c1 (inclusive) get `ch` in CurrentAttr, clipped
// to the screen; nothing when the rectangle is empty.
void ScreenFill(int r0, int c0, int r1, int c1, uint8_t ch);
// Spaces from the cursor through the window's right edge; the cursor stays.
void ScreenClearToWindowRight();

// The cursor to (row, col), hardware cursor with it.
void ScreenMoveCursor(int row, int col);
// Down one row; on the window's last row the window scrolls up instead.
void ScreenLineFeed();
// The window blanked and the cursor at its top-left corner.
void ScreenClearAndHome();

// The whole screen as the window, attribute 7, the saved cursor at its
// corner, the colour table, the adapter's segment (InitLocalScreen).
void ScreenInit();
// The window's bounds, taken as they are; the cursor to its top-left corner.
void ScreenSetWindow(int left, int top, int right, int bottom);
// The hardware cursor to the interpreter's cursor.
void ScreenPlaceCursor();
// The window blanked in CurrentAttr.
void ScreenClearWindow();
// The BIOS scroll services on a 1-based inclusive rectangle, freed rows
// blank in CurrentAttr; 0 lines blanks it.
void ScreenScrollUp(int top, int left, int bottom, int right, int lines);
void ScreenScrollDown(int top, int left, int bottom, int right, int lines);
// The character at (row, col); 0 outside the screen.
uint8_t ScreenChar(int row, int col);

}  // namespace vantra
