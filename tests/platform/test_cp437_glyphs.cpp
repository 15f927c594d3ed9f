// The CP437 glyph table: every byte is one printable code point, and the
// reverse lookup finds each byte again.
#include "fixture.h"
#include "platform/cp437_glyphs.h"

namespace vantra::test {
namespace {

// The single code point of a UTF-8 glyph, or -1 when it is not exactly one
// well-formed code point.
long DecodeOne(std::string_view s) {
  if (s.empty()) return -1;
  const auto b = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  std::size_t n = b(0) < 0x80 ? 1 : (b(0) & 0xE0) == 0xC0 ? 2 : (b(0) & 0xF0) == 0xE0 ? 3 : 0;
  if (n == 0 || s.size() != n) return -1;
  long cp = n == 1 ? b(0) : n == 2 ? (b(0) & 0x1F) : (b(0) & 0x0F);
  for (std::size_t i = 1; i < n; ++i) {
    if ((b(i) & 0xC0) != 0x80) return -1;
    cp = (cp << 6) | (b(i) & 0x3F);
  }
  return cp;
}

TEST(Cp437, EveryByteIsOnePrintableCodePoint) {
  for (int byte = 0; byte < 256; ++byte) {
    const long cp = DecodeOne(Cp437GlyphUtf8(uint8_t(byte)));
    ASSERT_GE(cp, 0x20) << "byte " << byte;
    EXPECT_FALSE(cp == 0x7F || (cp >= 0x80 && cp < 0xA0)) << "control glyph for byte " << byte;
  }
}

TEST(Cp437, KnownGlyphs) {
  struct Case {
    uint8_t byte;
    const char* glyph;
  } cases[] = {{0, " "},   {1, "☺"},   {7, "•"},   {13, "♪"},      {27, "←"},  {31, "▼"},
               {65, "A"},  {127, "⌂"}, {128, "Ç"}, {158, "₧"},     {176, "░"}, {179, "│"},
               {196, "─"}, {201, "╔"}, {219, "█"}, {224, "α"},     {227, "π"}, {239, "∩"},
               {249, "∙"}, {250, "·"}, {254, "■"}, {255, "\u00a0"}};
  for (const auto& c : cases) EXPECT_EQ(Cp437GlyphUtf8(c.byte), c.glyph) << int(c.byte);
}

TEST(Cp437, ReverseLookupFindsEveryByte) {
  for (int byte = 1; byte < 256; ++byte) {
    const long cp = DecodeOne(Cp437GlyphUtf8(uint8_t(byte)));
    EXPECT_EQ(Cp437FromUnicode(uint32_t(cp)), byte) << "byte " << byte;
  }
  EXPECT_EQ(Cp437FromUnicode(0x20), 0x20);  // a blank is the space, not byte 0
  EXPECT_EQ(Cp437FromUnicode(0x0D), 0x0D);  // ASCII controls are themselves
  EXPECT_EQ(Cp437FromUnicode(0x4E00), -1);
  EXPECT_EQ(Cp437FromUnicode(0x20AC), -1);  // no euro sign in this code page
}

}  // namespace
}  // namespace vantra::test
