// The door's console socket, served in this process and talked to over a
// real Unix-domain socket: attach, screens, keys, the shell, refusals,
// detaching, the end, and a sysop who does not read.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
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

namespace vantra {
namespace {

// One end of the conversation, as vxsysop has it.
struct Client {
  int fd = -1;
  FrameReader reader;
  explicit Client(const std::string& path) {
    fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr = {};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
      ::close(fd);
      fd = -1;
    }
  }
  ~Client() {
    if (fd >= 0) ::close(fd);
  }
  void Send(const std::string& bytes) const {
    ASSERT_EQ(::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL), ssize_t(bytes.size()));
  }
  // Every frame that arrives within `ms`; `eof` tells whether the door
  // closed its end.
  std::vector<Frame> Receive(int ms, bool* eof = nullptr) {
    std::vector<Frame> frames;
    bool ended = false;
    for (;;) {
      Frame f;
      while (reader.Next(f) == FrameReader::Result::kFrame) frames.push_back(f);
      struct pollfd pfd = {fd, POLLIN, 0};
      if (ended || ::poll(&pfd, 1, ms) <= 0) break;
      char buffer[65536];
      ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
      if (n <= 0) {
        ended = true;
        continue;
      }
      reader.Feed(std::string_view(buffer, size_t(n)));
      ms = 20;  // the rest of what is on its way
    }
    if (eof) *eof = ended;
    return frames;
  }
};

class ConsoleSocketTest : public ConsoleSocketFolderTest {
 protected:
  void Open(int node = 3) { ASSERT_EQ(door_.Open(dir_, node), ""); }
  // Pumps the door a few times with the clock at now_.
  void Pump(int rounds = 3) {
    for (int i = 0; i < rounds; ++i) {
      door_.Pump(now_);
      ::usleep(2000);
    }
  }
  // A client that has attached and taken its first screen.
  void Attach(Client& c) {
    ASSERT_GE(c.fd, 0);
    c.Send(EncodeHello('A'));
    Pump();
    std::vector<Frame> frames = c.Receive(200);
    ASSERT_EQ(frames.size(), 1u);
    ASSERT_EQ(frames[0].type, FrameType::kScreen);
    ASSERT_TRUE(door_.Attached());
  }

  int64_t now_ = 10000;
};

TEST_F(ConsoleSocketTest, SocketIsTheUsersAloneAndGoneAfterClose) {
  Open(3);
  EXPECT_EQ(door_.Path(), dir_ + "/node3.sock");
  struct stat st;
  ASSERT_EQ(::lstat(door_.Path().c_str(), &st), 0);
  EXPECT_TRUE(S_ISSOCK(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ASSERT_EQ(::lstat(dir_.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  // A child of the door that ends through exit() leaves the socket alone.
  pid_t child = ::fork();
  if (child == 0) std::exit(0);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_EQ(::lstat(door_.Path().c_str(), &st), 0);

  door_.Close("bye");
  EXPECT_NE(::lstat((dir_ + "/node3.sock").c_str(), &st), 0);
}

TEST_F(ConsoleSocketTest, AttachedSysopSeesTheScreenAndItsChanges) {
  const char text[] = "Main menu";
  for (int i = 0; text[i]; ++i) PutCell(5, 10 + i, uint8_t(text[i]), 0x1E);
  Video().cursor_row = 7;
  Video().cursor_col = 12;
  Open();
  Client c(door_.Path());
  ASSERT_GE(c.fd, 0);
  c.Send(EncodeHello('A'));
  Pump();
  std::vector<Frame> frames = c.Receive(200);
  ASSERT_EQ(frames.size(), 1u);
  ScreenImage image;
  ASSERT_TRUE(DecodeScreen(frames[0].payload, image));
  EXPECT_EQ(0, std::memcmp(image.cells, Video().bytes, kScreenCellBytes));
  EXPECT_EQ(image.cursor_row, 7);
  EXPECT_EQ(image.cursor_col, 12);

  // Unchanged: nothing goes out, forced or not.
  door_.OfferScreen(now_ += 1, true);
  EXPECT_TRUE(c.Receive(50).empty());
  // A change within the frame time waits; forced, or later, it goes.
  PutCell(1, 1, 'Z', 7);
  door_.OfferScreen(now_ += 10, false);
  EXPECT_TRUE(c.Receive(50).empty());
  door_.OfferScreen(now_ += ConsoleSocket::kFrameMs, false);
  frames = c.Receive(200);
  ASSERT_EQ(frames.size(), 1u);
  ASSERT_TRUE(DecodeScreen(frames[0].payload, image));
  EXPECT_EQ(image.cells[0], 'Z');
  Video().cursor_col = 13;  // the cursor alone is a change too
  door_.OfferScreen(now_ += 1, true);
  frames = c.Receive(200);
  ASSERT_EQ(frames.size(), 1u);
  ASSERT_TRUE(DecodeScreen(frames[0].payload, image));
  EXPECT_EQ(image.cursor_col, 13);
}

TEST_F(ConsoleSocketTest, KeysArriveAsLocalKeysAndTheQueueIsBounded) {
  Open();
  Client c(door_.Path());
  Attach(c);
  c.Send(EncodeKey(std::string("\0\x91", 2)) + EncodeKey("a"));
  Pump();
  EXPECT_EQ(door_.TakeKey(), std::string("\0\x91", 2));
  EXPECT_EQ(door_.TakeKey(), "a");
  EXPECT_EQ(door_.TakeKey(), "");

  std::string flood;
  for (int i = 0; i < 500; ++i) flood += EncodeKey("k");
  c.Send(flood);
  Pump(10);
  size_t taken = 0;
  while (door_.HasKey()) {
    door_.TakeKey();
    ++taken;
  }
  EXPECT_EQ(taken, ConsoleSocket::kKeyQueueMax);
  EXPECT_TRUE(door_.Attached());
}

TEST_F(ConsoleSocketTest, SecondAttachIsRefusedWithAMessageAndListingStillWorks) {
  for (int c = 1; c <= 8; ++c) PutCell(24, c, uint8_t("Jo TL:[5"[c - 1]), 0x1F);
  Open(3);
  door_.SetCaller("Jo Caller");
  Client first(door_.Path());
  Attach(first);

  Client second(door_.Path());
  second.Send(EncodeHello('A'));
  Pump();
  bool eof = false;
  std::vector<Frame> frames = second.Receive(200, &eof);
  ASSERT_EQ(frames.size(), 1u);
  EXPECT_EQ(frames[0].type, FrameType::kBye);
  EXPECT_NE(frames[0].payload.find("another sysop"), std::string::npos);
  EXPECT_TRUE(eof);
  EXPECT_TRUE(door_.Attached());

  Client lister(door_.Path());
  lister.Send(EncodeHello('L'));
  Pump();
  frames = lister.Receive(200, &eof);
  ASSERT_EQ(frames.size(), 1u);
  NodeInfo info;
  ASSERT_TRUE(DecodeInfo(frames[0].payload, info));
  EXPECT_EQ(info.node, 3);
  EXPECT_EQ(info.caller, "Jo Caller");
  EXPECT_TRUE(info.attached);
  EXPECT_EQ(info.status24.substr(0, 8), "Jo TL:[5");
  EXPECT_EQ(info.pid, uint32_t(::getpid()));
  EXPECT_TRUE(eof);
}

TEST_F(ConsoleSocketTest, DetachOrAVanishedSysopLeavesTheDoorListening) {
  Open();
  {
    Client c(door_.Path());
    Attach(c);
    c.Send(EncodeBye("detached"));
    Pump();
    EXPECT_FALSE(door_.Attached());
  }
  {
    Client c(door_.Path());
    Attach(c);
  }  // closed without a word, as a killed vxsysop
  Pump();
  EXPECT_FALSE(door_.Attached());
  door_.OfferScreen(now_ += 1000, true);  // nobody there: nothing happens

  Client again(door_.Path());
  Attach(again);
}

TEST_F(ConsoleSocketTest, ClientsThatBreakTheRulesAreDisconnected) {
  Open();
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"garbage", "GET / HTTP/1.0\r\n\r\n"},
      {"keys before hello", EncodeKey("x")},
      {"hello of another version", EncodeFrame(FrameType::kHello,
                                               "\x09"
                                               "A")},
  };
  for (const Case& k : cases) {
    Client c(door_.Path());
    c.Send(k.bytes);
    Pump();
    bool eof = false;
    c.Receive(200, &eof);
    EXPECT_TRUE(eof) << k.name;
    EXPECT_FALSE(door_.Attached()) << k.name;
  }
  // Attached, then a frame no sysop sends.
  Client c(door_.Path());
  Attach(c);
  c.Send(EncodeScreen(Video().bytes, 1, 1, true));
  Pump();
  EXPECT_FALSE(door_.Attached());

  // Silent past the hello time.
  Client silent(door_.Path());
  Pump();
  now_ += ConsoleSocket::kHelloTimeoutMs;
  Pump();
  bool eof = false;
  silent.Receive(200, &eof);
  EXPECT_TRUE(eof);
}

TEST_F(ConsoleSocketTest, ShellRequestWaitsForItsEndOrForTheSysopToGo) {
  Open();
  EXPECT_FALSE(door_.StartShell());  // nobody to run it
  {
    Client c(door_.Path());
    Attach(c);
    ASSERT_TRUE(door_.StartShell());
    std::vector<Frame> frames = c.Receive(200);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].type, FrameType::kShell);
    Pump();
    EXPECT_TRUE(door_.ShellRunning());
    c.Send(EncodeFrame(FrameType::kShellEnd, ""));
    Pump();
    EXPECT_FALSE(door_.ShellRunning());
    EXPECT_TRUE(door_.Attached());
    ASSERT_TRUE(door_.StartShell());
  }  // vxsysop dies inside the shell
  Pump();
  EXPECT_FALSE(door_.ShellRunning());
}

TEST_F(ConsoleSocketTest, EndOfTheDoorSendsTheLastScreenAndAReason) {
  Open();
  Client c(door_.Path());
  Attach(c);
  PutCell(1, 1, 'E', 7);
  door_.Close("the door ended");
  bool eof = false;
  std::vector<Frame> frames = c.Receive(200, &eof);
  ASSERT_EQ(frames.size(), 2u);
  ScreenImage image;
  ASSERT_TRUE(DecodeScreen(frames[0].payload, image));
  EXPECT_EQ(image.cells[0], 'E');
  EXPECT_EQ(frames[1].type, FrameType::kBye);
  EXPECT_EQ(frames[1].payload, "the door ended");
  EXPECT_TRUE(eof);
}

TEST_F(ConsoleSocketTest, ASysopWhoDoesNotReadNeverHoldsTheDoorUp) {
  Open();
  Client c(door_.Path());
  Attach(c);
  // Thousands of screens while the sysop's side reads nothing: none of
  // this may block, and what he reads at last ends with the newest screen.
  for (int i = 0; i < 3000; ++i) {
    PutCell(1, 1, uint8_t('0' + i % 10), 7);
    PutCell(1, 2, uint8_t(i / 256), 7);
    PutCell(1, 3, uint8_t(i % 256), 7);
    door_.OfferScreen(now_ += 1, true);
  }
  ASSERT_TRUE(door_.Attached());
  std::vector<Frame> frames;
  for (int round = 0; round < 50; ++round) {
    std::vector<Frame> got = c.Receive(20);
    frames.insert(frames.end(), got.begin(), got.end());
    door_.OfferScreen(now_ += 1, true);
    if (got.empty() && round > 3) break;
  }
  ASSERT_FALSE(frames.empty());
  EXPECT_LT(frames.size(), 3000u);  // screens in between were skipped
  ScreenImage last;
  ASSERT_TRUE(DecodeScreen(frames.back().payload, last));
  EXPECT_EQ(last.cells[0], uint8_t('0' + 2999 % 10));
  EXPECT_EQ(last.cells[2], uint8_t(2999 / 256));
  EXPECT_EQ(last.cells[4], uint8_t(2999 % 256));
}

// The one sysop slot: a vxsysop whose frames stay undrained (its terminal
// stopped, the process stopped) is detached after a few seconds, so the
// next sysop can attach; one who reads keeps his seat however long.
TEST_F(ConsoleSocketTest, ASysopWhoseFramesDoNotDrainIsDetached) {
  Open();
  {
    Client reader(door_.Path());
    Attach(reader);
    for (int i = 0; i < 200; ++i) {
      PutCell(1, 1, uint8_t(i), 7);
      door_.OfferScreen(now_ += 100, true);
      door_.Pump(now_);
      reader.Receive(1);
    }
    EXPECT_TRUE(door_.Attached()) << "20 s of screens, all read";
    reader.Send(EncodeBye("done"));
    Pump();
  }
  Client stalled(door_.Path());
  Attach(stalled);
  int64_t start = now_;
  for (int i = 0; door_.Attached() && i < 600; ++i) {
    PutCell(1, 1, uint8_t(i), 7);
    door_.OfferScreen(now_ += 50, true);
    door_.Pump(now_);
  }
  EXPECT_FALSE(door_.Attached());
  EXPECT_LE(now_ - start, 10000) << "detached within seconds, not held for ever";
  Client next(door_.Path());
  Attach(next);
}

// A sysop on a slow link takes the frames steadily but never catches up:
// bytes keep moving, so he keeps his seat, however long one frame takes.
TEST_F(ConsoleSocketTest, ASysopWhoReadsSlowlyButSteadilyStaysAttached) {
  Open();
  Client slow(door_.Path());
  Attach(slow);
  // Fill the socket: the door's frames back up behind it.
  for (int i = 0; i < 200; ++i) {
    PutCell(1, 1, uint8_t(i), 7);
    door_.OfferScreen(now_ += 1, true);
  }
  ASSERT_TRUE(door_.Attached());
  char buffer[4000];
  for (int i = 0; i < 200 && door_.Attached(); ++i) {
    // About one frame every 100 ms: 20 s at a screen's worth a tenth of a
    // second, the door offering a new screen as often.
    ASSERT_GT(::recv(slow.fd, buffer, sizeof buffer, MSG_DONTWAIT), 0);
    PutCell(1, 1, uint8_t(i), 7);
    door_.OfferScreen(now_ += 100, true);
    door_.Pump(now_);
  }
  EXPECT_TRUE(door_.Attached()) << "detached at " << now_;
}

// Two doors started on one node: the one refused offers the node once the
// other has ended, so its caller is never left without a sysop for good.
TEST_F(ConsoleSocketTest, ADoorRefusedTheNodeOffersItOnceTheOtherEnds) {
  Open(6);
  ConsoleSocket second;
  EXPECT_NE(second.Open(dir_, 6).find("another door"), std::string::npos);
  second.Pump(now_ += ConsoleSocket::kOfferRetryMs);
  EXPECT_FALSE(second.IsOpen()) << "the first door still has the node";
  EXPECT_TRUE(door_.IsOpen());
  door_.Close("the door ended");
  second.Pump(now_ += ConsoleSocket::kOfferRetryMs);
  ASSERT_TRUE(second.IsOpen());
  Client sysop(second.Path());
  sysop.Send(EncodeHello('A'));
  second.Pump(now_ += 10);
  EXPECT_TRUE(second.Attached());
}

TEST_F(ConsoleSocketTest, StaleSocketIsReplacedLiveOneAndOtherFilesAreNot) {
  Open(4);
  std::string path = door_.Path();
  // Another door on the same node while this one runs.
  ConsoleSocket other;
  EXPECT_NE(other.Open(dir_, 4).find("another door"), std::string::npos);
  EXPECT_TRUE(door_.IsOpen());

  // A socket left by a killed door: bound, never closed by its owner.
  door_.Close("x");
  int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr = {};
  addr.sun_family = AF_UNIX;
  std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ::close(fd);
  Open(4);
  Client c(door_.Path());
  Attach(c);
  door_.Close("x");

  ASSERT_EQ(::close(::open(path.c_str(), O_CREAT | O_WRONLY, 0600)), 0);
  EXPECT_NE(door_.Open(dir_, 4).find("another file"), std::string::npos);
  struct stat st;
  EXPECT_EQ(::lstat(path.c_str(), &st), 0);  // left as it was
  EXPECT_TRUE(S_ISREG(st.st_mode));

  EXPECT_NE(door_.Open(dir_, -1), "");
}

}  // namespace
}  // namespace vantra
