// ANSI music to the caller.
//
// Music goes out as ESC "[MF", the tune, ^N; the local interpreter plays it
// on the speaker before the ^N leaves, so the caller's terminal starts when
// the local tune is over. (The probe for the caller's emulation waits for
// its answer in the input round: input/detect.cpp.)
#include "terminal/music.h"

#include "session/door_state.h"
#include "terminal/send_text.h"

namespace vantra {

void PlayAnsiMusic(const std::string& music) {
  if (Door.GraphicsMode == kGraphicsPlain) return;
  SendText("\x1b[MF" + music + "\x0e");
}

}  // namespace vantra
