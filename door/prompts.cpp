// The prompts of the door-author API: a one-key answer, a menu, a line
// input and "press a key".
//
// They work in every emulation. The line input moves the cursor with
// backspaces and by writing characters again, which every terminal
// understands, so it edits the same way in plain text as in ANSI; only its
// colours need codes. The menu is a lightbar where the cursor can be placed
// (ANSI, AVATAR) and a numbered list answered by its number otherwise.
// Each prompt puts the colour back as it found it on the screen.
#include <algorithm>
#include <exception>
#include <string>

#include "vantra/door.h"

#include "door/cp437_text.h"
#include "door/session_state.h"
#include "terminal/cursor.h"
#include "terminal/output.h"
#include "terminal/send_text.h"

namespace vantra {

namespace {

constexpr int kLastTextRow = 23, kColumns = 80;
constexpr int kEnterAfterDigitMs = 1000;

bool CanPlaceCursor() { return State().GraphicsMode == kGraphicsAnsi || State().GraphicsMode == kGraphicsAvatar; }

// Puts back the screen's colour of its birth when it goes, unless the
// session is ending (nothing more goes out then).
class ColorKeeper {
 public:
  explicit ColorKeeper(class Door& door)
      : door_(door), attr_(State().CurrentAttr), exceptions_(std::uncaught_exceptions()) {}
  ~ColorKeeper() {
    if (std::uncaught_exceptions() != exceptions_) return;
    try {
      door_.SetColor(attr_ & 15, (attr_ >> 4) & 7);
    } catch (...) {
      // The session ended meanwhile: the colour does not matter any more.
    }
  }
  ColorKeeper(const ColorKeeper&) = delete;
  ColorKeeper& operator=(const ColorKeeper&) = delete;

 private:
  class Door& door_;
  int attr_;
  int exceptions_;
};

std::string Padded(const std::string& text, size_t width) {
  std::string out = text.substr(0, width);
  out.resize(width, ' ');
  return out;
}

}  // namespace

char Door::Choose(std::string_view choices, const ChooseOptions& options) {
  std::string upper;
  for (char c : choices) upper += char(c >= 'a' && c <= 'z' ? c - 32 : c);
  const char fallback = char(options.default_choice >= 'a' && options.default_choice <= 'z'
                                 ? options.default_choice - 32
                                 : options.default_choice);
  for (;;) {
    const Key k = ReadKey();
    char c = 0;
    if (k == Key::Enter && fallback != 0) {
      c = fallback;
    } else if (k.IsCharacter() && upper.find(k.Upper()) != std::string::npos) {
      c = k.Upper();
    } else {
      continue;
    }
    if (options.echo) Write(std::string(1, c) + "\r\n");
    return c;
  }
}

int Door::Menu(const std::vector<std::string>& items, const MenuOptions& options) {
  ThrowIfEnded();
  if (items.empty()) return -1;
  const int n = int(items.size());
  std::vector<std::string> texts;
  for (const std::string& item : items) texts.push_back(Utf8ToCp437(item));
  ColorKeeper keep(*this);

  if (!CanPlaceCursor()) {
    // A numbered list, answered by the item's number (one key up to nine).
    for (int i = 0; i < n; ++i) Write(fmt::format("{:>2}. ", i + 1) + texts[i] + "\r\n");
    for (;;) {
      SendText(Utf8ToCp437(options.prompt));
      if (n <= 9) {
        for (;;) {
          const Key k = ReadKey();
          if (k == Key::Escape && options.escape_leaves) {
            Write("\r\n");
            return -1;
          }
          if (k.IsCharacter() && k.Byte() >= '1' && k.Byte() < '1' + n) {
            Write(std::string(1, char(k.Byte())) + "\r\n");
            // The prompt looks like a line's: a caller may type Enter
            // after the number. It belongs to the answer, not to the
            // next prompt.
            SwallowEnter(kEnterAfterDigitMs);
            return k.Byte() - '1';
          }
        }
      }
      InputOptions number;
      number.max_length = std::to_string(n).size();
      number.allowed = "0123456789";
      const std::string answer = Input(number);
      Write("\r\n");
      if (answer.empty() && options.escape_leaves) return -1;
      const int chosen = answer.empty() ? 0 : std::stoi(answer);
      if (chosen >= 1 && chosen <= n) return chosen - 1;
    }
  }

  size_t width = size_t(std::max(0, options.width));
  if (width == 0)
    for (const std::string& t : texts) width = std::max(width, t.size());
  // The bar and the row the cursor goes to after it stay in the text
  // window (rows 1-23; 24 and 25 are the status line's, and a 25-row
  // caller's screen ends there): a menu asked for lower is moved up, one
  // too wide moved left.
  const int row = std::max(1, std::min(options.row > 0 ? options.row : State().CursorRow,
                                       kLastTextRow - n));
  const int col = std::max(1, std::min(options.column > 0 ? options.column : State().CursorCol,
                                       kColumns + 1 - int(width)));
  auto draw = [&](int i, bool bar) {
    MoveTo(row + i, col);
    if (bar) {
      SetColor(options.bar_foreground, options.bar_background);
    } else {
      SetColor(options.item_color, options.background);
    }
    Write(Padded(texts[i], width));
  };
  int selected = std::clamp(options.selected, 0, n - 1);
  for (int i = 0; i < n; ++i) draw(i, i == selected);
  int result = -2;
  while (result == -2) {
    MoveTo(row + selected, col);
    const Key k = ReadKey();
    int next = selected;
    if (k == Key::Up) {
      next = selected > 0 ? selected - 1 : n - 1;
    } else if (k == Key::Down) {
      next = selected < n - 1 ? selected + 1 : 0;
    } else if (k == Key::Home || k == Key::PageUp) {
      next = 0;
    } else if (k == Key::End || k == Key::PageDown) {
      next = n - 1;
    } else if (k == Key::Enter) {
      result = selected;
    } else if (k == Key::Escape && options.escape_leaves) {
      result = -1;
    } else if (k.IsCharacter() && k.Byte() >= '1' && k.Byte() < '1' + std::min(n, 9)) {
      next = result = k.Byte() - '1';
    } else if (k.IsCharacter()) {
      // The first item beginning with the letter, as a hot key.
      for (int i = 0; i < n; ++i) {
        const char first = texts[i].empty() ? 0 : texts[i][0];
        if (Key(first).Upper() == k.Upper() && k.Upper() != 0) {
          next = result = i;
          break;
        }
      }
    }
    if (next != selected) {
      draw(selected, false);
      draw(next, true);
      selected = next;
    }
  }
  MoveTo(row + n, col);
  return result;
}

std::string Door::Input(const InputOptions& options) {
  ThrowIfEnded();
  const size_t max = options.max_length;
  const std::string allowed = Utf8ToCp437(options.allowed);
  auto accepted = [&](uint8_t b) {
    if (b < 32 || b == 127) return false;
    return allowed.empty() || allowed.find(char(b)) != std::string::npos;
  };
  std::string text;
  for (char c : Utf8ToCp437(options.preset))
    if (text.size() < max && accepted(uint8_t(c))) text += c;
  const bool colours = CanPlaceCursor();
  auto shown = [&](size_t from, size_t to) {
    return options.mask != 0 ? std::string(to - from, options.mask) : text.substr(from, to - from);
  };

  ColorKeeper keep(*this);
  if (colours) SetColor(options.foreground, options.background);
  // The field: its text, then blanks to its length in colour; the cursor
  // after the text.
  Write(shown(0, text.size()) + (colours ? std::string(max - text.size(), ' ') +
                                               std::string(max - text.size(), '\b')
                                         : std::string()));
  size_t pos = text.size();
  bool insert = true;
  // Writes the text from pos on again, `erase` blanks more (for a
  // character taken out), and goes back to pos + `advance`.
  auto redraw = [&](size_t erase, size_t advance) {
    const std::string tail = shown(pos, text.size()) + std::string(erase, ' ');
    Write(tail + std::string(tail.size() - advance, '\b'));
    pos += advance;
  };
  for (;;) {
    const Key k = ReadKey();
    if (k == Key::Enter) break;
    if (k.IsCharacter() && accepted(k.Byte())) {
      if (insert && text.size() < max) {
        text.insert(text.begin() + std::ptrdiff_t(pos), char(k.Byte()));
        redraw(0, 1);
      } else if (!insert && pos < max) {
        if (pos < text.size())
          text[pos] = char(k.Byte());
        else
          text += char(k.Byte());
        redraw(0, 1);
      }
    } else if (k == Key::Backspace && pos > 0) {
      --pos;
      Write("\b");
      text.erase(pos, 1);
      redraw(1, 0);
    } else if (k == Key::Delete && pos < text.size()) {
      text.erase(pos, 1);
      redraw(1, 0);
    } else if (k == Key::Left && pos > 0) {
      --pos;
      Write("\b");
    } else if (k == Key::Right && pos < text.size()) {
      Write(shown(pos, pos + 1));
      ++pos;
    } else if (k == Key::Home && pos > 0) {
      Write(std::string(pos, '\b'));
      pos = 0;
    } else if (k == Key::End && pos < text.size()) {
      Write(shown(pos, text.size()));
      pos = text.size();
    } else if (k == Key::Insert) {
      insert = !insert;
    } else if (k == Key::Escape && options.escape_clears && !text.empty()) {
      Write(std::string(pos, '\b'));
      pos = 0;
      const size_t old = text.size();
      text.clear();
      redraw(old, 0);
    }
  }
  if (pos < text.size()) Write(shown(pos, text.size()));
  return text;
}

void Door::PressAnyKey(std::string_view text) {
  ThrowIfEnded();
  const std::string bytes = Utf8ToCp437(text);
  {
    ColorKeeper keep(*this);
    SendText(bytes);
  }
  ReadKey();
  if (CanPlaceCursor()) {
    Write("\r");
    ClearToEndOfLine();
  } else {
    // Blanks over the prompt (its pipe codes counted too: a few blanks
    // more do no harm).
    Write("\r" + std::string(bytes.size(), ' ') + "\r");
  }
}

}  // namespace vantra
