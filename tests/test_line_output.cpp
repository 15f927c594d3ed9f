// The output side of a line: a line that takes nothing for the stall limit
// counts as lost (a socket nobody reads, a terminal held by XOFF), the
// setting that says how long, and the end of a session, after which the
// caller has everything the door wrote although the BBS's socket goes with
// input unread.
#include <fcntl.h>
#include <netinet/in.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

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
  // The line may take output on a thread of its own: held back means still
  // waiting after the line had its chance.
  for (int i = 0; i < 256; ++i) {
    kit.WriteString(chunk);
    if (kit.OutputWaiting() < 65536) continue;
    kit.WaitOutput(100, none);
    if (kit.OutputWaiting() >= 65536) break;
  }
  EXPECT_GT(kit.OutputWaiting(), 0u) << "the line took everything";
  const auto start = std::chrono::steady_clock::now();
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
TEST_F(LineOutputTest, EverythingWrittenReachesTheCallerAtTheEnd) {
  int listener = socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_GE(listener, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ASSERT_EQ(listen(listener, 1), 0);
  socklen_t len = sizeof addr;
  getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len);
  int caller = socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_EQ(connect(caller, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  int door = accept(listener, nullptr, nullptr);
  ASSERT_GE(door, 0);
  close(listener);

  auto kit = OpenOn("fd:" + std::to_string(door));
  ASSERT_TRUE(kit);
  WriteAll(caller, "keys the door never reads");
  // The caller reads slowly, so much is still on its way at the end.
  std::atomic<size_t> received{0};
  std::thread reader([&] {
    char buf[4096];
    for (;;) {
      ssize_t n = read(caller, buf, sizeof buf);
      if (n <= 0) break;
      received += size_t(n);
      if (received < 1000000) usleep(200);
    }
  });
  const size_t total = 2 << 20;
  std::string screen(65536, 'a');
  std::vector<pollfd> none;
  for (size_t sent = 0; sent < total; sent += screen.size()) {
    kit->WriteString(screen);
    while (kit->OutputWaiting() > 65536) kit->WaitOutput(100, none);
  }
  kit->Close();
  close(door);  // the door's exit: the last descriptor of the socket goes
  reader.join();
  close(caller);
  // The telnet offer came first: 18 bytes (six option commands).
  EXPECT_EQ(received.load(), total + 18);
}

}  // namespace
}  // namespace vantra::test
