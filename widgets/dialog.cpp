// DialogBox: a framed list with a selection bar, a scroll indicator on the
// right border when the list is longer than the box, and keys from either
// side of the session.
//
// Keys: the keypad digits (2 down, 8 up, 3 page down, 9 page up, 7 top,
// 1 bottom), the PC extended codes of the same keys (from the local keyboard
// as a two-byte key, from the caller as a 0 byte followed by the scan code),
// the caller's ANSI cursor sequences ESC [ A/B/H/K, letters as hot keys,
// ENTER to select and ESC to leave (when allowed). After an ESC the caller
// has 0.1 second for each further byte of a sequence, and after a NUL 0.1
// second for its scan code.
//
// Every change sends as little as it can: a bar move redraws two lines, a
// page redraw sends each line once, and the indicator is redrawn only when
// its position, cut into at most nine steps, changes. With GraphicsMode
// kGraphicsOther a one-line scroll is an AVATAR scroll code and two lines.
//
// What the box does with input it cannot show: an empty list returns -1 at
// once without drawing (nothing can be chosen), as does a box that does not
// fit inside rows 1-23 and columns 1-80 or has no rows or no width; items
// longer than the width are cut to it when drawn, so the border is never
// overwritten (selecting still reports the item itself).
//
// Type-ahead is thrown away before the box is drawn, not after: a caller who
// answers the moment the last entry reaches him would otherwise lose that
// key to the flush whenever it overtakes the drawing of the bar.
#include "widgets/dialog.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "input/input_round.h"
#include "input/keys.h"
#include "platform/platform.h"
#include "platform/rounding.h"
#include "platform/scan_codes.h"
#include "session/clock.h"
#include "session/door_state.h"
#include "session/exit.h"
#include "session/serial.h"
#include "terminal/color.h"
#include "terminal/cursor.h"
#include "terminal/output.h"
#include "terminal/send_text.h"
#include "widgets/window.h"

namespace vantra {

namespace {

constexpr char kBlock = '\xDB';

struct Box {
  const std::vector<std::string>* shown;  // item n is (*shown)[n]
  int16_t top, left, rows, width;
  int16_t item_count, visible;
  int16_t border_type, border_color, shade_color, back_color, item_color;
  int16_t top_item = 1;
  int16_t bar_row = 1;
  float thumb = 0;  // position the indicator was last drawn for
};

// Item n as drawn: never wider than the line.
std::string Item(const Box& b, int n) {
  return (*b.shown)[std::size_t(n)].substr(0, std::size_t(b.width));
}

std::string Filled(const Box& b, int n) {
  std::string s = Item(b, n);
  s.append(std::size_t(b.width) - s.size(), ' ');
  return s;
}

int16_t LineRow(const Box& b, int line) { return int16_t(b.top + line); }
int16_t TextCol(const Box& b) { return int16_t(b.left + 2); }
int16_t BorderCol(const Box& b) { return int16_t(b.left + b.width + 3); }
int16_t LastTop(const Box& b) { return int16_t(b.item_count - b.rows + 1); }

void PlainLine(const Box& b, int line, int item) {
  PositionCursor(LineRow(b, line), TextCol(b));
  ChangeColor(b.item_color, b.back_color);
  SendText(Filled(b, item));
}

void Bar(const Box& b, int line, int item) {
  PositionCursor(LineRow(b, line), TextCol(b));
  ChangeColor(0, 7);
  SendText(Filled(b, item));
}

void BarOnItsLine(const Box& b) { Bar(b, b.bar_row, b.top_item + b.bar_row - 1); }

void MoveBar(Box& b, int line) {
  PlainLine(b, b.bar_row, b.top_item + b.bar_row - 1);
  b.bar_row = int16_t(line);
  BarOnItsLine(b);
}

void RedrawPage(const Box& b) {
  ChangeColor(b.item_color, b.back_color);
  const std::string blank(std::size_t(b.width), ' ');
  for (int n = 1; n <= b.visible; ++n) {
    PositionCursor(LineRow(b, n), TextCol(b));
    SendText(blank);
    PositionCursor(LineRow(b, n), TextCol(b));
    SendText(Item(b, b.top_item + n - 1));
  }
  BarOnItsLine(b);
}

// One line scrolled into view at the bottom (up = true, after Down) or at
// the top. With GraphicsMode kGraphicsOther the old bar line is redrawn
// plain and the area scrolled with the AVATAR scroll code; otherwise the
// page is redrawn.
void ScrollOne(const Box& b, bool up) {
  if (Door.GraphicsMode != kGraphicsOther) {
    RedrawPage(b);
    return;
  }
  const int line = up ? b.rows : 1;
  const int item = up ? b.top_item + b.rows - 2 : b.top_item + 1;
  ChangeColor(b.item_color, b.back_color);
  PositionCursor(LineRow(b, line), TextCol(b));
  const std::string text = Item(b, item);
  SendText(text);
  SendRepeat(std::string(std::size_t(b.width) - text.size(), ' '));
  SendRaw(AvatarScrollCode(up, 1, int16_t(b.top + 1), int16_t(b.left + 1),
                           int16_t(b.top + b.rows), int16_t(b.left + b.width + 2)));
  BarOnItsLine(b);
}

void UpdateIndicator(Box& b) {
  if (b.item_count <= b.rows) return;
  const float p = float(b.top_item + b.bar_row - 1) / float(b.item_count);
  const float steps = float(std::min<int>(b.item_count, 10) - 1);
  if (FloorToInt(steps * b.thumb + 7.0f) == FloorToInt(steps * p + 7.0f)) return;
  const float span = float(b.rows - 1);
  PositionCursor(int16_t(b.top + 1 + FloorToInt(span * b.thumb)), BorderCol(b));
  ChangeColor(b.border_type == 1 ? b.shade_color : b.border_color, b.back_color);
  SendText(std::string(1, b.border_type == 3 ? '\xBA' : '\xB3'));
  PositionCursor(int16_t(b.top + 1 + FloorToInt(span * p)), BorderCol(b));
  ChangeColor(7, 0);
  SendText(std::string(1, kBlock));
  b.thumb = p;
}

// The caller's cursor sequence after an ESC, as the keypad digit of the same
// command; ESC itself when the bytes form none of them.
std::string ReadCursorSequence() {
  if (ReadCallerByteWithin100ms() != '[') return "\x1b";
  switch (ReadCallerByteWithin100ms()) {
    case 'A': return "8";
    case 'B': return "2";
    case 'H': return "7";
    case 'K': return "1";
    default: return "\x1b";
  }
}

char Upper(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }

void HotKey(Box& b, char letter) {
  int h = 0;
  for (int i = 1; i <= b.item_count; ++i) {
    if (Upper((*b.shown)[std::size_t(i)][0]) == Upper(letter)) {
      h = i;
      break;
    }
  }
  if (h == 0) return;
  if (b.item_count <= b.rows) {
    MoveBar(b, h);
    return;
  }
  if (h + b.rows - 1 < b.item_count) {
    b.top_item = int16_t(h);
    b.bar_row = 1;
  } else {
    b.top_item = LastTop(b);
    b.bar_row = int16_t(h - b.top_item + 1);
  }
  RedrawPage(b);
}

void Down(Box& b) {
  if (b.bar_row < b.rows) {
    if (b.bar_row < b.item_count) MoveBar(b, b.bar_row + 1);
  } else if (b.top_item + b.rows - 1 < b.item_count) {
    ++b.top_item;
    ScrollOne(b, true);
  }
}

void Up(Box& b) {
  if (b.bar_row > 1) {
    MoveBar(b, b.bar_row - 1);
  } else if (b.top_item > 1) {
    --b.top_item;
    ScrollOne(b, false);
  }
}

void PageDown(Box& b) {
  if (b.item_count <= b.rows || b.top_item == LastTop(b)) return;
  b.top_item = std::min<int16_t>(int16_t(b.top_item + b.rows), LastTop(b));
  RedrawPage(b);
}

void PageUp(Box& b) {
  if (b.top_item == 1 || b.item_count <= b.rows) return;
  b.top_item = std::max<int16_t>(int16_t(b.top_item - b.rows), 1);
  RedrawPage(b);
}

void Home(Box& b) {
  if (b.top_item == 1 && b.bar_row == 1) return;
  if (b.top_item == 1) {
    MoveBar(b, 1);
    return;
  }
  b.top_item = 1;
  b.bar_row = 1;
  RedrawPage(b);
}

void End(Box& b) {
  if (b.top_item == LastTop(b) && b.bar_row == b.rows) return;
  if (b.item_count <= b.rows) {
    MoveBar(b, b.item_count);
  } else if (b.top_item != LastTop(b)) {
    b.top_item = LastTop(b);
    b.bar_row = b.rows;
    RedrawPage(b);
  } else {
    MoveBar(b, b.rows);
  }
}

// Acts on a key; true when it selects.
bool Command(Box& b, const std::string& key) {
  if (key == "2" || key == scan::Extended(scan::kDown)) {
    Down(b);
  } else if (key == "8" || key == scan::Extended(scan::kUp)) {
    Up(b);
  } else if (key == "3" || key == scan::Extended(scan::kPageDown)) {
    PageDown(b);
  } else if (key == "9" || key == scan::Extended(scan::kPageUp)) {
    PageUp(b);
  } else if (key == "7" || key == scan::Extended(scan::kHome)) {
    Home(b);
  } else if (key == "1" || key == scan::Extended(scan::kEnd)) {
    End(b);
  } else if (key == "\r") {
    return true;
  }
  return false;
}

bool Less(const std::string& a, const std::string& b) {
  return std::lexicographical_compare(
      a.begin(), a.end(), b.begin(), b.end(),
      [](char x, char y) { return static_cast<unsigned char>(x) < static_cast<unsigned char>(y); });
}

int16_t CountItems(const std::vector<std::string>& items) {
  int16_t count = 0;
  while (std::size_t(count) + 1 < items.size() && !items[std::size_t(count) + 1].empty() &&
         count < INT16_MAX) {
    ++count;
  }
  return count;
}

}  // namespace

int16_t IsLetterKey(const std::string& key) {
  if (key.empty()) return 0;
  char c = Upper(key[0]);
  return (c >= 'A' && c <= 'Z') ? -1 : 0;
}

void SortStrings(std::vector<std::string>& items, int16_t count) {
  const int last = std::min<int>(count, int(items.size()) - 1);
  bool swapped = true;
  while (swapped) {
    swapped = false;
    for (int i = 1; i <= last - 1; ++i) {
      if (Less(items[std::size_t(i) + 1], items[std::size_t(i)])) {
        std::swap(items[std::size_t(i)], items[std::size_t(i) + 1]);
        swapped = true;
      }
    }
  }
}

int16_t DialogBox(const std::vector<std::string>& items, int16_t top, int16_t left, int16_t rows,
                  int16_t width, const std::string& sort_flag, const std::string& hot_key_select,
                  const std::string& escape_exits, int16_t border_type, int16_t border_color,
                  int16_t shade_color, int16_t back_color, int16_t item_color) {
  if (Door.GraphicsMode == kGraphicsPlain) return 0;

  Box b;
  b.top = top;
  b.left = left;
  b.rows = rows;
  b.width = width;
  b.border_type = border_type;
  b.border_color = border_color;
  b.shade_color = shade_color;
  b.back_color = back_color;
  b.item_color = item_color;
  b.item_count = CountItems(items);
  if (b.item_count == 0 || rows < 1 || width < 1) return -1;
  b.visible = std::min(rows, b.item_count);
  if (top < 1 || int(top) + b.visible + 1 > 23 || left < 1 || int(left) + width + 3 > 80) {
    return -1;
  }

  std::vector<std::string> sorted;
  b.shown = &items;
  if (sort_flag == "Y") {
    sorted.assign(items.begin(), items.begin() + b.item_count + 1);
    SortStrings(sorted, b.item_count);
    b.shown = &sorted;
  }

  // Type-ahead is what came before the box: a key that comes while it is
  // drawn answers the entries the caller already sees, and is kept.
  ComFlushInput();
  MakeWindow(top, left, int16_t(top + b.visible + 1), int16_t(left + width + 3), "", "",
             border_type, border_color, shade_color, back_color, 0);
  ChangeColor(item_color, back_color);
  for (int n = 1; n <= b.visible; ++n) {
    PositionCursor(LineRow(b, n), TextCol(b));
    SendRaw(Item(b, n));
  }
  ChangeColor(0, 7);
  PositionCursor(LineRow(b, 1), TextCol(b));
  SendText(Filled(b, 1));
  if (b.item_count > rows) {
    PositionCursor(LineRow(b, 1), BorderCol(b));
    ChangeColor(7, 0);
    SendText(std::string(1, kBlock));
  }

  for (;;) {
    int16_t source = 0;
    std::string key = GetKey(source);
    // The caller's PC extended key: the scan code follows the NUL, through
    // the input round like every byte of his, within a tenth of a second.
    if (key.size() == 1 && key[0] == 0 && source == 0) {
      const int16_t scan_code = ReadCallerByteWithin100ms();
      if (scan_code > 0) key.push_back(char(scan_code));
    }
    if (key == "\x1b") {
      key = ReadCursorSequence();
      if (key == "\x1b" && escape_exits == "Y") return -1;
    }
    if (IsLetterKey(key)) {
      HotKey(b, key[0]);
      if (hot_key_select == "Y") key.assign(1, '\r');
    }
    if (Command(b, key)) break;
    UpdateIndicator(b);
  }

  const int chosen = b.top_item + b.bar_row - 1;
  if (sort_flag != "Y") return int16_t(chosen);
  const std::string& text = sorted[std::size_t(chosen)];
  for (int n = 1; n <= b.item_count; ++n) {
    if (items[std::size_t(n)] == text) return int16_t(n);
  }
  return int16_t(chosen);  // not reached: the sorted list holds the caller's texts
}

}  // namespace vantra
