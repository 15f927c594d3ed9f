// The console socket's frames and payloads, the socket folder's rules and
// the credential checks.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/console/console_socket_frame.h"
#include "platform/console/console_socket_peer.h"
#include "platform/console/console_socket_place.h"
#include "tools/vxsysop/console_socket_client.h"

namespace vantra {
namespace {

std::vector<Frame> ReadAll(FrameReader& reader) {
  std::vector<Frame> frames;
  Frame f;
  while (reader.Next(f) == FrameReader::Result::kFrame) frames.push_back(f);
  return frames;
}

TEST(ConsoleFrame, StreamCutAnywhereGivesTheSameFrames) {
  uint8_t cells[kScreenCellBytes];
  for (size_t i = 0; i < sizeof cells; ++i) cells[i] = uint8_t(i * 7);
  NodeInfo info;
  info.node = 7;
  info.started = 1700000000;
  info.pid = 4242;
  info.attached = true;
  info.utf8 = true;
  info.status24 = "Jo TL:[58]";
  info.caller = std::string("J\0\x81rgen", 7);
  const std::string stream = EncodeHello('A') + EncodeKey(std::string("\0D", 2)) + EncodeKey("x") +
                             EncodeScreen(cells, 25, 80, true) + EncodeInfo(info) +
                             EncodeFrame(FrameType::kShell, "") + EncodeBye("the door ended");
  for (size_t cut = 0; cut <= stream.size(); cut += (cut < 40 ? 1 : 97)) {
    FrameReader reader;
    reader.Feed(std::string_view(stream).substr(0, cut));
    std::vector<Frame> frames = ReadAll(reader);
    reader.Feed(std::string_view(stream).substr(cut));
    for (const Frame& f : ReadAll(reader)) frames.push_back(f);
    ASSERT_EQ(frames.size(), 7u) << "cut at " << cut;

    char mode = 0;
    EXPECT_TRUE(DecodeHello(frames[0].payload, mode));
    EXPECT_EQ(mode, 'A');
    std::string key;
    ASSERT_TRUE(DecodeKey(frames[1].payload, key));
    EXPECT_EQ(key, std::string("\0D", 2));
    ASSERT_TRUE(DecodeKey(frames[2].payload, key));
    EXPECT_EQ(key, "x");
    ScreenImage image;
    ASSERT_TRUE(DecodeScreen(frames[3].payload, image));
    EXPECT_EQ(0, std::memcmp(image.cells, cells, sizeof cells));
    EXPECT_EQ(image.cursor_row, 25);
    EXPECT_EQ(image.cursor_col, 80);
    EXPECT_TRUE(image.cursor_visible);
    NodeInfo back;
    ASSERT_TRUE(DecodeInfo(frames[4].payload, back));
    EXPECT_EQ(back.node, 7);
    EXPECT_EQ(back.started, 1700000000);
    EXPECT_EQ(back.pid, 4242u);
    EXPECT_TRUE(back.attached);
    EXPECT_TRUE(back.utf8);
    EXPECT_EQ(back.caller, info.caller);
    EXPECT_EQ(back.status24, "Jo TL:[58]" + std::string(70, ' '));
    EXPECT_EQ(back.status25, std::string(80, ' '));
    EXPECT_EQ(frames[5].type, FrameType::kShell);
    EXPECT_EQ(frames[6].type, FrameType::kBye);
    EXPECT_EQ(frames[6].payload, "the door ended");
  }
}

// The listing's flags each keep their own meaning: a sysop attached, the
// caller served UTF-8.
TEST(ConsoleFrame, InfoFlagsRoundTrip) {
  for (bool attached : {false, true}) {
    for (bool utf8 : {false, true}) {
      NodeInfo info;
      info.attached = attached;
      info.utf8 = utf8;
      FrameReader reader;
      reader.Feed(EncodeInfo(info));
      const std::vector<Frame> frames = ReadAll(reader);
      ASSERT_EQ(frames.size(), 1u);
      NodeInfo back;
      ASSERT_TRUE(DecodeInfo(frames[0].payload, back));
      EXPECT_EQ(back.attached, attached);
      EXPECT_EQ(back.utf8, utf8);
    }
  }
}

TEST(ConsoleFrame, BrokenStreamsAreErrorsForGood) {
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"unknown type", std::string("Z\0\0", 3)},
      {"key of three bytes", std::string("K\0\3abc", 6)},
      {"empty key", std::string("K\0\0", 3)},
      {"short screen", std::string("S\0\x10", 3) + std::string(16, 'x')},
      {"screen longer than a page", std::string("S\xff\xff", 3)},
      {"shell with a payload", std::string("X\0\1!", 4)},
      {"bye beyond its bound", std::string("B\0\xc9", 3)},
  };
  for (const Case& c : cases) {
    FrameReader reader;
    reader.Feed(c.bytes);
    Frame f;
    EXPECT_EQ(reader.Next(f), FrameReader::Result::kError) << c.name;
    EXPECT_FALSE(reader.Error().empty()) << c.name;
    // Nothing after the fault is taken, not even a good frame.
    reader.Feed(EncodeBye("x"));
    EXPECT_EQ(reader.Next(f), FrameReader::Result::kError) << c.name;
  }
}

TEST(ConsoleFrame, EncodersRefuseWhatTheReaderWouldRefuse) {
  EXPECT_EQ(EncodeFrame(FrameType::kShell, "x"), "");
  EXPECT_EQ(EncodeKey("ab"), "");  // two bytes must be NUL + scan code
  EXPECT_EQ(EncodeKey(""), "");
  EXPECT_EQ(EncodeKey(std::string("\0;x", 3)), "");
  // A long reason or caller name is cut to its bound, not refused.
  FrameReader reader;
  reader.Feed(EncodeBye(std::string(500, 'r')));
  NodeInfo info;
  info.caller = std::string(300, 'c');
  reader.Feed(EncodeInfo(info));
  std::vector<Frame> frames = ReadAll(reader);
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(frames[0].payload.size(), kByeTextMax);
  NodeInfo back;
  ASSERT_TRUE(DecodeInfo(frames[1].payload, back));
  EXPECT_EQ(back.caller, std::string(kCallerNameMax, 'c'));

  char mode;
  EXPECT_FALSE(DecodeHello(std::string("\x02"
                                       "A",
                                       2),
                           mode));  // another version
  EXPECT_FALSE(DecodeHello(std::string("\x01"
                                       "Q",
                                       2),
                           mode));
}

TEST(ConsoleCredentials, OnlyTheDoorsUserOrRootMayAttach) {
  struct Case {
    unsigned peer, door;
    bool allowed;
  } cases[] = {
      {1000, 1000, true},   {0, 1000, true},  {1001, 1000, false},
      {65534, 1000, false}, {1000, 0, false}, {0, 0, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PeerMayAttach(c.peer, c.door), c.allowed) << c.peer << " at a door of " << c.door;
}

TEST(ConsoleCredentials, VxsysopTrustsOnlyADoorOfTheFoldersOwner) {
  struct Case {
    unsigned door, dir_owner, self;
    bool trusted;
  } cases[] = {
      {1000, 1000, 1000, true},   // the sysop's own door
      {1000, 1000, 0, true},      // root looks at a user's door
      {1001, 1000, 1000, false},  // someone else listens in our folder
      {1001, 1001, 1000, false},  // someone else's door and folder
      {0, 0, 1000, false},        // a user does not attach to root's door
  };
  for (const Case& c : cases)
    EXPECT_EQ(DoorMayBeTrusted(c.door, c.dir_owner, c.self), c.trusted)
        << c.door << " " << c.dir_owner << " " << c.self;
}

// vxsysop takes a shell frame only as the answer to the F8 it has just
// sent, once; a door that asks on its own runs nothing on the sysop's side.
TEST(ConsoleShellGate, OnlyAnF8JustSentOpensTheShellAndOnlyOnce) {
  const std::string f8("\0\x42", 2), f7("\0\x41", 2);
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, int64_t>> keys;  // key, when sent
    int64_t shell_at;
    bool runs;
  } cases[] = {
      {"unasked", {}, 1000, false},
      {"after other keys", {{f7, 900}, {"B", 950}}, 1000, false},
      {"right after F8", {{f8, 900}}, 1000, true},
      {"F8 then other keys", {{f8, 900}, {"x", 950}}, 1000, true},
      {"F8 long ago", {{f8, 0}}, ShellGate::kAnswerMs + 1, false},
  };
  for (const Case& c : cases) {
    ShellGate gate;
    for (const auto& [key, at] : c.keys) gate.KeySent(key, at);
    EXPECT_EQ(gate.TakeShell(c.shell_at), c.runs) << c.name;
    EXPECT_FALSE(gate.TakeShell(c.shell_at + 1)) << c.name << ": a second frame for one F8";
  }
}

TEST(ConsolePlace, FolderChoice) {
  EXPECT_EQ(ChooseConsoleDir("/srv/bbs/console/", "/run/user/5", 5), "/srv/bbs/console");
  EXPECT_EQ(ChooseConsoleDir("", "/run/user/5", 5), "/run/user/5/vantra");
  EXPECT_EQ(ChooseConsoleDir("", "run/user/5", 5), "/tmp/vantra-5");
  EXPECT_EQ(ChooseConsoleDir("", "", 1000), "/tmp/vantra-1000");
}

TEST(ConsolePlace, SocketNames) {
  EXPECT_EQ(NodeSocketName(12), "node12.sock");
  struct Case {
    const char* name;
    int node;
  } cases[] = {{"node1.sock", 1},      {"node0.sock", 0},   {"node32767.sock", 32767},
               {"node32768.sock", -1}, {"node01.sock", -1}, {"node.sock", -1},
               {"node1.sock~", -1},    {"nodex.sock", -1},  {"Node1.sock", -1},
               {"node-1.sock", -1},    {"..", -1}};
  for (const Case& c : cases) EXPECT_EQ(NodeOfSocketName(c.name), c.node) << c.name;
}

class ConsolePlaceDir : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/vxsock-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    root_ = pattern;
  }
  void TearDown() override { std::system(("rm -rf '" + root_ + "'").c_str()); }
  std::string root_;
};

TEST_F(ConsolePlaceDir, MadeForUsAloneAndTakenAgain) {
  std::string dir = root_ + "/console", error;
  ASSERT_TRUE(PrepareConsoleDir(dir, error)) << error;
  struct stat st;
  ASSERT_EQ(::lstat(dir.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_TRUE(PrepareConsoleDir(dir, error)) << error;  // the next door of the day
}

TEST_F(ConsolePlaceDir, FoldersOthersCouldPlantASocketInAreRefused) {
  std::string real = root_ + "/real", link = root_ + "/link", open = root_ + "/open",
              file = root_ + "/file";
  ASSERT_EQ(::mkdir(real.c_str(), 0700), 0);
  ASSERT_EQ(::symlink(real.c_str(), link.c_str()), 0);
  ASSERT_EQ(::mkdir(open.c_str(), 0700), 0);
  ASSERT_EQ(::chmod(open.c_str(), 0777), 0);
  ASSERT_EQ(::close(::creat(file.c_str(), 0600)), 0);
  struct Case {
    std::string dir;
    const char* says;
  } cases[] = {{link, "symbolic link"},
               {open, "writable by others"},
               {file, "not a folder"},
               {"relative/dir", "not an absolute path"},
               {root_ + "/missing/deeper", "No such file"}};
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(PrepareConsoleDir(c.dir, error)) << c.dir;
    EXPECT_NE(error.find(c.says), std::string::npos) << error;
  }
  unsigned owner = 12345;
  std::string error;
  EXPECT_TRUE(CheckConsoleDir(real, owner, error)) << error;
  EXPECT_EQ(owner, unsigned(::geteuid()));
}

}  // namespace
}  // namespace vantra
