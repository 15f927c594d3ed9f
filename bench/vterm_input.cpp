// The translation of a door's byte stream for a UTF-8 VT emulator; see
// vterm_input.h for the table.
#include "bench/vterm_input.h"

#include <algorithm>
#include <cstdint>

#include "platform/cp437_glyphs.h"
#include "platform/video.h"
#include "terminal/driver.h"

namespace vantra::bench {

namespace {

constexpr uint8_t kEsc = 27, kAvatarCommand = 22, kAvatarRepeat = 25, kFormFeed = 12,
                  kMusicEnd = 14;

// Printable ASCII is already valid UTF-8 and is copied; other bytes, 0x7F included, go through the
// glyph table.
void Glyph(uint8_t b, std::string& out) {
  if (b >= 0x20 && b < 0x7F) {
    out += char(b);
    return;
  }
  out += Cp437GlyphUtf8(b);
}

// The leading 0 resets earlier bold and blink, so each attribute stands alone. For 0x1E, bit 3
// gives bold, the low three bits foreground 6 and the next three background 1.
std::string AttrSgr(int attr) {
  std::string s = "\x1b[0";
  if (attr & 0x08) s += ";1";
  if (attr & 0x80) s += ";5";
  s += ";3" + std::to_string(AnsiColorOfPc(attr & 7)) + ";4" +
       std::to_string(AnsiColorOfPc((attr >> 4) & 7)) + "m";
  return s;
}


}  // namespace

std::string ToVtermInput(const std::string& in) {
  std::string out;
  out.reserve(in.size() * 2);
  bool insert = false;
  const std::size_t n = in.size();
  // Reads past the end give 0, so a code cut off at the end of the input needs no bounds checks of
  // its own.
  auto at = [&](std::size_t i) -> int { return i < n ? uint8_t(in[i]) : 0; };
  for (std::size_t i = 0; i < n; ++i) {
    const uint8_t b = uint8_t(in[i]);
    if (b == kEsc && at(i + 1) == '[') {
      std::size_t j = i + 2;
      while (j < n && !(at(j) >= 0x40 && at(j) <= 0x7E)) ++j;
      if (j >= n) break;
      const char final = char(at(j));
      if (final == 'J') {
        out += "\x1b[2J\x1b[H";
      } else if (final == 's') {
        // The literal is split because a hex escape would otherwise take the 7 as another digit.
        out += "\x1b" "7";
      } else if (final == 'u') {
        out += "\x1b" "8";
      } else if (final == 'M') {
        while (j < n && at(j) != kMusicEnd) ++j;
      } else {
        out.append(in, i, j - i + 1);
      }
      // Leaves i on the last byte consumed, the final letter or the ^N that ends music; the loop's
      // own step moves past it.
      i = j;
      continue;
    }
    if (b == kFormFeed) {
      out += "\x1b[2J\x1b[H";
      continue;
    }
    if (b == kAvatarRepeat) {
      const uint8_t ch = uint8_t(at(i + 1));
      const int count = at(i + 2);
      i += 2;
      if (count == 0) continue;
      Glyph(ch, out);
      // The glyph is already out once, so a count of 5 asks for 4 more. A count of 1 must send
      // nothing here, as terminals take a repeat of 0 as 1.
      if (count > 1) out += "\x1b[" + std::to_string(count - 1) + "b";
      continue;
    }
    if (b == kAvatarCommand) {
      const int command = at(i + 1);
      // The emulator's insert mode lasts until switched off, so it is ended here before the next
      // command's output.
      if (insert && command != 9) {
        out += "\x1b[4l";
        insert = false;
      }
      std::size_t a = i + 2;  // first argument
      // With no arguments this is the command byte itself, otherwise the last argument.
      i = a + std::size_t(AvatarArgumentCount(command)) - 1;
      switch (command) {
        case 1: out += AttrSgr(at(a) & 0x7F); break;
        case 2: out += "\x1b[5m"; break;
        case 3: out += "\x1b[A"; break;
        case 4: out += "\x1b[B"; break;
        case 5: out += "\x1b[D"; break;
        case 6: out += "\x1b[C"; break;
        case 7: out += "\x1b[K"; break;
        case 8: out += "\x1b[" + std::to_string(at(a)) + ";" + std::to_string(at(a + 1)) + "H"; break;
        case 9:
          out += "\x1b[4h";
          insert = true;
          break;
        case 10:
        case 11:
          // Setting the scroll margins homes the cursor, hence the save and restore around it.
          // Arguments 2, 5, 1, 20, 80 scroll rows 5 to 20 by two lines.
          out += "\x1b" "7\x1b[" + std::to_string(at(a + 1)) + ";" + std::to_string(at(a + 3)) +
                 "r\x1b[" + std::to_string(at(a)) + (command == 10 ? "S" : "T") + "\x1b[r\x1b" "8";
          break;
        case 14: out += "\x1b[P"; break;
        case 25: {
          const std::size_t len = std::size_t(at(a));
          // The min keeps substr from throwing when the input ends before the pattern.
          const std::string pattern = in.substr(std::min(a + 1, n), len);
          const int count = at(a + 1 + len);
          std::string glyphs;
          for (char c : pattern) Glyph(uint8_t(c), glyphs);
          for (int k = 0; k < count; ++k) out += glyphs;
          // The length is in the data, so i is set again: with a length of 3 the count lies at a +
          // 4.
          i = a + 1 + len;
          break;
        }
        default: break;  // fills, and ^V with no command
      }
      continue;
    }
    switch (b) {
      case '\r':
      case '\n':
      case '\b':
      case '\t':
      case 7: out += char(b); break;
      default: Glyph(b, out); break;
    }
  }
  return out;
}

}  // namespace vantra::bench
