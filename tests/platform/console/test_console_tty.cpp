// The sysop's terminal when nobody reads it: a pty whose other end is held
// but never read. Writing a frame never waits; frames the terminal cannot
// take are dropped whole, never cut, and what one frame could not write
// goes first once the terminal reads again.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "platform/console/console_tty.h"

namespace vantra::test {
namespace {

std::string ReadAll(int fd) {
  std::string got;
  char buf[65536];
  for (;;) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 100) <= 0) return got;
    ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) return got;
    got.append(buf, size_t(n));
  }
}

TEST(TtyConsoleTest, AnUnreadTerminalDropsWholeFramesAndNeverHolds) {
  int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
  ASSERT_GE(slave, 0);
  TtyConsole console;
  ASSERT_TRUE(console.Open(slave, slave));
  ReadAll(master);  // the enter sequence

  // Far more than a pty holds; nobody reads.
  const size_t kFrame = 16384;
  int shown = 0, dropped = 0;
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < 200; ++i) {
    const TtyConsole::Written w = console.Write(std::string(kFrame, char('a' + i % 26)));
    ASSERT_NE(w, TtyConsole::Written::kGone);
    (w == TtyConsole::Written::kShown ? shown : dropped)++;
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_LT(seconds, 2.0) << "the writes waited for the terminal";
  EXPECT_GT(dropped, 0);
  EXPECT_TRUE(console.Busy());

  // The terminal reads again: the cut frame's tail goes first, then the
  // next frame whole.
  auto drain = [&](std::string& got) {
    got += ReadAll(master);
    while (console.Busy()) {
      ASSERT_NE(console.Write({}), TtyConsole::Written::kGone);
      got += ReadAll(master);
    }
  };
  std::string got;
  drain(got);
  ASSERT_EQ(console.Write(std::string(kFrame, 'Z')), TtyConsole::Written::kShown);
  drain(got);
  ASSERT_EQ(got.size() % kFrame, 0u) << "a frame was cut";
  for (size_t at = 0; at < got.size(); at += kFrame) {
    EXPECT_EQ(got.substr(at, kFrame), std::string(kFrame, got[at])) << "frame at " << at;
  }
  EXPECT_EQ(got.substr(got.size() - kFrame), std::string(kFrame, 'Z'));
  EXPECT_EQ(got.size() / kFrame, size_t(shown) + 1);

  console.Close();
  close(slave);
  close(master);
}

// The sysop's lines on standard error, when standard error is the
// caller's: a BBS that sends it down the caller's pipe, inetd's socket.
// Each case runs in a child, whose descriptors 0 to 2 it sets up.
TEST(TtyConsoleTest, SysopLinesNeverGoToTheCallersLine) {
  struct Case {
    const char* name;
    bool socket;       // a socket pair rather than a pipe
    bool stdin_too;    // the caller's end is standard input as well
    bool noted;        // NoteCallerLine was told of it
    bool heard;        // the line arrives at the other end
  };
  const Case cases[] = {
      {"a pipe that is only stderr", false, false, false, true},
      {"stderr the caller's pipe", false, false, true, false},
      {"inetd: 0, 1 and 2 the caller's socket", true, true, false, false},
      {"a socket that is only stderr (a log)", true, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int ends[2];
    ASSERT_EQ(c.socket ? socketpair(AF_UNIX, SOCK_STREAM, 0, ends) : pipe(ends), 0);
    const int ours = ends[0], theirs = ends[1];
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(ours);
      dup2(theirs, STDERR_FILENO);
      if (c.stdin_too) dup2(theirs, STDIN_FILENO);
      if (c.noted) NoteCallerLine(theirs);
      PrintForSysop("for the sysop");
      _exit(0);
    }
    close(theirs);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    std::string got = ReadAll(ours);
    close(ours);
    EXPECT_EQ(got, c.heard ? "for the sysop\n" : "");
  }
}

// A log pipe or socket on stderr that stopped reading: the sysop's line is
// given up after a while, the door goes on to its end.
TEST(TtyConsoleTest, SysopLinesNeverHoldOnALogNobodyReads) {
  for (bool socket : {false, true}) {
    SCOPED_TRACE(socket ? "a socket" : "a pipe");
    int ends[2];
    ASSERT_EQ(socket ? socketpair(AF_UNIX, SOCK_STREAM, 0, ends) : pipe(ends), 0);
    const int ours = ends[0], theirs = ends[1];
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(ours);
      dup2(theirs, STDERR_FILENO);
      // Filled through a description of its own: stderr's stays blocking.
      const std::string self = "/proc/self/fd/" + std::to_string(theirs);
      const int fill = socket ? theirs : open(self.c_str(), O_WRONLY | O_NONBLOCK);
      if (fill < 0) _exit(2);
      const std::string block(4096, 'x');
      while ((socket ? send(fill, block.data(), block.size(), MSG_DONTWAIT)
                     : write(fill, block.data(), block.size())) > 0) {
      }
      PrintForSysop("for the sysop");
      _exit(0);
    }
    close(theirs);
    int status = -1;
    for (int i = 0; i < 100 && waitpid(child, &status, WNOHANG) == 0; ++i) usleep(50000);
    if (waitpid(child, &status, WNOHANG) == 0) {
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      ADD_FAILURE() << "the sysop's line held the door";
    } else {
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    close(ours);
  }
}

}  // namespace
}  // namespace vantra::test
