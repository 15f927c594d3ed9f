// Keys from a caller who types at random moments while the door draws:
// the real POSIX platform and its kit on a socket pair (telnet) and on a
// pseudo-terminal (a serial line), thousands of keys through GetKey, none
// lost and none out of order. A second thread plays the caller and a third
// reads everything the door sends, as a terminal would.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <random>
#include <string>
#include <thread>

#include "platform/system/posix.h"
#include "test_line_util.h"
#include "vantra/testing.h"

namespace vantra::test {
namespace {

// The door's end is a test failure here, not the end of the test program.
class TestPosixPlatform : public PosixPlatform {
 public:
  [[noreturn]] void EndProgram(int status) override {
    Shutdown();
    throw ProgramEnded{status};
  }
};

enum class Line { kSocket, kPty };

class KeyStressTest : public ::testing::TestWithParam<Line> {
 protected:
  void SetUp() override {
    ClearLineSettings();
    saved_stdin_ = dup(STDIN_FILENO);
    int null_fd = open("/dev/null", O_RDONLY);
    dup2(null_fd, STDIN_FILENO);
    close(null_fd);
    setenv("VANTRA_AUDIO", "off", 1);
    if (GetParam() == Line::kSocket) {
      int fds[2];
      ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
      door_fd_ = fds[0];
      caller_fd_ = fds[1];
      setenv("VANTRA_COM1", ("fd:" + std::to_string(door_fd_)).c_str(), 1);
    } else {
      caller_fd_ = posix_openpt(O_RDWR | O_NOCTTY);
      ASSERT_GE(caller_fd_, 0);
      ASSERT_EQ(grantpt(caller_fd_), 0);
      ASSERT_EQ(unlockpt(caller_fd_), 0);
      setenv("VANTRA_COM1", ptsname(caller_fd_), 1);
    }
  }
  void TearDown() override {
    InstallPlatform(nullptr);
    dup2(saved_stdin_, STDIN_FILENO);
    close(saved_stdin_);
    if (door_fd_ >= 0) close(door_fd_);
    close(caller_fd_);
    unsetenv("VANTRA_AUDIO");
    ClearLineSettings();
  }

  int saved_stdin_ = -1;
  int door_fd_ = -1;
  int caller_fd_ = -1;
};

// A screen of the door: enough bytes that the caller's keys arrive while
// it is being written, and escape codes through the local interpreter.
void DrawScreen(size_t keys_so_far) {
  ClearScreen();
  for (int16_t row = 1; row <= 20; ++row) {
    PositionCursor(row, 1);
    ChangeColor(int16_t(row % 16), int16_t(row % 8));
    SendText("Row " + std::to_string(row) + " after " + std::to_string(keys_so_far) +
             " keys: " + std::string(40, char('A' + row)));
  }
}

TEST_P(KeyStressTest, EveryKeyArrivesOnceAndInOrder) {
  constexpr size_t kKeys = 3000;
  // No CR (telnet folds CR LF), no IAC, no XON/XOFF (the serial line's
  // flow control takes them): letters and digits.
  const std::string alphabet = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::mt19937 random(12345);
  std::string sent;
  for (size_t i = 0; i < kKeys; ++i) sent += alphabet[random() % alphabet.size()];

  TestPosixPlatform platform;
  InstallPlatform(&platform);
  ResetDoorState();
  InitLocalScreen();
  SetTextWindow(1, 1, 80, 23);
  Door.GraphicsMode = 1;
  Door.ComPort = 1;
  Door.TimeLeft = 60;
  int16_t irq = 0;
  ASSERT_EQ(ComOpen(1, irq, 8, 0, 0, 3, 0), 0);
  Door.LastActivity = ClockSecondsRounded();
  Door.MinuteMark = Door.LastActivity;

  std::atomic<size_t> taken{0};
  std::atomic<bool> done{false};
  std::thread reader([&] {
    char buf[65536];
    while (!done) {
      pollfd p{caller_fd_, POLLIN, 0};
      if (poll(&p, 1, 20) > 0 && read(caller_fd_, buf, sizeof buf) <= 0) break;
    }
  });
  std::thread caller([&] {
    std::mt19937 timing(std::random_device{}());
    size_t i = 0;
    while (i < sent.size()) {
      // Mostly single keys a moment apart, now and then a burst of a few
      // in one write, now and then a longer pause.
      size_t n = timing() % 8 == 0 ? 1 + timing() % 5 : 1;
      n = std::min(n, sent.size() - i);
      WriteAll(caller_fd_, sent.substr(i, n));
      i += n;
      int pause = timing() % 16 == 0 ? 2000 : int(timing() % 300);
      std::this_thread::sleep_for(std::chrono::microseconds(pause));
    }
    // Keys that went missing leave the door waiting: fill up with '!' until
    // it has its count, so the comparison shows what was lost.
    size_t last = taken;
    auto since = std::chrono::steady_clock::now();
    while (taken < sent.size()) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      if (taken != last) {
        last = taken;
        since = std::chrono::steady_clock::now();
      } else if (std::chrono::steady_clock::now() - since > std::chrono::seconds(2)) {
        WriteAll(caller_fd_, "!");
      }
    }
  });

  std::string got;
  try {
    while (got.size() < sent.size()) {
      int16_t source = -1;
      std::string key = GetKey(source);
      EXPECT_EQ(source, 0);
      got += key;
      taken = got.size();
      if (got.size() % 5 == 0) DrawScreen(got.size());
    }
  } catch (const ProgramEnded& end) {
    ADD_FAILURE() << "the session ended (status " << end.status << ") after " << got.size()
                  << " keys";
    taken = sent.size();
  }
  caller.join();
  done = true;
  reader.join();
  platform.ComClose();
  EXPECT_EQ(got.size(), sent.size());
  size_t first = 0;
  while (first < got.size() && first < sent.size() && got[first] == sent[first]) ++first;
  EXPECT_EQ(got, sent) << "first difference at key " << first;
}

INSTANTIATE_TEST_SUITE_P(Lines, KeyStressTest, ::testing::Values(Line::kSocket, Line::kPty),
                         [](const auto& info) {
                           return info.param == Line::kSocket ? "SocketPair" : "Pty";
                         });

}  // namespace
}  // namespace vantra::test
