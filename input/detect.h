// DetectTerminal: the probe for the caller's emulation.
#pragma once

#include <cstdint>

namespace vantra {

// The caller's emulation in GraphicsMode's values (session/door_state.h):
// kGraphicsAnsi, kGraphicsAvatar, or kGraphicsPlain when the terminal gave
// no answer the probe knows. GraphicsMode itself is left alone.
int16_t DetectTerminal();

}  // namespace vantra
