// Choosing the line: the settings' shapes, which setting wins, the errors
// when a port cannot be driven, and the standard-I/O line.
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "fixture.h"
#include "platform/line/line_open.h"
#include "platform/line/line_settings.h"
#include "test_line_util.h"

namespace vantra::test {
namespace {

using Kind = LineSetting::Kind;

TEST(LineSettingParse, AcceptsEachShapeAndRejectsTheRest) {
  struct Case {
    const char* text;
    bool ok;
    Kind kind;
    std::string path_or_host;
    std::string port;
    int fd;
  };
  const Case cases[] = {
      {"/dev/ttyUSB0", true, Kind::kDevice, "/dev/ttyUSB0", "", -1},
      {"stdio", true, Kind::kStdio, "", "", -1},
      {"fd:7", true, Kind::kFd, "", "", 7},
      {"connect:127.0.0.1:2323", true, Kind::kConnect, "127.0.0.1", "2323", -1},
      {"connect:bbs.example:23", true, Kind::kConnect, "bbs.example", "23", -1},
      {"connect:[::1]:23", true, Kind::kConnect, "::1", "23", -1},
      {"listen:2323", true, Kind::kListen, "", "2323", -1},
      {"listen:0.0.0.0:2323", true, Kind::kListen, "0.0.0.0", "2323", -1},
      {"", false, Kind::kDevice, "", "", -1},
      {"ttyS0", false, Kind::kDevice, "", "", -1},
      {"STDIO", false, Kind::kDevice, "", "", -1},
      {"fd:", false, Kind::kDevice, "", "", -1},
      {"fd:-1", false, Kind::kDevice, "", "", -1},
      {"fd:3x", false, Kind::kDevice, "", "", -1},
      {"connect:2323", false, Kind::kDevice, "", "", -1},
      {"connect::2323", false, Kind::kDevice, "", "", -1},
      {"connect:host:0", false, Kind::kDevice, "", "", -1},
      {"connect:host:65536", false, Kind::kDevice, "", "", -1},
      {"listen:", false, Kind::kDevice, "", "", -1},
      {"listen:telnet", false, Kind::kDevice, "", "", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    LineSetting s;
    std::string error;
    ASSERT_EQ(ParseLineSetting(c.text, s, error), c.ok);
    if (!c.ok) {
      EXPECT_NE(error.find(std::string("\"") + c.text + "\""), std::string::npos) << error;
      continue;
    }
    EXPECT_EQ(s.kind, c.kind);
    EXPECT_EQ(c.kind == Kind::kDevice ? s.path : s.host, c.path_or_host);
    EXPECT_EQ(s.port, c.port);
    EXPECT_EQ(s.fd, c.fd);
  }
}

// The spellings sysops meet elsewhere (LANG's UTF-8, the code page's CP437)
// are the same settings; anything else is refused with the value named.
TEST(CharsetSettingParse, TakesTheUsualSpellingsAndNamesABadOne) {
  const struct {
    const char* value;  // nullptr: unset
    bool ok;
    const char* charset;
  } cases[] = {
      {nullptr, true, "auto"}, {"", true, "auto"},       {"AUTO", true, "auto"},
      {"utf8", true, "utf8"},  {"UTF-8", true, "utf8"},  {"Utf8", true, "utf8"},
      {"cp437", true, "cp437"}, {"CP-437", true, "cp437"}, {"utf-16", false, "cp437"},
      {"437", false, "cp437"}, {"utf8 ", false, "cp437"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value ? c.value : "(unset)");
    if (c.value)
      setenv("VANTRA_CHARSET", c.value, 1);
    else
      unsetenv("VANTRA_CHARSET");
    std::string charset, error;
    EXPECT_EQ(CharsetSetting(charset, error), c.ok);
    EXPECT_EQ(charset, c.charset);
    if (!c.ok) {
      EXPECT_NE(error.find(std::string("\"") + c.value + "\""), std::string::npos) << error;
    }
  }
  unsetenv("VANTRA_CHARSET");
}

class LineChoiceTest : public DoorTest {
 protected:
  void SetUp() override {
    DoorTest::SetUp();
    ClearLineSettings();
  }
  void TearDown() override {
    ClearLineSettings();
    DoorTest::TearDown();
  }
};

TEST_F(LineChoiceTest, PortSettingBeatsTheDefaultSetting) {
  setenv("VANTRA_LINE", "stdio", 1);
  setenv("VANTRA_COM2", "listen:2323", 1);
  std::string name;
  EXPECT_EQ(LineSettingFor(1, name), "stdio");
  EXPECT_EQ(name, "VANTRA_LINE");
  EXPECT_EQ(LineSettingFor(2, name), "listen:2323");
  EXPECT_EQ(name, "VANTRA_COM2");
  unsetenv("VANTRA_LINE");
  EXPECT_EQ(LineSettingFor(1, name), "");
}

TEST_F(LineChoiceTest, UsesStdioFollowsTheSettings) {
  EXPECT_FALSE(LineSettingsUseStdio());
  setenv("VANTRA_COM3", "stdio", 1);
  EXPECT_TRUE(LineSettingsUseStdio());
  unsetenv("VANTRA_COM3");
  setenv("VANTRA_LINE", "stdio", 1);
  EXPECT_TRUE(LineSettingsUseStdio());
  setenv("VANTRA_LINE", "/dev/ttyS1", 1);
  setenv("VANTRA_COMX", "stdio", 1);  // not a port's setting
  EXPECT_FALSE(LineSettingsUseStdio());
  unsetenv("VANTRA_COMX");
}

TEST_F(LineChoiceTest, PortsThatCannotBeDrivenSayWhy) {
  int pipe_fds[2];
  ASSERT_EQ(pipe(pipe_fds), 0);
  struct Case {
    const char* name;
    int16_t port;
    std::string setting;   // VANTRA_COM<port>, "" for none
    std::string expected;  // part of the one-line error
  };
  const Case cases[] = {
      {"missing device", 1, "/nonexistent/ttyX", "COM1: cannot open /nonexistent/ttyX"},
      {"no terminal", 1, "/dev/null", "COM1: /dev/null: not a terminal"},
      {"bad setting", 2, "serial0", "VANTRA_COM2: \"serial0\" is not a line"},
      {"closed descriptor", 1, "fd:987", "COM1: descriptor 987 is not open"},
      {"pipe descriptor", 1, "fd:" + std::to_string(pipe_fds[0]),
       "is neither a socket nor a terminal"},
      {"nobody listening", 1, "connect:127.0.0.1:1", "COM1: cannot connect to 127.0.0.1:1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ClearLineSettings();
    if (!c.setting.empty()) {
      setenv(("VANTRA_COM" + std::to_string(c.port)).c_str(), c.setting.c_str(), 1);
    }
    std::string error;
    EXPECT_EQ(OpenLine(c.port, 8, 0, 19200, 3, error), nullptr);
    EXPECT_NE(error.find(c.expected), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos);
  }
  close(pipe_fds[0]);
  close(pipe_fds[1]);
}

// With nothing set, standard input says what the BBS meant; anything but a
// socket or a pipe is an error that names the settings, and no serial port
// is ever opened on a guess.
TEST_F(LineChoiceTest, WithNothingSetStandardInputChoosesTheLine) {
  int saved_in = dup(STDIN_FILENO);
  int sv[2], pipe_fds[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
  ASSERT_EQ(pipe(pipe_fds), 0);
  int pty = posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(pty, 0);
  ASSERT_EQ(grantpt(pty), 0);
  ASSERT_EQ(unlockpt(pty), 0);
  int terminal = open(ptsname(pty), O_RDWR | O_NOCTTY);
  int null_fd = open("/dev/null", O_RDWR);

  std::string error, offer;
  dup2(sv[1], STDIN_FILENO);
  auto socket_kit = OpenLine(3, 8, 0, 0, 3, error);
  bool socket_is_stdio = socket_kit && socket_kit->UsesStdio();
  if (socket_kit) socket_kit->FlushOutput();  // the door's first wait sends the offer
  if (socket_kit) offer = ReadQuiet(sv[0]);
  if (socket_kit) socket_kit->Close();
  std::string socket_error = error;

  dup2(pipe_fds[0], STDIN_FILENO);
  auto pipe_kit = OpenLine(3, 8, 0, 0, 3, error);
  bool pipe_is_stdio = pipe_kit && pipe_kit->UsesStdio();
  if (pipe_kit) pipe_kit->Close();

  std::vector<std::string> errors;
  for (int fd : {null_fd, terminal}) {
    dup2(fd, STDIN_FILENO);
    error.clear();
    auto kit = OpenLine(3, 8, 0, 0, 3, error);
    errors.push_back(kit ? "opened a line" : error);
  }
  dup2(saved_in, STDIN_FILENO);
  for (int fd : {saved_in, sv[0], sv[1], pipe_fds[0], pipe_fds[1], pty, terminal, null_fd})
    close(fd);

  ASSERT_TRUE(socket_kit) << socket_error;
  EXPECT_FALSE(socket_is_stdio);
  EXPECT_EQ(offer.substr(0, 3), "\xff\xfb\x01");  // telnet on the socket
  EXPECT_TRUE(pipe_is_stdio);
  for (const std::string& e : errors) {
    for (const char* part : {"COM3: no line is set", "VANTRA_COM3 or VANTRA_LINE", "stdio", "fd:N",
                             "connect:HOST:PORT", "listen:PORT", "/dev/ttyS0"})
      EXPECT_NE(e.find(part), std::string::npos) << part << " in: " << e;
  }
}

TEST_F(LineChoiceTest, Door32HandleWinsOverTheSettings) {
  int sv[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
  setenv("VANTRA_COM1", "/nonexistent/ttyX", 1);
  SetDoor32Handle(2, sv[1]);
  std::string error;
  auto kit = OpenLine(1, 8, 0, 0, 3, error);
  ASSERT_TRUE(kit) << error;
  kit->FlushOutput();
  EXPECT_EQ(ReadQuiet(sv[0]).substr(0, 3), "\xff\xfb\x01");  // telnet on the handle
  kit->Close();

  // A DOOR32.SYS that names no descriptor leaves the choice to the settings,
  // and without one it is an error, not some serial port.
  SetDoor32Handle(2, -1);
  EXPECT_EQ(OpenLine(1, 8, 0, 0, 3, error), nullptr);
  EXPECT_NE(error.find("COM1: cannot open /nonexistent/ttyX"), std::string::npos) << error;
  unsetenv("VANTRA_COM1");
  EXPECT_EQ(OpenLine(1, 8, 0, 0, 3, error), nullptr);
  EXPECT_NE(error.find("DOOR32.SYS names no descriptor"), std::string::npos) << error;
  close(sv[0]);
  close(sv[1]);
}

// The standard-I/O line with a socket pair as the door's stdin and stdout.
TEST_F(LineChoiceTest, StdioLineIsRawBytesAndPutsBackItsDescriptors) {
  int sv[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, sv), 0);
  fflush(stdout);
  int saved_in = dup(STDIN_FILENO);
  int saved_out = dup(STDOUT_FILENO);
  dup2(sv[1], STDIN_FILENO);
  dup2(sv[1], STDOUT_FILENO);
  int flags = fcntl(STDIN_FILENO, F_GETFL);

  setenv("VANTRA_COM1", "stdio", 1);
  std::string error;
  auto kit = OpenLine(1, 8, 0, 0, 3, error);
  std::string offered, echoed, got, after_close;
  bool uses_stdio = false, lost_at_eof = false;
  int flags_after = -1;
  if (kit) {
    uses_stdio = kit->UsesStdio();
    offered = ReadQuiet(sv[0], 20);  // no telnet offer on standard I/O
    kit->WriteString(std::string("\xff\r\n\0", 4));
    kit->FlushOutput();
    echoed = ReadQuiet(sv[0], 20);
    WriteAll(sv[0], std::string("\xff\r\n\0", 4));
    got = KitRead(*kit, 4);
    kit->Close();
    flags_after = fcntl(STDIN_FILENO, F_GETFL);
    WriteAll(STDOUT_FILENO, "still open");
    after_close = ReadQuiet(sv[0], 20);
    kit = OpenLine(1, 8, 0, 0, 3, error);
    shutdown(sv[0], SHUT_WR);  // the caller's side ends
    lost_at_eof = kit && KitRead(*kit, 1, 200).empty() && kit->CarrierLost() != 0;
    if (kit) kit->Close();
  }
  dup2(saved_in, STDIN_FILENO);
  dup2(saved_out, STDOUT_FILENO);
  close(saved_in);
  close(saved_out);
  close(sv[0]);
  close(sv[1]);

  ASSERT_TRUE(kit) << error;
  EXPECT_TRUE(uses_stdio);
  EXPECT_EQ(offered, "");
  EXPECT_EQ(echoed, std::string("\xff\r\n\0", 4));
  EXPECT_EQ(got, std::string("\xff\r\n\0", 4));
  EXPECT_EQ(flags_after, flags);
  EXPECT_EQ(after_close, "still open");
  EXPECT_TRUE(lost_at_eof);
}

}  // namespace
}  // namespace vantra::test
