// The caller's character set and terminal: what the kit is told, and what
// the session takes from it.
#include "terminal/charset.h"

#include "platform/platform.h"
#include "session/door_state.h"

namespace vantra {

void ApplyCallerCharset() {
  CurrentPlatform().ComSetUtf8(
      Door.CallerCharset == kCharsetUtf8 &&
      (Door.GraphicsMode == kGraphicsPlain || Door.GraphicsMode == kGraphicsAnsi));
}

void NoteCallerTerminal() {
  CurrentPlatform().ComCallerTerminal(Door.TerminalColumns, Door.TerminalRows, Door.TerminalName);
}

}  // namespace vantra
