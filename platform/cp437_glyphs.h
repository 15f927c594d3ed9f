// The glyphs of code page 437 as the PC's text mode draws them, in Unicode.
//
// Every byte 0..255 has a printable glyph here, the control bytes 0..31 and
// 127 included (0 and 255 are blanks), so a cell shown through this table
// can never reach a terminal as a control character. The library's own
// CP437 conversions are built on these two functions.
#pragma once

#include <cstdint>
#include <string_view>

namespace vantra {

// The UTF-8 text of the glyph of `byte`.
std::string_view Cp437GlyphUtf8(uint8_t byte);

// A printable ASCII stand-in for the glyph of `byte`, for a terminal that
// cannot show Unicode: frames as + - |, blocks and dark shades as #, the
// lighter shades as . and :, accented letters as their base letter. Printable
// ASCII is itself; 0 and 255 are blanks.
char Cp437Ascii(uint8_t byte);

// The byte whose glyph is `code_point`, or -1 when no byte has it.
// Printable ASCII maps to itself; a code point below 32 or 127 has no
// glyph of its own and gives -1.
int Cp437ByteOf(uint32_t code_point);

// As Cp437ByteOf, with every ASCII code point, controls included, its own
// byte (so U+263A gives 1 and U+2302 127, but U+000D is 13).
int Cp437FromUnicode(uint32_t code_point);

}  // namespace vantra
