// vxsysop's side of the console socket: the listing and the attachment.
#include "tools/vxsysop/console_socket_client.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

#include "platform/console/console_render.h"
#include "platform/console/console_socket_frame.h"
#include "platform/console/console_socket_peer.h"
#include "platform/console/console_socket_place.h"
#include "platform/console/console_tty.h"
#include "platform/console/keyboard_decoder.h"
#include "platform/cp437_glyphs.h"
#include "platform/scan_codes.h"
#include "platform/system/monotonic.h"
#include "platform/system/posix_shell.h"
#include "platform/system/posix_signals.h"

namespace vantra {

namespace {

// Finds the doors' sockets in a folder, asks each for a status line, or ties this terminal to one
// door until either side ends it. Both uses go through ConnectToNode, which checks folder and peer
// before a byte is sent, then say hello and wait for one answer with AwaitFrame. When attached, a
// single poll loop moves keys from the decoder through an output queue to the door, and frames
// from the FrameReader to the renderer. Socket reads and writes in that loop do not block, so a
// slow door cannot hold up the keyboard; only a granted shell stops the loop while it runs.
constexpr int kAnswerTimeoutMs = 2000;
constexpr size_t kKeysPendingMax = 4096;  // bytes of key frames not yet taken

// Writes what it can without waiting; false once the door is gone.
bool FlushSome(int fd, std::string& out) {
  while (!out.empty()) {
    // MSG_NOSIGNAL turns a closed peer into an EPIPE error; without it the SIGPIPE could end the
    // program with the terminal still in raw mode.
    ssize_t n = ::send(fd, out.data(), out.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) {
      out.erase(0, size_t(n));
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      // A full socket counts as success: the unsent rest stays in `out` for the caller to try
      // again.
      return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    }
  }
  return true;
}

// Sends all of a short message or gives up: 100 rounds of at most 20 ms bound the wait to about
// two seconds. False means the connection failed or bytes were left over.
bool SendNow(int fd, std::string bytes) {
  for (int round = 0; round < 100 && !bytes.empty(); ++round) {
    if (!FlushSome(fd, bytes)) return false;
    if (bytes.empty()) break;
    struct pollfd pfd = {fd, POLLOUT, 0};
    ::poll(&pfd, 1, 20);
  }
  return bytes.empty();
}

// Reads what waits on fd into the reader, a bounded amount per call (the
// rest is read next time round); false at the end of the stream.
bool ReadSome(int fd, FrameReader& reader) {
  constexpr size_t kReadBudget = 65536;
  while (reader.Pending() < kReadBudget) {
    char buffer[8192];
    ssize_t n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
    if (n > 0) {
      reader.Feed(std::string_view(buffer, size_t(n)));
      // A short read means the socket was drained, which saves a second recv. If the stream also
      // ended there, the next call finds out.
      if (size_t(n) < sizeof buffer) return true;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
    return false;
  }
  return true;
}

// The first whole frame within timeout_ms; false with `error` otherwise.
bool AwaitFrame(int fd, FrameReader& reader, Frame& frame, int timeout_ms, std::string& error) {
  // The deadline is fixed once, so a door that sends a few bytes at a time cannot stretch the
  // wait. Bytes after the first frame stay in the reader, so the caller must go on with the same
  // one.
  int64_t deadline = MonotonicMs() + timeout_ms;
  for (;;) {
    FrameReader::Result got = reader.Next(frame);
    if (got == FrameReader::Result::kFrame) return true;
    if (got == FrameReader::Result::kError) {
      error = "the door's answer is not understood (" + reader.Error() + ")";
      return false;
    }
    int64_t left = deadline - MonotonicMs();
    if (left <= 0) {
      error = "the door does not answer: busy, or still waiting for its caller";
      return false;
    }
    struct pollfd pfd = {fd, POLLIN, 0};
    ::poll(&pfd, 1, int(left));
    if (!ReadSome(fd, reader)) {
      // The end of the stream; what came before it still counts.
      if (reader.Next(frame) == FrameReader::Result::kFrame) return true;
      error = "the door closed the connection";
      return false;
    }
  }
}

// CP437 text for this terminal, glyph by glyph (ASCII stand-ins outside a
// UTF-8 locale), trailing blanks dropped.
std::string Printable(const std::string& cp437) {
  size_t end = cp437.size();
  while (end > 0 && (cp437[end - 1] == ' ' || cp437[end - 1] == '\0')) --end;
  std::string out;
  // The locale is looked up on the first call and kept for the rest of the run.
  static const bool ascii = !LocaleIsUtf8();
  for (size_t i = 0; i < end; ++i) {
    if (ascii) {
      out += Cp437Ascii(uint8_t(cp437[i]));
    } else {
      out += Cp437GlyphUtf8(uint8_t(cp437[i]));
    }
  }
  return out;
}

// The caller's terminal as its client told it, and UTF-8 when the door
// serves it so: "ANSI 80x24", "XTERM 100x30 UTF-8", "-" when nothing is
// known.
std::string TerminalText(const NodeInfo& info) {
  std::string text = info.terminal;
  if (info.columns > 0 && info.rows > 0) {
    if (!text.empty()) text += ' ';
    text += std::to_string(info.columns) + "x" + std::to_string(info.rows);
  }
  if (info.utf8) text += text.empty() ? "UTF-8" : " UTF-8";
  return text.empty() ? "-" : text;
}

// The minutes of "TL:[n]" on the status line's first row, "-" without.
std::string TimeLeftOf(const std::string& row24) {
  size_t at = row24.find("TL:[");
  if (at == std::string::npos) return "-";
  size_t end = row24.find(']', at);
  if (end == std::string::npos) return "-";
  std::string digits = row24.substr(at + 4, end - at - 4);
  // For "TL:[45]" the offsets are 0 and 6, so two characters are taken from position 4. The result
  // is printed without going through Printable, so this test is what keeps other characters out;
  // '-' is let through for negative times.
  if (digits.empty() || digits.size() > 6 || !std::all_of(digits.begin(), digits.end(), [](char c) {
        return (c >= '0' && c <= '9') || c == '-';
      }))
    return "-";
  return digits + " min";
}

std::string SinceText(int64_t started) {
  time_t t = time_t(started), now = ::time(nullptr);
  struct tm when, today;
  localtime_r(&t, &when);
  localtime_r(&now, &today);
  char text[32];
  // The day of the year alone would also match the same day of another year. The long form is 16
  // characters, the width of the "Since" column.
  bool same_day = when.tm_year == today.tm_year && when.tm_yday == today.tm_yday;
  std::strftime(text, sizeof text, same_day ? "%H:%M" : "%Y-%m-%d %H:%M", &when);
  return text;
}

// Pads UTF-8 text to `width` characters (counting code points).
std::string Pad(const std::string& text, size_t width) {
  size_t chars = 0;
  for (unsigned char c : text)
    if ((c & 0xC0) != 0x80) ++chars;
  return chars >= width ? text : text + std::string(width - chars, ' ');
}

// False only when nothing at all is there (a dangling link is something).
bool FolderExists(const std::string& dir) {
  struct stat st;
  // Errors other than ENOENT count as "exists", so that CheckConsoleDir gets to report the real
  // trouble instead of the user being told that no node runs.
  return ::lstat(dir.c_str(), &st) == 0 || errno != ENOENT;
}

}  // namespace

void ShellGate::KeySent(const std::string& key, int64_t now_ms) {
  // F8 arrives as a zero byte and its scan code. A repeated F8 starts the time afresh; other keys
  // leave it alone.
  if (key.size() == 2 && key[0] == '\0' && uint8_t(key[1]) == scan::kF8) f8_ms_ = now_ms;
}

bool ShellGate::TakeShell(int64_t now_ms) {
  // The limit is inclusive: for an F8 at 5000 ms, a request at 15000 is granted and one at 15001
  // is not. The mark is cleared either way, so a second request needs a new F8.
  bool asked = f8_ms_ >= 0 && now_ms - f8_ms_ <= kAnswerMs;
  f8_ms_ = -1;
  return asked;
}

// On success the caller owns the descriptor and must close it; the failure paths here close what
// they opened.
int ConnectToNode(const std::string& dir, int node, std::string& error) {
  unsigned owner = 0;
  if (!FolderExists(dir)) {
    error = "node " + std::to_string(node) +
            " is not running (no door has offered its console in " + dir + ")";
    return -1;
  }
  if (!CheckConsoleDir(dir, owner, error)) return -1;
  std::string path = dir + "/" + NodeSocketName(node);
  struct sockaddr_un addr = {};
  // The name needs room for its final zero byte, which the memcpy below copies along; on Linux
  // that leaves 107 characters.
  if (path.size() >= sizeof addr.sun_path) {
    error = path + ": the path is too long";
    return -1;
  }
  addr.sun_family = AF_UNIX;
  std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
  // Non-blocking: a door that takes no connections (its queue is full)
  // is reported busy instead of holding vxsysop.
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    error = std::string("socket: ") + std::strerror(errno);
    return -1;
  }
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
    // errno is saved first because close may overwrite it.
    int e = errno;
    ::close(fd);
    // For a non-blocking local socket EAGAIN means that the listener's queue is full, so a door is
    // there. ENOENT (no socket file) and ECONNREFUSED (a file without a listener) are the ordinary
    // signs of a node that is not running and get no system message.
    if (e == EAGAIN) {
      error = "node " + std::to_string(node) + " does not answer: it takes no connections now";
      return -1;
    }
    error = "node " + std::to_string(node) + " is not running" +
            (e == ENOENT || e == ECONNREFUSED ? "" : " (" + std::string(std::strerror(e)) + ")");
    return -1;
  }
  unsigned door_uid = 0;
  // Permission to connect says nothing about who listens, so the peer's user id is compared with
  // the folder's owner and this user before anything is sent.
  if (!PeerUid(fd, door_uid) || !DoorMayBeTrusted(door_uid, owner, unsigned(::geteuid()))) {
    ::close(fd);
    error = path + ": the program listening there is not a door of this folder's owner";
    return -1;
  }
  return fd;
}

int ListNodes(const std::string& dir) {
  unsigned owner = 0;
  std::string error;
  if (!FolderExists(dir)) {
    std::printf("No node is running (%s does not exist).\n", dir.c_str());
    return 0;
  }
  if (!CheckConsoleDir(dir, owner, error)) {
    std::fprintf(stderr, "vxsysop: %s\n", error.c_str());
    return 1;
  }
  std::vector<int> nodes;
  if (DIR* d = ::opendir(dir.c_str())) {
    while (struct dirent* e = ::readdir(d)) {
      int node = NodeOfSocketName(e->d_name);
      if (node >= 0) nodes.push_back(node);
    }
    ::closedir(d);
  } else {
    std::fprintf(stderr, "vxsysop: %s: %s\n", dir.c_str(), std::strerror(errno));
    return 1;
  }
  // readdir gives no order, and sorting numbers puts node 10 after node 9, where sorting names
  // would not.
  std::sort(nodes.begin(), nodes.end());

  std::vector<std::string> lines;
  for (int node : nodes) {
    int fd = ConnectToNode(dir, node, error);
    if (fd < 0) continue;  // a socket left behind by a door that was killed
    // A new reader for each node keeps leftover bytes of one door out of the next door's answer.
    FrameReader reader;
    Frame frame;
    NodeInfo info;
    // Right-aligns the number in five columns: node 12 gets three blanks. The min keeps the
    // unsigned subtraction from wrapping.
    std::string line = std::string(5 - std::min<size_t>(5, std::to_string(node).size()), ' ') +
                       std::to_string(node) + "  ";
    if (!SendNow(fd, EncodeHello('L')) || !AwaitFrame(fd, reader, frame, kAnswerTimeoutMs, error)) {
      line += "(" + error + ")";
    } else if (frame.type == FrameType::kInfo && DecodeInfo(frame.payload, info)) {
      line += Pad(Printable(info.caller), 30) + "  " + Pad(TimeLeftOf(info.status24), 9) + "  " +
              Pad(SinceText(info.started), 16) + "  " + Pad(std::to_string(info.pid), 7) + "  " +
              Pad(TerminalText(info), 24) + (info.attached ? "  (sysop attached)" : "");
    } else if (frame.type == FrameType::kBye) {
      // A door may refuse with a reason instead of a status; it is shown in the node's own line.
      line += "(" + Printable(frame.payload) + ")";
    } else {
      line += "(the door's answer is not understood)";
    }
    ::close(fd);
    lines.push_back(line);
  }
  // Also reached when socket files exist but none could be connected to. That is an empty listing,
  // not an error.
  if (lines.empty()) {
    std::printf("No node is running (%s).\n", dir.c_str());
    return 0;
  }
  std::printf(" Node  %s  %s  %s  %s  Terminal\n", Pad("Caller", 30).c_str(),
              Pad("Time left", 9).c_str(), Pad("Since", 16).c_str(), Pad("Pid", 7).c_str());
  for (const std::string& line : lines) std::printf("%s\n", line.c_str());
  return 0;
}

int AttachToNode(const std::string& dir, int node) {
  if (!::isatty(STDIN_FILENO) || !::isatty(STDOUT_FILENO)) {
    std::fprintf(stderr, "vxsysop: attaching needs a terminal\n");
    return 2;
  }
  std::string error;
  int fd = ConnectToNode(dir, node, error);
  if (fd < 0) {
    std::fprintf(stderr, "vxsysop: %s\n", error.c_str());
    return 1;
  }
  const std::string who = "node " + std::to_string(node);
  FrameReader reader;
  Frame frame;
  ScreenImage image;
  if (!SendNow(fd, EncodeHello('A')) || !AwaitFrame(fd, reader, frame, kAnswerTimeoutMs, error)) {
    ::close(fd);
    std::fprintf(stderr, "vxsysop: %s: %s\n", who.c_str(), error.c_str());
    return 1;
  }
  if (frame.type == FrameType::kBye) {
    ::close(fd);
    std::fprintf(stderr, "vxsysop: %s: %s\n", who.c_str(), Printable(frame.payload).c_str());
    return 1;
  }
  if (frame.type != FrameType::kScreen || !DecodeScreen(frame.payload, image)) {
    ::close(fd);
    std::fprintf(stderr, "vxsysop: %s: the door's answer is not understood\n", who.c_str());
    return 1;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);

  InstallSignalHandlers();
  TtyConsole console;
  if (!console.Open(STDIN_FILENO, STDOUT_FILENO)) {
    ::close(fd);
    std::fprintf(stderr, "vxsysop: cannot take this terminal\n");
    return 2;
  }
  ConsoleRenderer renderer;
  renderer.SetAscii(!LocaleIsUtf8());
  KeyDecoder keys;
  auto resize = [&] {
    int rows, cols;
    console.Size(rows, cols);
    renderer.Resize(rows, cols);
  };
  // A terminal that is still busy with an earlier frame drops this one;
  // the next is drawn whole.
  auto draw = [&] {
    const TtyConsole::Written w = console.Write(
        renderer.Render(image.cells, image.cursor_row, image.cursor_col, image.cursor_visible,
                        MonotonicMs()));
    if (w == TtyConsole::Written::kDropped) renderer.Invalidate();
    return w != TtyConsole::Written::kGone;
  };
  resize();
  std::string out;  // key frames on their way to the door
  ShellGate shell_gate;
  std::string farewell = "detached from " + who + "; the door carries on";
  bool running = draw();
  if (!running) farewell = "the terminal has gone";

  while (running) {
    if (HangupSignalled()) break;
    if (TakeWindowChanged()) {
      resize();
      if (!draw()) break;
    }
    if (TakeResumed()) {
      renderer.Invalidate();
      if (!draw()) break;
    }
    int64_t now = MonotonicMs();
    int timeout = 1000;
    if (keys.Deadline() >= 0) timeout = int(std::clamp<int64_t>(keys.Deadline() - now, 0, 1000));
    // The ASCII notice gives its row back when its time is up.
    const int64_t notice = renderer.NoticeDeadline();
    if (notice >= 0) timeout = int(std::clamp<int64_t>(notice - now, 0, timeout));
    struct pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0},
                            {fd, short(POLLIN | (out.empty() ? 0 : POLLOUT)), 0}};
    ::poll(fds, 2, timeout);
    if (renderer.NoticeDue(MonotonicMs()) && !draw()) break;

    if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
      char buffer[256];
      ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
      if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) {
        farewell = "the terminal has gone; " + farewell;
        break;
      }
      if (n > 0) keys.Feed(std::string_view(buffer, size_t(n)), MonotonicMs());
    }
    keys.Tick(MonotonicMs());
    while (running && keys.HasKey()) {
      std::string key = keys.TakeKey();
      if (key.size() == 1 && key[0] == kDetachKey) {
        running = false;
        break;
      }
      if (out.size() < kKeysPendingMax) {
        out += EncodeKey(key);
        shell_gate.KeySent(key, MonotonicMs());
      }
    }
    if (!running) break;
    if (!FlushSome(fd, out)) {
      farewell = who + ": the connection was lost";
      break;
    }

    bool alive = ReadSome(fd, reader);
    FrameReader::Result got;
    while (running && (got = reader.Next(frame)) == FrameReader::Result::kFrame) {
      switch (frame.type) {
        case FrameType::kScreen:
          if (DecodeScreen(frame.payload, image) && !draw()) {
            farewell = "the terminal has gone; " + farewell;
            running = false;
          }
          break;
        case FrameType::kShell: {
          if (!shell_gate.TakeShell(MonotonicMs())) {
            // Not asked for: nothing runs, and a door that waits for the
            // shell's end is told at once.
            SendNow(fd, EncodeFrame(FrameType::kShellEnd, ""));
            break;
          }
          std::string failure = RunShellOnConsole(console);
          (void)failure;  // shown on the terminal already
          keys.Clear();
          renderer.Invalidate();
          SendNow(fd, EncodeFrame(FrameType::kShellEnd, ""));
          if (!draw()) running = false;
          break;
        }
        case FrameType::kBye:
          farewell = who + ": " + Printable(frame.payload);
          alive = false;
          running = false;
          break;
        default: break;  // nothing else is meant for this side
      }
    }
    if (running && got == FrameReader::Result::kError) {
      farewell = who + ": the door's messages are not understood (" + reader.Error() + ")";
      break;
    }
    if (running && !alive) {
      farewell = who + ": the connection was lost";
      break;
    }
  }

  SendNow(fd, EncodeBye("detached"));
  ::shutdown(fd, SHUT_RDWR);
  ::close(fd);
  console.Close();
  std::fprintf(stderr, "vxsysop: %s\n", farewell.c_str());
  return 0;
}

}  // namespace vantra
