// The part every line to the caller shares: a bounded receive buffer that
// is filled from a descriptor without waiting, the gathering of the door's
// output (everything the door writes enters through Gather, and goes to
// the line in one write when the door waits or a chunk is full), and the
// carrier as the descriptor shows it (end of file, hang-up, a failed
// write, or a line that has taken nothing for the stall limit). The
// serial, telnet and standard-I/O lines build on it.
//
// A socket or a pipe (telnet, standard I/O) also has a writer thread of
// its own, started the first time it is needed: a piece of gathered output
// that is full, or a screen the line would not take at once, is handed to
// it, and it translates (UTF-8), encodes (telnet) and sends while the door
// gathers the next. A small screen still leaves from the door's thread in
// one write when the door waits and the writer has nothing. A serial line
// writes from the door's thread only, at its own speed, under XON/XOFF and
// CTS.
#pragma once

#include <sys/types.h>

#include <pthread.h>

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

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
  // On a line with a writer thread, a full chunk is handed to the thread:
  // the door gathers the next while the thread sends it.
  static constexpr size_t kHandOffChunk = kTransmitChunk;
  static constexpr size_t kWriterAhead = 4 * kTransmitChunk;
  // At the end the door waits for its output to leave (the kit's and the
  // kernel's queue) while the line keeps taking it: kEndProgressBytes or
  // the rest every kEndStallMs, at most EndLimitMs(what waited when the end
  // began, counted up to OutputAhead() + kTransmitChunk) in all, which is
  // kEndLimitMs and the time those bytes take at kEndFloorBytesPerSecond
  // (9600 bit/s, 8N1): a slow caller who keeps reading gets the door's last
  // screens whole (the door may be 256 kB ahead of a socket's caller, 64 kB
  // of a serial line's); one who trickles is let go. A hang-up the door
  // makes waits kEndLimitMs at most.
  static constexpr int kEndStallMs = 3000;
  static constexpr int kEndLimitMs = 10000;
  static constexpr size_t kEndProgressBytes = 1024;
  static constexpr size_t kEndFloorBytesPerSecond = 960;
  static int64_t EndLimitMs(size_t waiting);

  ~StreamLine() override;

  int16_t CharsWaiting() override;
  int16_t ReadChar() override;
  int16_t WriteChar(uint8_t b) override;
  void WriteString(const std::string& bytes) override;
  void FlushOutput() override;
  size_t OutputWaiting() const override;
  // A line with a writer thread lets the door gather this far ahead of
  // it, so that the thread's late turns on a busy machine do not hold the
  // door; a serial line the usual 64 kB.
  size_t OutputAhead() const override { return writer_wanted_ && !writer_failed_ ? kWriterAhead : 65536; }
  void WaitOutput(int max_ms, std::vector<pollfd>& others) override;
  void Drain() override;
  int16_t CarrierLost() override;
  void FlushInput() override;
  int PollFd() const override { return lost_.load() ? -1 : in_fd_; }
  // Output waits in the transmit buffer only while no writer thread runs
  // (a serial line, or a thread that could not be started); with one, the
  // thread waits for the line itself.
  int OutputPollFd() const override {
    return !lost_.load() && !writer_running_ && tx_pos_ < tx_.size() ? out_fd_ : -1;
  }
  int16_t Buffered() override;
  bool Polled(short revents) override;
  void SetUtf8(bool on) override;

 protected:
  StreamLine(int in_fd, int out_fd);

  // Bytes as they came from the line. The plain lines keep them all.
  virtual void Received(const uint8_t* data, size_t n) { Keep(data, n); }
  // The door's bytes (CP437, or UTF-8 for such a terminal) into the
  // line's own encoding, in place; `spare` is room the encoding may fill
  // and swap in. Runs on the door's thread or on the writer thread, never
  // on both at once, so it may use its arguments only.
  virtual void Encode(std::string& /*bytes*/, std::string& /*spare*/) {}
  virtual ssize_t ReadSome(uint8_t* buf, size_t n);
  virtual ssize_t WriteSome(const char* buf, size_t n);
  // False when the line itself says the carrier is gone (DCD low).
  virtual bool LineCarrier() { return true; }
  // Called after the number of waiting bytes changed.
  virtual void ReceiveLevel(size_t /*waiting*/) {}

  // The line has a writer thread (a socket or a pipe; see the top).
  void UseWriterThread() { writer_wanted_ = true; }

  // Takes what the line has now, without waiting, as far as there is room;
  // a hang-up it meets marks the carrier lost.
  void Pump();
  // Puts received bytes into the receive buffer (the caller made room);
  // from a UTF-8 terminal, the CP437 keys of the characters they complete.
  void Keep(const uint8_t* data, size_t n);
  // The one way in for the door's output bytes (translated for a UTF-8
  // terminal where they leave the gathering: in the door's flush, or on
  // the writer thread that sends them).
  void Gather(const char* data, size_t n);
  // The gathered door bytes go on behind what went before: to the writer
  // thread when it has work, else encoded into the transmit buffer.
  void Seal();
  // Appends bytes that are already in the line's own encoding (the telnet
  // engine's answers), behind everything the door wrote before.
  void Queue(const char* data, size_t n);
  // Writes as much of the transmit buffer as the line takes now; on a line
  // with a writer thread, what it does not take goes to the thread.
  void WriteOut();
  // The wait for the door's output to leave, at most limit_ms (see
  // kEndStallMs); what is still waiting then is given up.
  void DrainWithin(int64_t limit_ms);
  // Before a hang-up the door makes: the goodbye leaves first, bounded.
  void DrainBeforeHangUp() { DrainWithin(kEndLimitMs); }
  // Whether the kernel's queue of the line is waited for at the end (a TCP
  // socket, a terminal), and what it holds.
  bool KernelQueueWaited() const;
  size_t KernelQueued() const;
  void MarkLost();
  void DiscardReceived();
  size_t Waiting() const { return rx_count_; }
  bool Lost() const { return lost_.load(); }

  int in_fd_;
  int out_fd_;

 private:
  // What the writer thread is handed: the door's bytes (to translate for a
  // UTF-8 terminal, `fresh` at the first piece after the switch), or bytes
  // already in the line's encoding.
  enum class Piece : uint8_t { kDoor, kDoorUtf8, kLine };
  struct Segment {
    std::string bytes;
    Piece piece = Piece::kDoor;
    bool fresh = false;
  };

  // A line that has taken nothing for the stall limit while output waits
  // counts as lost.
  void CheckStall();

  void Store(const uint8_t* data, size_t n);
  // The door's bytes of `s` in the line's encoding, on whichever thread
  // encodes them (`scratch` and `spare` are that thread's).
  std::string& EncodeSegment(Segment& s, std::string& scratch, std::string& spare);
  // Appends `bytes` to the transmit buffer, without a copy when it is empty
  // (`bytes` then holds the old, empty, transmit buffer).
  void QueueTaking(std::string& bytes);
  // Writes as much of the transmit buffer as the line takes now; true when
  // it took something.
  bool TryWrite();
  void Forget();  // a lost line's output, dropped on the door's side

  // The writer thread. The door's side:
  bool StartWriter();
  bool WriterHasWork();
  void HandOver(std::string& bytes, Piece piece, bool fresh);  // takes `bytes`
  void HandOffGathered();
  bool SendQueuedHere();
  void StopWriter();
  // The thread's side:
  static void* WriterMain(void* self);
  void WriterLoop();
  void SendAll(const std::string& bytes);
  void WriterLost();
  void TellDoor();

  bool utf8_ = false;
  bool utf8_fresh_ = false;  // no UTF-8 byte encoded since the switch
  Utf8Encoder encoder_;      // whichever thread encodes (see Encode)
  Utf8Decoder decoder_;
  std::string decoded_;
  std::array<uint8_t, kReceiveCap> rx_{};
  size_t rx_head_ = 0;
  size_t rx_count_ = 0;
  std::string out_;  // the door's bytes, not yet encoded
  std::string tx_;   // encoded, not yet taken by the line from tx_pos_ on
  size_t tx_pos_ = 0;
  std::string scratch_, spare_;  // the door's thread's room for encoding
  std::atomic<bool> lost_{false};
  int stall_limit_ms_;
  // Since when output has waited with the line taking none of it (written
  // by the thread that writes: the writer's while it has work).
  std::atomic<int64_t> stalled_since_ms_;

  // The writer thread; what both sides touch is behind the writers' mutex
  // (line_stream.cpp) or atomic.
  bool writer_wanted_ = false;
  bool writer_failed_ = false;   // it could not be started: the door writes
  bool writer_running_ = false;  // the door's side: the thread exists
  pthread_t writer_{};
  int wake_fd_ = -1;      // the door wakes a writer waiting for the line
  int progress_fd_ = -1;  // the writer wakes a door waiting for output
  std::condition_variable writer_cv_;
  std::vector<Segment> queue_;       // handed over, not yet taken
  std::vector<Segment> taken_;       // the thread's
  std::vector<Segment> door_taken_;  // what the door's thread took back
  std::vector<std::string> reuse_;   // buffers back from the thread
  bool busy_ = false;                // the thread has work
  bool writing_ = false;             // the thread sends what it took
  bool door_writing_ = false;        // the door's thread sends what it took back
  bool stop_ = false;
  std::atomic<bool> give_up_{false};
  std::atomic<bool> pending_{false};       // the queue holds something
  std::atomic<bool> door_waits_{false};
  std::atomic<size_t> writer_waiting_{0};  // bytes handed over, not yet sent
  std::string w_scratch_, w_spare_;        // the thread's room for encoding
};


// How long a line may take no output at all before it counts as lost
// (VANTRA_STALL_SECONDS, 1 to 3600, default 60). False with `error` set
// when the setting is not a number of seconds in that range.
bool StallLimitFromEnvironment(int& limit_ms, std::string& error);

// The stall limit new lines take (StallLimitFromEnvironment sets it when a
// line is opened).
void SetLineStallLimitMs(int limit_ms);

}  // namespace vantra
