// CP437 <-> UTF-8 for a caller's terminal: the escape-aware encoder and the
// strict decoder of utf8_codec.h.
#include "platform/utf8_codec.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string_view>

#include "platform/cp437_glyphs.h"

namespace vantra {

namespace {

constexpr uint8_t kEscape = 27, kMusicEnd = 14;

// What a byte is to the text state of the encoder.
enum Kind : uint8_t { kCopy, kGlyph, kEsc };

constexpr std::array<uint8_t, 256> MakeKinds() {
  std::array<uint8_t, 256> k{};
  for (int b = 0; b < 256; ++b) k[size_t(b)] = (b >= 32 && b < 127) ? kCopy : kGlyph;
  for (int b : {7, 8, 9, 10, 12, 13}) k[size_t(b)] = kCopy;  // what the terminal acts on
  k[kEscape] = kEsc;
  return k;
}
constexpr std::array<uint8_t, 256> kKinds = MakeKinds();

// What a byte becomes in the text state: itself, or its glyph's UTF-8, as
// the four bytes of the low half in memory order, and how many of them
// count in the high half: one load per byte.
const std::array<uint64_t, 256>& TextTable() {
  static const std::array<uint64_t, 256> table = [] {
    std::array<uint64_t, 256> t{};
    for (int b = 0; b < 256; ++b) {
      char bytes[4] = {char(b), 0, 0, 0};
      uint64_t size = 1;
      if (kKinds[size_t(b)] == kGlyph) {
        const std::string_view g = Cp437GlyphUtf8(uint8_t(b));
        size = g.size();
        std::memcpy(bytes, g.data(), g.size());
      }
      uint32_t low = 0;
      std::memcpy(&low, bytes, 4);
      t[size_t(b)] = low | (size << 32);
    }
    return t;
  }();
  return table;
}

// Between an ESC at `esc` and the 'M' at `m` only "[" and parameter or
// intermediate bytes: the sequence is a tune's start.
bool OpensTune(const uint8_t* bytes, std::size_t esc, std::size_t m) {
  if (esc + 1 >= m || bytes[esc + 1] != '[') return false;
  for (std::size_t k = esc + 2; k < m; ++k)
    if (bytes[k] < 0x20 || bytes[k] >= 0x40) return false;
  return true;
}

}  // namespace

void Utf8Encoder::Append(const uint8_t* bytes, std::size_t n, std::string& out) {
  if (n == 0) return;
  // Room for the worst case once, cut to what was written.
  const std::size_t at = out.size();
  out.resize(at + Room(n));
  out.resize(at + Write(bytes, n, out.data() + at));
}

// Written through a pointer: +1 in the room as every text entry copies four
// bytes.
std::size_t Utf8Encoder::Write(const uint8_t* bytes, std::size_t n, char* out) {
  const std::array<uint64_t, 256>& table = TextTable();
  char* p = out;
  // The state in a local: the writes through `p` could alias a member.
  State state = state_;
  std::size_t i = 0;
  while (i < n) {
    const uint8_t b = bytes[i];
    switch (state) {
      case State::kText: {
        // Every byte of an escape sequence other than a tune's text is
        // one the table leaves as it is (ESC, '[', parameters and final
        // bytes are all below 0x80 and drawn by nobody), so the text and
        // the sequences in it go through the table in one tight loop; the
        // last ESC is kept, and only an 'M' asks whether it ends a tune's
        // start (ESC [, parameters, M), after which the tune's text goes
        // as it is.
        std::size_t esc = n;  // none yet
        for (; i < n; ++i) {
          const uint8_t c = bytes[i];
          const uint64_t e = table[c];
          const uint32_t glyph = uint32_t(e);
          std::memcpy(p, &glyph, 4);
          p += e >> 32;
          esc = c == kEscape ? i : esc;
          if (c == 'M' && esc < i && OpensTune(bytes, esc, i)) {
            state = State::kMusic;
            ++i;
            break;
          }
        }
        // A sequence the end cuts goes on in the next call.
        if (state == State::kText && esc < n) {
          if (esc + 1 == n) {
            state = State::kEscape;
          } else if (bytes[esc + 1] == '[' &&
                     std::all_of(bytes + esc + 2, bytes + n, [](uint8_t c) { return c >= 0x20 && c < 0x40; })) {
            state = State::kCsi;
          }
        }
        continue;
      }
      case State::kEscape:
        if (b == '[') {
          state = State::kCsi;
        } else if (b >= 0x20 && b < 0x7F) {
          state = State::kText;  // a two-byte escape (ESC 7, ESC c)
        } else {
          state = State::kText;  // not an escape after all: the byte is text
          continue;
        }
        *p++ = char(b);
        ++i;
        continue;
      case State::kCsi:
        if (b >= 0x20 && b < 0x40) {
          // Parameters and intermediates, as a run.
          for (; i < n && bytes[i] >= 0x20 && bytes[i] < 0x40; ++i) *p++ = char(bytes[i]);
          continue;
        } else if (b >= 0x40 && b < 0x7F) {
          *p++ = char(b);
          state = b == 'M' ? State::kMusic : State::kText;
        } else {
          state = State::kText;  // a sequence broken off: the byte is text
          continue;
        }
        ++i;
        continue;
      case State::kMusic: {
        std::size_t run = i;
        while (run < n && bytes[run] != kMusicEnd) ++run;
        if (run < n) {
          ++run;  // the ^N ends the tune and goes with it
          state = State::kText;
        }
        std::memcpy(p, bytes + i, run - i);
        p += run - i;
        i = run;
        continue;
      }
    }
  }
  state_ = state;
  return std::size_t(p - out);
}

char Utf8Decoder::KeyOf(uint32_t code_point) {
  const int byte = Cp437ByteOf(code_point);
  // Printable ASCII never comes here (it is a byte of its own); a glyph
  // that sits on a control byte is no key.
  if (byte < 32 || byte == 127) return '?';
  return char(uint8_t(byte));
}

void Utf8Decoder::Append(const uint8_t* bytes, std::size_t n, std::string& out) {
  for (std::size_t i = 0; i < n; ++i) {
    const uint8_t b = bytes[i];
    if (need_ > 0) {
      if (b >= low_ && b <= high_) {
        code_point_ = (code_point_ << 6) | (b & 0x3F);
        low_ = 0x80;
        high_ = 0xBF;
        if (--need_ == 0) out.push_back(KeyOf(code_point_));
        continue;
      }
      need_ = 0;  // cut short: the begun character is dropped, b starts afresh
    }
    low_ = 0x80;
    high_ = 0xBF;
    if (b < 0x80) {
      out.push_back(char(b));
    } else if (b >= 0xC2 && b <= 0xDF) {
      code_point_ = b & 0x1F;
      need_ = 1;
    } else if (b >= 0xE0 && b <= 0xEF) {
      code_point_ = b & 0x0F;
      need_ = 2;
      // E0 needs A0.. (no overlong form), ED ..9F (no surrogate).
      if (b == 0xE0) low_ = 0xA0;
      if (b == 0xED) high_ = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
      code_point_ = b & 0x07;
      need_ = 3;
      // F0 needs 90.. (no overlong form), F4 ..8F (nothing past U+10FFFF).
      if (b == 0xF0) low_ = 0x90;
      if (b == 0xF4) high_ = 0x8F;
    }
    // 80..C1 and F5..FF begin nothing: dropped.
  }
}

}  // namespace vantra
