// Code page 437 glyph table: the byte to Unicode mapping of the PC's
// character generator, with the graphic symbols for 1..31 and 127.
#include "platform/cp437_glyphs.h"

#include <algorithm>
#include <array>
#include <utility>

namespace vantra {

namespace {

// Code points of the bytes 0..31, 127 and 128..255; 32..126 are ASCII.
constexpr uint16_t kLow[32] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,  // 00
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,  // 08
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,  // 10
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,  // 18
};
constexpr uint16_t kDel = 0x2302;
// Indexed by byte - 128: byte 0xE1 is entry 97, U+00DF. Every entry fits in 16 bits, so no glyph
// needs more than three bytes of UTF-8.
constexpr uint16_t kHigh[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 88
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  // 98
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // A8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // B8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // C8
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // D8
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // E0
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  // E8
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // F0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  // F8
};

// Expects 0..255 and does not check it; a value outside that range would index past a table.
uint32_t CodePointOf(int byte) {
  if (byte < 32) return kLow[byte];
  if (byte < 127) return uint32_t(byte);
  if (byte == 127) return kDel;
  return kHigh[byte - 128];
}

// The length travels in size, so readers need not look for a terminator; at most three of the four
// chars are filled.
struct Glyph {
  char text[4];
  uint8_t size;
};

// Built once, on the first call, and kept for the life of the program, which is what lets
// Cp437GlyphUtf8 hand out views into it.
const std::array<Glyph, 256>& Glyphs() {
  static const std::array<Glyph, 256> table = [] {
    std::array<Glyph, 256> t{};
    for (int b = 0; b < 256; ++b) {
      uint32_t cp = CodePointOf(b);
      Glyph& g = t[size_t(b)];
      // Byte 0 comes through here too: its code point is U+0020, so it is stored as a space and
      // not as NUL.
      if (cp < 0x80) {
        g.text[0] = char(cp);
        g.size = 1;
      } else if (cp < 0x800) {
        // Byte 0x82 is U+00E9: 0xC0 | 3 and 0x80 | 0x29 give C3 A9.
        g.text[0] = char(0xC0 | (cp >> 6));
        g.text[1] = char(0x80 | (cp & 0x3F));
        g.size = 2;
      } else {
        // Byte 0xDB is U+2588: the three parts 2, 0x16 and 0x08 give E2 96 88.
        g.text[0] = char(0xE0 | (cp >> 12));
        g.text[1] = char(0x80 | ((cp >> 6) & 0x3F));
        g.text[2] = char(0x80 | (cp & 0x3F));
        g.size = 3;
      }
    }
    return t;
  }();
  return table;
}

// (code point, byte) for the bytes outside printable ASCII, sorted.
const std::array<std::pair<uint32_t, uint8_t>, 161>& Reverse() {
  static const std::array<std::pair<uint32_t, uint8_t>, 161> table = [] {
    std::array<std::pair<uint32_t, uint8_t>, 161> t{};
    size_t n = 0;
    for (int b = 0; b < 256; ++b) {
      // Leaves out the 95 bytes 32..126, and 256 - 95 = 161 is the array's size; widening the loop
      // without the size would write past its end.
      if (b >= 32 && b < 127) continue;
      t[n++] = {CodePointOf(b), uint8_t(b)};
    }
    // Pairs order by code point first, the order the binary search in Cp437ByteOf depends on.
    std::sort(t.begin(), t.end());
    return t;
  }();
  return table;
}

// Cp437Ascii's table, 32 bytes a line.
constexpr char kAscii[257] =
    " oO******o******><|!PS-|^v><L-^v"   // 00
    " !\"#$%&'()*+,-./0123456789:;<=>?"  // 20
    "@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_"  // 40
    "`abcdefghijklmnopqrstuvwxyz{|}~^"   // 60
    "CueaaaaceeeiiiAAEaAooouuyOUcLYPf"   // 80
    "aiounNao?--%%!<>.:#|++++++|+++++"   // A0
    "++++-++++++++-+++++++++++++#####"   // C0
    "aBGpSsutFOOd8fen=+><||/~o..vn2# ";  // E0

}  // namespace

char Cp437Ascii(uint8_t byte) {
  return kAscii[byte];
}

std::string_view Cp437GlyphUtf8(uint8_t byte) {
  const Glyph& g = Glyphs()[byte];
  return std::string_view(g.text, g.size);
}

int Cp437ByteOf(uint32_t code_point) {
  // Answered here because Reverse() lacks these bytes; a space would otherwise find byte 0.
  if (code_point >= 32 && code_point < 127) return int(code_point);
  if (code_point < 0x80) return -1;
  // Byte 0's blank is U+0020 and is reached as ASCII; 255 is U+00A0.
  const auto& t = Reverse();
  // Paired with byte 0, the lowest second value, the search cannot skip past a matching entry:
  // U+2588 lands on {0x2588, 0xDB} and gives 219.
  auto it = std::lower_bound(t.begin(), t.end(), std::make_pair(code_point, uint8_t(0)));
  if (it == t.end() || it->first != code_point) return -1;
  return it->second;
}

int Cp437FromUnicode(uint32_t code_point) {
  // Must come before the lookup, which turns control codes into -1.
  if (code_point < 0x80) return int(code_point);
  return Cp437ByteOf(code_point);
}

}  // namespace vantra
