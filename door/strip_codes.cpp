// The codes taken out of a door's bytes; the AVATAR argument counts are
// the interpreter's.
#include "door/strip_codes.h"

#include <cstdint>

#include "terminal/driver.h"

namespace vantra {

std::string StripCodes(std::string_view bytes) {
  std::string out;
  const size_t n = bytes.size();
  for (size_t i = 0; i < n;) {
    const uint8_t b = uint8_t(bytes[i]);
    if (b == 27) {
      if (i + 1 < n && bytes[i + 1] == '[') {
        size_t j = i + 2;
        while (j < n && !(uint8_t(bytes[j]) >= 0x40 && uint8_t(bytes[j]) <= 0x7E)) ++j;
        // ESC [ M (or ESC [ N, ESC [ MF ...) opens a music string up to ^N.
        if (j < n && j == i + 2 && (bytes[j] == 'M' || bytes[j] == 'N')) {
          size_t end = bytes.find('\x0e', j);
          i = end == std::string_view::npos ? n : end + 1;
        } else {
          i = j + 1;
        }
      } else {
        i += 2;
      }
      continue;
    }
    if (b == 22 && i + 1 < n) {
      const int command = uint8_t(bytes[i + 1]);
      if (command == 25) {  // ^V^Y length pattern count
        const size_t length = i + 2 < n ? uint8_t(bytes[i + 2]) : 0;
        i += 3 + length + 1;
      } else {
        i += 2 + size_t(AvatarArgumentCount(command));
      }
      continue;
    }
    if (b == 25 && i + 2 < n) {  // ^Y character count
      out.append(uint8_t(bytes[i + 2]), bytes[i + 1]);
      i += 3;
      continue;
    }
    if (b != 12 && b != 7) out += char(b);
    ++i;
  }
  return out;
}

}  // namespace vantra
