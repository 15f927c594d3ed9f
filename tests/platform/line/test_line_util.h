// Helpers for the line tests: the test plays the caller on the other end
// of a descriptor and reads what the door's kit sent within a short time.
#pragma once

#include <poll.h>
#include <sys/socket.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/line/line_open.h"

namespace vantra::test {

// Everything that arrives on fd until it has been quiet for quiet_ms.
inline std::string ReadQuiet(int fd, int quiet_ms = 50) {
  std::string got;
  for (;;) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, quiet_ms) <= 0 || !(p.revents & POLLIN)) return got;
    char buf[4096];
    ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) return got;
    got.append(buf, size_t(n));
  }
}

// Exactly n bytes from fd, or fewer when none come for timeout_ms.
inline std::string ReadCount(int fd, size_t n, int timeout_ms = 2000) {
  std::string got;
  while (got.size() < n) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, timeout_ms) <= 0 || !(p.revents & POLLIN)) break;
    char buf[4096];
    ssize_t r = read(fd, buf, std::min(sizeof buf, n - got.size()));
    if (r <= 0) break;
    got.append(buf, size_t(r));
  }
  return got;
}

inline void WriteAll(int fd, const std::string& s) {
  size_t off = 0;
  while (off < s.size()) {
    ssize_t n = write(fd, s.data() + off, s.size() - off);
    if (n <= 0) return;
    off += size_t(n);
  }
}

// What the kit receives, until `n` bytes have come or nothing has come for
// timeout_ms (the kit is asked in short rounds, as the door's input loop
// would, with a poll on its descriptor in between).
inline std::string KitRead(LineKit& kit, size_t n, int timeout_ms = 2000) {
  std::string got;
  int idle = 0;
  while (got.size() < n) {
    if (kit.CharsWaiting() > 0) {
      got.push_back(char(kit.ReadChar()));
      idle = 0;
      continue;
    }
    int fd = kit.PollFd();
    if (fd < 0 || idle >= timeout_ms) break;
    pollfd p{fd, POLLIN, 0};
    poll(&p, 1, 10);
    idle += 10;
  }
  return got;
}

// A Unix socket pair whose door end is handed to the kit as fd:N (a telnet
// line). Null with `error` set when it did not open.
inline std::unique_ptr<LineKit> OpenTelnetPair(int& peer, int& door, std::string& error) {
  int sv[2];
  if (socketpair(AF_UNIX, SOCK_STREAM, 0, sv) != 0) {
    error = "no socket pair";
    return nullptr;
  }
  peer = sv[0];
  door = sv[1];
  setenv("VANTRA_COM1", ("fd:" + std::to_string(door)).c_str(), 1);
  return OpenLine(1, 8, 0, 38400, 3, error);
}

// What the telnet line offers first: WILL ECHO, WILL SGA, WILL BINARY,
// DO BINARY, DO NAWS, DO TERMINAL-TYPE.
inline const std::string kOffer("\xff\xfb\x01\xff\xfb\x03\xff\xfb\x00\xff\xfd\x00\xff\xfd\x1f\xff\xfd\x18", 18);

// The kit's settings cleared, so a test sees only what it sets.
inline void ClearLineSettings() {
  for (const char* name :
       {"VANTRA_LINE", "VANTRA_COM1", "VANTRA_COM2", "VANTRA_COM3", "VANTRA_COM4", "VANTRA_COM5"}) {
    unsetenv(name);
  }
  SetDoor32Handle(0, -1);
}

}  // namespace vantra::test
