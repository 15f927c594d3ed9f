// Buffers and carrier of a line on descriptors. Reads and writes never
// block: input is taken after poll() says it is there, output is written
// from the transmit buffer and, while the line holds it (XOFF, CTS, a full
// socket), FlushOutput waits in poll() and keeps reading, so a peer that
// only reads once it is read from cannot deadlock us. A hang-up (POLLHUP,
// end of file, a write the line refuses) is the carrier gone at once, and
// from then on the descriptor is no longer offered for polling, so nobody
// spins on a line that reports its hang-up on every poll.
#include "platform/line/line_stream.h"

#include <errno.h>
#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>

#include "platform/platform.h"

namespace vantra {

int64_t LineNowMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return int64_t(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

ssize_t StreamLine::ReadSome(uint8_t* buf, size_t n) {
  return read(in_fd_, buf, n);
}

ssize_t StreamLine::WriteSome(const char* buf, size_t n) {
  return write(out_fd_, buf, n);
}

void StreamLine::Keep(const uint8_t* data, size_t n) {
  for (size_t i = 0; i < n && rx_count_ < kReceiveCap; ++i) {
    rx_[(rx_head_ + rx_count_) % kReceiveCap] = data[i];
    ++rx_count_;
  }
}

void StreamLine::MarkLost() {
  lost_ = true;
  tx_.clear();
  tx_pos_ = 0;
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
  return lost_ ? -1 : 0;
}

int16_t StreamLine::WriteChar(uint8_t b) {
  if (lost_) return -1;
  Encode(b);
  if (tx_.size() - tx_pos_ >= kTransmitChunk) FlushOutput();
  return lost_ ? -1 : 0;
}

void StreamLine::WriteString(const std::string& bytes) {
  for (unsigned char c : bytes) {
    if (lost_) return;
    Encode(c);
  }
  FlushOutput();
}

void StreamLine::TryWrite() {
  while (!lost_ && tx_pos_ < tx_.size()) {
    ssize_t n = WriteSome(tx_.data() + tx_pos_, tx_.size() - tx_pos_);
    if (n > 0) {
      tx_pos_ += size_t(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
    MarkLost();  // EPIPE, ECONNRESET, EIO: the caller is gone
  }
  if (tx_pos_ >= tx_.size()) {
    tx_.clear();
    tx_pos_ = 0;
  }
}

// Waits up to a tenth of a second for the line to take output again,
// reading what comes in meanwhile. False when the wait must end: carrier
// gone, the platform hung up, or the line has taken nothing for too long.
bool StreamLine::WaitWritable(int64_t& stalled_since_ms) {
  pollfd p[2];
  nfds_t count = 1;
  bool room = Waiting() < kReceiveCap;
  p[0] = {out_fd_, POLLOUT, 0};
  if (room && in_fd_ == out_fd_) {
    p[0].events |= POLLIN;
  } else if (room) {
    p[1] = {in_fd_, POLLIN, 0};
    count = 2;
  }
  int r = poll(p, count, 100);
  if (r < 0 && errno != EINTR) {
    MarkLost();
    return false;
  }
  if (r > 0 && (p[0].revents & (POLLERR | POLLNVAL | POLLHUP)) && !(p[0].revents & POLLOUT)) {
    MarkLost();
    return false;
  }
  if (r > 0) Pump();
  if (!lost_ && !LineCarrier()) MarkLost();
  if (lost_) return false;
  if (CurrentPlatform().HangupRequested()) return false;
  if (r > 0 && (p[0].revents & POLLOUT)) {
    stalled_since_ms = LineNowMs();
    return true;
  }
  return LineNowMs() - stalled_since_ms < kStallLimitMs;
}

void StreamLine::FlushOutput() {
  int64_t stalled_since = LineNowMs();
  for (;;) {
    size_t left = tx_.size() - tx_pos_;
    TryWrite();
    if (lost_ || tx_.empty()) return;
    if (tx_.size() - tx_pos_ < left) stalled_since = LineNowMs();
    if (!WaitWritable(stalled_since)) break;
  }
  // Given up: what the line would not take is dropped.
  tx_.clear();
  tx_pos_ = 0;
}

}  // namespace vantra
