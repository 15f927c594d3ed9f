// Buffers and carrier of a line on descriptors. Reads and writes never
// block: input is taken after poll() says it is there; output is gathered
// and written from the transmit buffer as far as the line takes it, and
// while the line holds it (XOFF, CTS, a full socket) the door waits in
// WaitOutput between rounds of its own, which keeps reading, so a peer
// that only reads once it is read from cannot deadlock us. A hang-up
// (POLLHUP, end of file, a write the line refuses) is the carrier gone at
// once, and from then on the descriptor is no longer offered for polling,
// so nobody spins on a line that reports its hang-up on every poll. A line
// that takes none of the waiting output for the stall limit is lost too:
// a caller who never reads, or holds XOFF, does not hold the node.
#include "platform/line/line_stream.h"

#include <errno.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "platform/system/posix_signals.h"

namespace vantra {

namespace {

constexpr int64_t kNeverMs = INT64_MIN / 2;
constexpr int kDefaultStallMs = 60000;
int g_stall_limit_ms = kDefaultStallMs;

}  // namespace

void SetLineStallLimitMs(int limit_ms) {
  g_stall_limit_ms = limit_ms;
}

bool StallLimitFromEnvironment(int& limit_ms, std::string& error) {
  limit_ms = kDefaultStallMs;
  const char* text = std::getenv("VANTRA_STALL_SECONDS");
  if (!text || !*text) return true;
  const std::string s(text);
  if (s.size() > 4 || s.find_first_not_of("0123456789") != std::string::npos || std::stoi(s) < 1 ||
      std::stoi(s) > 3600) {
    error = "VANTRA_STALL_SECONDS: \"" + s + "\" is not a number of seconds from 1 to 3600";
    return false;
  }
  limit_ms = std::stoi(s) * 1000;
  return true;
}

StreamLine::StreamLine(int in_fd, int out_fd)
    : in_fd_(in_fd),
      out_fd_(out_fd),
      stall_limit_ms_(g_stall_limit_ms),
      stalled_since_ms_(kNeverMs) {}

ssize_t StreamLine::ReadSome(uint8_t* buf, size_t n) {
  return read(in_fd_, buf, n);
}

ssize_t StreamLine::WriteSome(const char* buf, size_t n) {
  return write(out_fd_, buf, n);
}

void StreamLine::SetUtf8(bool on) {
  if (on == utf8_) return;
  utf8_ = on;
  encoder_.Reset();
  decoder_.Reset();
}


void StreamLine::Keep(const uint8_t* data, size_t n) {
  if (!utf8_) {
    Store(data, n);
    return;
  }
  // Decoding never makes more bytes than it is given, so the room the
  // caller made suffices.
  decoded_.clear();
  decoder_.Append(data, n, decoded_);
  Store(reinterpret_cast<const uint8_t*>(decoded_.data()), decoded_.size());
}

void StreamLine::Store(const uint8_t* data, size_t n) {
  for (size_t i = 0; i < n && rx_count_ < kReceiveCap; ++i) {
    rx_[(rx_head_ + rx_count_) % kReceiveCap] = data[i];
    ++rx_count_;
  }
}

void StreamLine::MarkLost() {
  lost_ = true;
  out_.clear();
  tx_.clear();
  tx_pos_ = 0;
  stalled_since_ms_ = kNeverMs;
}

void StreamLine::DiscardReceived() {
  rx_head_ = 0;
  rx_count_ = 0;
  ReceiveLevel(0);
}

void StreamLine::Pump() {
  size_t before = rx_count_;
  while (!lost_) {
    bool room = rx_count_ < kReceiveCap;
    pollfd p{in_fd_, static_cast<short>(room ? POLLIN | POLLRDHUP : POLLRDHUP), 0};
    int r = poll(&p, 1, 0);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) break;
    if (room && (p.revents & POLLIN)) {
      uint8_t buf[1024];
      ssize_t n = ReadSome(buf, std::min(sizeof buf, kReceiveCap - rx_count_));
      if (n > 0) {
        Received(buf, size_t(n));
        continue;
      }
      if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) break;
      MarkLost();  // end of file, or the line failed (EIO after a hang-up)
      break;
    }
    // Hang-up or error with nothing (more) we may read: the carrier is gone.
    if (p.revents & (POLLHUP | POLLERR | POLLNVAL | POLLRDHUP)) MarkLost();
    break;
  }
  if (rx_count_ != before) ReceiveLevel(rx_count_);
}

// What the buffer holds is the answer; only an empty buffer asks the line.
int16_t StreamLine::CharsWaiting() {
  if (rx_count_ == 0) Pump();
  return Buffered();
}

int16_t StreamLine::Buffered() {
  return static_cast<int16_t>(std::min<size_t>(rx_count_, 32767));
}

int16_t StreamLine::ReadChar() {
  if (rx_count_ == 0) Pump();
  if (rx_count_ == 0) return 0;
  uint8_t b = rx_[rx_head_];
  rx_head_ = (rx_head_ + 1) % kReceiveCap;
  --rx_count_;
  ReceiveLevel(rx_count_);
  return b;
}

// What the kernel still holds counts as waiting too; a caller who keeps
// sending cannot hold the door here, the rounds are bounded.
void StreamLine::FlushInput() {
  for (int round = 0; round < 16; ++round) {
    Pump();
    if (rx_count_ == 0) break;
    DiscardReceived();
  }
}

bool StreamLine::Polled(short revents) {
  if (revents != 0) Pump();
  if (!lost_ && !LineCarrier()) MarkLost();
  return lost_ || rx_count_ > 0;
}

int16_t StreamLine::CarrierLost() {
  Pump();  // a hang-up shows as end of file or POLLHUP
  if (!lost_ && !LineCarrier()) MarkLost();
  CheckStall();
  return lost_ ? -1 : 0;
}

int16_t StreamLine::WriteChar(uint8_t b) {
  if (lost_) return -1;
  const char c = static_cast<char>(b);
  Gather(&c, 1);
  return lost_ ? -1 : 0;
}

void StreamLine::WriteString(const std::string& bytes) {
  if (!lost_) Gather(bytes.data(), bytes.size());
}

void StreamLine::Gather(const char* data, size_t n) {
  // A UTF-8 caller's translation runs here, in the same pass.
  if (utf8_) {
    encoder_.Append(reinterpret_cast<const uint8_t*>(data), n, out_);
  } else {
    out_.append(data, n);
  }
  if (OutputWaiting() >= kTransmitChunk) FlushOutput();
}

void StreamLine::EncodeGathered() {
  if (out_.empty()) return;
  std::string bytes;
  bytes.swap(out_);
  if (!lost_) Encode(bytes);
  // Whichever buffer came back gathers the next screen: no allocation per
  // flush.
  bytes.clear();
  if (out_.empty()) out_.swap(bytes);
}

void StreamLine::QueueTaking(std::string& bytes) {
  if (tx_pos_ < tx_.size()) {
    tx_.append(bytes);
    return;
  }
  tx_pos_ = 0;
  tx_.swap(bytes);
  bytes.clear();
}

void StreamLine::TryWrite() {
  const bool had_output = tx_pos_ < tx_.size();
  bool moved = false;
  while (!lost_ && tx_pos_ < tx_.size()) {
    ssize_t n = WriteSome(tx_.data() + tx_pos_, tx_.size() - tx_pos_);
    if (n > 0) {
      tx_pos_ += size_t(n);
      moved = true;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
    MarkLost();  // EPIPE, ECONNRESET, EIO: the caller is gone
  }
  if (tx_pos_ >= tx_.size()) {
    tx_.clear();
    tx_pos_ = 0;
    stalled_since_ms_ = kNeverMs;
  } else if (moved || !had_output || stalled_since_ms_ == kNeverMs) {
    stalled_since_ms_ = MonotonicMs();
  }
}

void StreamLine::FlushOutput() {
  EncodeGathered();
  TryWrite();
  CheckStall();
}

void StreamLine::CheckStall() {
  if (lost_ || stalled_since_ms_ == kNeverMs) return;
  if (MonotonicMs() - stalled_since_ms_ >= stall_limit_ms_) MarkLost();
}

void StreamLine::WaitOutput(int max_ms, std::vector<pollfd>& others) {
  FlushOutput();
  if (lost_ || OutputWaiting() == 0) return;
  // The line's own descriptors go first; input is read only while there is
  // room, so a caller who floods and never reads cannot make this spin.
  const bool room = Waiting() < kReceiveCap;
  std::vector<pollfd> fds;
  fds.push_back({out_fd_, POLLOUT, 0});
  if (room && in_fd_ == out_fd_) {
    fds[0].events |= POLLIN;
  } else if (room) {
    fds.push_back({in_fd_, POLLIN, 0});
  }
  const size_t own = fds.size();
  fds.insert(fds.end(), others.begin(), others.end());
  int r = poll(fds.data(), fds.size(), std::max(max_ms, 0));
  for (size_t i = 0; i < others.size(); ++i) others[i].revents = r > 0 ? fds[own + i].revents : 0;
  if (r < 0 && errno != EINTR) {
    MarkLost();
    return;
  }
  if (r > 0 && (fds[0].revents & (POLLERR | POLLNVAL | POLLHUP)) && !(fds[0].revents & POLLOUT)) {
    MarkLost();
    return;
  }
  bool readable = false;
  for (size_t i = 0; i < own && r > 0; ++i) readable |= (fds[i].revents & (POLLIN | POLLHUP)) != 0;
  if (readable) Pump();
  if (!lost_ && !LineCarrier()) MarkLost();
  FlushOutput();
}

// The kernel's queue of a terminal or a TCP socket (TIOCOUTQ and SIOCOUTQ
// are one request on Linux; TCP counts what the peer has not acknowledged,
// which a reset would throw away). Other descriptors keep what they were
// given for their reader after we exit (a pipe, a Unix socket), and are
// not waited for. The wait ends when the queue stops shrinking too.
void StreamLine::DrainKernel(int64_t deadline_ms) {
  int domain = 0;
  socklen_t len = sizeof domain;
  const bool tcp = getsockopt(out_fd_, SOL_SOCKET, SO_DOMAIN, &domain, &len) == 0 &&
                   (domain == AF_INET || domain == AF_INET6);
  if (!tcp && !isatty(out_fd_)) return;
  int queued = 0, last = -1;
  int64_t progress = MonotonicMs();
  while (!lost_ && ioctl(out_fd_, TIOCOUTQ, &queued) == 0 && queued > 0 &&
         !HangupSignalled()) {
    const int64_t now = MonotonicMs();
    if (queued != last) progress = now;
    last = queued;
    if (now >= deadline_ms || now - progress >= kEndStallMs) break;
    poll(nullptr, 0, 10);
  }
}

void StreamLine::Drain() {
  const int64_t start = MonotonicMs();
  int64_t progress = start;
  std::vector<pollfd> none;
  for (;;) {
    const size_t before = OutputWaiting();
    FlushOutput();
    if (lost_ || OutputWaiting() == 0) break;
    if (OutputWaiting() < before) progress = MonotonicMs();
    const int64_t now = MonotonicMs();
    if (now - progress >= kEndStallMs || now - start >= kEndLimitMs ||
        HangupSignalled()) {
      break;
    }
    WaitOutput(50, none);
  }
  DrainKernel(start + kEndLimitMs);
  // What the line would not take in time is given up.
  out_.clear();
  tx_.clear();
  tx_pos_ = 0;
  stalled_since_ms_ = kNeverMs;
}

}  // namespace vantra
