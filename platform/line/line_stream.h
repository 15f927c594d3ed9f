// The part every line to the caller shares: a bounded receive buffer that
// is filled from a descriptor without waiting, a transmit buffer that one
// output call of the door fills and FlushOutput writes out without
// blocking, and the carrier as the descriptor shows it (end of file, hang-up,
// a failed write). The serial, telnet and standard-I/O lines build on it.
#pragma once

#include <sys/types.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/line/line.h"

namespace vantra {

class StreamLine : public LineKit {
 public:
  // The receive buffer never holds more than this; when it is full the line
  // is not read, so the sender is held by the kernel and flow control.
  static constexpr size_t kReceiveCap = 4096;
  // Gathered output beyond this is written out before the call ends.
  static constexpr size_t kTransmitChunk = 65536;
  // A line that takes nothing for this long (a caller holding XOFF) loses
  // the output that waits; the door goes on.
  static constexpr int kStallLimitMs = 180000;

  int16_t CharsWaiting() override;
  int16_t ReadChar() override;
  int16_t WriteChar(uint8_t b) override;
  void WriteString(const std::string& bytes) override;
  void FlushOutput() override;
  int16_t CarrierLost() override;
  void FlushInput() override;
  int PollFd() const override { return lost_ ? -1 : in_fd_; }
  int16_t Buffered() override;
  bool Polled(short revents) override;

 protected:
  StreamLine(int in_fd, int out_fd) : in_fd_(in_fd), out_fd_(out_fd) {}

  // Bytes as they came from the line. The plain lines keep them all.
  virtual void Received(const uint8_t* data, size_t n) { Keep(data, n); }
  // One byte of the door's output into the transmit buffer.
  virtual void Encode(uint8_t b) { tx_.push_back(static_cast<char>(b)); }
  virtual ssize_t ReadSome(uint8_t* buf, size_t n);
  virtual ssize_t WriteSome(const char* buf, size_t n);
  // False when the line itself says the carrier is gone (DCD low).
  virtual bool LineCarrier() { return true; }
  // Called after the number of waiting bytes changed.
  virtual void ReceiveLevel(size_t /*waiting*/) {}

  // Takes what the line has now, without waiting, as far as there is room;
  // a hang-up it meets marks the carrier lost.
  void Pump();
  // Puts received bytes into the receive buffer (the caller made room).
  void Keep(const uint8_t* data, size_t n);
  // Appends bytes that are already in the line's own encoding.
  void Queue(const char* data, size_t n) { tx_.append(data, n); }
  // Writes as much of the transmit buffer as the line takes now.
  void TryWrite();
  void MarkLost();
  void DiscardReceived();
  size_t Waiting() const { return rx_count_; }
  bool Lost() const { return lost_; }

  int in_fd_;
  int out_fd_;

 private:
  bool WaitWritable(int64_t& stalled_since_ms);

  std::array<uint8_t, kReceiveCap> rx_{};
  size_t rx_head_ = 0;
  size_t rx_count_ = 0;
  std::string tx_;
  size_t tx_pos_ = 0;
  bool lost_ = false;
};

// Milliseconds of a monotonic clock.
int64_t LineNowMs();

}  // namespace vantra
