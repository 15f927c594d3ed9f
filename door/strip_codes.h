// What a caller reads of the bytes a door sent: the text without the
// ANSI sequences, ANSI music and AVATAR codes around it. For tests that
// assert on words rather than on the exact bytes.
#pragma once

#include <string>
#include <string_view>

namespace vantra {

// ESC [ ... final, ESC and one byte, ESC [ M music up to its ^N, the AVATAR
// ^V commands with their arguments, ^L and BEL are taken out; AVATAR's
// ^Y repeat becomes the repeated characters. CR, LF and everything else
// stay as they are.
std::string StripCodes(std::string_view bytes);

}  // namespace vantra
