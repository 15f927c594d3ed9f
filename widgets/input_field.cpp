// INPUTDATA, the input field, and ContinuePrompt, which waits in it for
// ENTER.
//
// The field is drawn at the cursor in its own colours: the preset text, then
// blanks to the field's length, and the cursor is stepped back to just after
// the text. The user can only append at the end and erase from it; ENTER (or
// the automatic return of a one-character field) ends the input. Keys of two
// bytes (the local keyboard's extended keys) are ignored. A preset text
// longer than the field is cut to the field, so the text never outgrows it.
#include "widgets/input_field.h"

#include <algorithm>
#include <cstddef>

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

  for (;;) {
    int16_t source = 0;
    std::string key = GetKey(source);
    if (key.size() != 1) continue;
    if (capacity == 1 && key == " ") continue;
    const char byte = key[0];
    if (byte == 8) {
      if (!text.empty()) {
        text.pop_back();
        CursorLeft(1);
        SendRaw(" ");
        CursorLeft(1);
      }
    } else if (byte == 13) {
      ChangeColor(0, 0);
      return text;
    } else if (text.size() < capacity) {
      if (byte == 27) continue;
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
