// The POSIX platform and its kit together, over a telnet socket the "BBS"
// handed over: bytes the door gave the kit do not wait in it while a tone
// sounds or while the door waits for input.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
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

TEST_F(PosixKitTest, GatheredBytesLeaveBeforeAToneAndBeforeAWait) {
  PosixPlatform platform;
  int16_t irq = 0;
  ASSERT_EQ(platform.ComOpen(1, irq, 8, 0, 0, 3, 0), 0);
  poll(nullptr, 0, 20);
  DataNow(fds_[1]);  // the option offers

  platform.ComWriteChar('a');
  platform.ComWriteChar('b');
  platform.Tone(3150, 5);
  EXPECT_EQ(DataNow(fds_[1]), "ab");

  platform.ComWriteChar('c');
  platform.IdleWait(1);
  EXPECT_EQ(DataNow(fds_[1]), "c");
  platform.ComClose();
}

}  // namespace
}  // namespace vantra::test
