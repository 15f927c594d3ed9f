// The writer thread of a socket line: what it sends is byte for byte what
// the door's thread would have sent (translation state carried across the
// pieces it is handed, IAC doubled after the translation, the character
// set switched between pieces), it takes none of the process's signals, and
// a child forked while it works finds the line's lock free.
#include <dirent.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

#include "fixture.h"
#include "platform/line/line_open.h"
#include "platform/line/line_stream.h"
#include "platform/utf8_codec.h"
#include "test_line_util.h"

namespace vantra::test {
namespace {

using namespace std::string_literals;


std::string Doubled(const std::string& s) {
  std::string out;
  for (char c : s) out.append(uint8_t(c) == 0xFF ? 2 : 1, c);
  return out;
}

std::string Utf8(const std::string& cp437) {
  std::string out;
  Utf8Encoder encoder;
  encoder.Append(reinterpret_cast<const uint8_t*>(cp437.data()), cp437.size(), out);
  return out;
}

// A screen that keeps the encoder busy across any cut: glyphs, escape
// sequences, a tune whose text holds a 255, a data 255 in the text.
std::string Art(size_t size) {
  const std::string unit =
      "\xc9\xcd\xcd\xbb\x1b[1;34;40mHello \xb0\xb1\xb2\xdb\x1b[12;40H\xff"
      "\x1b[MFT120 L8 CDE\xff\x0e" "abc\r\n"s;
  std::string s;
  while (s.size() < size) s += unit;
  return s;
}

class LineWriterTest : public DoorTest {
 protected:
  void SetUp() override {
    DoorTest::SetUp();
    ClearLineSettings();
    std::string error;
    kit_ = OpenTelnetPair(peer_, door_fd_, error);
    ASSERT_TRUE(kit_) << error;
    kit_->FlushOutput();  // the door's first wait sends the offer
    ASSERT_EQ(ReadCount(peer_, kOffer.size()), kOffer);
  }
  void TearDown() override {
    if (kit_) kit_->Close();
    kit_.reset();
    close(peer_);
    close(door_fd_);
    ClearLineSettings();
    DoorTest::TearDown();
  }

  // Everything the caller gets until the kit has nothing left to send.
  std::string Collect(size_t expected) {
    std::string got;
    std::vector<pollfd> none;
    while (got.size() < expected) {
      kit_->WaitOutput(10, none);
      std::string more = ReadQuiet(peer_, 20);
      if (more.empty() && kit_->OutputWaiting() == 0) break;
      got += more;
    }
    return got;
  }

  int peer_ = -1;
  int door_fd_ = -1;
  std::unique_ptr<LineKit> kit_;
};

// Written in pieces of every size around the hand-over, so that escapes,
// tunes and glyphs are cut at every place; the caller reads concurrently.
TEST_F(LineWriterTest, PiecesHandedToTheThreadArriveAsTheDoorWroteThem) {
  const std::string art = Art(5 * StreamLine::kHandOffChunk + 777);
  for (bool utf8 : {false, true}) {
    SCOPED_TRACE(utf8 ? "UTF-8" : "CP437");
    kit_->SetUtf8(utf8);
    std::string expected = Doubled(utf8 ? Utf8(art) : art);
    std::atomic<bool> stop{false};
    std::string got;
    std::thread reader([&] {
      while (!stop || got.size() < expected.size()) {
        std::string more = ReadQuiet(peer_, 200);
        if (more.empty() && stop) break;
        got += more;
      }
    });
    size_t at = 0, step = 1;
    while (at < art.size()) {
      const size_t n = std::min(art.size() - at, step);
      kit_->WriteString(art.substr(at, n));
      at += n;
      step = step * 3 % 40009 + 1;  // 1, 4, 13, 40, ... up to 40 kB
    }
    std::vector<pollfd> none;
    for (int i = 0; i < 500 && kit_->OutputWaiting() > 0; ++i) kit_->WaitOutput(10, none);
    stop = true;
    reader.join();
    EXPECT_EQ(kit_->OutputWaiting(), 0u);
    ASSERT_EQ(got.size(), expected.size());
    EXPECT_TRUE(got == expected);
  }
}

// A piece that ends inside a tune: the thread goes on with the tune's text
// (passed as it is), not with text to translate.
TEST_F(LineWriterTest, ThePieceAfterACutTuneGoesOnInTheTune) {
  kit_->SetUtf8(true);
  const std::string filler(StreamLine::kHandOffChunk, 'a');
  kit_->WriteString(filler + "\x1b[MF");  // a full piece, handed over here
  kit_->WriteString("\xb0T120\x0e\xb0");
  kit_->FlushOutput();
  const std::string expected = filler + "\x1b[MF\xb0T120\x0e\u2591";
  EXPECT_TRUE(Collect(expected.size()) == expected);
}

// Bytes gathered before the switch keep their character set, even while
// the thread still holds what came before them.
TEST_F(LineWriterTest, TheSwitchToUtf8FallsBetweenTwoBytes) {
  const std::string big(3 * StreamLine::kHandOffChunk, '\xdb');
  kit_->WriteString(big);  // on the thread by now
  kit_->WriteString("\xc4\x1b[");
  kit_->SetUtf8(true);
  kit_->WriteString("1m\xc4");
  kit_->FlushOutput();
  const std::string expected = big + "\xc4\x1b[" + "1m\u2500";
  EXPECT_TRUE(Collect(expected.size()) == expected);
}

// Hang-ups, terminations and the terminal's signals interrupt the door's
// waits: none of them may land on the writer thread.
TEST_F(LineWriterTest, TheThreadTakesNoSignal) {
  kit_->WriteString(std::string(2 * StreamLine::kHandOffChunk, 'x'));  // starts the thread
  // Until it has sent: while it starts, every signal is blocked anyway.
  EXPECT_EQ(ReadCount(peer_, 2 * StreamLine::kHandOffChunk).size(), 2 * StreamLine::kHandOffChunk);
  const std::string task_dir = "/proc/self/task";
  std::string blocked;
  DIR* dir = opendir(task_dir.c_str());
  ASSERT_TRUE(dir);
  while (dirent* e = readdir(dir)) {
    if (e->d_name[0] == '.') continue;
    std::ifstream comm(task_dir + "/" + e->d_name + "/comm");
    std::string name;
    std::getline(comm, name);
    if (name != "vantra-line") continue;
    std::ifstream status(task_dir + "/" + e->d_name + "/status");
    for (std::string line; std::getline(status, line);)
      if (line.rfind("SigBlk:", 0) == 0) blocked = line.substr(7);
  }
  closedir(dir);
  ASSERT_FALSE(blocked.empty()) << "no writer thread";
  const unsigned long long mask = std::stoull(blocked, nullptr, 16);
  for (int sig : {SIGHUP, SIGTERM, SIGINT, SIGWINCH, SIGTSTP, SIGCONT, SIGCHLD, SIGPIPE}) {
    SCOPED_TRACE(sig);
    EXPECT_TRUE(mask & (1ull << (sig - 1)));
  }
  EXPECT_FALSE(mask & (1ull << (SIGSEGV - 1)));  // its own faults stay its own
}

// A child forked while the thread sends (the sysop's shell) may use the
// line's lock: no thread held it across the fork. The caller reads slowly,
// so the thread is at work at every fork.
TEST_F(LineWriterTest, AChildForkedWhileTheThreadWorksFindsTheLockFree) {
  std::atomic<bool> stop{false};
  std::thread reader([&] {
    while (!stop) {
      ReadQuiet(peer_, 1);
      usleep(100);
    }
  });
  const std::string piece(StreamLine::kHandOffChunk, 'y');
  std::vector<pollfd> none;
  for (int i = 0; i < 100; ++i) {
    kit_->WriteString(piece);
    while (kit_->OutputWaiting() > 65536) kit_->WaitOutput(10, none);
    const pid_t pid = fork();
    if (pid == 0) {
      kit_->WriteString("z");
      kit_->FlushOutput();  // takes the lock
      _exit(0);
    }
    ASSERT_GT(pid, 0);
    int status = -1;
    const auto start = std::chrono::steady_clock::now();
    while (waitpid(pid, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() - start > std::chrono::seconds(5)) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        ADD_FAILURE() << "the child hung at fork " << i;
        break;
      }
      usleep(1000);
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  stop = true;
  reader.join();
}

}  // namespace
}  // namespace vantra::test
