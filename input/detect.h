// DetectTerminal: the probe for the caller's emulation.
#pragma once

#include <cstdint>

namespace vantra {

// 0 none, 1 ANSI, 2 AVATAR.
int16_t DetectTerminal();

}  // namespace vantra
