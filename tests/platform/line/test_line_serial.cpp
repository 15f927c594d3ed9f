// The serial line over a pseudo-terminal pair: the kit drives the slave as
// its serial device (VANTRA_COM1=/dev/pts/N), the test is the caller on
// the master.
#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <string>
#include <thread>

#include "fixture.h"
#include "platform/line/line_open.h"
#include "test_line_util.h"

namespace vantra::test {
namespace {

class SerialLineTest : public DoorTest {
 protected:
  void SetUp() override {
    DoorTest::SetUp();
    ClearLineSettings();
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master_, 0);
    ASSERT_EQ(grantpt(master_), 0);
    ASSERT_EQ(unlockpt(master_), 0);
    slave_path_ = ptsname(master_);
    setenv("VANTRA_COM1", slave_path_.c_str(), 1);
  }
  void TearDown() override {
    if (master_ >= 0) close(master_);
    ClearLineSettings();
    DoorTest::TearDown();
  }

  std::unique_ptr<LineKit> Open(int16_t flow) {
    std::string error;
    auto kit = OpenLine(1, 8, 0, 0, flow, error);
    EXPECT_TRUE(kit) << error;
    return kit;
  }

  int master_ = -1;
  std::string slave_path_;
};

std::string AllBytes() {
  std::string s;
  for (int i = 0; i < 256; ++i) s.push_back(char(i));
  return s;
}

TEST_F(SerialLineTest, BytesPassUnchangedBothWays) {
  // Without XON/XOFF every byte is data; with it, 17 and 19 are the
  // caller's flow control and never reach the door.
  struct Case {
    int16_t flow;
    std::string door_gets;
  };
  std::string without_flow_bytes;
  for (int i = 0; i < 256; ++i) {
    if (i != 17 && i != 19) without_flow_bytes.push_back(char(i));
  }
  for (const Case& c : {Case{0, AllBytes()}, Case{2, AllBytes()}, Case{1, without_flow_bytes}}) {
    SCOPED_TRACE("flow " + std::to_string(c.flow));
    auto kit = Open(c.flow);
    ASSERT_TRUE(kit);
    EXPECT_EQ(kit->CharsWaiting(), 0);
    EXPECT_EQ(kit->ReadChar(), 0);     // nothing waits: 0 at once
    EXPECT_EQ(kit->CarrierLost(), 0);  // a pty has no modem lines: carrier present

    // Door to caller: no CR added to LF, nothing dropped.
    for (unsigned char b : AllBytes()) kit->WriteChar(b);
    kit->FlushOutput();
    EXPECT_EQ(ReadCount(master_, 256), AllBytes());

    // Caller to door: no CR/LF mapping, no signals, no end-of-file byte.
    // A trailing XON undoes the XOFF among the bytes for the next case.
    WriteAll(master_, AllBytes() + "\x11");
    EXPECT_EQ(KitRead(*kit, c.door_gets.size()), c.door_gets);
    EXPECT_EQ(ReadQuiet(master_, 20), "");
    kit->Close();
  }
}

TEST_F(SerialLineTest, CallerXoffHoldsOutputUntilXon) {
  auto kit = Open(3);
  ASSERT_TRUE(kit);
  // Once the 'a' behind the XOFF has arrived, the XOFF has been acted on.
  WriteAll(master_,
           "\x13"
           "a");
  EXPECT_EQ(KitRead(*kit, 1), "a");

  kit->WriteString("held back");
  kit->FlushOutput();
  EXPECT_EQ(ReadQuiet(master_, 150), "");
  WriteAll(master_, "\x11");
  std::vector<pollfd> none;
  for (int i = 0; i < 40 && kit->OutputWaiting() > 0; ++i) kit->WaitOutput(50, none);
  EXPECT_EQ(ReadCount(master_, 9), "held back");
  EXPECT_EQ(kit->CharsWaiting(), 0);  // neither XOFF nor XON became input
}

TEST_F(SerialLineTest, FullBufferSendsXoffAndXonWhenDrained) {
  auto kit = Open(1);
  ASSERT_TRUE(kit);
  WriteAll(master_, std::string(2000, 'x'));
  for (int i = 0; i < 200 && kit->CharsWaiting() < 2000; ++i) poll(nullptr, 0, 10);
  ASSERT_EQ(kit->CharsWaiting(), 2000);
  EXPECT_EQ(ReadCount(master_, 1), "\x13");  // more than 1536 wait: XOFF
  std::string got = KitRead(*kit, 1488);
  EXPECT_EQ(ReadQuiet(master_, 20), "");  // 512 still wait: held
  got += KitRead(*kit, 1);
  EXPECT_EQ(ReadCount(master_, 1), "\x11");  // 511 wait: XON
  got += KitRead(*kit, 511);
  EXPECT_EQ(got, std::string(2000, 'x'));
}

TEST_F(SerialLineTest, FlushInputDiscardsAndReleasesAHeldCaller) {
  auto kit = Open(1);
  ASSERT_TRUE(kit);
  WriteAll(master_, std::string(2000, 'x'));
  for (int i = 0; i < 200 && kit->CharsWaiting() < 2000; ++i) poll(nullptr, 0, 10);
  EXPECT_EQ(ReadCount(master_, 1), "\x13");
  kit->FlushInput();
  EXPECT_EQ(kit->CharsWaiting(), 0);
  EXPECT_EQ(ReadCount(master_, 1), "\x11");
  WriteAll(master_, "k");
  EXPECT_EQ(KitRead(*kit, 2, 100), "k");
}

TEST_F(SerialLineTest, FloodIsBoundedAndNothingIsLost) {
  auto kit = Open(0);
  ASSERT_TRUE(kit);
  std::string flood;
  for (int i = 0; i < 40000; ++i) flood.push_back(char(i % 251));
  std::thread caller([&] { WriteAll(master_, flood); });
  // Let the caller get ahead: the kernel holds what the kit does not take.
  poll(nullptr, 0, 100);
  int16_t waiting = kit->CharsWaiting();
  EXPECT_GT(waiting, 1536);
  EXPECT_LE(waiting, 4096);
  std::string got = KitRead(*kit, flood.size());
  caller.join();
  EXPECT_EQ(got.size(), flood.size());
  EXPECT_TRUE(got == flood);
}

TEST_F(SerialLineTest, HangUpIsCarrierLostAndNotPolledAgain) {
  auto kit = Open(3);
  ASSERT_TRUE(kit);
  EXPECT_GE(kit->PollFd(), 0);
  close(master_);
  master_ = -1;
  EXPECT_NE(kit->CarrierLost(), 0);
  EXPECT_EQ(kit->PollFd(), -1);
  kit->WriteString("nobody there");  // returns, sends nothing
  EXPECT_EQ(kit->ReadChar(), 0);
}

TEST_F(SerialLineTest, CloseRestoresTheTerminalWithoutHangingUp) {
  int observer = open(slave_path_.c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(observer, 0);
  termios before{};
  ASSERT_EQ(tcgetattr(observer, &before), 0);
  ASSERT_TRUE(before.c_lflag & ICANON);

  auto kit = Open(3);
  ASSERT_TRUE(kit);
  termios during{};
  tcgetattr(observer, &during);
  EXPECT_FALSE(during.c_lflag & (ICANON | ECHO | ISIG));
  EXPECT_FALSE(during.c_iflag & (BRKINT | ICRNL));
  EXPECT_TRUE(during.c_iflag & IGNBRK);
  EXPECT_TRUE(during.c_iflag & IXON);
  EXPECT_FALSE(during.c_cflag & HUPCL);
  EXPECT_FALSE(during.c_oflag & OPOST);
  kit->Close();

  termios after{};
  tcgetattr(observer, &after);
  EXPECT_EQ(after.c_iflag, before.c_iflag);
  EXPECT_EQ(after.c_oflag, before.c_oflag);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(after.c_cflag, before.c_cflag & ~tcflag_t(HUPCL));
  EXPECT_EQ(cfgetospeed(&after), cfgetospeed(&before));
  close(observer);
}

TEST_F(SerialLineTest, HandedOverTerminalIsPutBackAndLeftOpen) {
  int fd = open(slave_path_.c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(fd, 0);
  int flags = fcntl(fd, F_GETFL);
  setenv("VANTRA_COM1", ("fd:" + std::to_string(fd)).c_str(), 1);
  auto kit = Open(3);
  ASSERT_TRUE(kit);
  kit->WriteString("via fd");
  kit->FlushOutput();
  EXPECT_EQ(ReadCount(master_, 6), "via fd");
  kit->Close();
  EXPECT_EQ(fcntl(fd, F_GETFL), flags);  // open, and blocking again
  close(fd);
}

// Baud 0 means the BBS set the line up: speed and character format stay;
// a rate given sets both (8 data bits, no parity, one stop bit here).
TEST_F(SerialLineTest, BaudZeroLeavesSpeedAndFormatAlone) {
  struct Case {
    int32_t baud;
    bool two_stop_bits_after;
    speed_t speed_after;
  };
  for (const Case& c : {Case{0, true, B2400}, Case{9600, false, B9600}}) {
    int observer = open(slave_path_.c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(observer, 0);
    termios t{};
    ASSERT_EQ(tcgetattr(observer, &t), 0);
    t.c_cflag |= CSTOPB;
    cfsetispeed(&t, B2400);
    cfsetospeed(&t, B2400);
    ASSERT_EQ(tcsetattr(observer, TCSANOW, &t), 0);
    std::string error;
    auto kit = OpenLine(1, 8, 0, c.baud, 3, error);
    ASSERT_TRUE(kit) << error;
    termios during{};
    tcgetattr(observer, &during);
    EXPECT_EQ((during.c_cflag & CSTOPB) != 0, c.two_stop_bits_after) << c.baud;
    EXPECT_EQ(cfgetospeed(&during), c.speed_after) << c.baud;
    EXPECT_EQ(during.c_cflag & CSIZE, tcflag_t(CS8)) << c.baud;
    kit->Close();
    close(observer);
  }
}

}  // namespace
}  // namespace vantra::test
