// The part every line to the caller shares: a bounded receive buffer that
// is filled from a descriptor without waiting, the gathering of the door's
// output (everything the door writes enters through Gather, and goes to
// the line in one write when the door waits or a chunk is full), and the
// carrier as the descriptor shows it (end of file, hang-up, a failed
// write, or a line that has taken nothing for the stall limit). The
// serial, telnet and standard-I/O lines build on it.
#pragma once

#include <sys/types.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/line/line.h"
#include "platform/system/monotonic.h"
#include "platform/utf8_codec.h"

namespace vantra {

class StreamLine : public LineKit {
 public:
  // The receive buffer never holds more than this; when it is full the line
  // is not read, so the sender is held by the kernel and flow control.
  static constexpr size_t kReceiveCap = 4096;
  // Gathered output of this size goes to the line without waiting for the
  // door to wait.
  static constexpr size_t kTransmitChunk = 65536;
  // At the end the door waits for its output to leave while the line keeps
  // taking it, until it has taken nothing for kEndStallMs, and for
  // kEndLimitMs at most in all.
  static constexpr int kEndStallMs = 3000;
  static constexpr int kEndLimitMs = 10000;

  int16_t CharsWaiting() override;
  int16_t ReadChar() override;
  int16_t WriteChar(uint8_t b) override;
  void WriteString(const std::string& bytes) override;
  void FlushOutput() override;
  size_t OutputWaiting() const override { return out_.size() + tx_.size() - tx_pos_; }
  void WaitOutput(int max_ms, std::vector<pollfd>& others) override;
  void Drain() override;
  int16_t CarrierLost() override;
  void FlushInput() override;
  int PollFd() const override { return lost_ ? -1 : in_fd_; }
  int16_t Buffered() override;
  bool Polled(short revents) override;
  void SetUtf8(bool on) override;

 protected:
  StreamLine(int in_fd, int out_fd);

  // Bytes as they came from the line. The plain lines keep them all.
  virtual void Received(const uint8_t* data, size_t n) { Keep(data, n); }
  // The door's gathered bytes into the line's own encoding (Queue, or
  // QueueTaking where they go out as they are).
  virtual void Encode(std::string& door_bytes) { QueueTaking(door_bytes); }
  virtual ssize_t ReadSome(uint8_t* buf, size_t n);
  virtual ssize_t WriteSome(const char* buf, size_t n);
  // False when the line itself says the carrier is gone (DCD low).
  virtual bool LineCarrier() { return true; }
  // Called after the number of waiting bytes changed.
  virtual void ReceiveLevel(size_t /*waiting*/) {}

  // Takes what the line has now, without waiting, as far as there is room;
  // a hang-up it meets marks the carrier lost.
  void Pump();
  // Puts received bytes into the receive buffer (the caller made room);
  // from a UTF-8 terminal, the CP437 keys of the characters they complete.
  void Keep(const uint8_t* data, size_t n);
  // The one way in for the door's output bytes (translated for a UTF-8
  // terminal as they are gathered).
  void Gather(const char* data, size_t n);
  // The gathered door bytes encoded behind what is queued already.
  void EncodeGathered();
  // Appends bytes that are already in the line's own encoding.
  void Queue(const char* data, size_t n) { tx_.append(data, n); }
  // The same for a whole buffer, taken without a copy when nothing is
  // queued (`bytes` then holds the old, empty, transmit buffer).
  void QueueTaking(std::string& bytes);
  // Writes as much of the transmit buffer as the line takes now.
  void TryWrite();
  // Waits until the kernel has sent what it holds for the line, at most
  // until deadline_ms, or the line is lost.
  void DrainKernel(int64_t deadline_ms);
  void MarkLost();
  void DiscardReceived();
  size_t Waiting() const { return rx_count_; }
  bool Lost() const { return lost_; }

  int in_fd_;
  int out_fd_;

 private:
  // A line that has taken nothing for the stall limit while output waits
  // counts as lost.
  void CheckStall();

  void Store(const uint8_t* data, size_t n);

  bool utf8_ = false;
  Utf8Encoder encoder_;
  Utf8Decoder decoder_;
  std::string decoded_;
  std::array<uint8_t, kReceiveCap> rx_{};
  size_t rx_head_ = 0;
  size_t rx_count_ = 0;
  std::string out_;  // the door's bytes, not yet encoded
  std::string tx_;   // encoded, not yet taken by the line from tx_pos_ on
  size_t tx_pos_ = 0;
  bool lost_ = false;
  int stall_limit_ms_;
  // Since when output has waited with the line taking none of it.
  int64_t stalled_since_ms_;
};


// How long a line may take no output at all before it counts as lost
// (VANTRA_STALL_SECONDS, 1 to 3600, default 60). False with `error` set
// when the setting is not a number of seconds in that range.
bool StallLimitFromEnvironment(int& limit_ms, std::string& error);

// The stall limit new lines take (StallLimitFromEnvironment sets it when a
// line is opened).
void SetLineStallLimitMs(int limit_ms);

}  // namespace vantra
