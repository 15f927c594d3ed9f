// The console socket against peers that misbehave: a sysop's program that
// floods the door with keys, and a node that has stopped taking
// connections (its queue full), which must hold neither a new door of that
// node nor vxsysop.
#include <gtest/gtest.h>
#include <linux/sockios.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "console_socket_fixture.h"
#include "platform/console/console_socket.h"
#include "platform/console/console_socket_frame.h"
#include "platform/video.h"
#include "tools/vxsysop/console_socket_client.h"

namespace vantra {
namespace {

sockaddr_un Address(const std::string& path) {
  sockaddr_un addr = {};
  addr.sun_family = AF_UNIX;
  std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
  return addr;
}

int ConnectTo(const std::string& path, int flags = 0) {
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | flags, 0);
  sockaddr_un addr = Address(path);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Runs `body` in a child that is killed after a few seconds; true when the
// child returned 0 in time.
template <typename Body>
bool InTime(Body body) {
  pid_t pid = ::fork();
  if (pid == 0) {
    ::alarm(5);
    ::_exit(body() ? 0 : 1);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

using ConsoleSocketPeersTest = ConsoleSocketFolderTest;

TEST_F(ConsoleSocketPeersTest, AFloodOfKeysIsTakenInBoundedBites) {
  ASSERT_EQ(door_.Open(dir_, 2), "");
  int fd = ConnectTo(door_.Path());
  ASSERT_GE(fd, 0);
  std::string hello = EncodeHello('A');
  ASSERT_EQ(::send(fd, hello.data(), hello.size(), 0), ssize_t(hello.size()));
  door_.Pump(1000);
  ASSERT_TRUE(door_.Attached());

  // As many key frames as the socket takes, without waiting.
  std::string chunk;
  while (chunk.size() < 8192) chunk += EncodeKey("x");
  size_t sent = 0;
  while (sent < 400 * 1024) {
    ssize_t n = ::send(fd, chunk.data(), chunk.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
    if (n <= 0) break;
    sent += size_t(n);
  }
  ASSERT_GT(sent, 8 * ConsoleSocket::kReadBudget);
  int queued_before = 0, queued_after = 0;
  ASSERT_EQ(::ioctl(fd, SIOCOUTQ, &queued_before), 0);
  door_.Pump(1001);
  ASSERT_EQ(::ioctl(fd, SIOCOUTQ, &queued_after), 0);
  // One pump read about one budget's worth, not everything there was.
  EXPECT_GT(queued_after, queued_before / 2);

  // Pump by pump it all goes through; the sysop stays attached and the
  // keys waiting stay bounded.
  for (int i = 0; i < 1000 && queued_after > 0; ++i) {
    door_.Pump(1002 + i);
    ::ioctl(fd, SIOCOUTQ, &queued_after);
  }
  EXPECT_EQ(queued_after, 0);
  EXPECT_TRUE(door_.Attached());
  size_t keys = 0;
  while (door_.HasKey()) {
    EXPECT_EQ(door_.TakeKey(), "x");
    ++keys;
  }
  EXPECT_EQ(keys, ConsoleSocket::kKeyQueueMax);
  ::close(fd);
}

TEST_F(ConsoleSocketPeersTest, ANodeThatTakesNoConnectionsHoldsNobody) {
  // A live listener on node 5 that never accepts, its queue filled up.
  ASSERT_EQ(door_.Open(dir_, 5), "");
  std::string path = door_.Path();
  door_.Close("making room");
  int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un addr = Address(path);
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ASSERT_EQ(::listen(listener, 0), 0);
  std::vector<int> queued;
  for (int i = 0; i < 64; ++i) {
    int fd = ConnectTo(path, SOCK_NONBLOCK);
    if (fd < 0) break;
    queued.push_back(fd);
  }
  ASSERT_LT(queued.size(), 64u) << "the queue never filled";

  // Another door for node 5 finds it alive rather than waiting on it.
  EXPECT_TRUE(InTime([&] {
    ConsoleSocket other;
    return other.Open(dir_, 5).find("another door") != std::string::npos;
  }));
  // vxsysop reports it instead of waiting on it.
  EXPECT_TRUE(InTime([&] {
    std::string error;
    int fd = ConnectToNode(dir_, 5, error);
    return fd < 0 && error.find("node 5") != std::string::npos;
  }));

  for (int fd : queued) ::close(fd);
  ::close(listener);
}

}  // namespace
}  // namespace vantra
