// ChangeColor: colours for both sides in the caller's emulation.
#pragma once

#include <cstdint>

namespace vantra {

void ChangeColor(int16_t foreground, int16_t background);

}  // namespace vantra
