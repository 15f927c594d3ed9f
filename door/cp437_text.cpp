// UTF-8 to CP437 by the glyph table the console draws with, so a character
// goes out as the byte whose glyph the sysop's screen shows for it.
#include "door/cp437_text.h"

#include <cstdint>

#include "platform/cp437_glyphs.h"

namespace vantra {

namespace {

// The length of the well-formed UTF-8 character at text[i] and its code
// point; 0 when none begins there.
size_t Utf8At(std::string_view text, size_t i, uint32_t& code) {
  const uint8_t lead = uint8_t(text[i]);
  size_t n;
  uint32_t min;
  if (lead >= 0xC2 && lead <= 0xDF) {
    n = 2, code = lead & 0x1F, min = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    n = 3, code = lead & 0x0F, min = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    n = 4, code = lead & 0x07, min = 0x10000;
  } else {
    return 0;
  }
  if (i + n > text.size()) return 0;
  for (size_t k = 1; k < n; ++k) {
    const uint8_t b = uint8_t(text[i + k]);
    if ((b & 0xC0) != 0x80) return 0;
    code = code << 6 | (b & 0x3F);
  }
  if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
  return n;
}

}  // namespace

std::string Utf8ToCp437(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    uint32_t code = 0;
    const size_t n = uint8_t(text[i]) >= 0x80 ? Utf8At(text, i, code) : 0;
    if (n == 0) {
      out += text[i++];
      continue;
    }
    const int byte = Cp437ByteOf(code);
    out += byte < 0 ? '?' : char(uint8_t(byte));
    i += n;
  }
  return out;
}

}  // namespace vantra
