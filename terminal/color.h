// ChangeColor: colours for both sides in the caller's emulation.
#pragma once

#include <cstdint>
#include <string>

namespace vantra {

void ChangeColor(int16_t foreground, int16_t background);

// The code in the caller's emulation that sets a whole attribute outright
// (foreground, background and blink, whatever was in force before); ""
// for a plain-text caller. It is only built: the caller has it when it is
// sent.
std::string AttributeCode(uint8_t attr);

}  // namespace vantra
