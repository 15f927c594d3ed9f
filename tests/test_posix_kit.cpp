// The POSIX platform and its kit together, over a telnet socket the "BBS"
// handed over: bytes the door gave the kit are gathered until the door
// waits for input.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <string>

#include "platform/system/posix.h"
#include "test_line_util.h"

namespace vantra::test {
namespace {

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

}  // namespace
}  // namespace vantra::test
