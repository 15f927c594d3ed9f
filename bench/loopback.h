// A reader on 127.0.0.1 for the line benchmarks: listens on a free port,
// takes one connection and reads (and drops) all that comes until the peer
// closes. Also a plain client socket to it.
#pragma once

#include <atomic>
#include <cstdint>
#include <thread>

namespace vantra::bench {

class LoopbackSink {
 public:
  LoopbackSink();
  ~LoopbackSink();
  LoopbackSink(const LoopbackSink&) = delete;
  LoopbackSink& operator=(const LoopbackSink&) = delete;

  int Port() const { return port_; }
  int64_t Received() const { return received_.load(); }
  // Waits (at most `ms`) until `bytes` have arrived in all; false on timeout.
  bool WaitFor(int64_t bytes, int ms) const;

 private:
  void Drain();
  int listen_fd_ = -1;
  int port_ = 0;
  std::atomic<int64_t> received_{0};
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

// A listener on 127.0.0.1 at a free port (port set), or -1.
int ListenLoopback(int& port);
// One connection accepted within `ms`, or -1.
int AcceptWithin(int listen_fd, int ms);

// A blocking TCP connection to 127.0.0.1:port, or -1.
int ConnectLoopback(int port);

// The peak resident memory of process `pid` in KB (VmHWM), -1 when unknown.
// Not ru_maxrss: that keeps the high-water mark of the forked parent
// across exec, so a child of a big process would report the parent's.
long PeakRssKb(int pid);

// Wall clock, CLOCK_MONOTONIC, in nanoseconds (the same clock in every
// process of the machine).
int64_t MonotonicNs();

}  // namespace vantra::bench
