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

// True when all eight bytes are printable ASCII (0x20 to 0x7E), which a
// UTF-8 terminal takes as they are. With the top bits clear no sum below
// carries into the next byte.
inline bool AllPrintable(uint64_t x) {
  constexpr uint64_t kOnes = 0x0101010101010101ull, kTops = 0x8080808080808080ull;
  return (x & kTops) == 0 && ((x + 0x60 * kOnes) & kTops) == kTops && ((x + kOnes) & kTops) == 0;
}

}  // namespace

void Utf8Encoder::Append(const uint8_t* bytes, std::size_t n, std::string& out) {
  if (n == 0) return;
  const std::array<uint64_t, 256>& table = TextTable();
  // Room for the worst case once (a glyph is at most three bytes, all else
  // one; +1 as every text entry copies four), written through a pointer
  // and cut to what was written at the end.
  const std::size_t at = out.size();
  out.resize(at + 3 * n + 1);
  char* p = out.data() + at;
  // The state in a local: the writes through `p` could alias a member.
  State state = state_;
  std::size_t i = 0;
  while (i < n) {
    const uint8_t b = bytes[i];
    switch (state) {
      case State::kText:
        // The run up to the next ESC in one tight loop: eight bytes of
        // printable ASCII at a time as they are, any other byte through the
        // table (four bytes written, its size kept).
        while (i < n) {
          if (i + 8 <= n) {
            uint64_t x;
            std::memcpy(&x, bytes + i, 8);
            if (AllPrintable(x)) {
              std::memcpy(p, &x, 8);
              p += 8;
              i += 8;
              continue;
            }
          }
          const std::size_t stop = std::min(n, i + 8);
          for (; i < stop && bytes[i] != kEscape; ++i) {
            const uint64_t e = table[bytes[i]];
            const uint32_t glyph = uint32_t(e);
            std::memcpy(p, &glyph, 4);
            p += e >> 32;
          }
          if (i < stop) break;  // an ESC
        }
        if (i < n) {
          *p++ = char(kEscape);
          state = State::kEscape;
          ++i;
        }
        continue;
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
  out.resize(std::size_t(p - out.data()));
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
