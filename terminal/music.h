// ANSI music to the caller.
#pragma once

#include <cstdint>
#include <string>

namespace vantra {

void PlayAnsiMusic(const std::string& music);

}  // namespace vantra
