// Code page 437 for the library: the glyph of every byte as UTF-8 and the
// way back. The one table lives in the platform layer (the console draws
// cells with it and the key decoder reads it), so the library, the console
// and vxview can never disagree about a glyph. Every byte, the control
// bytes 1..31 and 127 included, has a printable glyph; 0 is a blank and 255
// the no-break space.
#include "terminal/cp437.h"

#include "platform/cp437_glyphs.h"

namespace vantra {

std::string_view Cp437Glyph(uint8_t byte) { return Cp437GlyphUtf8(byte); }

// ASCII, control codes included, is its own byte; every other code point is
// looked up among the glyphs (so U+263A gives 1 and U+2302 gives 127).
int Cp437FromUnicode(uint32_t code_point) {
  if (code_point < 0x80) return int(code_point);
  return Cp437ByteOf(code_point);
}

}  // namespace vantra
