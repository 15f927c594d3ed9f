// The POSIX platform and its kit together, over a telnet socket the "BBS"
// handed over: bytes the door gave the kit are gathered until the door
// waits for input. And keys from a caller who types at random moments
// while the door draws, on a socket pair (telnet) and on a pseudo-terminal
// (a serial line): thousands of keys through GetKey, none lost and none
// out of order. A second thread plays the caller and a third reads
// everything the door sends, as a terminal would. And output the line
// would not take at once (XOFF on a pseudo-terminal, a socket with no
// writer thread): the key wait sends it as soon as the line takes it.
// The first tone a sysop may hear: the caller's screen leaves before the
// sound helper is asked.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/console/console_socket_frame.h"
#include "platform/system/posix.h"
#include "platform/line/test_line_util.h"
#include "vantra/testing.h"

namespace vantra::test {
namespace {

using namespace std::string_literals;

int64_t NowMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return int64_t(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// While it lives, the process can open no descriptor (the soft limit is
// lowered and every number below it taken), so that a line's writer
// thread, which needs two, cannot start.
class NoFreeDescriptors {
 public:
  NoFreeDescriptors() {
    getrlimit(RLIMIT_NOFILE, &saved_);
    rlimit low = saved_;
    low.rlim_cur = 64;
    setrlimit(RLIMIT_NOFILE, &low);
    for (int fd; (fd = open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;) held_.push_back(fd);
  }
  ~NoFreeDescriptors() {
    for (int fd : held_) close(fd);
    setrlimit(RLIMIT_NOFILE, &saved_);
  }

 private:
  rlimit saved_{};
  std::vector<int> held_;
};

// A client on the door's console socket that says `mode` ('A' attach, 'L'
// list) and reads the door's first frame, served by the door's idle waits
// (at most `rounds` of 20 ms). `fd` is its connection, -1 when it failed.
struct ConsoleClient {
  int fd = -1;
  Frame frame;
  bool got = false;
};
ConsoleClient ConnectConsole(PosixPlatform& platform, char mode, int rounds) {
  ConsoleClient c;
  c.fd = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr = {};
  addr.sun_family = AF_UNIX;
  std::strncpy(addr.sun_path, platform.ConsoleSocketPath().c_str(), sizeof addr.sun_path - 1);
  const std::string hello = EncodeHello(mode);
  if (connect(c.fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      send(c.fd, hello.data(), hello.size(), 0) != ssize_t(hello.size())) {
    close(c.fd);
    c.fd = -1;
    return c;
  }
  FrameReader reader;
  std::string buffer(65536, '\0');
  for (int round = 0; round < rounds && !c.got; ++round) {
    c.got = reader.Next(c.frame) == FrameReader::Result::kFrame;
    if (c.got) break;
    platform.IdleWait(20);
    const ssize_t n = recv(c.fd, buffer.data(), buffer.size(), MSG_DONTWAIT);
    if (n > 0) reader.Feed(std::string_view(buffer.data(), size_t(n)));
  }
  if (!c.got) c.got = reader.Next(c.frame) == FrameReader::Result::kFrame;
  return c;
}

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

// No terminal for the platform to take (standard input is /dev/null), no
// sound device, no line settings but the test's own; Leave() puts it back.
class NoTerminal {
 public:
  void Enter() {
    ClearLineSettings();
    saved_stdin_ = dup(STDIN_FILENO);
    int null_fd = open("/dev/null", O_RDONLY);
    dup2(null_fd, STDIN_FILENO);
    close(null_fd);
    setenv("VANTRA_AUDIO", "off", 1);
  }
  void Leave() {
    dup2(saved_stdin_, STDIN_FILENO);
    close(saved_stdin_);
    unsetenv("VANTRA_AUDIO");
    ClearLineSettings();
  }

 private:
  int saved_stdin_ = -1;
};

class PosixKitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    no_terminal_.Enter();
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds_), 0);
    setenv("VANTRA_COM1", ("fd:" + std::to_string(fds_[0])).c_str(), 1);
  }
  void TearDown() override {
    close(fds_[0]);
    close(fds_[1]);
    no_terminal_.Leave();
  }
  NoTerminal no_terminal_;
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

// The first tone a sysop could hear chooses the sound output, which may
// start the sound helper and wait seconds for its answer: the caller's
// screen is on its way before that, whether the output path asks
// (ToneHeard, a bell) or a tune sounds (Tone). The helper here answers
// only once the caller has the screen, or after two seconds.
TEST_F(PosixKitTest, TheCallersScreenLeavesBeforeTheSoundHelperIsAsked) {
  char dir[] = "/tmp/vxposix-XXXXXX";
  ASSERT_NE(mkdtemp(dir), nullptr);
  const std::string go = std::string(dir) + "/go", helper = std::string(dir) + "/helper";
  {
    std::FILE* f = std::fopen(helper.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fprintf(f, "#!/bin/sh\ni=0\nwhile [ ! -e '%s' ] && [ $i -lt 500 ]; do sleep 0.01; i=$((i+1)); done\nprintf N\n",
                 go.c_str());
    std::fclose(f);
    ASSERT_EQ(chmod(helper.c_str(), 0755), 0);
  }
  setenv("VANTRA_SOUND_HELPER", helper.c_str(), 1);
  unsetenv("VANTRA_AUDIO");
  setenv("VANTRA_CONSOLE_DIR", (std::string(dir) + "/c").c_str(), 1);
  for (const bool tune : {false, true}) {
    SCOPED_TRACE(tune ? "Tone" : "ToneHeard");
    unlink(go.c_str());
    PosixPlatform platform;
    int16_t irq = 0;
    ASSERT_EQ(platform.ComOpen(1, irq, 8, 0, 0, 3, 0), 0);
    platform.SetNodeInfo(1, "Jo Caller");
    platform.IdleWait(1);
    poll(nullptr, 0, 20);
    DataNow(fds_[1]);  // the option offers
    // A sysop attaches: somebody listens now.
    const ConsoleClient attached = ConnectConsole(platform, 'A', 50);
    ASSERT_GE(attached.fd, 0);
    const int sysop = attached.fd;
    ASSERT_TRUE(attached.got && attached.frame.type == FrameType::kScreen) << "the sysop did not attach";

    const std::string screen = "before the bell\a";
    platform.ComWriteString(screen);
    std::string got;
    std::thread caller([&] {
      for (int i = 0; i < 200 && got.size() < screen.size(); ++i) {
        poll(nullptr, 0, 10);
        got += DataNow(fds_[1]);
      }
      close(open(go.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600));
    });
    if (tune) {
      platform.Tone(3150, 1);
    } else {
      platform.ToneHeard();
    }
    caller.join();
    EXPECT_EQ(got, screen) << "the screen waited for the sound helper";
    close(sysop);
    platform.ComClose();
  }
  unsetenv("VANTRA_SOUND_HELPER");
  unsetenv("VANTRA_CONSOLE_DIR");
  std::system(("rm -rf '" + std::string(dir) + "'").c_str());
}

// A serial line the caller holds with XOFF: the door's key wait sleeps
// until its half-second look (the line reports no room, so nothing spins)
// and sends the rest as soon as XON lets the line take it again, also a
// screen far bigger than the line takes at once.
TEST_F(PosixKitTest, HeldSerialOutputLeavesAsSoonAsTheLineTakesIt) {
  int master = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(grantpt(master), 0);
  ASSERT_EQ(unlockpt(master), 0);
  setenv("VANTRA_COM1", ptsname(master), 1);
  PosixPlatform platform;
  int16_t irq = 0;
  ASSERT_EQ(platform.ComOpen(1, irq, 8, 0, 0, 1, 0), 0);
  // Once the 'a' behind the XOFF has arrived, the XOFF has been acted on.
  WriteAll(master, "\x13" "a");
  for (int i = 0; i < 50 && platform.ComCharsWaiting() == 0; ++i) platform.IdleWait(20);
  ASSERT_EQ(platform.ComReadChar(), 'a');

  platform.ComWriteString("the bar moves");
  int64_t start = NowMs();
  platform.IdleWait(2000);
  EXPECT_GE(NowMs() - start, 400) << "the wait did not sleep while XOFF held the line";
  EXPECT_EQ(ReadQuiet(master, 20), "");
  EXPECT_EQ(platform.ComOutputWaiting(), 13u);

  std::thread xon([&] {
    poll(nullptr, 0, 100);
    WriteAll(master, "\x11");
  });
  platform.IdleWait(2000);  // woken by the room XON makes, before its look
  xon.join();
  EXPECT_EQ(platform.ComOutputWaiting(), 0u);
  EXPECT_EQ(ReadQuiet(master, 20), "the bar moves");

  // A screen of many times the line's buffer: each wait's wake-up takes
  // the next piece, so it leaves at the speed the caller reads it. The
  // door waits for a key, which the caller sends once it has the screen.
  const std::string screen(200000, 'x');
  platform.ComWriteString(screen);
  std::string got;
  int64_t took = -1;
  start = NowMs();
  std::thread caller([&] {
    got = ReadCount(master, screen.size(), 3000);
    took = NowMs() - start;
    WriteAll(master, "k");
  });
  while (platform.ComCharsWaiting() == 0 && NowMs() - start < 4000) platform.IdleWait(2000);
  caller.join();
  EXPECT_EQ(got.size(), screen.size());
  EXPECT_LT(took, 2000) << "the screen went out in half-second steps";
  EXPECT_EQ(platform.ComReadChar(), 'k');
  platform.ComClose();
  close(master);
}

// A socket line whose writer thread could not start: what the socket did
// not take goes from the door's own key wait as the caller reads, not when
// the wait times out.
TEST_F(PosixKitTest, WithoutAWriterThreadTheWaitSendsAsTheCallerReads) {
  for (const bool stdio : {false, true}) {
    SCOPED_TRACE(stdio ? "stdio" : "telnet");
    int saved_in = -1, saved_out = -1;
    if (stdio) {
      fflush(stdout);
      saved_in = dup(STDIN_FILENO);
      saved_out = dup(STDOUT_FILENO);
      dup2(fds_[0], STDIN_FILENO);
      dup2(fds_[0], STDOUT_FILENO);
      setenv("VANTRA_COM1", "stdio", 1);
    }
    std::string got;
    int64_t took = -1;
    size_t left = 0;
    {
      PosixPlatform platform;
      int16_t irq = 0;
      if (platform.ComOpen(1, irq, 8, 0, 0, 3, 0) == 0) {
        platform.IdleWait(1);
        DataNow(fds_[1]);  // the option offers
        const std::string screen(1 << 20, 'y');
        {
          NoFreeDescriptors none;
          platform.ComWriteString(screen);
        }
        // The door waits for a key, which the caller sends once it has
        // the screen.
        const int64_t start = NowMs();
        std::thread caller([&] {
          got = ReadCount(fds_[1], screen.size(), 3000);
          took = NowMs() - start;
          WriteAll(fds_[1], "k");
        });
        while (platform.ComCharsWaiting() == 0 && NowMs() - start < 6000) platform.IdleWait(5000);
        caller.join();
        left = platform.ComOutputWaiting();
        platform.ComClose();
      }
    }
    if (stdio) {
      dup2(saved_in, STDIN_FILENO);
      dup2(saved_out, STDOUT_FILENO);
      close(saved_in);
      close(saved_out);
      setenv("VANTRA_COM1", ("fd:" + std::to_string(fds_[0])).c_str(), 1);
    }
    ASSERT_GE(took, 0) << "the line did not open";
    EXPECT_EQ(left, 0u);
    EXPECT_EQ(got.size(), size_t(1 << 20));
    EXPECT_LT(took, 3000) << "the rest waited for the wait's timeout";
  }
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

    const ConsoleClient lister = ConnectConsole(platform, 'L', 20);
    ASSERT_GE(lister.fd, 0);
    close(lister.fd);
    NodeInfo info;
    ASSERT_TRUE(lister.got);
    ASSERT_TRUE(DecodeInfo(lister.frame.payload, info));
    EXPECT_EQ(info.columns, 100);
    EXPECT_EQ(info.rows, 40);
    EXPECT_EQ(info.terminal, "XTERM");
    platform.ComClose();
  }
  unsetenv("VANTRA_CONSOLE_DIR");
  std::system(("rm -rf '" + std::string(dir) + "'").c_str());
}

// The door's end is a test failure here, not the end of the test program.
class TestPosixPlatform : public PosixPlatform {
 public:
  [[noreturn]] void EndProgram(int status) override {
    Shutdown();
    throw ProgramEnded{status};
  }
};

enum class Line { kSocket, kPty };

class PosixKitKeysTest : public ::testing::TestWithParam<Line> {
 protected:
  void SetUp() override {
    no_terminal_.Enter();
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
    if (door_fd_ >= 0) close(door_fd_);
    close(caller_fd_);
    no_terminal_.Leave();
  }

  NoTerminal no_terminal_;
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

TEST_P(PosixKitKeysTest, EveryKeyArrivesOnceAndInOrder) {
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
  Door.GraphicsMode = kGraphicsAnsi;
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

INSTANTIATE_TEST_SUITE_P(Lines, PosixKitKeysTest, ::testing::Values(Line::kSocket, Line::kPty),
                         [](const auto& info) {
                           return info.param == Line::kSocket ? "SocketPair" : "Pty";
                         });

}  // namespace
}  // namespace vantra::test
