// Code page 437 as the PC shows it: the glyph of every byte 0..255,
// 0..31 and 127 included, as UTF-8. No glyph is a control character.
#pragma once

#include <cstdint>
#include <string_view>

namespace vantra {

std::string_view Cp437Glyph(uint8_t byte);

// The CP437 byte of a Unicode code point, or -1 when it has none.
int Cp437FromUnicode(uint32_t code_point);

}  // namespace vantra
