// The door's side of the console socket: listen, check, serve, clean up.
#include "platform/console/console_socket.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "platform/console/console_socket_peer.h"
#include "platform/console/console_socket_place.h"
#include "platform/video.h"

namespace vantra {

namespace {

// The socket file for the exit hook and the signal handlers.
// Only the process that made the socket removes it: a child the door forks
// (and that calls exit) leaves it alone.
char g_path[sizeof(sockaddr_un::sun_path)];
volatile sig_atomic_t g_have_path = 0;
volatile pid_t g_owner = 0;
// The socket file as bound: removed only while the path still names it.
dev_t g_dev = 0;
ino_t g_ino = 0;

void RemoveAtExit() {
  ConsoleSocketEmergencyRemove();
}

void Remember(const std::string& path) {
  static bool hooked = false;
  if (!hooked) {
    std::atexit(RemoveAtExit);
    hooked = true;
  }
  g_have_path = 0;
  std::memcpy(g_path, path.c_str(), path.size() + 1);
  g_owner = ::getpid();
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) return;  // nothing there that is ours
  g_dev = st.st_dev;
  g_ino = st.st_ino;
  g_have_path = 1;
}

// The node's lock, taken without waiting: its descriptor, or -1 with `error`.
int LockNode(const std::string& lock_path, int node, std::string& error, bool& busy) {
  busy = false;
  int fd = ::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
  if (fd < 0) {
    error = "console socket lock " + lock_path + ": " + std::strerror(errno);
    return -1;
  }
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    error = "console socket lock " + lock_path + ": another file is in the way";
    return -1;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    int why = errno;
    ::close(fd);
    busy = why == EWOULDBLOCK;
    error = why == EWOULDBLOCK
                ? "console socket: node " + std::to_string(node) + " is offered by another door"
                : "console socket lock " + lock_path + ": " + std::strerror(why);
    return -1;
  }
  return fd;
}

void CloseFd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

bool FillAddress(const std::string& path, sockaddr_un& addr) {
  if (path.size() >= sizeof addr.sun_path) return false;
  std::memset(&addr, 0, sizeof addr);
  addr.sun_family = AF_UNIX;
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  return true;
}

// True when a process listens on the socket file at `path`.
// Never waits: a door whose queue of connections is full (EAGAIN) is alive.
bool SomeoneListens(const sockaddr_un& addr) {
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  bool listening =
      ::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0 || errno == EAGAIN;
  ::close(fd);
  return listening;
}

std::string Row(int row) {
  std::string text;
  for (int c = 1; c <= VideoRam::kColumns; ++c) text += char(CellChar(row, c));
  return text;
}

}  // namespace

void ConsoleSocketEmergencyRemove() {
  if (g_have_path && ::getpid() == g_owner) {
    g_have_path = 0;
    struct stat st;  // lstat and unlink: both safe in a signal handler
    if (::lstat(g_path, &st) == 0 && st.st_dev == g_dev && st.st_ino == g_ino) ::unlink(g_path);
  }
}

std::string ConsoleSocket::Open(const std::string& dir, int node) {
  Close("the door moved to another node");
  if (node < 0 || node > 32767)
    return "console socket: no node number (" + std::to_string(node) + ")";
  std::string error;
  if (!PrepareConsoleDir(dir, error)) return error;
  std::string path = dir + "/" + NodeSocketName(node);
  sockaddr_un addr;
  if (!FillAddress(path, addr)) return "console socket " + path + ": the path is too long";
  // Refused because another door offers the node, this one offers it later
  // (Pump) once that door has ended.
  auto busy_node = [&](const std::string& why) {
    retry_ = true;
    retry_dir_ = dir;
    retry_node_ = node;
    retry_at_ = -1;
    return why;
  };
  bool busy = false;
  int lock = LockNode(dir + "/node" + std::to_string(node) + ".lock", node, error, busy);
  if (lock < 0) return busy ? busy_node(error) : error;
  // From here the node is ours until Close; every way out below lets go.
  auto fail = [&](const std::string& why) {
    ::close(lock);
    return why;
  };

  struct stat st;
  if (::lstat(path.c_str(), &st) == 0) {
    if (!S_ISSOCK(st.st_mode))
      return fail("console socket " + path + ": another file is in the way");
    // A door that takes no lock (an older build) may still be listening.
    if (SomeoneListens(addr))
      return busy_node(fail("console socket " + path + ": node " + std::to_string(node) +
                            " is offered by another door"));
    ::unlink(path.c_str());  // left behind by a door that was killed
  }

  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return fail("console socket: " + std::string(std::strerror(errno)));
  // The file is born 0600: nobody else may ever connect in between.
  mode_t old_mask = ::umask(0177);
  int bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr);
  int bind_errno = errno;
  ::umask(old_mask);
  if (bound != 0) {
    ::close(fd);
    return fail("console socket " + path + ": " + std::strerror(bind_errno));
  }
  Remember(path);
  if (::chmod(path.c_str(), 0600) != 0 || ::listen(fd, 8) != 0) {
    std::string why = std::strerror(errno);
    ::close(fd);
    ConsoleSocketEmergencyRemove();
    return fail("console socket " + path + ": " + why);
  }
  lock_fd_ = lock;
  listen_fd_ = fd;
  node_ = node;
  path_ = path;
  started_ = int64_t(::time(nullptr));
  return "";
}

void ConsoleSocket::Close(const std::string& reason) {
  if (Attached()) {
    OfferScreen(0, true);  // the last picture before the word
    SayAndClose(attached_, EncodeBye(reason));
    Detach();
  }
  for (Peer& p : waiting_) CloseFd(p.fd);
  waiting_.clear();
  if (listen_fd_ >= 0) {
    CloseFd(listen_fd_);
    ConsoleSocketEmergencyRemove();
  }
  CloseFd(lock_fd_);  // after the socket is gone: the next door finds none
  path_.clear();
  retry_ = false;
}

void ConsoleSocket::AddPollFds(std::vector<::pollfd>& fds) const {
  if (listen_fd_ < 0) return;
  fds.push_back({listen_fd_, POLLIN, 0});
  for (const Peer& p : waiting_) fds.push_back({p.fd, POLLIN, 0});
  if (Attached()) {
    short events = POLLIN;
    if (!attached_.out.empty()) events |= POLLOUT;
    fds.push_back({attached_.fd, events, 0});
  }
}

void ConsoleSocket::Pump(int64_t now_ms) {
  if (listen_fd_ < 0 && retry_) {
    if (retry_at_ < 0) retry_at_ = now_ms + kOfferRetryMs;
    if (now_ms >= retry_at_) {
      const std::string dir = retry_dir_;
      const int node = retry_node_;
      Open(dir, node);  // quietly: the refusal was said at the start
      retry_at_ = now_ms + kOfferRetryMs;
    }
  }
  if (listen_fd_ < 0) return;
  std::vector<struct pollfd> fds;
  AddPollFds(fds);
  while (::poll(fds.data(), fds.size(), 0) < 0 && errno == EINTR) {
  }
  Serve(fds.data(), fds.size(), now_ms);
}

void ConsoleSocket::Serve(const struct pollfd* fds, size_t count, int64_t now_ms) {
  if (listen_fd_ < 0) return;
  // By descriptor: a peer accepted here was not in the poll and is served
  // at once (its hello may have come with the connection).
  auto polled = [&](int fd, bool& ready) {
    for (size_t i = 0; i < count; ++i) {
      if (fds[i].fd != fd) continue;
      ready = fds[i].revents != 0;
      return true;
    }
    return false;
  };
  bool ready = false;
  if (polled(listen_fd_, ready) && ready) Accept(now_ms);
  for (size_t i = 0; i < waiting_.size();) {
    Peer& peer = waiting_[i];
    if (!polled(peer.fd, ready) || ready || now_ms >= peer.deadline) ServeWaiting(peer, now_ms);
    if (waiting_[i].fd < 0) {
      waiting_.erase(waiting_.begin() + long(i));
    } else {
      ++i;
    }
  }
  if (Attached() && (!polled(attached_.fd, ready) || ready)) ServeAttached();
  CheckDrained(now_ms);
}

void ConsoleSocket::CheckDrained(int64_t now_ms) {
  if (!Attached() || attached_.out.empty()) {
    undrained_since_ = -1;
    return;
  }
  // Counted from the last byte that left, not from when the queue last was
  // empty: a sysop who reads, however slowly, is no stalled one.
  if (undrained_since_ < 0 || attached_.moved) undrained_since_ = now_ms;
  attached_.moved = false;
  if (now_ms - undrained_since_ >= kDrainTimeoutMs) Detach();
}

void ConsoleSocket::Accept(int64_t now_ms) {
  for (;;) {
    int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) {
      if (errno == EINTR || errno == ECONNABORTED) continue;
      return;  // EAGAIN: nobody else; anything else: try again later
    }
    Peer peer;
    peer.fd = fd;
    unsigned uid = 0;
    if (!PeerUid(fd, uid) || !PeerMayAttach(uid, unsigned(::geteuid()))) {
      SayAndClose(peer, EncodeBye("refused: this node's console is not yours"));
      continue;
    }
    if (waiting_.size() >= kWaitingMax) {
      SayAndClose(peer, EncodeBye("refused: too many connections at once"));
      continue;
    }
    peer.deadline = now_ms + kHelloTimeoutMs;
    waiting_.push_back(std::move(peer));
  }
}

bool ConsoleSocket::Read(Peer& peer) {
  size_t taken = 0;
  while (taken < kReadBudget && peer.reader.Pending() < kReadBudget) {
    char buffer[4096];
    ssize_t n = ::recv(peer.fd, buffer, sizeof buffer, 0);
    if (n > 0) {
      peer.reader.Feed(std::string_view(buffer, size_t(n)));
      taken += size_t(n);
      if (size_t(n) < sizeof buffer) return true;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN) return true;
    return false;  // end of stream or error
  }
  return true;  // the rest is read at the next pump
}

bool ConsoleSocket::Flush(Peer& peer) {
  while (!peer.out.empty()) {
    ssize_t n = ::send(peer.fd, peer.out.data(), peer.out.size(), MSG_NOSIGNAL);
    if (n > 0) {
      peer.out.erase(0, size_t(n));
      peer.moved = true;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    return n < 0 && errno == EAGAIN;
  }
  return true;
}

void ConsoleSocket::SayAndClose(Peer& peer, const std::string& bytes) {
  peer.out += bytes;
  for (int round = 0; round < 20 && !peer.out.empty(); ++round) {
    if (!Flush(peer)) break;
    if (peer.out.empty()) break;
    struct pollfd pfd = {peer.fd, POLLOUT, 0};
    ::poll(&pfd, 1, 10);
  }
  ::shutdown(peer.fd, SHUT_RDWR);
  CloseFd(peer.fd);
}

void ConsoleSocket::ServeWaiting(Peer& peer, int64_t now_ms) {
  bool alive = Read(peer);
  Frame frame;
  FrameReader::Result got = peer.reader.Next(frame);
  if (got == FrameReader::Result::kNone) {
    if (!alive || now_ms >= peer.deadline) CloseFd(peer.fd);
    return;
  }
  char mode = 0;
  if (got == FrameReader::Result::kError || frame.type != FrameType::kHello ||
      !DecodeHello(frame.payload, mode)) {
    SayAndClose(peer, EncodeBye("refused: not a console client of this version"));
    return;
  }
  if (mode == 'L') {
    SayAndClose(peer, InfoFrame());
    return;
  }
  if (Attached()) {
    SayAndClose(peer, EncodeBye("another sysop is attached already"));
    return;
  }
  attached_ = std::move(peer);
  peer.fd = -1;
  keys_.clear();
  sent_screen_.clear();
  shell_running_ = false;
  OfferScreen(now_ms, true);
  // Anything sent right behind the hello (keys) is in the reader already.
  ServeAttached();
}

void ConsoleSocket::ServeAttached() {
  bool alive = Read(attached_);
  Frame frame;
  FrameReader::Result got;
  while ((got = attached_.reader.Next(frame)) == FrameReader::Result::kFrame) {
    std::string key;
    switch (frame.type) {
      case FrameType::kKey:
        if (DecodeKey(frame.payload, key) && keys_.size() < kKeyQueueMax) keys_.push_back(key);
        break;
      case FrameType::kShellEnd: shell_running_ = false; break;
      case FrameType::kBye: Detach(); return;
      default: got = FrameReader::Result::kError; break;
    }
    if (got == FrameReader::Result::kError) break;
  }
  if (got == FrameReader::Result::kError) {
    SayAndClose(attached_, EncodeBye("detached: the protocol was broken"));
    Detach();
    return;
  }
  if (!alive || !Flush(attached_)) Detach();
}

void ConsoleSocket::Detach() {
  if (attached_.fd >= 0) CloseFd(attached_.fd);
  attached_ = Peer();
  shell_running_ = false;
  undrained_since_ = -1;
  // Keys still queued were typed by the sysop; they are taken as typed.
}

std::string ConsoleSocket::TakeKey() {
  if (keys_.empty()) return "";
  std::string key = keys_.front();
  keys_.pop_front();
  return key;
}

void ConsoleSocket::OfferScreen(int64_t now_ms, bool force) {
  if (!Attached()) return;
  // A sysop still reading the last frame gets the newest one afterwards.
  if (!attached_.out.empty()) {
    if (!Flush(attached_)) {
      Detach();
      return;
    }
    if (!attached_.out.empty()) {
      CheckDrained(now_ms);
      return;
    }
  }
  if (!force && now_ms - sent_ms_ < kFrameMs) return;
  const VideoRam& v = Video();
  std::string frame = EncodeScreen(v.bytes, v.cursor_row, v.cursor_col, v.cursor_visible);
  if (frame == sent_screen_) return;
  sent_screen_ = frame;
  sent_ms_ = now_ms;
  attached_.out += frame;
  if (!Flush(attached_)) {
    Detach();
    return;
  }
  CheckDrained(now_ms);
}

bool ConsoleSocket::StartShell() {
  if (!Attached()) return false;
  attached_.out += EncodeFrame(FrameType::kShell, "");
  if (!Flush(attached_)) {
    Detach();
    return false;
  }
  shell_running_ = true;
  return true;
}

std::string ConsoleSocket::InfoFrame() const {
  NodeInfo info;
  info.node = node_;
  info.started = started_;
  info.pid = uint32_t(::getpid());
  info.attached = Attached();
  info.status24 = Row(24);
  info.status25 = Row(25);
  info.caller = caller_;
  info.columns = term_columns_;
  info.rows = term_rows_;
  info.terminal = term_name_;
  info.utf8 = caller_utf8_;
  return EncodeInfo(info);
}

}  // namespace vantra
