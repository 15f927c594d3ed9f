// UTF-8 text written in a door's source as the CP437 bytes the line
// carries.
#pragma once

#include <string>
#include <string_view>

namespace vantra {

// Each UTF-8 character as its CP437 byte ("┌" is 218, "é" 130); a
// character CP437 has no glyph for becomes "?". A byte that does not begin
// a well-formed UTF-8 character (a CP437 byte written as "\xC4", say) is
// kept as it is, so text that already is CP437 comes through unchanged as
// long as it does not happen to read as UTF-8. ASCII and control bytes
// are unchanged.
std::string Utf8ToCp437(std::string_view text);

}  // namespace vantra
