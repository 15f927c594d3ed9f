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
//
// The writer thread of a socket or pipe line waits on a condition variable
// while it has nothing and in poll() while the line is full, both without
// a timeout, so a waiting door costs nothing more. It holds the writers'
// mutex only for a few instructions, never across a system call, and the
// fork handlers take the mutex, so a child of the door (the sysop's shell)
// finds it free; the child has no writer and never waits for one. The
// thread takes no signal a process is sent: hang-ups and the terminal's
// signals reach the door's thread, whose poll they interrupt.
#include "platform/line/line_stream.h"

#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <string>
#include <utility>

#include "platform/system/posix_signals.h"

namespace vantra {

namespace {

constexpr int64_t kNeverMs = INT64_MIN / 2;
constexpr int kDefaultStallMs = 60000;
int g_stall_limit_ms = kDefaultStallMs;

// The writer thread's stack: it runs poll, send and the encoders, a few
// frames deep.
constexpr size_t kWriterStack = 128 * 1024;
// Buffers the thread gives back for the door to gather into again.
constexpr size_t kReusedBuffers = 4;
// A display's next chunk comes within a fraction of a millisecond: the
// thread looks out for it this long before it sleeps, so that it is not
// woken for every chunk (and, on a busy machine, given a processor late
// each time). Once, after the last chunk: a waiting door costs nothing.
constexpr int64_t kLingerNs = 500 * 1000;

// One mutex for every line's writer (a door has one line): the fork
// handlers take it, so no thread holds it across a fork.
std::mutex g_writers;
bool g_forked_child = false;

void BeforeFork() { g_writers.lock(); }
void AfterForkParent() { g_writers.unlock(); }
void AfterForkChild() {
  g_forked_child = true;  // the writer did not come along
  g_writers.unlock();
}

void Poke(int fd) {
  if (fd < 0) return;
  const uint64_t one = 1;
  (void)!write(fd, &one, sizeof one);
}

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

StreamLine::~StreamLine() {
  StopWriter();
}

ssize_t StreamLine::ReadSome(uint8_t* buf, size_t n) {
  return read(in_fd_, buf, n);
}

ssize_t StreamLine::WriteSome(const char* buf, size_t n) {
  return write(out_fd_, buf, n);
}

// What was gathered before the switch goes on in the old character set;
// the encoder starts afresh with the first byte after it, on whichever
// thread encodes that.
void StreamLine::SetUtf8(bool on) {
  if (on == utf8_) return;
  Seal();
  utf8_ = on;
  utf8_fresh_ = on;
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
  StopWriter();
  Forget();
}

void StreamLine::Forget() {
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

// Called in the door's wait, which flushed the door's output before it
// began: what the line answered meanwhile (telnet negotiation) goes now,
// not with a screen that may be a long wait away.
bool StreamLine::Polled(short revents) {
  if (revents != 0) {
    Pump();
    WriteOut();
  }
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

size_t StreamLine::OutputWaiting() const {
  if (lost_) return 0;
  return out_.size() + tx_.size() - tx_pos_ + writer_waiting_.load();
}

// The door's bytes as they are; a UTF-8 caller's translation runs where
// they are encoded, in the same pass as the line's own encoding.
void StreamLine::Gather(const char* data, size_t n) {
  out_.append(data, n);
  if (writer_wanted_ && !writer_failed_) {
    if (out_.size() >= kHandOffChunk) HandOffGathered();
  } else if (OutputWaiting() >= kTransmitChunk) {
    FlushOutput();
  }
}

// The translation goes into the thread's own room, which keeps its size
// from piece to piece (a buffer swapped into the piece would go back to the
// door and leave the room to be allocated and faulted in again each time).
std::string& StreamLine::EncodeSegment(Segment& s, std::string& scratch, std::string& spare) {
  if (s.piece == Piece::kLine) return s.bytes;
  std::string* bytes = &s.bytes;
  if (s.piece == Piece::kDoorUtf8) {
    if (s.fresh) encoder_.Reset();
    const size_t room = Utf8Encoder::Room(s.bytes.size());
    if (scratch.size() < room) scratch.resize(room);
    scratch.resize(encoder_.Write(reinterpret_cast<const uint8_t*>(s.bytes.data()), s.bytes.size(),
                                  scratch.data()));
    bytes = &scratch;
  }
  Encode(*bytes, spare);
  return *bytes;
}

void StreamLine::Seal() {
  if (out_.empty()) return;
  if (lost_) {
    Forget();
    return;
  }
  const Piece piece = utf8_ ? Piece::kDoorUtf8 : Piece::kDoor;
  const bool fresh = utf8_ && utf8_fresh_;
  if (utf8_) utf8_fresh_ = false;
  if (WriterHasWork()) {
    HandOver(out_, piece, fresh);
    return;
  }
  // The writer has nothing (or there is none): encoded here, and written
  // by the caller (WriteOut) before anything is handed over again.
  Segment s{std::move(out_), piece, fresh};
  QueueTaking(EncodeSegment(s, scratch_, spare_));
  out_.swap(s.bytes);  // a buffer to gather the next screen in
  out_.clear();
}

void StreamLine::Queue(const char* data, size_t n) {
  if (WriterHasWork()) {
    std::string bytes(data, n);
    HandOver(bytes, Piece::kLine, false);
  } else {
    tx_.append(data, n);
  }
}

void StreamLine::QueueTaking(std::string& bytes) {
  if (tx_pos_ < tx_.size()) {
    tx_.append(bytes);
    bytes.clear();
    return;
  }
  tx_pos_ = 0;
  tx_.swap(bytes);
  bytes.clear();
}

bool StreamLine::TryWrite() {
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
  return moved;
}

void StreamLine::WriteOut() {
  if (tx_pos_ >= tx_.size()) return;
  TryWrite();
  if (lost_ || tx_pos_ >= tx_.size() || !writer_wanted_ || writer_failed_ || !StartWriter()) return;
  // The rest waits for the line on the writer thread.
  tx_.erase(0, tx_pos_);
  tx_pos_ = 0;
  std::string rest;
  rest.swap(tx_);
  HandOver(rest, Piece::kLine, false);
}

void StreamLine::FlushOutput() {
  if (lost_) {
    Forget();
    return;
  }
  Seal();
  WriteOut();
  CheckStall();
}

void StreamLine::CheckStall() {
  const int64_t since = stalled_since_ms_;
  if (lost_ || since == kNeverMs) return;
  if (MonotonicMs() - since >= stall_limit_ms_) MarkLost();
}

void StreamLine::WaitOutput(int max_ms, std::vector<pollfd>& others) {
  FlushOutput();
  if (lost_ || OutputWaiting() == 0) return;
  // The line's own descriptors go first; input is read only while there is
  // room, so a caller who floods and never reads cannot make this spin.
  // With a writer thread the door waits for the thread's word instead of
  // the line itself.
  const bool room = Waiting() < kReceiveCap;
  const bool writer = writer_running_;
  std::vector<pollfd> fds;
  fds.push_back(writer ? pollfd{progress_fd_, POLLIN, 0} : pollfd{out_fd_, POLLOUT, 0});
  if (room && !writer && in_fd_ == out_fd_) {
    fds[0].events |= POLLIN;
  } else if (room) {
    fds.push_back({in_fd_, POLLIN, 0});
  }
  const size_t own = fds.size();
  fds.insert(fds.end(), others.begin(), others.end());
  int r = 0;
  if (writer && SendQueuedHere()) {
    // What the thread had not begun went from here: the caller looks again.
  } else if (writer) {
    // The flag first, then the look: the thread either sees the flag or
    // has already sent what the look finds gone.
    door_waits_ = true;
    if (writer_waiting_.load() > 0 && !lost_) r = poll(fds.data(), fds.size(), std::max(max_ms, 0));
    door_waits_ = false;
    uint64_t told = 0;
    if (r > 0 && (fds[0].revents & POLLIN)) (void)!read(progress_fd_, &told, sizeof told);
  } else {
    r = poll(fds.data(), fds.size(), std::max(max_ms, 0));
  }
  for (size_t i = 0; i < others.size(); ++i) others[i].revents = r > 0 ? fds[own + i].revents : 0;
  if (r < 0 && errno != EINTR) {
    MarkLost();
    return;
  }
  if (!writer && r > 0 && (fds[0].revents & (POLLERR | POLLNVAL | POLLHUP)) &&
      !(fds[0].revents & POLLOUT)) {
    MarkLost();
    return;
  }
  bool readable = false;
  for (size_t i = writer ? 1 : 0; i < own && r > 0; ++i)
    readable |= (fds[i].revents & (POLLIN | POLLHUP)) != 0;
  if (readable) Pump();
  if (!lost_ && !LineCarrier()) MarkLost();
  FlushOutput();
}

// --- The writer thread, the door's side.

bool StreamLine::StartWriter() {
  if (writer_running_) return true;
  if (writer_failed_ || g_forked_child) return false;
  static std::once_flag fork_handlers;
  std::call_once(fork_handlers, [] { pthread_atfork(BeforeFork, AfterForkParent, AfterForkChild); });
  wake_fd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  progress_fd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  pthread_attr_t attr;
  bool started = wake_fd_ >= 0 && progress_fd_ >= 0 && pthread_attr_init(&attr) == 0;
  if (started) {
    pthread_attr_setstacksize(&attr, kWriterStack);
    // Every signal that is not a fault of the thread's own stays with the
    // door's thread.
    sigset_t all, before;
    sigfillset(&all);
    for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) sigdelset(&all, sig);
    pthread_sigmask(SIG_SETMASK, &all, &before);
    {
      std::lock_guard<std::mutex> lock(g_writers);
      stop_ = false;
      busy_ = writing_ = door_writing_ = false;
    }
    give_up_ = false;
    started = pthread_create(&writer_, &attr, &StreamLine::WriterMain, this) == 0;
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    pthread_attr_destroy(&attr);
  }
  if (!started) {
    // The door's thread writes, as on a serial line.
    writer_failed_ = true;
    if (wake_fd_ >= 0) close(wake_fd_);
    if (progress_fd_ >= 0) close(progress_fd_);
    wake_fd_ = progress_fd_ = -1;
    return false;
  }
  pthread_setname_np(writer_, "vantra-line");
  writer_running_ = true;
  return true;
}

bool StreamLine::WriterHasWork() {
  if (!writer_running_) return false;
  std::lock_guard<std::mutex> lock(g_writers);
  return busy_;
}

void StreamLine::HandOver(std::string& bytes, Piece piece, bool fresh) {
  const bool gathering = &bytes == &out_;
  const size_t n = bytes.size();
  {
    std::lock_guard<std::mutex> lock(g_writers);
    queue_.push_back(Segment{std::move(bytes), piece, fresh});
    pending_ = true;
    writer_waiting_ += n;
    busy_ = true;
    bytes.clear();
    // The next screen is gathered into a buffer the thread gave back.
    if (gathering && !reuse_.empty()) {
      bytes.swap(reuse_.back());
      reuse_.pop_back();
    }
  }
  writer_cv_.notify_one();
}

// A full piece of gathered output: what is still in the transmit buffer
// goes first, then the piece, both to the thread.
void StreamLine::HandOffGathered() {
  if (lost_) {
    Forget();
    return;
  }
  if (!StartWriter()) {
    if (OutputWaiting() >= kTransmitChunk) FlushOutput();
    return;
  }
  if (tx_pos_ < tx_.size()) {
    tx_.erase(0, tx_pos_);
    tx_pos_ = 0;
    std::string rest;
    rest.swap(tx_);
    HandOver(rest, Piece::kLine, false);
  }
  const Piece piece = utf8_ ? Piece::kDoorUtf8 : Piece::kDoor;
  const bool fresh = utf8_ && utf8_fresh_;
  if (utf8_) utf8_fresh_ = false;
  HandOver(out_, piece, fresh);
}

// The door would wait for the line while the thread has not yet begun on
// what it was handed (it has not had a processor since): the door's thread
// takes it back and sends it itself, as far as the line takes it now, and
// hands back what the line would not take. Never worse than a line with no
// thread at all. False when there was nothing to take back or the line
// took none of it.
bool StreamLine::SendQueuedHere() {
  {
    std::lock_guard<std::mutex> lock(g_writers);
    if (writing_ || queue_.empty()) return false;
    door_taken_.swap(queue_);
    pending_ = false;
    door_writing_ = true;
  }
  size_t next = 0;
  bool moved = false;
  while (next < door_taken_.size() && !lost_ && tx_pos_ >= tx_.size()) {
    Segment& s = door_taken_[next++];
    writer_waiting_ -= s.bytes.size();  // counted in the transmit buffer now
    QueueTaking(EncodeSegment(s, scratch_, spare_));
    moved |= TryWrite();
  }
  bool more = false;
  {
    std::lock_guard<std::mutex> lock(g_writers);
    if (!lost_) {
      // Only this thread hands work over, so the queue is empty now.
      if (tx_pos_ < tx_.size()) {
        tx_.erase(0, tx_pos_);
        tx_pos_ = 0;
        writer_waiting_ += tx_.size();
        queue_.push_back(Segment{std::move(tx_), Piece::kLine, false});
        tx_.clear();
      }
      // Those not begun here are still counted as handed over.
      for (size_t i = next; i < door_taken_.size(); ++i) queue_.push_back(std::move(door_taken_[i]));
    }
    for (size_t i = 0; i < next && reuse_.size() < kReusedBuffers; ++i) {
      door_taken_[i].bytes.clear();
      reuse_.push_back(std::move(door_taken_[i].bytes));
    }
    door_taken_.clear();
    door_writing_ = false;
    more = !queue_.empty();
    pending_ = more;
    busy_ = more || writing_;
  }
  if (lost_) Forget();
  if (more) writer_cv_.notify_one();
  // A line that took nothing is waited for as always.
  return moved || lost_;
}

// What the thread still has is given up: the line is lost, or the end's
// wait for it is over.
void StreamLine::StopWriter() {
  if (!writer_running_) return;
  {
    std::lock_guard<std::mutex> lock(g_writers);
    stop_ = true;
  }
  give_up_ = true;
  writer_cv_.notify_one();
  Poke(wake_fd_);
  if (!g_forked_child) pthread_join(writer_, nullptr);
  writer_running_ = false;
  close(wake_fd_);
  close(progress_fd_);
  wake_fd_ = progress_fd_ = -1;
  std::lock_guard<std::mutex> lock(g_writers);
  queue_.clear();
  taken_.clear();
  pending_ = false;
  busy_ = writing_ = door_writing_ = false;
  stop_ = false;
  writer_waiting_ = 0;
}

// --- The writer thread, its own side.

void* StreamLine::WriterMain(void* self) {
  static_cast<StreamLine*>(self)->WriterLoop();
  return nullptr;
}

void StreamLine::WriterLoop() {
  std::unique_lock<std::mutex> lock(g_writers);
  for (;;) {
    if (queue_.empty() && !stop_) {
      lock.unlock();
      // Yielding between looks: a door's thread waiting for this processor
      // gets it at once.
      const int64_t until = MonotonicNs() + kLingerNs;
      while (!pending_.load(std::memory_order_acquire) && !give_up_ &&
             MonotonicNs() < until) {
        std::this_thread::yield();
      }
      lock.lock();
    }
    writer_cv_.wait(lock, [this] { return stop_ || (!queue_.empty() && !door_writing_); });
    if (stop_) return;
    taken_.swap(queue_);
    pending_ = false;
    writing_ = true;
    lock.unlock();
    for (Segment& s : taken_) {
      if (give_up_ || lost_) break;
      const size_t door_bytes = s.bytes.size();
      const std::string& line = EncodeSegment(s, w_scratch_, w_spare_);
      // Counted as the line's bytes from here on.
      writer_waiting_ += line.size();
      writer_waiting_ -= door_bytes;
      SendAll(line);
      TellDoor();
    }
    lock.lock();
    for (Segment& s : taken_) {
      if (reuse_.size() >= kReusedBuffers) break;
      s.bytes.clear();
      reuse_.push_back(std::move(s.bytes));
    }
    taken_.clear();
    writing_ = false;
    if (lost_ || give_up_) {
      queue_.clear();
      pending_ = false;
      writer_waiting_ = 0;
    }
    if (queue_.empty()) {
      busy_ = false;
      lock.unlock();
      TellDoor();  // never a system call under the mutex
      lock.lock();
    }
  }
}

void StreamLine::SendAll(const std::string& bytes) {
  size_t at = 0;
  bool moved = false;
  while (at < bytes.size() && !give_up_ && !lost_) {
    const ssize_t n = WriteSome(bytes.data() + at, bytes.size() - at);
    if (n > 0) {
      at += size_t(n);
      writer_waiting_ -= size_t(n);
      moved = true;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (moved || stalled_since_ms_ == kNeverMs) stalled_since_ms_ = MonotonicMs();
      if (moved) TellDoor();
      moved = false;
      // Until the line takes more, or the door gives the rest up.
      pollfd fds[2] = {{out_fd_, POLLOUT, 0}, {wake_fd_, POLLIN, 0}};
      if (poll(fds, 2, -1) < 0 && errno != EINTR) {
        WriterLost();
        return;
      }
      if ((fds[0].revents & (POLLERR | POLLNVAL | POLLHUP)) && !(fds[0].revents & POLLOUT)) {
        WriterLost();
        return;
      }
      continue;
    }
    WriterLost();  // EPIPE, ECONNRESET, EIO: the caller is gone
    return;
  }
  if (at >= bytes.size()) stalled_since_ms_ = kNeverMs;
}

// The caller is gone: the door sees it at its next look (the carrier, a
// write, its wait for output).
void StreamLine::WriterLost() {
  lost_ = true;
  stalled_since_ms_ = kNeverMs;
  writer_waiting_ = 0;
  TellDoor();
}

void StreamLine::TellDoor() {
  if (door_waits_) Poke(progress_fd_);
}

// The kernel's queue of a terminal or a TCP socket (TIOCOUTQ and SIOCOUTQ
// are one request on Linux; TCP counts what the peer has not acknowledged,
// which a reset would throw away). Other descriptors keep what they were
// given for their reader after we exit (a pipe, a Unix socket), and are
// not waited for. The wait ends when the queue stops shrinking too.
bool StreamLine::KernelQueueWaited() const {
  int domain = 0;
  socklen_t len = sizeof domain;
  const bool tcp = getsockopt(out_fd_, SOL_SOCKET, SO_DOMAIN, &domain, &len) == 0 &&
                   (domain == AF_INET || domain == AF_INET6);
  return tcp || isatty(out_fd_);
}

size_t StreamLine::KernelQueued() const {
  int queued = 0;
  if (!KernelQueueWaited() || ioctl(out_fd_, TIOCOUTQ, &queued) != 0 || queued < 0) return 0;
  return size_t(queued);
}

int64_t StreamLine::EndLimitMs(size_t waiting) {
  return kEndLimitMs + int64_t(waiting * 1000 / kEndFloorBytesPerSecond);
}

void StreamLine::Drain() {
  DrainWithin(EndLimitMs(std::min(OutputWaiting() + KernelQueued(), OutputAhead() + kTransmitChunk)));
}

// What waits in the kit and in the kernel's queue is waited for while it
// shrinks by kEndProgressBytes (or to nothing) every kEndStallMs, at most
// limit_ms in all; a hang-up signal ends the wait at once.
void StreamLine::DrainWithin(int64_t limit_ms) {
  const int64_t start = MonotonicMs();
  int64_t progress = start;
  size_t mark = SIZE_MAX;
  std::vector<pollfd> none;
  for (;;) {
    FlushOutput();
    if (lost_) break;
    const size_t kit = OutputWaiting();
    const size_t waiting = kit + KernelQueued();
    if (waiting == 0) break;
    const int64_t now = MonotonicMs();
    if (mark == SIZE_MAX || waiting + kEndProgressBytes <= mark) {
      mark = waiting;
      progress = now;
    }
    if (now - progress >= kEndStallMs || now - start >= limit_ms || HangupSignalled()) break;
    if (kit > 0) {
      WaitOutput(50, none);
    } else {
      poll(nullptr, 0, 10);  // the kernel's queue: no event tells it shrank
    }
  }
  // What the line would not take in time is given up.
  StopWriter();
  Forget();
}

}  // namespace vantra
