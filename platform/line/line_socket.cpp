// Making the TCP connection for a telnet line. Both ways use descriptors
// closed on exec, so the sysop's shell never holds the caller's
// connection, and Nagle's delay off: the door already hands over one whole
// output call at a time.
#include "platform/line/line_socket.h"

#include <errno.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/line/line_stream.h"
#include "platform/system/posix_signals.h"

namespace vantra {

namespace {

constexpr int kConnectTimeoutMs = 10000;

// The list may mix IPv4 and IPv6 addresses, which the callers try in order. A non-null result
// belongs to the caller, who must release it with freeaddrinfo.
addrinfo* Resolve(const std::string& host, const std::string& port, bool passive,
                  std::string& error) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  if (passive) hints.ai_flags = AI_PASSIVE;
  addrinfo* list = nullptr;
  int rc = getaddrinfo(host.c_str(), port.c_str(), &hints, &list);
  if (rc != 0) {
    error = host + ":" + port + ": " + gai_strerror(rc);
    return nullptr;
  }
  return list;
}

void NoDelay(int fd) {
  int one = 1;
  setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
}

}  // namespace

int ConnectTcp(const std::string& host, const std::string& port, std::string& error) {
  addrinfo* list = Resolve(host, port, false, error);
  if (!list) return -1;
  // One deadline covers all addresses: if the first uses 9 seconds, the rest share the last one.
  // The clock starts once the name is resolved.
  int64_t deadline = MonotonicMs() + kConnectTimeoutMs;
  int fd = -1;
  error = "cannot connect to " + host + ":" + port;
  for (addrinfo* a = list; a && fd < 0; a = a->ai_next) {
    // Non-blocking, so connect returns at once with EINPROGRESS and the poll below can bound the
    // wait. The socket is returned still in that mode, unlike one from AcceptOneTcp.
    int s = socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a->ai_protocol);
    if (s < 0) continue;
    int rc = connect(s, a->ai_addr, a->ai_addrlen);
    int err = rc == 0 ? 0 : errno;
    if (err == EINPROGRESS) {
      pollfd p{s, POLLOUT, 0};
      int left;
      // The time left is worked out anew after each interrupted poll, so signals cannot stretch
      // the deadline.
      while ((left = int(deadline - MonotonicMs())) > 0) {
        int r = poll(&p, 1, left);
        if (r >= 0 || errno != EINTR) break;
      }
      socklen_t len = sizeof err;
      // Stands unless poll reported an event; then SO_ERROR replaces it with the real outcome, 0
      // meaning connected.
      err = ETIMEDOUT;
      if (p.revents) getsockopt(s, SOL_SOCKET, SO_ERROR, &err, &len);
    }
    if (err == 0) {
      fd = s;
    } else {
      // Each failed address overwrites the message, so the last one tried is reported. The text
      // may also be set on success; callers must go by the descriptor.
      error = "cannot connect to " + host + ":" + port + ": " + strerror(err);
      close(s);
    }
  }
  freeaddrinfo(list);
  if (fd >= 0) NoDelay(fd);
  return fd;
}

int AcceptOneTcp(const std::string& host, const std::string& port, std::string& error) {
  std::string where = host.empty() ? "127.0.0.1" : host;
  addrinfo* list = Resolve(where, port, true, error);
  if (!list) return -1;
  int listener = -1;
  error = "cannot listen on " + where + ":" + port;
  for (addrinfo* a = list; a && listener < 0; a = a->ai_next) {
    int s = socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
    if (s < 0) continue;
    int one = 1;
    // Lets the port be bound again while connections from an earlier run linger in TIME_WAIT.
    setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    if (bind(s, a->ai_addr, a->ai_addrlen) == 0 && listen(s, 1) == 0) {
      listener = s;
    } else {
      error = "cannot listen on " + where + ":" + port + ": " + strerror(errno);
      close(s);
    }
  }
  freeaddrinfo(list);
  if (listener < 0) return -1;

  int fd = -1;
  while (fd < 0) {
    pollfd p{listener, POLLIN, 0};
    // Waiting in slices of 250 ms brings the loop round to the hang-up check below even when no
    // caller comes.
    int r = poll(&p, 1, 250);
    if (r > 0) {
      fd = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
      // These three errors concern one attempt, such as a caller who left before being accepted,
      // so the wait goes on. Others end it.
      if (fd < 0 && errno != EINTR && errno != EAGAIN && errno != ECONNABORTED) {
        error = "cannot accept a caller on " + where + ":" + port + ": " + strerror(errno);
        break;
      }
    } else if (r < 0 && errno != EINTR) {
      error = "cannot wait for a caller on " + where + ":" + port + ": " + strerror(errno);
      break;
    }
    // A caller accepted in this same round is kept even if a hang-up was signalled meanwhile.
    if (fd < 0 && HangupSignalled()) {
      error = "no caller came on " + where + ":" + port;
      break;
    }
  }
  // Reached on success and failure alike. The accepted connection has its own descriptor and
  // outlives the listener.
  close(listener);
  if (fd >= 0) NoDelay(fd);
  return fd;
}

}  // namespace vantra
