// Split-screen chat between the sysop and the caller.
//
// The caller types into rows 2 to 11, the sysop into rows 13 to 22, between
// three double frame lines. Every character goes through the ordinary output
// path, so both screens show the same picture. With ANSI or AVATAR a full
// window starts again at its top row and the row under the text is kept
// blank; without them the only control code sent is the AVATAR scroll of
// the window. Only the sysop's ESC ends the chat; the caller's ESC is
// ignored, so a cursor-key sequence from the caller's terminal is typed as
// text.
//
// Some things differ from a literal reading of the protocol. A word
// carried to the next row is re-sent raw, as it is read back from the
// screen, so a "|" and a letter typed one at a time cannot turn into a
// colour code when they travel together. After a sysop key has run a shell
// or a second chat on top of this one, whose restore leaves the colour of
// the screen's last cell in force, the typing colour is set again. DEL,
// which most terminals send for Backspace, rubs out as BS does. And a
// control byte the chat has no use for (^A, ^U ...) is dropped rather than
// typed as its CP437 glyph.
#include "input/chat.h"

#include <array>
#include <cstdint>
#include <string>

#include "input/input_round.h"
#include "platform/platform.h"
#include "session/door_state.h"
#include "session/exit.h"
#include "session/serial.h"
#include "session/text.h"
#include "terminal/color.h"
#include "terminal/cursor.h"
#include "terminal/driver.h"
#include "terminal/output.h"
#include "terminal/send_text.h"

namespace vantra {

namespace {

constexpr int kCaller = 0, kSysop = 1;
constexpr int16_t kWindowRows = 10;
constexpr int16_t kLastColumn = 80;

constexpr char kFrame = char(205);
constexpr char kLabelOpen = char(181);
constexpr char kLabelClose = char(198);

// Per side: the window's first row, and the row and column of the next
// character.
struct ChatSides {
  std::array<int16_t, 2> top{2, 13};
  std::array<int16_t, 2> row{2, 13};
  std::array<int16_t, 2> col{1, 1};
};

bool Graphic() {
  return Door.GraphicsMode == kGraphicsAnsi || Door.GraphicsMode == kGraphicsAvatar;
}

void UseColor(int16_t attribute) {
  ChangeColor(attribute % 16, attribute / 16);
}

std::string Label(const std::string& name) {
  return std::string(1, kLabelOpen) + " " + name + " " + kLabelClose;
}

std::string KeyHelp() {
  return std::string(1, kLabelOpen) + " ^G-Beep ^C-Clear Window " + kLabelClose;
}

void FrameLine(int16_t row) {
  PositionCursor(row, 1);
  UseColor(Door.ChatFrameColor);
  SendRepeat(std::string(80, kFrame));
}

void NameLine(int16_t row, const std::string& name) {
  FrameLine(row);
  PositionCursor(row, 5);
  UseColor(Door.ChatTitleColor);
  SendText(Label(name));
  PositionCursor(row, 49);
  SendRaw(KeyHelp());
}

void DrawFrame() {
  ComFlushInput();
  ClearScreen();
  // Down to row 24 while drawing, so the full line on row 23 leaves the
  // cursor below it instead of scrolling the window.
  SetTextWindow(1, 1, 80, 24);
  NameLine(1, Door.UserName);
  FrameLine(12);
  std::string bbs = Label(Door.BbsName);
  // A label wider than the screen would put the column left of the
  // screen's edge; it starts at column 1 then.
  int16_t column = MaxInt(1, Round16(40.0 - double(bbs.size()) / 2.0));
  PrintAt(12, column, bbs, Door.ChatTitleColor % 16, Door.ChatTitleColor / 16);
  NameLine(23, Door.SysopName);
  SetTextWindow(1, 1, 80, 23);
}

// The AVATAR code that scrolls the window from row `top` up by one line.
std::string ScrollCode(int16_t top) {
  return AvatarScrollCode(true, 1, top, 1, int16_t(top + kWindowRows - 1), 80);
}

// Blank the rest of the side's row and the row below it, unless the row
// below is the window's top, which is cleared when the side wraps onto it.
void ClearAhead(const ChatSides& s, int side) {
  int16_t t = s.top[side], r = s.row[side];
  ClearToEndOfLine();
  int16_t next = r + 1 > t + kWindowRows - 1 ? t : int16_t(r + 1);
  if (next != t) {
    PositionCursor(next, 1);
    ClearToEndOfLine();
    PositionCursor(r, s.col[side]);
  }
}

void ClearWindow(ChatSides& s, int side) {
  int16_t t = s.top[side];
  for (int16_t r = t; r < t + kWindowRows; ++r) {
    PositionCursor(r, 1);
    ClearToEndOfLine();
  }
  PositionCursor(t, 1);
  s.row[side] = t;
  s.col[side] = 1;
}

void NewLine(ChatSides& s, int side) {
  int16_t t = s.top[side], last = int16_t(t + kWindowRows - 1);
  if (s.row[side] != last) {
    ++s.row[side];
  } else if (Graphic()) {
    s.row[side] = t;
  } else {
    SendText(ScrollCode(t));
    s.col[side] = 1;
    PositionCursor(last, 1);
    ClearToEndOfLine();
    return;
  }
  s.col[side] = 1;
  PositionCursor(s.row[side], 1);
  ClearAhead(s, side);
}

void RubOut(ChatSides& s, int side) {
  int16_t t = s.top[side], last = int16_t(t + kWindowRows - 1);
  int16_t& r = s.row[side];
  int16_t& x = s.col[side];
  if (r == t && x == 1) {
    if (!Graphic()) return;
    r = last;
    x = kLastColumn;
    PositionCursor(r, x);
    SendText(" ");
    PositionCursor(r, x);
  } else if (x == 1) {
    --r;
    x = kLastColumn;
    PositionCursor(r, x);
    SendText(" ");
    PositionCursor(r, x);
  } else {
    PositionCursor(r, x);
    CursorLeft(1);
    SendText(" ");
    CursorLeft(1);
    --x;
  }
}

// The side ran past column 80: carry the word being typed, as the local
// screen shows it, to the start of the next row.
void WrapWord(ChatSides& s, int side) {
  int16_t t = s.top[side], last = int16_t(t + kWindowRows - 1);
  int16_t& r = s.row[side];
  int16_t& x = s.col[side];
  int16_t blank = 0;
  for (int16_t c = kLastColumn; c >= 1; --c) {
    if (LocalScreenChar(r, c) == ' ') {
      blank = c;
      break;
    }
  }
  std::string word;
  for (int16_t c = int16_t(blank + 1); blank != 0 && c <= kLastColumn; ++c)
    word.push_back(char(LocalScreenChar(r, c)));
  if (blank != 0) {
    PositionCursor(r, blank);
    ClearToEndOfLine();
  }
  bool scroll = r == last && !Graphic();
  if (scroll) {
    SendText(ScrollCode(t));
  } else {
    r = r == last ? t : int16_t(r + 1);
  }
  x = 1;
  PositionCursor(r, 1);
  if (blank != 0) {
    SendRaw(word);
    x = int16_t(x + word.size());
  }
  if (!scroll) ClearAhead(s, side);
}

void Type(ChatSides& s, int side, char ch) {
  PositionCursor(s.row[side], s.col[side]);
  SendText(std::string(1, ch));
  if (++s.col[side] > kLastColumn) WrapWord(s, side);
}

// Acts on one key of one side; false when the sysop leaves the chat.
bool Act(ChatSides& s, int side, char key) {
  switch (key) {
    case 10:
    case 9: break;
    case 7: SendText(std::string(1, char(7))); break;
    case 3: ClearWindow(s, side); break;
    case 27:
      if (side == kSysop) {
        ClearScreen();
        return false;
      }
      break;
    case 13: NewLine(s, side); break;
    case 8:
    case 127: RubOut(s, side); break;
    default:
      if (uint8_t(key) >= 32) Type(s, side, key);
      break;
  }
  return true;
}

}  // namespace

void RunChat(void (*sysop_key_check)(std::string& key)) {
  DrawFrame();
  ChatSides sides;
  PositionCursor(13, 1);
  ClearToEndOfLine();
  UseColor(Door.ChatTextColor);

  RoundRules rules;
  rules.check = sysop_key_check;
  rules.local_first = true;
  InputRound round(rules);
  for (;;) {
    RoundResult r = round.Next();
    if (r.pressed && r.key.empty()) UseColor(Door.ChatTextColor);
    int side = kSysop;
    std::string key = r.key;
    if (key.size() != 1) {
      // No key, or an extended key that is no sysop key: it is dropped.
      if (r.gone) {
        CurrentPlatform().ConsoleClear();
        ExitDoorAndEnd(kExitCarrierLost);
      }
      if (r.caller < 0) continue;
      key = std::string(1, char(r.caller));
      side = kCaller;
    }
    if (!Act(sides, side, key[0])) return;
  }
}

}  // namespace vantra
