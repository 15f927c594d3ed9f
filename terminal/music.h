// ANSI music to the caller, and the probe for the caller's emulation.
#pragma once

#include <cstdint>
#include <string>

namespace vantra {

void PlayAnsiMusic(const std::string& music);
// 0 none, 1 ANSI, 2 AVATAR.
int16_t DetectTerminal();

}  // namespace vantra
