// The CP437 <-> UTF-8 engines a UTF-8 caller's line runs through: output
// as a UTF-8 terminal must get it (escape sequences and music untouched),
// input decoded to CP437 keys, both cut at every byte.
#include <gtest/gtest.h>

#include <string>

#include "platform/cp437_glyphs.h"
#include "platform/utf8_codec.h"

namespace vantra::test {
namespace {

using namespace std::string_literals;

std::string Encode(const std::string& in) {
  Utf8Encoder e;
  std::string out;
  e.Append(reinterpret_cast<const uint8_t*>(in.data()), in.size(), out);
  return out;
}

std::string Decode(const std::string& in) {
  Utf8Decoder d;
  std::string out;
  d.Append(reinterpret_cast<const uint8_t*>(in.data()), in.size(), out);
  return out;
}

// Every byte alone: the ones a terminal acts on are themselves, every other
// one (control glyphs included) its glyph, one code point each.
TEST(Utf8Encoder, EveryByteIsItselfOrItsGlyph) {
  for (int b = 0; b < 256; ++b) {
    if (b == 27) continue;  // opens a sequence
    const std::string in(1, char(b));
    const bool acted = b == 7 || b == 8 || b == 9 || b == 10 || b == 12 || b == 13;
    const std::string want = acted ? in : std::string(Cp437GlyphUtf8(uint8_t(b)));
    EXPECT_EQ(Encode(in), want) << "byte " << b;
  }
  EXPECT_EQ(Encode("\xda\xc4\xbf"), "┌─┐");
  EXPECT_EQ(Encode("\xda"), "\xe2\x94\x8c");
}

TEST(Utf8Encoder, EscapesAndMusicPassUnchanged) {
  struct Case {
    const char* name;
    std::string in, out;
  } cases[] = {
      {"colour and cursor", "\x1b[1;33;44m\xdb\x1b[10;5H\xb0", "\x1b[1;33;44m█\x1b[10;5H░"},
      {"private mode and two-byte escape",
       "\x1b[?25l\x1b"
       "7\xc9\x1b"
       "8",
       "\x1b[?25l\x1b"
       "7╔\x1b"
       "8"},
      // The tune's text is not text: letters, digits, < > # - and all.
      {"music", "\xb1\x1b[MFT120L8O3C#D-<E>\x0e\xb1", "▒\x1b[MFT120L8O3C#D-<E>\x0e▒"},
      // A ^N outside a tune is a glyph again.
      {"note glyph after music", "\x1b[MFC\x0e\x0e", "\x1b[MFC\x0e♫"},
      // ^Y and its arguments are drawn by an ANSI terminal: the detection
      // probe moves three columns on either kind of terminal.
      {"probe", "\x1b[30;40m\x19 \x14\x1b[6n", "\x1b[30;40m↓ ¶\x1b[6n"},
      {"AVATAR bytes are glyphs", "\x16\x01\x1e", "▬☺▲"},
      // A sequence broken off by a byte that cannot be in it: that byte is text.
      {"broken CSI", "\x1b[1\xdbX", "\x1b[1█X"},
      {"ESC then a high byte", "\x1b\xdb", "\x1b█"},
      {"line ends and bell", "a\r\n\b\t\f\a", "a\r\n\b\t\f\a"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Encode(c.in), c.out) << c.name;
    // Cut at every byte: the same bytes.
    for (size_t cut = 1; cut < c.in.size(); ++cut) {
      Utf8Encoder e;
      std::string out;
      e.Append(reinterpret_cast<const uint8_t*>(c.in.data()), cut, out);
      e.Append(reinterpret_cast<const uint8_t*>(c.in.data()) + cut, c.in.size() - cut, out);
      EXPECT_EQ(out, c.out) << c.name << " cut at " << cut;
    }
  }
}

TEST(Utf8Decoder, CharactersAreOneKeyEach) {
  struct Case {
    const char* name;
    std::string in, out;
  } cases[] = {
      {"ASCII and cursor keys", "ab\r\x1b[A", "ab\r\x1b[A"},
      {"two bytes", "\xc3\xa9\xc3\xbc", "\x82\x81"},            // é ü
      {"three bytes", "\xe2\x94\x8c\xe2\x96\x88", "\xda\xdb"},  // ┌ █
      {"no-break space", "\xc2\xa0", "\xff"},
      {"unmappable", "\xe2\x82\xac|\xf0\x9f\x98\x80|", "?|?|"},       // € and an emoji
      {"glyph of a control byte", "\xe2\x99\xa5\xe2\x98\xba", "??"},  // ♥ ☺ are no ^C ^A
      {"C1 control", "\xc2\x85", "?"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Decode(c.in), c.out) << c.name;
    for (size_t cut = 1; cut < c.in.size(); ++cut) {
      Utf8Decoder d;
      std::string out;
      d.Append(reinterpret_cast<const uint8_t*>(c.in.data()), cut, out);
      d.Append(reinterpret_cast<const uint8_t*>(c.in.data()) + cut, c.in.size() - cut, out);
      EXPECT_EQ(out, c.out) << c.name << " cut at " << cut;
    }
  }
}

// Byte by byte nothing of a character comes out before its last byte.
TEST(Utf8Decoder, NothingBeforeTheLastByte) {
  const std::string four = "\xf0\x9f\x98\x80";
  Utf8Decoder d;
  std::string out;
  for (size_t i = 0; i + 1 < four.size(); ++i) {
    d.Append(reinterpret_cast<const uint8_t*>(&four[i]), 1, out);
    EXPECT_EQ(out, "") << "after byte " << i;
  }
  d.Append(reinterpret_cast<const uint8_t*>(&four[3]), 1, out);
  EXPECT_EQ(out, "?");
}

TEST(Utf8Decoder, InvalidSequencesAreDroppedWhole) {
  struct Case {
    const char* name;
    std::string in, out;
  } cases[] = {
      {"stray continuation",
       "a\x80\xbf"
       "b",
       "ab"},
      {"cut short by ASCII",
       "\xc3"
       "a",
       "a"},
      {"cut short by a lead byte", "\xe2\x94\xc3\xa9", "\x82"},
      {"overlong two", "\xc0\xaf\xc1\x81", ""},
      {"overlong three",
       "\xe0\x80\xaf"
       "x",
       "x"},
      {"overlong four",
       "\xf0\x8f\xbf\xbf"
       "x",
       "x"},
      {"surrogate",
       "\xed\xa0\x80"
       "x",
       "x"},
      {"beyond U+10FFFF",
       "\xf4\x90\x80\x80\xf5\x80"
       "x",
       "x"},
      {"FE FF",
       "\xfe\xff"
       "x",
       "x"},
      {"cut then valid", "\xf0\x9f\xc3\xbc", "\x81"},
  };
  for (const auto& c : cases) EXPECT_EQ(Decode(c.in), c.out) << c.name;
}

}  // namespace
}  // namespace vantra::test
