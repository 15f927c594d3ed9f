// A serial line to the caller: a terminal device driven through termios,
// the port's own (a device the kit opens) or one the BBS handed over.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/line/line.h"

namespace vantra {

struct SerialParams {
  int16_t data_bits = 8;  // 5 to 8; anything else is 8
  int16_t parity = 0;     // 0 none, 1 odd, 2 even
  int32_t baud = 0;       // a rate the port has no setting for: speed left alone;
                          // 0: speed, data bits, parity and stop bits left alone
  int16_t flow = 0;       // bit 0 XON/XOFF, bit 1 RTS/CTS
};

// Opens the device at `path` (not as the controlling terminal) and sets it
// up. nullptr with `error` set when it cannot be opened or is no terminal.
std::unique_ptr<LineKit> OpenSerialDevice(const std::string& path, const SerialParams& params,
                                          std::string& error);

// Sets up a terminal descriptor the kit did not open; Close puts it back
// and leaves it open.
std::unique_ptr<LineKit> SerialLineOnFd(int fd, const SerialParams& params, std::string& error);

}  // namespace vantra
