// The output side of a line: a line that takes nothing for the stall limit
// counts as lost (a socket nobody reads, a terminal held by XOFF), the
// setting that says how long, the end of a session, after which the
// caller has everything the door wrote although the BBS's socket goes with
// input unread, and the door's own hang-up, which lets what it wrote
// before leave first on every kind of line.
#include <fcntl.h>
#include <netinet/in.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "fixture.h"
#include "platform/line/line_open.h"
#include "platform/line/line_stream.h"
#include "test_line_util.h"

namespace vantra::test {
namespace {

class LineOutputTest : public DoorTest {
 protected:
  void SetUp() override {
    DoorTest::SetUp();
    ClearLineSettings();
  }
  void TearDown() override {
    ClearLineSettings();
    unsetenv("VANTRA_STALL_SECONDS");
    DoorTest::TearDown();
  }

  std::unique_ptr<LineKit> OpenOn(const std::string& setting) {
    setenv("VANTRA_COM1", setting.c_str(), 1);
    std::string error;
    auto kit = OpenLine(1, 8, 0, 0, 1, error);
    EXPECT_TRUE(kit) << error;
    return kit;
  }
};

// Writes until the line holds output back, then waits as the output path
// does; returns the seconds until the kit said the carrier is gone (or
// -1 when it never did within 20 s).
double SecondsUntilLost(LineKit& kit) {
  const std::string chunk(16384, 'x');
  std::vector<pollfd> none;
  // The line may take output on a thread of its own, which a busy machine
  // can keep from running for a while: held back means that nothing more
  // left in three waits in a row, with 64 kB or more still waiting (a
  // thread that had only fallen behind would still fill the socket).
  // The time is counted from the first of those waits: the line has been
  // held since then at the latest.
  int still = 0;
  auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < 1024 && still < 3; ++i) {
    kit.WriteString(chunk);
    if (kit.OutputWaiting() < 65536) continue;
    start = std::chrono::steady_clock::now();
    for (still = 0; still < 3; ++still) {
      const size_t before = kit.OutputWaiting();
      kit.WaitOutput(100, none);
      if (kit.OutputWaiting() != before) break;
    }
  }
  EXPECT_GT(kit.OutputWaiting(), 0u) << "the line took everything";
  while (kit.CarrierLost() == 0) {
    const double s =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (s > 20) return -1;
    kit.WaitOutput(100, none);
  }
  EXPECT_EQ(kit.OutputWaiting(), 0u) << "what a lost line would not take is dropped";
  EXPECT_EQ(kit.PollFd(), -1);
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

TEST_F(LineOutputTest, ALineThatTakesNothingForTheStallLimitIsLost) {
  setenv("VANTRA_STALL_SECONDS", "1", 1);
  {
    SCOPED_TRACE("a socket nobody reads");
    int sv[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
    auto kit = OpenOn("fd:" + std::to_string(sv[1]));
    ASSERT_TRUE(kit);
    const double s = SecondsUntilLost(*kit);
    EXPECT_GE(s, 0.9);
    EXPECT_LT(s, 5);
    kit->Close();
    close(sv[0]);
    close(sv[1]);
  }
  {
    SCOPED_TRACE("a terminal whose caller holds XOFF");
    int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    auto kit = OpenOn(ptsname(master));
    ASSERT_TRUE(kit);
    WriteAll(master, "\x13k");  // XOFF, then a key to know it was acted on
    EXPECT_EQ(KitRead(*kit, 1), "k");
    kit->WriteString("held");
    kit->FlushOutput();
    // Held, but the caller keeps reading: what the terminal holds is not
    // sent, and the kit's own output waits until the limit.
    std::atomic<bool> stop{false};
    std::thread reader([&] {
      while (!stop) ReadQuiet(master, 20);
    });
    const double s = SecondsUntilLost(*kit);
    stop = true;
    reader.join();
    EXPECT_GE(s, 0.9);
    EXPECT_LT(s, 5);
    kit->Close();
    close(master);
  }
}

TEST_F(LineOutputTest, TheStallSettingIsANumberOfSeconds) {
  struct Case {
    const char* text;
    int ms;  // -1: refused
  };
  const Case cases[] = {{"", 60000}, {"60", 60000}, {"1", 1000}, {"3600", 3600000},
                        {"0", -1},   {"3601", -1},  {"5s", -1},  {"-5", -1},
                        {" 5", -1},  {"99999999999999999999", -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    setenv("VANTRA_STALL_SECONDS", c.text, 1);
    int ms = 0;
    std::string error;
    const bool ok = StallLimitFromEnvironment(ms, error);
    EXPECT_EQ(ok, c.ms >= 0);
    if (ok) {
      EXPECT_EQ(ms, c.ms);
    } else {
      EXPECT_NE(error.find("VANTRA_STALL_SECONDS"), std::string::npos);
      // The line is not opened on a setting nobody can read.
      int sv[2];
      ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
      setenv("VANTRA_COM1", ("fd:" + std::to_string(sv[1])).c_str(), 1);
      EXPECT_FALSE(OpenLine(1, 8, 0, 0, 1, error));
      EXPECT_NE(error.find("VANTRA_STALL_SECONDS"), std::string::npos);
      close(sv[0]);
      close(sv[1]);
    }
  }
}

// The BBS handed over a TCP socket and keeps no copy of it: when the door
// ends right after a big screen, with keys of the caller still unread, the
// last close must not reset the connection before the caller has it all.
// A TCP connection on loopback, the door's end as a BBS hands it over;
// `buffer` > 0 makes both ends' kernel buffers that small (set before the
// connection, so the window follows), so that what the caller has not
// read waits in the kit.
bool TcpPair(int& caller, int& door, int buffer = 0) {
  int listener = socket(AF_INET, SOCK_STREAM, 0);
  caller = socket(AF_INET, SOCK_STREAM, 0);
  if (listener < 0 || caller < 0) return false;
  if (buffer > 0) {
    setsockopt(listener, SOL_SOCKET, SO_SNDBUF, &buffer, sizeof buffer);
    setsockopt(caller, SOL_SOCKET, SO_RCVBUF, &buffer, sizeof buffer);
  }
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  const bool ok = bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
                  listen(listener, 1) == 0 &&
                  getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len) == 0 &&
                  connect(caller, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  door = ok ? accept(listener, nullptr, nullptr) : -1;
  close(listener);
  return door >= 0;
}

// The caller: reads up to `piece` bytes at a time until the end, counting
// them, and pauses pause_us(bytes so far) after each read.
template <typename Pause>
std::thread CountingReader(int fd, std::atomic<size_t>& received, size_t piece, Pause pause_us) {
  return std::thread([fd, &received, piece, pause_us] {
    std::string buf(piece, '\0');
    for (;;) {
      ssize_t n = read(fd, buf.data(), buf.size());
      if (n <= 0) break;
      received += size_t(n);
      if (const useconds_t us = pause_us(received.load())) usleep(us);
    }
  });
}

// The door writes `total` bytes in screens of `screen` bytes, waiting as the
// output path does while more than `ahead` wait for the line.
void WriteScreens(LineKit& kit, size_t total, size_t screen, size_t ahead) {
  const std::string bytes(screen, 'a');
  std::vector<pollfd> none;
  for (size_t sent = 0; sent < total; sent += screen) {
    kit.WriteString(bytes);
    while (kit.OutputWaiting() > ahead) kit.WaitOutput(100, none);
  }
}

TEST_F(LineOutputTest, EverythingWrittenReachesTheCallerAtTheEnd) {
  int caller = -1, door = -1;
  ASSERT_TRUE(TcpPair(caller, door));

  auto kit = OpenOn("fd:" + std::to_string(door));
  ASSERT_TRUE(kit);
  WriteAll(caller, "keys the door never reads");
  // The caller reads slowly, so much is still on its way at the end.
  std::atomic<size_t> received{0};
  std::thread reader =
      CountingReader(caller, received, 4096, [](size_t so_far) { return so_far < 1000000 ? 200u : 0u; });
  const size_t total = 2 << 20;
  WriteScreens(*kit, total, 65536, 65536);
  kit->Close();
  close(door);  // the door's exit: the last descriptor of the socket goes
  reader.join();
  close(caller);
  EXPECT_EQ(received.load(), total + kOffer.size());  // the telnet offer came first
}

// A caller on a slow link who keeps reading: when the door ends it is up
// to 256 kB ahead of him, which at 20 kB/s takes longer than the end's
// ten seconds; he still gets every byte. On TCP the kernel's queue is
// waited for too; on a Unix socket only the kit's output.
TEST_F(LineOutputTest, ASlowCallerWhoKeepsReadingGetsTheLastScreensWhole) {
  for (const bool tcp : {true, false}) {
    SCOPED_TRACE(tcp ? "TCP" : "Unix socket");
    int caller = -1, door = -1;
    if (tcp) {
      ASSERT_TRUE(TcpPair(caller, door, 16384));
    } else {
      int sv[2];
      ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
      caller = sv[0];
      door = sv[1];
      const int buffer = 16384;
      setsockopt(door, SOL_SOCKET, SO_SNDBUF, &buffer, sizeof buffer);
    }
    auto kit = OpenOn("fd:" + std::to_string(door));
    ASSERT_TRUE(kit);
    std::atomic<size_t> received{0};
    // 2 kB every 0.1 s: about 20 kB/s.
    std::thread reader = CountingReader(caller, received, 2048, [](size_t) { return 100000u; });
    const size_t total = 320 * 1024;
    WriteScreens(*kit, total, 32768, kit->OutputAhead());
    ASSERT_GT(kit->OutputWaiting(), 200000u);  // the end finds most of it still waiting
    const auto start = std::chrono::steady_clock::now();
    kit->Close();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    close(door);
    reader.join();
    close(caller);
    EXPECT_EQ(received.load(), total + kOffer.size());  // the telnet offer first
    EXPECT_GT(seconds, 10.0);  // the transfer itself takes more than ten seconds
  }
}

// A caller who takes a byte now and then keeps the end waiting no longer
// than the stall limit: he is let go although the line never stops.
TEST_F(LineOutputTest, ACallerWhoTricklesIsLetGoAtTheEnd) {
  int caller = -1, door = -1;
  ASSERT_TRUE(TcpPair(caller, door, 16384));
  auto kit = OpenOn("fd:" + std::to_string(door));
  ASSERT_TRUE(kit);
  std::atomic<bool> done{false};
  std::thread reader([&] {
    char byte;
    while (!done && read(caller, &byte, 1) == 1) usleep(500000);
  });
  kit->WriteString(std::string(200000, 'a'));
  const auto start = std::chrono::steady_clock::now();
  kit->Close();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  done = true;
  close(door);
  shutdown(caller, SHUT_RDWR);
  reader.join();
  close(caller);
  EXPECT_LT(seconds, 8.0);  // 3 s without a kilobyte taken, not the 200 s the bytes would give
}

// A hang-up the door makes (DTR dropped: the sysop's hang-up key, the
// door's own) with a goodbye gathered before it, on each kind of line; the
// test is the caller at the other end, reading or not.
enum class Kind { kSerial, kTelnet, kStdio };

struct HangUpSeen {
  std::string got;         // what reached the caller
  bool ended = false;      // the caller saw the connection end
  int64_t hang_up_ms = 0;  // how long the hang-up took
  bool opened = false;
};

HangUpSeen HangUpAfter(Kind kind, const std::string& goodbye, bool caller_reads) {
  HangUpSeen seen;
  int caller = -1, saved_in = -1, saved_out = -1;
  std::string setting;
  if (kind == Kind::kSerial) {
    caller = posix_openpt(O_RDWR | O_NOCTTY);
    if (caller < 0 || grantpt(caller) != 0 || unlockpt(caller) != 0) return seen;
    setting = ptsname(caller);
  } else {
    int sv[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, sv) != 0) return seen;
    caller = sv[0];
    setting = "fd:" + std::to_string(sv[1]);
    if (kind == Kind::kStdio) {
      // Nothing may print while standard output is the caller's.
      fflush(stdout);
      saved_in = dup(STDIN_FILENO);
      saved_out = dup(STDOUT_FILENO);
      dup2(sv[1], STDIN_FILENO);
      dup2(sv[1], STDOUT_FILENO);
      close(sv[1]);
      setting = "stdio";
    }
  }
  setenv("VANTRA_COM1", setting.c_str(), 1);
  std::string error;
  auto kit = OpenLine(1, 8, 0, 0, 1, error);
  if (kit) {
    seen.opened = true;
    if (!caller_reads && kind == Kind::kSerial) {
      WriteAll(caller, "\x13k");  // XOFF, then a key to know it was acted on
      KitRead(*kit, 1);
    }
    std::thread reader;
    if (caller_reads) reader = std::thread([&] { seen.got = ReadQuiet(caller, 500); });
    kit->WriteString(goodbye);
    const auto start = std::chrono::steady_clock::now();
    kit->SetDTR(0);
    seen.hang_up_ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                          std::chrono::steady_clock::now() - start).count();
    if (reader.joinable()) reader.join();
    kit->Close();
    kit.reset();
  }
  if (kind == Kind::kStdio) {
    dup2(saved_in, STDIN_FILENO);
    dup2(saved_out, STDOUT_FILENO);
    close(saved_in);
    close(saved_out);
  }
  if (kind != Kind::kSerial) {
    // Whatever is left on its way, then the end of the connection.
    seen.got += ReadQuiet(caller, 100);
    char c;
    seen.ended = recv(caller, &c, 1, MSG_DONTWAIT) == 0;  // the hang-up closed the door's end
  }
  close(caller);
  return seen;
}

class HangUpTest : public LineOutputTest, public ::testing::WithParamInterface<Kind> {};

TEST_P(HangUpTest, WhatTheDoorWroteBeforeTheHangUpReachesTheCaller) {
  for (const size_t size : {size_t(8), size_t(1) << 20}) {
    SCOPED_TRACE(size);
    std::string goodbye(size - 8, '-');
    goodbye += "Goodbye!";
    const HangUpSeen seen = HangUpAfter(GetParam(), goodbye, true);
    ASSERT_TRUE(seen.opened);
    const size_t offer = GetParam() == Kind::kTelnet ? kOffer.size() : 0;
    ASSERT_EQ(seen.got.size(), offer + goodbye.size());
    EXPECT_TRUE(seen.got.substr(offer) == goodbye);
    EXPECT_TRUE(GetParam() == Kind::kSerial || seen.ended);
  }
}

// A caller who stopped reading (or holds XOFF) holds the hang-up only for
// the end's bound of 3 seconds without progress, and is hung up then.
TEST_P(HangUpTest, ACallerWhoStoppedReadingIsHungUpAllTheSame) {
  const std::string screen = GetParam() == Kind::kSerial ? "Goodbye!" : std::string(4 << 20, 'x');
  const HangUpSeen seen = HangUpAfter(GetParam(), screen, false);
  ASSERT_TRUE(seen.opened);
  EXPECT_LT(seen.hang_up_ms, 6000);
  EXPECT_LT(seen.got.size(), screen.size());
  EXPECT_TRUE(GetParam() == Kind::kSerial || seen.ended);
}

INSTANTIATE_TEST_SUITE_P(Lines, HangUpTest, ::testing::Values(Kind::kSerial, Kind::kTelnet, Kind::kStdio),
                         [](const ::testing::TestParamInfo<Kind>& info) {
                           switch (info.param) {
                             case Kind::kSerial: return "Serial";
                             case Kind::kTelnet: return "Telnet";
                             default: return "Stdio";
                           }
                         });

}  // namespace
}  // namespace vantra::test
