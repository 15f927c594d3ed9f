// A line to the caller over a TCP (or any stream) socket, speaking telnet
// as a BBS does.
#pragma once

#include <memory>
#include <string>

#include "platform/line/line.h"

namespace vantra {

// `owned`: the kit made the connection itself (listen:, connect:), so Close
// ends it; a socket the BBS handed over is left open for the BBS.
std::unique_ptr<LineKit> OpenTelnetLine(int sock, bool owned, std::string& error);

}  // namespace vantra
