// Draws text-mode video memory on an ANSI/UTF-8 terminal.
//
// Keeps a shadow copy of the last frame it drew and sends only the cells
// that changed since: a cursor move to the start of each run of changed
// cells, an SGR when the attribute changes, the CP437 glyphs as UTF-8.
// Attributes map to the 16 colours (bright foregrounds as 90-97, so they
// are bright whatever the terminal makes of bold) and blink. Nothing but
// the renderer's own ESC sequences and printable glyphs is ever written.
//
// A terminal smaller than 80x25 shows the top-left part that fits, and its
// last row says so.
//
// A terminal that cannot show UTF-8 (its locale says another character
// set: LANG=C, a serial console) gets printable ASCII stand-ins for the
// glyphs instead (Cp437Ascii), and is told so once: the first frame carries
// a notice on the terminal's last row, which stays kNoticeMs (the door's
// drawing on that row waits meanwhile) and then gives the row back whole.
#pragma once

#include <cstdint>
#include <string>

namespace vantra {

class ConsoleRenderer {
 public:
  static constexpr int kRows = 25;
  static constexpr int kColumns = 80;
  static constexpr int64_t kNoticeMs = 6000;

  ConsoleRenderer();

  // The terminal's size in cells; a change repaints everything.
  void Resize(int rows, int columns);
  // Forget what the terminal shows: the next frame repaints everything.
  void Invalidate() { full_ = true; }
  // ASCII stand-ins instead of UTF-8 glyphs (see above); repaints.
  void SetAscii(bool ascii);
  bool Ascii() const { return ascii_; }
  // The notice's time is up and its row waits to be drawn.
  bool NoticeDue(int64_t now_ms) const { return notice_row_ >= 0 && now_ms >= notice_until_ms_; }
  // When the notice's time is up (a wait should wake then), -1 when none
  // is shown.
  int64_t NoticeDeadline() const { return notice_row_ >= 0 ? notice_until_ms_ : -1; }

  // The bytes that bring the terminal from the last frame to this one.
  // `cells` is one page of video memory (row after row of char, attribute);
  // the cursor is 1-based; `now_ms` a monotonic clock (for the notice).
  // "" when nothing changed.
  std::string Render(const uint8_t* cells, int cursor_row, int cursor_col, bool cursor_visible,
                     int64_t now_ms = 0);

  // SGR for a PC attribute, e.g. "\x1b[0;97;44m" for 0x1F.
  static std::string Sgr(uint8_t attr);

 private:
  void MoveTo(std::string& out, int row, int col);
  void DrawNotice(std::string& out);
  void DrawAsciiNotice(std::string& out);

  uint8_t shadow_[kRows * kColumns * 2];
  bool full_ = true;
  int term_rows_ = kRows, term_cols_ = kColumns;
  int shown_rows_ = kRows, shown_cols_ = kColumns;  // part of the page on screen
  // What the terminal is known to have: cursor position (0 = unknown),
  // attribute in force (-1 = unknown), cursor shown (-1 = unknown).
  int at_row_ = 0, at_col_ = 0;
  int sgr_ = -1;
  int cursor_shown_ = -1;
  bool ascii_ = false;
  bool ascii_told_ = false;
  // The page row the ASCII notice covers, -1 when it covers none, and
  // until when.
  int notice_row_ = -1;
  int64_t notice_until_ms_ = 0;
};

// True when the locale the environment names (LC_ALL, LC_CTYPE, LANG) has
// UTF-8 for its character set.
bool LocaleIsUtf8();

}  // namespace vantra
