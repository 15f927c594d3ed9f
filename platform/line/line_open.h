// Opening the caller's line: which LineKit a port means, from the line
// settings (VANTRA_COM<n>, VANTRA_LINE) and a DOOR32.SYS handle.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/line/line.h"

namespace vantra {

// Opens the line for a port as the kit's settings say (environment
// variables VANTRA_COM<n>, VANTRA_LINE; DOOR32.SYS handle via
// SetDoor32Handle). nullptr when the port cannot be driven; `error` says why.
std::unique_ptr<LineKit> OpenLine(int16_t port, int16_t data_bits, int16_t parity, int32_t baud,
                                  int16_t flow, std::string& error);

// The line named by DOOR32.SYS: comm type (1 serial, 2 telnet) and handle.
void SetDoor32Handle(int comm_type, int handle);

// True when the settings say the caller is on standard input/output, so the
// platform must not take the terminal for the sysop's console.
bool LineSettingsUseStdio();

}  // namespace vantra
