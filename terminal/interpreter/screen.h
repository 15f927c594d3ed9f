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

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/video.h"
#include "session/door_state.h"

namespace vantra {

// `count` characters drawn one after the other as ordinary characters in
// overwrite mode: each goes into the cell at the cursor in CurrentAttr, the
// cursor advances, wraps at the window's right edge and scrolls the window
// at its bottom. A run is written a window row at a time. ScreenDraw is
// inline for its common case, a run that ends before the window's right
// edge on a row of the window inside the screen (art sends runs of one to a
// few characters between colour changes, so a call per run would cost as
// much as the run); ScreenDrawRun takes every other.
inline void ScreenDraw(const uint8_t* chars, std::size_t count);
void ScreenDrawRun(const uint8_t* chars, std::size_t count);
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

// ------------------------------------------------------ the inline path

// Video memory, looked up once: the page does not move.
inline VideoRam& ScreenVideo() {
  static VideoRam& video = Video();
  return video;
}

// While the parser runs, a whole-width window scrolls by turning: its rows
// stay where they lie in video memory and the row that was its top becomes
// its bottom, so a scroll costs one blanked row, not a move of the window.
// Window row `top + i` then lies at `top + (i + turn) % height`;
// ScreenSettle puts the rows back in order (turn 0), which the parser does
// before it returns and before anything that takes video memory as it lies
// (the BIOS services, cell by cell edits, a sound). Outside the parser the
// turn is always 0.
struct ScreenTurn {
  int top = 1, height = 0, turn = 0;
};
inline ScreenTurn screen_turn;

void ScreenSettle();

// The cell at (row, col) of the screen, through the window's turn.
[[gnu::always_inline]] inline uint8_t* ScreenCell(int row, int col) {
  const ScreenTurn& t = screen_turn;
  if (t.turn != 0) {
    unsigned i = unsigned(row - t.top);
    if (i < unsigned(t.height)) {
      i += unsigned(t.turn);
      if (i >= unsigned(t.height)) i -= unsigned(t.height);
      row = t.top + int(i);
    }
  }
  return ScreenVideo().bytes + CellOffset(row, col);
}

// `count` cells from `cell` on get chars[0..count) and `attr`; four cells
// at a time where the byte order lets a word hold them.
[[gnu::always_inline]] inline void PutChars(uint8_t* cell, const uint8_t* chars, std::size_t count,
                                            uint8_t attr) {
  std::size_t i = 0;
  if constexpr (std::endian::native == std::endian::little) {
    const uint64_t attrs = uint64_t(attr) * 0x0100010001000100u;
    for (; i + 4 <= count; i += 4) {
      uint32_t four;
      std::memcpy(&four, chars + i, 4);
      uint64_t x = four;
      x = (x | x << 16) & 0x0000FFFF0000FFFFu;
      x = (x | x << 8) & 0x00FF00FF00FF00FFu;
      x |= attrs;
      std::memcpy(cell + 2 * i, &x, 8);
    }
  }
  // One 16-bit store a cell (the attribute as a byte of its own, the
  // compiler may keep it on the stack and read it back wider).
  for (; i < count; ++i) {
    const unsigned ch = chars[i];
    const uint16_t pair = std::endian::native == std::endian::little
                              ? uint16_t(ch | unsigned(attr) << 8)
                              : uint16_t(ch << 8 | attr);
    std::memcpy(cell + 2 * i, &pair, 2);
  }
}

[[gnu::always_inline]] inline void ScreenDraw(const uint8_t* chars, std::size_t count) {
  const int row = Door.CursorRow, col = Door.CursorCol;
  if (row >= 1 && row <= Door.WindowBottom && row <= VideoRam::kRows && col >= 1 &&
      int64_t(col) + int64_t(count) <= std::min<int64_t>(Door.WindowRight, VideoRam::kColumns)) {
    VideoRam& v = ScreenVideo();
    PutChars(ScreenCell(row, col), chars, count, uint8_t(Door.CurrentAttr));
    const int16_t next = int16_t(col + int(count));
    Door.CursorCol = next;
    v.cursor_row = int16_t(row);
    v.cursor_col = next;
    ++v.generation;
    return;
  }
  ScreenDrawRun(chars, count);
}

}  // namespace vantra
