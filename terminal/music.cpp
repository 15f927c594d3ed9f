// ANSI music to the caller.
//
// Music goes out as ESC "[MF", the tune, ^N; the local interpreter plays it
// on the speaker before the ^N leaves, so the caller's terminal starts when
// the local tune is over. (The probe for the caller's emulation waits for
// its answer in the input round: input/detect.cpp.)
//
// A caller on a UTF-8 terminal gets no music: such a terminal is VT-style,
// plays none, takes ESC[M as Delete Line and prints the notes. The local
// side plays the tune all the same, so the sysop's screen and speaker do
// not depend on the caller's terminal. An AVATAR caller is CP437 whatever
// the setting and gets the music.
#include "terminal/music.h"

#include <cstddef>
#include <cstdint>

#include "platform/platform.h"
#include "session/door_state.h"
#include "terminal/driver.h"
#include "terminal/send_text.h"

namespace vantra {

void PlayAnsiMusic(const std::string& music) {
  if (Door.GraphicsMode == kGraphicsPlain) return;
  const std::string codes = "\x1b[MF" + music + "\x0e";
  if (Door.ComPort == 0 || Door.CallerCharset != kCharsetUtf8 ||
      Door.GraphicsMode != kGraphicsAnsi) {
    SendText(codes);
    return;
  }
  // The local interpreter alone; it takes the bytes in stretches.
  const auto* bytes = reinterpret_cast<const uint8_t*>(codes.data());
  for (std::size_t done = 0; done < codes.size();) {
    const std::size_t n = AnsiAvatarDriverBytes(bytes + done, codes.size() - done);
    done += n == 0 ? 1 : n;
  }
  CurrentPlatform().Present();
}

}  // namespace vantra
