// The interpreter's screen; see screen.h.
//
// Beyond the protocol: every cell write is clipped to the 80x25 page, so a
// cursor off the screen (restored from another window, or past the window
// after a tab) loses the cells that fall outside instead of writing them
// anywhere.
#include "terminal/interpreter/screen.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "platform/video.h"
#include "session/door_state.h"

namespace vantra {

namespace {

uint8_t Attr() { return uint8_t(Door.CurrentAttr); }

// `count` cells from `cell` on get `ch` in `attr`.
[[gnu::always_inline]] inline void PutSame(uint8_t* cell, uint8_t ch, std::size_t count, uint8_t attr) {
  const uint8_t pair[2] = {ch, attr};
  uint16_t one;
  std::memcpy(&one, pair, 2);
  const uint64_t four = uint64_t(one) * 0x0001000100010001u;
  for (; count >= 4; count -= 4, cell += 8) std::memcpy(cell, &four, 8);
  for (; count > 0; --count, cell += 2) std::memcpy(cell, &one, 2);
}

// The whole-width window up one row: it turns by one (screen.h), the row
// that was its top, now its last, blanked in the attribute. Other windows
// go through the BIOS service, a row at a time.
void ScrollWindowUp() {
  const int top = Door.WindowTop, bottom = Door.WindowBottom;
  if (Door.WindowLeft == 1 && Door.WindowRight == VideoRam::kColumns && top >= 1 && top < bottom &&
      bottom <= VideoRam::kRows) {
    ScreenTurn& t = screen_turn;
    if (t.turn == 0) {
      t.top = top;
      t.height = bottom - top + 1;
    }
    PutSame(ScreenCell(top, 1), ' ', VideoRam::kColumns, Attr());
    if (++t.turn == t.height) t.turn = 0;
    ++ScreenVideo().generation;
    return;
  }
  ScreenSettle();
  ScreenScrollUp(Door.WindowTop, Door.WindowLeft, Door.WindowBottom, Door.WindowRight, 1);
}

// `count` cells of one row from column `col` on, the i-th getting src(i) and
// `attr`, clipped to the screen. The one place the interpreter writes cells
// of a run.
template <typename Put>
void WriteRow(int row, int col, std::size_t count, Put put) {
  if (row < 1 || row > VideoRam::kRows || count == 0) return;
  const int first = std::max(col, 1);
  const int last = int(std::min<int64_t>(int64_t(col) + int64_t(count) - 1, VideoRam::kColumns));
  if (first > last) return;
  put(ScreenCell(row, first), std::size_t(first - col), std::size_t(last - first + 1));
  ++ScreenVideo().generation;
}

// What each character of an ordinary draw does, taken a window row at a
// time: the characters before the one in the window's right edge only
// advance the cursor; that one wraps it to the next row, and a row past the
// window's bottom scrolls the window. A cursor already below the window
// scrolls after every character, one at a time, as it would drawn singly.
// `put(cell, from, n)` writes the run's characters from..from+n-1 to the
// n cells from `cell` on.
template <typename Put>
void Draw(std::size_t count, Put put) {
  if (count == 0) return;
  const int left = Door.WindowLeft, right = Door.WindowRight, bottom = Door.WindowBottom;
  int row = Door.CursorRow, col = Door.CursorCol;
  for (std::size_t done = 0; done < count;) {
    std::size_t k = col <= right ? std::size_t(right - col + 1) : 1;
    if (row > bottom) k = 1;
    k = std::min(k, count - done);
    WriteRow(row, col, k, [&](uint8_t* cell, std::size_t from, std::size_t n) { put(cell, done + from, n); });
    done += k;
    col += int(k);
    if (col > right) {
      col = left;
      ++row;
      Driver.PastRightEdge = true;
    }
    if (row > bottom) {
      row = bottom;
      ScrollWindowUp();
    }
  }
  Door.CursorRow = int16_t(row);
  Door.CursorCol = int16_t(col);
  ScreenPlaceCursor();
}

}  // namespace

void ScreenDrawRun(const uint8_t* chars, std::size_t count) {
  const uint8_t attr = Attr();
  Draw(count, [chars, attr](uint8_t* cell, std::size_t from, std::size_t n) {
    PutChars(cell, chars + from, n, attr);
  });
}

void ScreenRepeat(uint8_t ch, std::size_t count) {
  const uint8_t attr = Attr();
  Draw(count, [ch, attr](uint8_t* cell, std::size_t, std::size_t n) { PutSame(cell, ch, n, attr); });
}

void ScreenSettle() {
  ScreenTurn& t = screen_turn;
  if (t.turn == 0) return;
  // Rows top .. top+turn-1 hold the window's last `turn` rows: they go to
  // the end, the others up.
  VideoRam& v = ScreenVideo();
  uint8_t* first = v.bytes + CellOffset(t.top, 1);
  const std::size_t head = std::size_t(t.turn) * VideoRam::kRowBytes;
  const std::size_t all = std::size_t(t.height) * VideoRam::kRowBytes;
  uint8_t held[VideoRam::kRows * VideoRam::kRowBytes];
  std::memcpy(held, first, head);
  std::memmove(first, first + head, all - head);
  std::memcpy(first + all - head, held, head);
  t.turn = 0;
  ++v.generation;
}

void ScreenOpenCell() {
  ScreenSettle();
  const int row = Door.CursorRow;
  const int first = std::max<int>(Door.CursorCol, 1);
  for (int c = VideoRam::kColumns - 1; c >= first; --c) PutCell(row, c + 1, CellChar(row, c), Attr());
}

void ScreenDeleteCell() {
  ScreenSettle();
  const int row = Door.CursorRow;
  for (int c = std::max<int>(Door.CursorCol, 1); c < VideoRam::kColumns; ++c)
    PutCell(row, c, CellChar(row, c + 1), CellAttr(row, c + 1));
  PutCell(row, VideoRam::kColumns, ' ', Attr());
}

void ScreenFill(int r0, int c0, int r1, int c1, uint8_t ch) {
  r0 = std::max(r0, 1);
  c0 = std::max(c0, 1);
  r1 = std::min(r1, int(VideoRam::kRows));
  c1 = std::min(c1, int(VideoRam::kColumns));
  if (c0 > c1) return;
  const uint8_t attr = Attr();
  for (int r = r0; r <= r1; ++r)
    WriteRow(r, c0, std::size_t(c1 - c0 + 1),
             [ch, attr](uint8_t* cell, std::size_t, std::size_t n) { PutSame(cell, ch, n, attr); });
}

void ScreenClearToWindowRight() {
  ScreenFill(Door.CursorRow, Door.CursorCol, Door.CursorRow, Door.WindowRight, ' ');
}

void ScreenMoveCursor(int row, int col) {
  Door.CursorRow = int16_t(row);
  Door.CursorCol = int16_t(col);
  ScreenPlaceCursor();
}

void ScreenLineFeed() {
  if (++Door.CursorRow > Door.WindowBottom) {
    Door.CursorRow = Door.WindowBottom;
    ScrollWindowUp();
  }
  ScreenPlaceCursor();
}

void ScreenClearAndHome() {
  ScreenClearWindow();
  ScreenMoveCursor(Door.WindowTop, Door.WindowLeft);
}

// ------------------------------------------- set-up and the BIOS services

void ScreenInit() {
  ScreenSettle();
  ScreenSetWindow(1, 1, 80, 25);
  Door.CurrentAttr = 7;
  Door.SavedCursorCol = Door.WindowLeft;
  Door.SavedCursorRow = Door.WindowTop;
  // ANSI colour number to PC colour number.
  for (int ansi = 0; ansi < 8; ++ansi) Door.AnsiColorMap[std::size_t(ansi)] = int16_t(PcColorOfAnsi(ansi));
  const bool mono = Video().video_mode == 7;
  Door.VideoSegment = int16_t(mono ? 0xB000 : 0xB800);
  Door.MonoDisplay = int16_t(mono ? -1 : 0);
}

void ScreenSetWindow(int left, int top, int right, int bottom) {
  ScreenSettle();
  Door.WindowLeft = int16_t(left);
  Door.WindowTop = int16_t(top);
  Door.WindowRight = int16_t(right);
  Door.WindowBottom = int16_t(bottom);
  ScreenMoveCursor(top, left);
}

void ScreenPlaceCursor() {
  VideoRam& v = ScreenVideo();
  v.cursor_row = Door.CursorRow;
  v.cursor_col = Door.CursorCol;
  ++v.generation;
}

void ScreenClearWindow() {
  ScreenScrollUp(Door.WindowTop, Door.WindowLeft, Door.WindowBottom, Door.WindowRight, 0);
}

void ScreenScrollUp(int top, int left, int bottom, int right, int lines) {
  ScreenSettle();
  BiosScrollUp(top - 1, left - 1, bottom - 1, right - 1, lines, Attr());
}

void ScreenScrollDown(int top, int left, int bottom, int right, int lines) {
  ScreenSettle();
  BiosScrollDown(top - 1, left - 1, bottom - 1, right - 1, lines, Attr());
}

uint8_t ScreenChar(int row, int col) {
  ScreenSettle();
  return CellChar(row, col);
}

}  // namespace vantra
