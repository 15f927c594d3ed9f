// INPUTDATA, the input field, and ContinuePrompt, which waits in it for
// ENTER.
//
// The field is drawn at the cursor in its own colours: the preset text, then
// blanks to the field's length, and the cursor is stepped back to just after
// the text. The user can only append at the end and erase from it; ENTER (or
// the automatic return of a one-character field) ends the input. Keys of two
// bytes (the local keyboard's extended keys) are ignored. A preset text
// longer than the field is cut to the field, so the text never outgrows it.
//
// Three departures for today's terminals: DEL (127), which most of them
// send for Backspace, erases as BS does; a caller's whole ANSI key sequence
// (ESC [ ... final, ESC O x: the cursor and function keys) is ignored as the
// ESC that starts it is, each byte after the ESC awaited for 0.1 second as
// the dialog box does (a byte after the ESC that starts no sequence is
// taken as typed); and every other control byte (^A, ^U, TAB, NUL ...),
// from either side, is ignored: it is a key the field has no use for, not
// a character, and echoed it would show as its CP437 glyph (^U as the
// section sign).
#include "widgets/input_field.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <utility>

#include "input/keys.h"
#include "session/door_state.h"
#include "terminal/color.h"
#include "terminal/cursor.h"
#include "terminal/output.h"

namespace vantra {

namespace {

// A run of blanks; an AVATAR repeat code holds at most 255 of them.
void SendBlanks(std::size_t count) {
  while (count > 0) {
    std::size_t part = std::min<std::size_t>(count, 255);
    SendRepeat(std::string(part, ' '));
    count -= part;
  }
}

std::string WithoutTrailingSpaces(const std::string& text) {
  std::size_t end = text.find_last_not_of(' ');
  return end == std::string::npos ? std::string() : text.substr(0, end + 1);
}

// After the caller's ESC: reads and drops the rest of an ANSI key sequence.
// Returns a byte that starts none, to be taken as typed (0: none came).
int16_t DropKeySequence() {
  const int16_t first = ReadCallerByteWithin100ms();
  if (first == 'O') {
    ReadCallerByteWithin100ms();
    return 0;
  }
  if (first != '[') return first;
  for (int i = 0; i < 16; ++i) {  // parameters and intermediates, then the final byte
    const int16_t b = ReadCallerByteWithin100ms();
    if (b == 0 || (b >= 0x40 && b <= 0x7E)) return 0;
    if (b < 0x20 || b > 0x3F) return b;
  }
  return 0;
}

}  // namespace

std::string INPUTDATA(int16_t field_length, int16_t fore_color, int16_t back_color,
                      const std::string& preset_text, const std::string& echo_mask,
                      const std::string& auto_return) {
  std::string text;
  const std::size_t capacity = field_length > 0 ? std::size_t(field_length) : 0;
  if (capacity > 0) {
    ChangeColor(fore_color, back_color);
    text = WithoutTrailingSpaces(preset_text).substr(0, capacity);
    SendRaw(text);
    SendBlanks(capacity - text.size());
    CursorLeft(int16_t(capacity - text.size()));
  }

  std::string typed;  // a caller's byte that followed an ESC but started no sequence
  for (;;) {
    int16_t source = 0;
    std::string key = typed.empty() ? GetKey(source) : std::exchange(typed, std::string());
    if (key.size() != 1) continue;
    if (capacity == 1 && key == " ") continue;
    const char byte = key[0];
    if (byte == 27) {
      if (source == 0) {
        const int16_t next = DropKeySequence();
        if (next > 0) typed.assign(1, char(next));
      }
      continue;
    }
    if (byte == 8 || byte == 127) {
      if (!text.empty()) {
        text.pop_back();
        CursorLeft(1);
        SendRaw(" ");
        CursorLeft(1);
      }
    } else if (byte == 13) {
      ChangeColor(0, 0);
      return text;
    } else if (uint8_t(byte) < 32) {
      continue;
    } else if (text.size() < capacity) {
      SendRaw(echo_mask.empty() ? key : echo_mask);
      text.push_back(byte);
      if (capacity == 1 && auto_return == "Y") return text;
    }
  }
}

void ContinuePrompt(const std::string& text, int16_t fore_color, int16_t back_color, int16_t row,
                    int16_t col) {
  if (Door.GraphicsMode == kGraphicsPlain) return;
  PrintAt(row, col, text, fore_color, back_color);
  INPUTDATA(0, 0, 0, "", "", "N");
}

}  // namespace vantra
