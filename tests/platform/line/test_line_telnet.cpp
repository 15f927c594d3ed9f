// The telnet line: over a socket pair handed over as fd:N (as a BBS hands
// over its caller), and over loopback TCP with the listen: and connect:
// settings. The test is the caller's telnet client.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <thread>

#include "fixture.h"
#include "platform/line/line_open.h"
#include "platform/line/line_stream.h"
#include "test_line_util.h"

namespace vantra::test {
namespace {

using namespace std::string_literals;

const std::string kIac = "\xff";

class TelnetLineTest : public DoorTest {
 protected:
  void SetUp() override {
    DoorTest::SetUp();
    ClearLineSettings();
  }
  void TearDown() override {
    if (peer_ >= 0) close(peer_);
    if (door_fd_ >= 0) close(door_fd_);
    ClearLineSettings();
    DoorTest::TearDown();
  }

  // A fresh socket pair; the door's end handed over as fd:N. The offer the
  // kit sends first is read off and checked.
  std::unique_ptr<LineKit> OpenPair() {
    if (peer_ >= 0) close(peer_);
    if (door_fd_ >= 0) close(door_fd_);
    std::string error;
    auto kit = OpenTelnetPair(peer_, door_fd_, error);
    EXPECT_TRUE(kit) << error;
    if (kit) kit->FlushOutput();  // the door's first wait sends the offer
    EXPECT_EQ(ReadCount(peer_, kOffer.size()), kOffer);
    return kit;
  }

  int peer_ = -1;
  int door_fd_ = -1;
};

TEST_F(TelnetLineTest, OutputDoublesIacAndGoesOutWhole) {
  auto kit = OpenPair();
  ASSERT_TRUE(kit);
  const std::string out("a\xff\x62\r\n\0c", 7);
  for (unsigned char b : out) kit->WriteChar(b);
  EXPECT_EQ(ReadQuiet(peer_, 20), "");  // gathered until the flush
  kit->FlushOutput();
  EXPECT_EQ(ReadQuiet(peer_), std::string("a\xff\xff\x62\r\n\0c", 8));
  kit->WriteString("\xff\xff");
  kit->FlushOutput();
  EXPECT_EQ(ReadCount(peer_, 4), "\xff\xff\xff\xff");
}

// Output is handed to the engine in pieces: a door that writes a lot
// without flushing still gets it out, doubled, and an answer to the peer
// that comes up meanwhile goes after what the door wrote before it.
TEST_F(TelnetLineTest, GatheredOutputGoesOutInChunksAndInOrder) {
  auto kit = OpenPair();
  ASSERT_TRUE(kit);
  std::string out, doubled;
  for (size_t i = 0; i < StreamLine::kTransmitChunk + 1000; ++i) {
    unsigned char b = i % 300 == 7 ? 0xff : static_cast<unsigned char>('a' + i % 26);
    out.push_back(static_cast<char>(b));
    doubled.append(b == 0xff ? 2 : 1, static_cast<char>(b));
  }
  for (unsigned char b : out) kit->WriteChar(b);
  std::string first = ReadQuiet(peer_);  // no flush yet: the chunk went out alone
  EXPECT_GE(first.size(), StreamLine::kTransmitChunk);
  EXPECT_LT(first.size(), doubled.size());
  kit->WriteChar('x');
  WriteAll(peer_, "\xff\xfd\x05");  // DO STATUS, refused
  kit->CharsWaiting();
  kit->FlushOutput();
  EXPECT_EQ(first + ReadQuiet(peer_), doubled + "x\xff\xfc\x05");
}

TEST_F(TelnetLineTest, InputLosesTelnetAndKeepsKeys) {
  struct Case {
    const char* name;
    std::string in;
    std::string door_gets;
  };
  // clang-format off
  const Case cases[] = {
      {"doubled 255", "a\xff\xff" "b", "a\xff" "b"},
      {"ENTER as CR LF", "x\r\ny", "x\ry"},
      {"ENTER as CR NUL", std::string("x\r\0y", 4), "x\ry"},
      {"bare CR kept", "\r\r\ny", "\r\ry"},
      // A lone LF is an ENTER too, the same CR: the LF of CR LF is gone
      // here, so a LF the door saw after the CR would read as that one.
      {"CR LF LF", "\r\n\ny", "\r\ry"},
      {"CR NUL LF", std::string("\r\0\ny", 4), "\r\ry"},
      {"lone LF", "a\nb", "a\rb"},
      {"commands", "a\xff\xf1" "b\xff\xf6" "c\xff\xf9" "d", "abcd"},
      {"negotiation", "a\xff\xfb\x1f" "b\xff\xfd\x18" "c", "abc"},
      {"subnegotiation", "a\xff\xfa\x1f\x00\x50\x00\x18\xff\xf0" "b"s, "ab"},
      {"255 inside a subnegotiation", "a\xff\xfa\x18\xff\xff\xf0\xff\xf0" "b", "ab"},
      {"subnegotiation without SE", "a\xff\xfa\x18xyz\xff\xf1" "b", "ab"},
      {"unasked compression marker", "a\xff\xfa\x56\xff\xf0" "bc", "abc"},
  };
  // clang-format on
  for (const Case& c : cases) {
    // Every cut of the input into two reads gives the same keys.
    for (size_t cut = 0; cut <= c.in.size(); ++cut) {
      SCOPED_TRACE(std::string(c.name) + ", cut at " + std::to_string(cut));
      auto kit = OpenPair();
      ASSERT_TRUE(kit);
      WriteAll(peer_, c.in.substr(0, cut));
      // A socket pair delivers at once: one round of the kit takes it all.
      std::string got = KitRead(*kit, c.door_gets.size(), 0);
      WriteAll(peer_, c.in.substr(cut));
      got += KitRead(*kit, c.door_gets.size() - got.size(), 0);
      EXPECT_EQ(got, c.door_gets);
      EXPECT_EQ(KitRead(*kit, 1, 0), "");
    }
  }
}

TEST_F(TelnetLineTest, BinaryClientKeepsItsCrLf) {
  auto kit = OpenPair();
  ASSERT_TRUE(kit);
  WriteAll(peer_, "\xff\xfb\x00\r\n"s);  // WILL BINARY, as asked
  EXPECT_EQ(KitRead(*kit, 2), "\r\n");
}

TEST_F(TelnetLineTest, UnknownOptionIsRefused) {
  auto kit = OpenPair();
  ASSERT_TRUE(kit);
  WriteAll(peer_, "\xff\xfb\x27k");  // WILL NEW-ENVIRON
  EXPECT_EQ(KitRead(*kit, 1), "k");
  kit->FlushOutput();  // the door's next wait sends the answer
  EXPECT_EQ(ReadQuiet(peer_), "\xff\xfe\x27");  // DONT NEW-ENVIRON
}

TEST_F(TelnetLineTest, FlushInputDropsKeysButStillAnswers) {
  auto kit = OpenPair();
  ASSERT_TRUE(kit);
  WriteAll(peer_, "junk\xff\xfb\x27");  // keys, then WILL NEW-ENVIRON
  kit->FlushInput();
  EXPECT_EQ(kit->CharsWaiting(), 0);
  kit->FlushOutput();  // the door's next wait sends the answer
  EXPECT_EQ(ReadQuiet(peer_), "\xff\xfe\x27");
  WriteAll(peer_, "k");
  EXPECT_EQ(KitRead(*kit, 2, 50), "k");
}

TEST_F(TelnetLineTest, PeerClosingIsCarrierLostWithoutSigpipe) {
  auto kit = OpenPair();
  ASSERT_TRUE(kit);
  EXPECT_EQ(kit->CarrierLost(), 0);
  close(peer_);
  peer_ = -1;
  kit->WriteString("to nobody");  // would raise SIGPIPE without MSG_NOSIGNAL
  EXPECT_NE(kit->CarrierLost(), 0);
  EXPECT_EQ(kit->PollFd(), -1);
  kit->Close();
  EXPECT_GE(fcntl(door_fd_, F_GETFD), 0);  // the BBS's socket is left open
}

TEST_F(TelnetLineTest, CloseLeavesHandedOverSocketWorkingAndHangUpEndsIt) {
  auto kit = OpenPair();
  ASSERT_TRUE(kit);
  kit->WriteString("bye");
  kit->Close();
  EXPECT_EQ(ReadQuiet(peer_), "bye");
  // The BBS can still talk to its caller.
  ASSERT_EQ(write(door_fd_, "bbs", 3), 3);
  EXPECT_EQ(ReadQuiet(peer_), "bbs");

  kit = OpenPair();
  ASSERT_TRUE(kit);
  kit->SetDTR(0);
  EXPECT_LT(fcntl(door_fd_, F_GETFD), 0);  // closed
  door_fd_ = -1;
  char c;
  EXPECT_EQ(read(peer_, &c, 1), 0);  // the caller sees the end
  EXPECT_NE(kit->CarrierLost(), 0);
}

// The client's window size and terminal name, as it tells them, with the
// bounds a hostile client meets: nothing but the two options subnegotiates,
// an over-long answer is dropped whole, a name keeps printable ASCII only.
TEST_F(TelnetLineTest, WindowSizeAndTerminalName) {
  struct Case {
    const char* name;
    std::string in;
    int columns, rows;
    std::string terminal;
  };
  const std::string kNaws = "\xff\xfa\x1f", kTtype = "\xff\xfa\x18\x00"s, kSe = "\xff\xf0";
  // clang-format off
  const Case cases[] = {
      {"window and name", kNaws + "\x00\x84\x00\x2b"s + kSe + kTtype + "XTERM-256COLOR" + kSe,
       132, 43, "XTERM-256COLOR"},
      {"a resize keeps the last", kNaws + "\x00\x50\x00\x18"s + kSe + kNaws + "\x00\x28\x00\x0c"s + kSe,
       40, 12, ""},
      {"255 in a size is doubled", kNaws + "\x00\xff\xff\x00\x19"s + kSe, 255, 25, ""},
      {"short size ignored", kNaws + "\x00\x50"s + kSe, 0, 0, ""},
      {"first name kept", kTtype + "ANSI"s + kSe + kTtype + "VT100" + kSe, 0, 0, "ANSI"},
      {"name cleaned", kTtype + "a\x1b[2Jb\xc3\xa9"s + kSe, 0, 0, "a[2Jb"},
      {"name cut", kTtype + std::string(60, 'N') + kSe, 0, 0, std::string(40, 'N')},
      {"over-long answer dropped", kTtype + std::string(100, 'N') + kSe + kNaws +
       "\x00\x50\x00\x18"s + kSe, 80, 24, ""},
      {"other option not taken", "\xff\xfa\x27\x00x\xff\xf0"s, 0, 0, ""},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto kit = OpenPair();
    ASSERT_TRUE(kit);
    WriteAll(peer_, "\xff\xfb\x1f\xff\xfb\x18" + c.in + "k");  // WILL NAWS, WILL TTYPE
    EXPECT_EQ(KitRead(*kit, 1), "k");
    int columns = -1, rows = -1;
    std::string terminal = "?";
    kit->CallerTerminal(columns, rows, terminal);
    EXPECT_EQ(columns, c.columns);
    EXPECT_EQ(rows, c.rows);
    EXPECT_EQ(terminal, c.terminal);
  }
}

// A UTF-8 caller: the door's CP437 leaves as UTF-8, gathered or written
// whole, and a character cut across two reads is one key.
TEST_F(TelnetLineTest, Utf8CallerBothWays) {
  auto kit = OpenPair();
  ASSERT_TRUE(kit);
  kit->SetUtf8(true);
  kit->WriteChar(0xDA);
  kit->WriteString("\x1b[1m\xc4\xff");
  kit->FlushOutput();
  EXPECT_EQ(ReadQuiet(peer_), "┌\x1b[1m─\u00a0");
  WriteAll(peer_, "\xe2\x94");
  EXPECT_EQ(KitRead(*kit, 1, 50), "");
  WriteAll(peer_, "\x8c\xff\xff" "a");  // ┌, then a data 255 (no UTF-8) dropped
  EXPECT_EQ(KitRead(*kit, 2), "\xda" "a");
}

// The scripted platform receives a caller's bytes as this line does: a
// byte is decoded under the setting in force when the line takes it in
// (asked with nothing received left), not when the caller sent it. The
// same steps on both, the same keys out.
TEST_F(TelnetLineTest, TheScriptedLineReceivesAndDecodesAsThisOne) {
  enum Op { kSend, kLook, kUtf8On, kUtf8Off, kRead };
  struct Step {
    Op op;
    std::string bytes;
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
    std::string keys;  // all the steps' kRead together
  } cases[] = {
      {"sent before the switch, read after",
       {{kSend, "caf\xc3\xa9"}, {kUtf8On, ""}, {kRead, ""}},
       "caf\x82"},
      {"taken in before the switch",
       {{kSend, "\xc3\xa9"}, {kLook, ""}, {kUtf8On, ""}, {kRead, ""}},
       "\xc3\xa9"},
      {"on the way while the buffer holds a key",
       {{kSend, "a"}, {kLook, ""}, {kUtf8On, ""}, {kSend, "\xc3\xa9"}, {kRead, ""}},
       "a\x82"},
      {"switched off before it was taken in",
       {{kUtf8On, ""}, {kSend, "\xc3\xa9"}, {kUtf8Off, ""}, {kRead, ""}},
       "\xc3\xa9"},
      {"a character cut by the switch off",
       {{kUtf8On, ""},
        {kSend, "x\xc3"},
        {kRead, ""},
        {kSend, "\xa9y"},
        {kUtf8Off, ""},
        {kRead, ""}},
       "x\xa9y"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto kit = OpenPair();
    ASSERT_TRUE(kit);
    sp.Reset();
    int16_t irq = 0;
    ASSERT_EQ(sp.ComOpen(1, irq, 8, 0, 38400, 3, 0), 0);
    std::string real, scripted;
    for (const Step& step : c.steps) {
      switch (step.op) {
        case kSend:
          WriteAll(peer_, step.bytes);
          sp.QueueCallerBytes(step.bytes);
          break;
        case kLook:
          EXPECT_GT(kit->CharsWaiting(), 0);
          EXPECT_GT(sp.ComCharsWaiting(), 0);
          break;
        case kUtf8On:
        case kUtf8Off:
          kit->SetUtf8(step.op == kUtf8On);
          sp.ComSetUtf8(step.op == kUtf8On);
          break;
        case kRead:
          while (kit->CharsWaiting() > 0) real.push_back(char(kit->ReadChar()));
          while (sp.ComCharsWaiting() > 0) scripted.push_back(char(sp.ComReadChar()));
          break;
      }
    }
    EXPECT_EQ(real, c.keys);
    EXPECT_EQ(scripted, c.keys);
    kit->Close();
  }
}

// WILL TERMINAL-TYPE is answered with one SEND; a second WILL asks nothing.
TEST_F(TelnetLineTest, TerminalNameAskedOnce) {
  auto kit = OpenPair();
  ASSERT_TRUE(kit);
  WriteAll(peer_, "\xff\xfb\x18k");
  EXPECT_EQ(KitRead(*kit, 1), "k");
  kit->FlushOutput();  // the door's next wait sends the answer
  EXPECT_EQ(ReadQuiet(peer_), "\xff\xfa\x18\x01\xff\xf0"s);
  WriteAll(peer_, "\xff\xfc\x18\xff\xfb\x18j");  // WONT, then WILL again
  EXPECT_EQ(KitRead(*kit, 1), "j");
  kit->FlushOutput();
  EXPECT_EQ(ReadQuiet(peer_).find("\xff\xfa"), std::string::npos);
}

// A client answers the offer (WILL TERMINAL-TYPE, WILL NAWS) while the door
// starts: the SEND waits for the door's first screen (the charset probe) and
// leaves in the same write, after it was gathered; an answer that comes
// while the door waits with nothing gathered leaves in that wait.
TEST_F(TelnetLineTest, AnswersLeaveWithTheDoorsNextWrite) {
  auto kit = OpenPair();
  ASSERT_TRUE(kit);
  WriteAll(peer_, "\xff\xfb\x18\xff\xfb\x1f");  // WILL TERMINAL-TYPE, WILL NAWS
  EXPECT_EQ(kit->CarrierLost(), 0);  // the start-up's look at the line reads them
  EXPECT_EQ(ReadQuiet(peer_, 30), "");
  kit->WriteString("\x1b[6n");
  kit->FlushOutput();  // the door's wait
  EXPECT_EQ(ReadQuiet(peer_), "\xff\xfa\x18\x01\xff\xf0\x1b[6n"s);

  WriteAll(peer_, "\xff\xfb\x27");  // WILL NEW-ENVIRON while the door waits
  pollfd p{kit->PollFd(), POLLIN, 0};
  ASSERT_EQ(poll(&p, 1, 2000), 1);
  EXPECT_FALSE(kit->Polled(p.revents));  // no key for the door
  EXPECT_EQ(ReadQuiet(peer_), "\xff\xfe\x27");
}

// The offer is not a write of its own: it leaves with the door's first
// bytes (the probe or the first screen), ahead of them.
TEST_F(TelnetLineTest, TheOfferLeavesWithTheDoorsFirstWrite) {
  std::string error;
  auto kit = OpenTelnetPair(peer_, door_fd_, error);
  ASSERT_TRUE(kit) << error;
  EXPECT_EQ(ReadQuiet(peer_, 30), "");
  kit->WriteString("\x1b[6n");
  kit->FlushOutput();
  EXPECT_EQ(ReadQuiet(peer_), kOffer + "\x1b[6n");
}

TEST_F(TelnetLineTest, SubnegotiationFloodIsDropped) {
  auto kit = OpenPair();
  ASSERT_TRUE(kit);
  std::string flood = "\xff\xfa\x18" + std::string(1 << 20, 'x') + "\xff\xf0" + "ok";
  std::thread caller([&] { WriteAll(peer_, flood); });
  std::string got;
  int16_t most = 0;
  for (int rounds = 0; got.size() < 2 && rounds < 2000; ++rounds) {
    most = std::max(most, kit->CharsWaiting());
    got += KitRead(*kit, 2 - got.size(), 10);
  }
  caller.join();
  EXPECT_EQ(got, "ok");
  // None of the flood ever waited as input. The "ok" behind it may: when
  // the caller's last write comes between two rounds, the look that
  // measures finds it waiting.
  EXPECT_LE(most, 2);
}

TEST_F(TelnetLineTest, OptionStormGetsBoundedAnswers) {
  auto kit = OpenPair();
  ASSERT_TRUE(kit);
  std::string storm;
  for (int i = 0; i < 5000; ++i) storm += "\xff\xfd\x01\xff\xfe\x01";  // DO/DONT ECHO
  std::string answers;
  std::thread caller([&] { WriteAll(peer_, storm + "z"); });
  EXPECT_EQ(KitRead(*kit, 1), "z");
  caller.join();
  kit->FlushOutput();  // the door's next wait sends the answers
  answers = ReadQuiet(peer_);
  // Without a bound every DONT and DO would be answered: 10000 answers.
  EXPECT_GT(answers.size(), 0u);
  EXPECT_LE(answers.size(), 3u * 300);
}

// --- Loopback TCP: the kit listens, or connects back.

int FreePort() {
  int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
  socklen_t len = sizeof a;
  getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
  close(s);
  return ntohs(a.sin_port);
}

int ConnectLoopback(int port, int tries = 200) {
  for (; tries > 0; --tries) {
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(uint16_t(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) return s;
    close(s);
    poll(nullptr, 0, 10);
  }
  return -1;
}

TEST_F(TelnetLineTest, ListenTakesOneCallerOnLoopback) {
  int port = FreePort();
  setenv("VANTRA_COM1", ("listen:" + std::to_string(port)).c_str(), 1);
  std::unique_ptr<LineKit> kit;
  std::string error;
  std::thread door([&] { kit = OpenLine(1, 8, 0, 0, 3, error); });
  int caller = ConnectLoopback(port);
  door.join();
  ASSERT_GE(caller, 0);
  ASSERT_TRUE(kit) << error;
  kit->FlushOutput();
  EXPECT_EQ(ReadCount(caller, kOffer.size()), kOffer);  // nothing before the offer
  int second = ConnectLoopback(port, 1);
  EXPECT_LT(second, 0) << "the listening socket is still open";
  if (second >= 0) close(second);

  WriteAll(caller, "hi\r\n");
  EXPECT_EQ(KitRead(*kit, 3), "hi\r");
  kit->WriteString("hello");
  kit->FlushOutput();
  EXPECT_EQ(ReadCount(caller, 5), "hello");
  // The door's own connection ends with Close; the door waits for the
  // caller's side to close too, so no last screen is lost to a reset.
  std::thread closing([&] { kit->Close(); });
  EXPECT_EQ(ReadQuiet(caller, 2000), "");
  char c;
  EXPECT_EQ(read(caller, &c, 1), 0);
  close(caller);
  closing.join();
}

TEST_F(TelnetLineTest, ConnectReachesTheBbsPortAndNoticesItsEnd) {
  int listener = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  ASSERT_EQ(listen(listener, 1), 0);
  socklen_t len = sizeof a;
  getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len);
  setenv("VANTRA_COM1", ("connect:127.0.0.1:" + std::to_string(ntohs(a.sin_port))).c_str(), 1);

  std::string error;
  auto kit = OpenLine(1, 8, 0, 0, 3, error);
  ASSERT_TRUE(kit) << error;
  int bbs = accept(listener, nullptr, nullptr);
  close(listener);
  ASSERT_GE(bbs, 0);
  kit->FlushOutput();
  EXPECT_EQ(ReadCount(bbs, kOffer.size()), kOffer);
  WriteAll(bbs, "k");
  EXPECT_EQ(KitRead(*kit, 1), "k");
  close(bbs);
  EXPECT_EQ(KitRead(*kit, 1, 200), "");
  EXPECT_NE(kit->CarrierLost(), 0);
}

}  // namespace
}  // namespace vantra::test
