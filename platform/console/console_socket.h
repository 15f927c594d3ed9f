// The door's local console offered on a Unix-domain socket, for a door that
// runs without a terminal of its own.
//
// The door listens on <folder>/node<N>.sock (console_socket_place.h; the
// file 0600 in a 0700 folder). A connection is checked by its peer's
// credentials (console_socket_peer.h) and must say hello within two
// seconds: a list hello is answered with the node's status and closed; an
// attach hello makes it the one attached sysop, who gets the screen (page 0
// of video memory and the cursor) whenever it changes, at most every 30 ms,
// and sends local keys. A second attach is refused with a message. Nothing
// here ever blocks the door: the socket is non-blocking, a sysop who does
// not read gets the newest screen once he does (screens in between are
// skipped), one who has taken no byte for kDrainTimeoutMs is detached
// (a slow link that takes a frame steadily keeps its seat), and at
// most 64 keys wait. The protocol is console_socket_frame.h.
//
// Which door offers a node is decided by a lock (flock) on node<N>.lock in
// the same folder, held for as long as the socket is offered: two doors
// started at the same moment cannot both take the node. The socket is
// removed on every way out the process has: Close, the destructor, exit()
// and fatal signals (ConsoleSocketEmergencyRemove), and only while the file
// is still the one this door bound (same device and inode), never another
// door's. A socket left behind by a killed door is replaced by the next
// door that gets the lock. The lock file stays: removing it would let a
// door lock a file that is no longer the one the others lock.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "platform/console/console_socket_frame.h"

struct pollfd;

namespace vantra {

class ConsoleSocket {
 public:
  static constexpr size_t kKeyQueueMax = 64;
  static constexpr size_t kWaitingMax = 4;
  static constexpr int64_t kHelloTimeoutMs = 2000;
  static constexpr int64_t kFrameMs = 30;
  // A sysop whose frames have waited undrained this long is detached: the
  // one sysop slot is not held by a vxsysop that stopped reading.
  static constexpr int64_t kDrainTimeoutMs = 5000;
  // A peer is read at most this much per pump, and not at all while this
  // much of what it sent waits to be taken apart: a sysop's keys are a few
  // bytes each, and nobody can make the door buffer without end or keep it
  // reading.
  static constexpr size_t kReadBudget = 16384;

  ConsoleSocket() = default;
  ConsoleSocket(const ConsoleSocket&) = delete;
  ConsoleSocket& operator=(const ConsoleSocket&) = delete;
  ~ConsoleSocket() { Close("the door ended"); }

  // A door refused the node because another door offers it tries again
  // this often (from Pump), and offers the node once it is free.
  static constexpr int64_t kOfferRetryMs = 5000;

  // Listens for node `node` in `dir`; "" when it does, else why not.
  std::string Open(const std::string& dir, int node);
  bool IsOpen() const { return listen_fd_ >= 0; }
  const std::string& Path() const { return path_; }
  void SetCaller(const std::string& caller) { caller_ = caller; }
  // The caller's terminal as its client told it (0, 0, "" when not known).
  void SetTerminal(int columns, int rows, const std::string& name) {
    term_columns_ = columns;
    term_rows_ = rows;
    term_name_ = name;
  }
  // The caller's terminal is served UTF-8 (the listing says so).
  void SetCallerUtf8(bool on) { caller_utf8_ = on; }
  // Says `reason` to an attached sysop, closes everything and removes the
  // socket file.
  void Close(const std::string& reason);

  // The descriptors a wait should watch.
  void AddPollFds(std::vector<::pollfd>& fds) const;
  // Serves what a poll of AddPollFds' descriptors found: accepts only when
  // somebody knocked, reads and writes only a peer that is ready (and
  // closes a waiting one whose hello is late).
  void Serve(const ::pollfd* fds, size_t count, int64_t now_ms);
  // Looks (one poll, no waiting) and serves what it finds.
  void Pump(int64_t now_ms);

  bool Attached() const { return attached_.fd >= 0; }
  bool HasKey() const { return !keys_.empty(); }
  std::string PeekKey() const { return keys_.empty() ? std::string() : keys_.front(); }
  std::string TakeKey();

  // Sends video memory's page 0 and cursor to the attached sysop when they
  // changed since the last frame sent; not sooner than kFrameMs after it
  // unless `force`.
  void OfferScreen(int64_t now_ms, bool force);

  // Asks the attached sysop's vxsysop to run the shell; false when nobody
  // is attached. ShellRunning stays true until it reports the shell ended
  // or the sysop goes.
  bool StartShell();
  bool ShellRunning() const { return shell_running_ && Attached(); }

 private:
  struct Peer {
    int fd = -1;
    FrameReader reader;
    std::string out;
    int64_t deadline = 0;
    bool moved = false;  // Flush sent bytes since the drain check last looked
  };
  void Accept(int64_t now_ms);
  // Reads what waits; false when the peer is gone or broke the protocol.
  bool Read(Peer& peer);
  // Writes what it can of peer.out; false when the peer is gone.
  bool Flush(Peer& peer);
  // Best effort within a short time, for a last word before closing.
  void SayAndClose(Peer& peer, const std::string& bytes);
  void ServeWaiting(Peer& peer, int64_t now_ms);
  void ServeAttached();
  void Detach();
  // Detaches the sysop whose output has not drained for kDrainTimeoutMs.
  void CheckDrained(int64_t now_ms);
  std::string InfoFrame() const;

  int listen_fd_ = -1;
  int lock_fd_ = -1;  // node<N>.lock, held while the node is ours
  int node_ = 0;
  std::string path_;
  std::string caller_;
  int term_columns_ = 0, term_rows_ = 0;
  std::string term_name_;
  bool caller_utf8_ = false;
  int64_t started_ = 0;
  std::vector<Peer> waiting_;
  Peer attached_;
  std::deque<std::string> keys_;
  std::string sent_screen_;  // the last screen frame sent
  int64_t sent_ms_ = -1000;
  bool shell_running_ = false;
  // Set while another door offers the node this one asked for.
  bool retry_ = false;
  std::string retry_dir_;
  int retry_node_ = -1;
  int64_t retry_at_ = -1;  // -1: from the next Pump on
  // When attached_.out last was empty or last moved bytes; -1 while empty.
  int64_t undrained_since_ = -1;
};

// Removes the socket file of the open ConsoleSocket; async-signal-safe.
void ConsoleSocketEmergencyRemove();

}  // namespace vantra
