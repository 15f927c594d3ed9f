// Who offers a node: two doors started at the same instant, many times
// over, in processes of their own; exactly one gets the node, and the other
// never takes the winner's socket away. A door removes only the socket it
// bound itself.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "console_socket_fixture.h"
#include "platform/console/console_socket.h"

namespace vantra {
namespace {

bool Listening(const std::string& path) {
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un addr = {};
  addr.sun_family = AF_UNIX;
  std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
  bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  ::close(fd);
  return ok;
}

struct Door {
  pid_t pid = -1;
  int report = -1;  // one byte: '1' it offers the node, '0' it does not
  int stop = -1;    // a byte from the test: the door ends
};

// A door process for node 1 of `dir` that starts `delay_us` after it can
// read a byte from `go`. (Bytes, not end of file: every child holds copies
// of the others' pipe ends.) The delays vary from round to round, so one
// door's look at the node falls at every moment of the other's taking it.
Door StartDoor(const std::string& dir, int go, int delay_us) {
  int report[2], stop[2];
  if (::pipe(report) != 0 || ::pipe(stop) != 0) return {};
  pid_t pid = ::fork();
  if (pid == 0) {
    ::close(report[0]);
    ::close(stop[1]);
    ::alarm(10);
    char c;
    (void)!::read(go, &c, 1);
    ::usleep(useconds_t(delay_us));
    ConsoleSocket socket;
    char got = socket.Open(dir, 1).empty() ? '1' : '0';
    (void)!::write(report[1], &got, 1);
    (void)!::read(stop[0], &c, 1);
    socket.Close("the test is over");
    ::_exit(0);
  }
  ::close(report[1]);
  ::close(stop[0]);
  return {pid, report[0], stop[1]};
}

char Report(const Door& d) {
  char c = '?';
  (void)!::read(d.report, &c, 1);
  return c;
}

void End(Door& d) {
  (void)!::write(d.stop, "x", 1);
  ::close(d.stop);
  ::waitpid(d.pid, nullptr, 0);
  ::close(d.report);
}

using ConsoleNodeLockTest = ConsoleSocketFolderTest;

TEST_F(ConsoleNodeLockTest, TwoDoorsStartedTogetherNeverLeaveTheRunningOneUnreachable) {
  // The folder is made once, as the first door of a machine would.
  ASSERT_EQ(door_.Open(dir_, 9), "");
  door_.Close("made the folder");
  const std::string path = dir_ + "/node1.sock";
  for (int round = 0; round < 600; ++round) {
    int go[2];
    ASSERT_EQ(::pipe(go), 0);
    Door a = StartDoor(dir_, go[0], round % 2 ? 0 : round % 150),
         b = StartDoor(dir_, go[0], round % 2 ? round % 150 : 0);
    ASSERT_GT(a.pid, 0);
    ASSERT_GT(b.pid, 0);
    (void)!::write(go[1], "ab", 2);  // both at once
    ::close(go[0]);
    ::close(go[1]);
    char ra = Report(a), rb = Report(b);
    ASSERT_EQ((ra == '1') + (rb == '1'), 1) << "round " << round << ": " << ra << rb;
    Door& winner = ra == '1' ? a : b;
    Door& loser = ra == '1' ? b : a;
    End(loser);
    ASSERT_TRUE(Listening(path)) << "round " << round << ": the running door is unreachable";
    End(winner);
    struct stat st;
    ASSERT_NE(::lstat(path.c_str(), &st), 0) << "round " << round << ": the socket stayed";
  }
}

TEST_F(ConsoleNodeLockTest, ADoorRemovesOnlyTheSocketItBound) {
  ASSERT_EQ(door_.Open(dir_, 2), "");
  const std::string path = door_.Path();
  // Someone puts another socket in its place meanwhile.
  ASSERT_EQ(::unlink(path.c_str()), 0);
  int other = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un addr = {};
  addr.sun_family = AF_UNIX;
  std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
  ASSERT_EQ(::bind(other, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ASSERT_EQ(::listen(other, 1), 0);
  door_.Close("done");
  EXPECT_TRUE(Listening(path)) << "the door removed a socket that was not its own";
  ::close(other);
}

}  // namespace
}  // namespace vantra
