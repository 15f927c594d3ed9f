// Video memory to terminal output: diff against the last frame, SGR per
// attribute change, CP437 glyphs as UTF-8 (or their ASCII stand-ins).
#include "platform/console/console_render.h"

#include <langinfo.h>
#include <locale.h>
#include <strings.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/cp437_glyphs.h"
#include "platform/video.h"

namespace vantra {

ConsoleRenderer::ConsoleRenderer() {
  std::memset(shadow_, 0, sizeof shadow_);
}

bool LocaleIsUtf8() {
  // The environment's locale, looked up without setting the process's own.
  // Asked through uselocale, not nl_langinfo_l: the static C library's
  // nl_langinfo_l answers the C locale's codeset for any locale.
  locale_t loc = newlocale(LC_CTYPE_MASK, "", locale_t(0));
  if (loc != locale_t(0)) {
    locale_t was = uselocale(loc);
    const char* set = nl_langinfo(CODESET);
    const bool utf8 = set && (strcasecmp(set, "UTF-8") == 0 || strcasecmp(set, "UTF8") == 0);
    uselocale(was);
    freelocale(loc);
    return utf8;
  }
  // A locale that is named but not installed: go by its name.
  const char* name = nullptr;
  for (const char* var : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    name = std::getenv(var);
    if (name && *name) break;
  }
  if (!name) return false;
  std::string lower(name);
  for (char& c : lower) c = char(std::tolower(uint8_t(c)));
  return lower.find("utf-8") != std::string::npos || lower.find("utf8") != std::string::npos;
}

void ConsoleRenderer::SetAscii(bool ascii) {
  if (ascii == ascii_) return;
  ascii_ = ascii;
  full_ = true;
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
  s += std::to_string((attr & 8 ? 90 : 30) + AnsiColorOfPc(fg));
  s += ';';
  s += std::to_string(40 + AnsiColorOfPc(bg));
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
  if (ascii_) text += "(ASCII drawing, not a UTF-8 locale) ";
  text.resize(size_t(term_cols_), ' ');
  MoveTo(out, term_rows_, 1);
  out += "\x1b[0;7m";
  out += text;
  sgr_ = -1;
  at_row_ = at_col_ = 0;
}

void ConsoleRenderer::DrawAsciiNotice(std::string& out) {
  std::string text = " Not a UTF-8 locale: line drawing and blocks shown as ASCII (+ - | #) ";
  text.resize(size_t(std::min(term_cols_, kColumns)), ' ');
  MoveTo(out, term_rows_, 1);
  out += "\x1b[0;7m";
  out += text;
  sgr_ = -1;
  at_row_ = at_col_ = 0;
  // On a terminal of the page's height the notice covers a row of it.
  notice_row_ = term_rows_ <= shown_rows_ ? term_rows_ - 1 : -1;
}

std::string ConsoleRenderer::Render(const uint8_t* cells, int cursor_row, int cursor_col,
                                    bool cursor_visible, int64_t now_ms) {
  std::string out;
  bool full = full_;
  if (full) notice_row_ = -1;
  // The notice's time is up: the row under it is drawn whole.
  int redraw_row = -1;
  if (notice_row_ >= 0 && now_ms >= notice_until_ms_) {
    redraw_row = notice_row_;
    notice_row_ = -1;
  }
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
      const auto o = size_t(CellOffset(r + 1, c + 1));
      uint8_t ch = cells[o], attr = cells[o + 1];
      if (r == notice_row_) continue;  // held under the notice
      if (!full && r != redraw_row && shadow_[o] == ch && shadow_[o + 1] == attr) continue;
      if (cursor_shown_ == 1 && !hid_cursor) {
        out += "\x1b[?25l";  // no cursor flying over the screen while drawing
        hid_cursor = true;
      }
      MoveTo(out, r + 1, c + 1);
      if (sgr_ != attr) {
        out += Sgr(attr);
        sgr_ = attr;
      }
      if (ascii_) {
        out += Cp437Ascii(ch);
      } else {
        out += Cp437GlyphUtf8(ch);
      }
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
  const bool small = shown_rows_ < kRows || shown_cols_ < kColumns;  // has its notice row
  if (ascii_ && !ascii_told_ && !small) {
    ascii_told_ = true;
    if (cursor_shown_ == 1 && !hid_cursor) {
      out += "\x1b[?25l";
      hid_cursor = true;
    }
    DrawAsciiNotice(out);
    notice_until_ms_ = now_ms + kNoticeMs;
  }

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
