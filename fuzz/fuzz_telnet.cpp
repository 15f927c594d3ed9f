// The telnet line's input path, over a socket pair as a BBS hands over its
// caller. Input: pieces (a length byte, then that many bytes) the peer
// sends; after each piece the door reads everything there is.
//
// The receive buffer never holds more than its cap, the answers to the
// peer's negotiation stay within a fixed bound however many it sends, and
// a stream without IAC reaches the door as sent, except that the ENTER of
// a client not in binary (CR LF, CR NUL, a lone LF) is the CR alone.
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include "fuzz_support.h"
#include "platform/line/line_stream.h"
#include "platform/line/line_telnet.h"

using namespace vantra;

namespace {

std::string Drain(int fd) {
  std::string got;
  char buf[4096];
  for (;;) {
    ssize_t n = recv(fd, buf, sizeof buf, MSG_DONTWAIT);
    if (n <= 0) return got;
    got.append(buf, size_t(n));
  }
}

int Pending(int fd) {
  int n = 0;
  ioctl(fd, FIONREAD, &n);
  return n;
}

// What the door should get from a stream without IAC.
std::string WithoutEnterPadding(const std::string& s) {
  std::string out;
  bool after_cr = false;
  for (char c : s) {
    if (after_cr) {
      after_cr = false;
      if (c == '\n' || c == '\0') continue;
    }
    if (c == '\r') after_cr = true;
    out.push_back(c == '\n' ? '\r' : c);
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  int sv[2];
  if (socketpair(AF_UNIX, SOCK_STREAM, 0, sv) != 0) return 0;
  const int peer = sv[0], door = sv[1];
  std::string error;
  {
    auto kit = OpenTelnetLine(door, false, error);
    FUZZ_CHECK(kit != nullptr);
    size_t answers = Drain(peer).size();  // the offer
    std::string sent, got;
    fuzz::Input in{data, size};
    while (in.size > 0) {
      std::string piece = in.Take(in.Byte());
      sent += piece;
      size_t off = 0;
      while (off < piece.size()) {
        ssize_t n = send(peer, piece.data() + off, piece.size() - off, MSG_DONTWAIT);
        if (n > 0) off += size_t(n);
        // Read in the door's rounds until the socket is empty.
        for (int round = 0; round < 10000; ++round) {
          int16_t waiting = kit->CharsWaiting();
          FUZZ_CHECK(waiting >= 0 && size_t(waiting) <= StreamLine::kReceiveCap);
          while (kit->CharsWaiting() > 0) got.push_back(char(kit->ReadChar()));
          answers += Drain(peer).size();
          if (Pending(door) == 0) break;
        }
      }
    }
    FUZZ_CHECK(!kit->CarrierLost());
    // The offer (12 bytes) and at most one 3-byte answer per negotiation
    // the kit lets through.
    FUZZ_CHECK(answers <= 12 + 3 * 256 + 64);
    FUZZ_CHECK(got.size() <= sent.size());
    if (sent.find('\xff') == std::string::npos) FUZZ_CHECK(got == WithoutEnterPadding(sent));
    kit->Close();
  }
  close(peer);
  close(door);
  return 0;
}
