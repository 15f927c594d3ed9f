// The POSIX platform and its kit together, over a telnet socket the "BBS"
// handed over: bytes the door gave the kit are gathered until the door
// waits for input.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/console/console_socket_frame.h"
#include "platform/system/posix.h"
#include "test_line_util.h"

namespace vantra::test {
namespace {

using namespace std::string_literals;

// What waits on fd right now, the telnet negotiation left out.
std::string DataNow(int fd) {
  std::string got;
  char buf[4096];
  ssize_t n;
  while ((n = recv(fd, buf, sizeof buf, MSG_DONTWAIT)) > 0) got.append(buf, size_t(n));
  std::string data;
  for (size_t i = 0; i < got.size(); ++i) {
    if (uint8_t(got[i]) == 255) {
      i += 2;  // IAC WILL/DO x
      continue;
    }
    data += got[i];
  }
  return data;
}

class PosixKitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearLineSettings();
    // No terminal for the platform to take, no sound device.
    saved_stdin_ = dup(STDIN_FILENO);
    int null_fd = open("/dev/null", O_RDONLY);
    dup2(null_fd, STDIN_FILENO);
    close(null_fd);
    setenv("VANTRA_AUDIO", "off", 1);
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds_), 0);
    setenv("VANTRA_COM1", ("fd:" + std::to_string(fds_[0])).c_str(), 1);
  }
  void TearDown() override {
    dup2(saved_stdin_, STDIN_FILENO);
    close(saved_stdin_);
    close(fds_[0]);
    close(fds_[1]);
    unsetenv("VANTRA_AUDIO");
    ClearLineSettings();
  }
  int saved_stdin_ = -1;
  int fds_[2] = {-1, -1};
};

// Without a console, a sysop or a recording nobody hears a tone: it costs
// neither time nor a write of its own, and what was gathered leaves when
// the door waits, in one write.
TEST_F(PosixKitTest, GatheredBytesLeaveAtTheWaitAndNotForAToneNobodyHears) {
  PosixPlatform platform;
  int16_t irq = 0;
  ASSERT_EQ(platform.ComOpen(1, irq, 8, 0, 0, 3, 0), 0);
  poll(nullptr, 0, 20);
  DataNow(fds_[1]);  // the option offers
  EXPECT_FALSE(platform.ToneHeard());

  platform.ComWriteChar('a');
  platform.ComWriteString("b");
  timespec before{}, after{};
  clock_gettime(CLOCK_MONOTONIC, &before);
  platform.Tone(440, 30000);
  clock_gettime(CLOCK_MONOTONIC, &after);
  EXPECT_LT(after.tv_sec - before.tv_sec, 5) << "a tone nobody hears took its time";
  EXPECT_EQ(DataNow(fds_[1]), "");
  platform.ComWriteString("c");
  platform.IdleWait(1);
  EXPECT_EQ(DataNow(fds_[1]), "abc");
  platform.ComClose();
}

// Two runs draw different numbers unless the door seeds: a fresh seed comes
// from the clock and the process, SeedRandom still repeats.
TEST(PosixRandomTest, AFreshSeedDiffersAndAGivenSeedRepeats) {
  PosixPlatform platform;
  platform.SeedRandomFresh();
  const double a = platform.Random();
  platform.SeedRandomFresh();
  const double b = platform.Random();
  EXPECT_NE(a, b);
  platform.SeedRandom(82);
  const double x = platform.Random();
  platform.SeedRandom(82);
  EXPECT_EQ(platform.Random(), x);
}

// A window resize or a terminal name the client sends while the door waits
// reaches the sysop's listing and the wait's report without a key from the
// caller; a wait after the session took it, with nothing new, says so.
TEST_F(PosixKitTest, WhatTheClientTellsReachesTheListingWithoutAKey) {
  char dir[] = "/tmp/vxposix-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  setenv("VANTRA_CONSOLE_DIR", dir, 1);
  {
    PosixPlatform platform;
    int16_t irq = 0;
    ASSERT_EQ(platform.ComOpen(1, irq, 8, 0, 0, 3, 0), 0);
    platform.SetNodeInfo(1, "Jo Caller");
    ASSERT_NE(platform.ConsoleSocketPath(), "");
    poll(nullptr, 0, 20);
    DataNow(fds_[1]);
    const std::string told = "\xff\xfb\x1f\xff\xfa\x1f\x00\x64\x00\x28\xff\xf0"  // 100x40
                             "\xff\xfb\x18\xff\xfa\x18\x00XTERM\xff\xf0"s;
    ASSERT_EQ(send(fds_[1], told.data(), told.size(), 0), ssize_t(told.size()));
    EXPECT_TRUE(platform.IdleWait(200).terminal);
    int16_t columns = 0, rows = 0;
    std::string name;
    platform.ComCallerTerminal(columns, rows, name);  // the session takes it
    EXPECT_EQ(columns, 100);
    EXPECT_FALSE(platform.IdleWait(1).terminal) << "nothing new came";

    int lister = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr = {};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, platform.ConsoleSocketPath().c_str(), sizeof addr.sun_path - 1);
    ASSERT_EQ(connect(lister, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    const std::string hello = EncodeHello('L');
    ASSERT_EQ(send(lister, hello.data(), hello.size(), 0), ssize_t(hello.size()));
    FrameReader reader;
    Frame frame;
    for (int round = 0; round < 20 && reader.Next(frame) != FrameReader::Result::kFrame; ++round) {
      platform.IdleWait(20);
      char buffer[4096];
      ssize_t n = recv(lister, buffer, sizeof buffer, MSG_DONTWAIT);
      if (n > 0) reader.Feed(std::string_view(buffer, size_t(n)));
    }
    close(lister);
    NodeInfo info;
    ASSERT_TRUE(DecodeInfo(frame.payload, info));
    EXPECT_EQ(info.columns, 100);
    EXPECT_EQ(info.rows, 40);
    EXPECT_EQ(info.terminal, "XTERM");
    platform.ComClose();
  }
  unsetenv("VANTRA_CONSOLE_DIR");
  std::system(("rm -rf '" + std::string(dir) + "'").c_str());
}

}  // namespace
}  // namespace vantra::test
