// Raw mode and the alternate screen on the sysop's terminal, with the
// saved settings kept where a signal handler can reach them.
#include "platform/console/console_tty.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <syslog.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>

namespace vantra {

namespace {

// Shared with the signal handlers and the atexit hook.
struct termios g_saved;
volatile sig_atomic_t g_raw = 0;  // 1 while the terminal is in our mode
int g_in_fd = -1;
int g_out_fd = -1;

constexpr char kEnter[] = "\x1b[?1049h\x1b[?25l";
constexpr char kLeave[] = "\x1b[0m\x1b[?25h\x1b[?1049l";

// A terminal that takes nothing for this long is given up by the enter and
// leave sequences.
constexpr int kSequenceWaitMs = 500;

// The screen's own descriptor: the terminal opened again, without
// blocking, so the flag does not touch the descriptor the shell shares.
int g_screen_fd = -1;

// n bytes to fd, through interruptions and a full terminal for at most
// kSequenceWaitMs without progress; false when the terminal has gone
// (EIO) or took nothing for that long. Only calls that are safe in a
// signal handler.
bool WriteAllRaw(int fd, const char* p, size_t n) {
  int waited = 0;
  while (n > 0) {
    ssize_t w = ::write(fd, p, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN && waited < kSequenceWaitMs) {
        struct pollfd pfd = {fd, POLLOUT, 0};
        ::poll(&pfd, 1, 50);
        waited += 50;
        continue;
      }
      return false;
    }
    waited = 0;
    p += w;
    n -= size_t(w);
  }
  return true;
}

// `text` to a pipe or socket that may have stopped reading (a BBS's log),
// without making its descriptor, which others share, non-blocking: a socket
// is sent to with MSG_DONTWAIT; a pipe is written in pieces of PIPE_BUF
// once poll says it has room, which such a write never waits for. What
// finds no room for kSequenceWaitMs is dropped.
void WriteBounded(int fd, const std::string& text, bool socket) {
  const char* p = text.data();
  size_t n = text.size();
  int refused = 0;  // writes refused in a row although poll said room
  while (n > 0 && refused < 10) {
    struct pollfd pfd = {fd, POLLOUT, 0};
    const int ready = ::poll(&pfd, 1, kSequenceWaitMs);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0 || !(pfd.revents & POLLOUT)) return;
    const size_t piece = std::min<size_t>(n, PIPE_BUF);
    const ssize_t w = socket ? ::send(fd, p, piece, MSG_DONTWAIT | MSG_NOSIGNAL)
                             : ::write(fd, p, piece);
    if (w < 0 && (errno == EINTR || errno == EAGAIN)) {
      ++refused;
      continue;
    }
    if (w <= 0) return;
    refused = 0;
    p += w;
    n -= size_t(w);
  }
}

// A descriptor of the terminal on fd that does not block, or -1.
int OpenScreen(int fd) {
  char name[256];
  if (::ttyname_r(fd, name, sizeof name) != 0) return -1;
  return ::open(name, O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
}

bool EnterRaw(int in_fd, int out_fd) {
  struct termios raw = g_saved;
  raw.c_iflag &=
      ~tcflag_t(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF);
  raw.c_oflag &= ~tcflag_t(OPOST);
  raw.c_lflag &= ~tcflag_t(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw.c_cflag &= ~tcflag_t(CSIZE | PARENB);
  raw.c_cflag |= CS8;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  if (::tcsetattr(in_fd, TCSANOW, &raw) != 0) return false;
  g_raw = 1;
  WriteAllRaw(g_screen_fd >= 0 ? g_screen_fd : out_fd, kEnter, sizeof kEnter - 1);
  return true;
}

// Async-signal-safe: tcsetattr and write only.
void LeaveRaw(int how) {
  if (!g_raw) return;
  g_raw = 0;
  WriteAllRaw(g_screen_fd >= 0 ? g_screen_fd : g_out_fd, kLeave, sizeof kLeave - 1);
  ::tcsetattr(g_in_fd, how, &g_saved);
}

void AtExitRestore() {
  LeaveRaw(TCSADRAIN);
}

}  // namespace

namespace {

struct OpenFileId {
  dev_t device = 0;
  ino_t inode = 0;
};
OpenFileId g_line_files[2];
int g_line_file_count = 0;

bool Same(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Whether standard error leads to the caller: the same open file as the
// line's descriptor, or (before the line is open) the socket standard
// input is, as inetd hands the caller's socket over as 0, 1 and 2.
bool StderrIsTheCallers() {
  struct stat err;
  if (::fstat(STDERR_FILENO, &err) != 0) return false;
  for (int i = 0; i < g_line_file_count; ++i)
    if (err.st_dev == g_line_files[i].device && err.st_ino == g_line_files[i].inode) return true;
  struct stat in;
  return S_ISSOCK(err.st_mode) && ::fstat(STDIN_FILENO, &in) == 0 && Same(in, err);
}

}  // namespace

void NoteCallerLine(int fd) {
  struct stat st;
  if (fd < 0 || ::fstat(fd, &st) != 0) return;
  if (g_line_file_count == 2) g_line_file_count = 0;
  g_line_files[g_line_file_count++] = {st.st_dev, st.st_ino};
}

void PrintForSysop(const std::string& line) {
  const std::string text = line + "\n";
  if (StderrIsTheCallers()) {
    syslog(LOG_USER | LOG_NOTICE, "%s", line.c_str());
    return;
  }
  if (!::isatty(STDERR_FILENO)) {
    struct stat st;
    if (::fstat(STDERR_FILENO, &st) == 0 && S_ISREG(st.st_mode)) {
      std::fputs(text.c_str(), stderr);  // a file takes it at once
      std::fflush(stderr);
    } else {
      WriteBounded(STDERR_FILENO, text, S_ISSOCK(st.st_mode));
    }
    return;
  }
  int fd = OpenScreen(STDERR_FILENO);
  if (fd < 0) {
    std::fputs(text.c_str(), stderr);
    std::fflush(stderr);
    return;
  }
  WriteAllRaw(fd, text.data(), text.size());
  ::close(fd);
}

void TtyEmergencyRestore() {
  LeaveRaw(TCSANOW);
}

// Remembers whether the stop found the terminal ours, to take it back.
namespace {
volatile sig_atomic_t g_stopped_raw = 0;
}

void TtyLeaveForStop() {
  g_stopped_raw = g_raw;
  LeaveRaw(TCSANOW);
}

void TtyReturnAfterStop() {
  if (!g_stopped_raw) return;
  g_stopped_raw = 0;
  EnterRaw(g_in_fd, g_out_fd);
}

bool TtyConsole::Open(int in_fd, int out_fd) {
  if (open_) return true;
  if (!::isatty(in_fd) || !::isatty(out_fd)) return false;
  if (::tcgetattr(in_fd, &g_saved) != 0) return false;
  g_in_fd = in_fd;
  g_out_fd = out_fd;
  if (g_screen_fd < 0) g_screen_fd = OpenScreen(out_fd);
  static bool hooked = false;
  if (!hooked) {
    std::atexit(AtExitRestore);
    hooked = true;
  }
  if (!EnterRaw(in_fd, out_fd)) return false;
  in_fd_ = in_fd;
  out_fd_ = out_fd;
  open_ = true;
  suspended_ = false;
  return true;
}

void TtyConsole::Close() {
  if (!open_) return;
  // Keys typed after the end must not spill into the shell the door
  // returns to.
  LeaveRaw(TCSAFLUSH);
  open_ = false;
  suspended_ = false;
  tail_.clear();
  if (g_screen_fd >= 0) ::close(g_screen_fd);
  g_screen_fd = -1;
}

void TtyConsole::Suspend() {
  if (!open_ || suspended_) return;
  LeaveRaw(TCSADRAIN);
  suspended_ = true;
}

void TtyConsole::Resume() {
  if (!open_ || !suspended_) return;
  suspended_ = false;
  // The settings saved at Open stay the ones put back at the end, whatever
  // the shell left behind.
  EnterRaw(in_fd_, out_fd_);
}

TtyConsole::Written TtyConsole::Write(std::string_view bytes) {
  if (!open_) return Written::kGone;
  if (suspended_) return Written::kShown;  // the shell has the screen; nothing is lost
  if (g_screen_fd < 0) {
    // No descriptor of its own (the terminal has no name): the bounded
    // write, a whole frame or the terminal counts as gone.
    return WriteAllRaw(out_fd_, bytes.data(), bytes.size()) ? Written::kShown : Written::kGone;
  }
  auto put = [](std::string_view& rest) {
    while (!rest.empty()) {
      ssize_t w = ::write(g_screen_fd, rest.data(), rest.size());
      if (w > 0) {
        rest.remove_prefix(size_t(w));
      } else if (w < 0 && errno == EINTR) {
        continue;
      } else {
        return w < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
      }
    }
    return true;
  };
  if (!tail_.empty()) {
    std::string_view rest(tail_);
    if (!put(rest)) return Written::kGone;
    tail_.erase(0, tail_.size() - rest.size());
    if (!tail_.empty()) return Written::kDropped;
  }
  std::string_view rest(bytes);
  if (!put(rest)) return Written::kGone;
  tail_.assign(rest);
  return Written::kShown;
}

void TtyConsole::Size(int& rows, int& columns) const {
  rows = 25;
  columns = 80;
  struct winsize ws;
  if (open_ && ::ioctl(out_fd_, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
    rows = ws.ws_row;
    columns = ws.ws_col;
  }
}

}  // namespace vantra
