// TCP connections the kit makes itself: connecting back to a port the BBS
// offers, or waiting on a port for one caller.
#pragma once

#include <string>

namespace vantra {

// A connected socket, or -1 with `error` set. Gives up after 10 seconds.
int ConnectTcp(const std::string& host, const std::string& port, std::string& error);

// Listens on host:port (the loopback address when host is empty), takes the
// first connection and closes the listening socket. Waits until a caller
// comes or the platform reports a hang-up. -1 with `error` set on failure.
int AcceptOneTcp(const std::string& host, const std::string& port, std::string& error);

}  // namespace vantra
