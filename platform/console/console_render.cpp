// Video memory to terminal output: diff against the last frame, SGR per
// attribute change, CP437 glyphs as UTF-8.
#include "platform/console/console_render.h"

#include <algorithm>
#include <cstring>

#include "platform/cp437_glyphs.h"

namespace vantra {

namespace {
// PC colour number (0..7) to ANSI colour number.
constexpr int kAnsiOfPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};
}  // namespace

ConsoleRenderer::ConsoleRenderer() {
  std::memset(shadow_, 0, sizeof shadow_);
}

void ConsoleRenderer::Resize(int rows, int columns) {
  rows = std::max(rows, 1);
  columns = std::max(columns, 1);
  if (rows == term_rows_ && columns == term_cols_) return;
  term_rows_ = rows;
  term_cols_ = columns;
  bool small = rows < kRows || columns < kColumns;
  // A small terminal keeps its last row for the notice.
  shown_rows_ = small ? std::min(kRows, rows - 1) : kRows;
  shown_cols_ = std::min(kColumns, columns);
  full_ = true;
}

std::string ConsoleRenderer::Sgr(uint8_t attr) {
  int fg = attr & 7, bg = (attr >> 4) & 7;
  std::string s = "\x1b[0;";
  if (attr & 0x80) s += "5;";
  s += std::to_string((attr & 8 ? 90 : 30) + kAnsiOfPc[fg]);
  s += ';';
  s += std::to_string(40 + kAnsiOfPc[bg]);
  s += 'm';
  return s;
}

void ConsoleRenderer::MoveTo(std::string& out, int row, int col) {
  if (row == at_row_ && col == at_col_) return;
  out += "\x1b[" + std::to_string(row) + ";" + std::to_string(col) + "H";
  at_row_ = row;
  at_col_ = col;
}

void ConsoleRenderer::DrawNotice(std::string& out) {
  std::string text = " Terminal " + std::to_string(term_cols_) + "x" + std::to_string(term_rows_) +
                     ": the door's screen is 80x25, showing what fits ";
  text.resize(size_t(term_cols_), ' ');
  MoveTo(out, term_rows_, 1);
  out += "\x1b[0;7m";
  out += text;
  sgr_ = -1;
  at_row_ = at_col_ = 0;
}

std::string ConsoleRenderer::Render(const uint8_t* cells, int cursor_row, int cursor_col,
                                    bool cursor_visible) {
  std::string out;
  bool full = full_;
  if (full) {
    out += "\x1b[?25l\x1b[0m\x1b[2J";
    cursor_shown_ = 0;
    sgr_ = -1;
    at_row_ = at_col_ = 0;
    if (shown_rows_ < kRows || shown_cols_ < kColumns) DrawNotice(out);
  }
  bool hid_cursor = false;
  for (int r = 0; r < shown_rows_; ++r) {
    for (int c = 0; c < shown_cols_; ++c) {
      size_t o = (size_t(r) * kColumns + size_t(c)) * 2;
      uint8_t ch = cells[o], attr = cells[o + 1];
      if (!full && shadow_[o] == ch && shadow_[o + 1] == attr) continue;
      if (cursor_shown_ == 1 && !hid_cursor) {
        out += "\x1b[?25l";  // no cursor flying over the screen while drawing
        hid_cursor = true;
      }
      MoveTo(out, r + 1, c + 1);
      if (sgr_ != attr) {
        out += Sgr(attr);
        sgr_ = attr;
      }
      out += Cp437GlyphUtf8(ch);
      shadow_[o] = ch;
      shadow_[o + 1] = attr;
      // After the last column the terminal's cursor is in its wrap state:
      // move explicitly before the next glyph.
      if (c + 1 >= term_cols_) {
        at_row_ = at_col_ = 0;
      } else {
        ++at_col_;
      }
    }
  }
  full_ = false;

  bool show = cursor_visible && cursor_row >= 1 && cursor_row <= shown_rows_ && cursor_col >= 1 &&
              cursor_col <= shown_cols_;
  if (show) {
    MoveTo(out, cursor_row, cursor_col);
    if (cursor_shown_ != 1 || hid_cursor) out += "\x1b[?25h";
    cursor_shown_ = 1;
  } else if (cursor_shown_ != 0) {
    if (!hid_cursor) out += "\x1b[?25l";
    cursor_shown_ = 0;
  }
  return out;
}

}  // namespace vantra
