#include "bench/loopback.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>

namespace vantra::bench {

namespace {
constexpr size_t kDropMax = 1 << 20;  // at most this much dropped a call
}  // namespace

LoopbackSink::LoopbackSink() {
  listen_fd_ = ListenLoopback(port_);
  if (listen_fd_ < 0) throw std::runtime_error("loopback listener");
  thread_ = std::thread([this] { Drain(); });
}

LoopbackSink::~LoopbackSink() {
  // Drain polls in 100 ms slices, so it sees the flag soon after. The join comes before the close
  // because Drain may still be polling the listener.
  stop_ = true;
  thread_.join();
  close(listen_fd_);
}

void LoopbackSink::Drain() {
  int fd = -1;
  while (!stop_ && fd < 0) {
    pollfd p{listen_fd_, POLLIN, 0};
    if (poll(&p, 1, 100) > 0) fd = accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
  }
  // The caller stands in for a remote machine: what arrives is counted and
  // dropped in the kernel (MSG_TRUNC: TCP discards it, copying nothing), so
  // the stand-in takes as little as it can of the processors the door runs on.
  std::unique_ptr<char[]> buf(new char[kDropMax]);  // never written: nothing is copied
  while (!stop_ && fd >= 0) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 100) <= 0) continue;
    ssize_t n = recv(fd, buf.get(), kDropMax, MSG_TRUNC | MSG_DONTWAIT);
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
    if (n <= 0) break;
    received_ += n;
  }
  if (fd >= 0) close(fd);
}

bool LoopbackSink::WaitFor(int64_t bytes, int ms) const {
  const int64_t end = MonotonicNs() + int64_t(ms) * 1000000;
  // Sleeps 1 ms between looks, so a wait can overrun its limit slightly.
  while (received_.load() < bytes) {
    if (MonotonicNs() > end) return false;
    usleep(1000);
  }
  return true;
}

int ListenLoopback(int& port) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // The zero port left in the address lets the kernel choose a free one; getsockname then reads it
  // back.
  socklen_t len = sizeof a;
  if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(fd, 1) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
    if (fd >= 0) close(fd);
    return -1;
  }
  port = ntohs(a.sin_port);
  return fd;
}

int AcceptWithin(int listen_fd, int ms) {
  pollfd p{listen_fd, POLLIN, 0};
  if (poll(&p, 1, ms) <= 0) return -1;
  return accept4(listen_fd, nullptr, nullptr, SOCK_CLOEXEC);
}

int ConnectLoopback(int port) {
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(uint16_t(port));
  if (fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) return fd;
  if (fd >= 0) close(fd);
  return -1;
}

long PeakRssKb(int pid) {
  FILE* f = std::fopen(("/proc/" + std::to_string(pid) + "/status").c_str(), "r");
  if (!f) return -1;
  char line[256];
  long kb = -1;
  while (std::fgets(line, sizeof line, f))
    if (std::sscanf(line, "VmHWM: %ld kB", &kb) == 1) break;
  std::fclose(f);
  return kb;
}

int64_t MonotonicNs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

}  // namespace vantra::bench
