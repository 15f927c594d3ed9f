// InitDoor: the command line, the start-up messages, local and drop-file
// sessions, the screen and clock set-up and the serial port.
#include <filesystem>

#include "file_helpers.h"
#include "fixture.h"
#include "session/exit.h"

namespace vantra::test {
namespace {

namespace fs = std::filesystem;

std::string Config(int type, const std::string& path = "NODE1\\", int node = 1) {
  return "The Harbour BBS\r\nMara Quill\r\n" + path + "\r\n" + std::to_string(type) +
         "\r\n15,1\r\n9,0\r\n14,0\r\n7,0\r\n" + std::to_string(node) + "\r\n";
}

std::string DoorSys(const std::string& port, const std::string& baud) {
  std::string out;
  for (int k = 1; k <= 52; ++k) {
    std::string line = "x";
    if (k == 1) line = port;
    if (k == 5) line = baud;
    if (k == 10) line = "Jonas Peregrine";
    if (k == 15) line = "50";
    if (k == 19) line = "90";
    if (k == 20) line = "GR";
    out += line + "\r\n";
  }
  return out;
}

// Each test runs in its own directory, as a door runs in the BBS's.
class InitTest : public DoorTest {
 protected:
  void SetUp() override {
    DoorTest::SetUp();
    old_dir_ = fs::current_path();
    fs::current_path(TempDir());
    fs::create_directories("node1");
  }
  void TearDown() override {
    fs::current_path(old_dir_);
    DoorTest::TearDown();
  }
  // Runs InitDoor; the exit status when it ended the program, else -1.
  int Start(const std::string& command_line) {
    SetCommandLine(command_line);
    try {
      InitDoor();
    } catch (const ProgramEnded& end) {
      return end.status;
    }
    return -1;
  }
  fs::path old_dir_;
};

TEST_F(InitTest, CommandLinesAndStartUpMessages) {
  Put("door.cfg", Config(2));
  Put("node1/DOOR.SYS", DoorSys("COM0:", "38400"));
  struct Case {
    const char* line;
    bool starts;
    const char* message;  // when it does not start
    bool local;
  } cases[] = {
      {"door.cfg local", true, "", true},  // upper-cased before the search
      {"DOOR.CFG LOCAL", true, "", true},
      {"DOOR.CFGLOCAL", true, "", true},
      {"  DOOR.CFG   LOCAL", true, "", true},
      {"DOOR.CFG LOCALLY", true, "", true},
      {"   DOOR.CFG   ", true, "", false},
      {"door.cfg", true, "", false},
      {"LOCAL", false, "No config file specified...", false},
      {"  local", false, "No config file specified...", false},
      {"", false, "No config file specified...", false},
      {"    ", false, "No config file specified...", false},
      {"C:\\LOCALBBS\\DOOR.CFG", false, "C:\\ not found...", false},
      {"other.cfg", false, "OTHER.CFG not found...", false},
      {"other.cfg local", false, "OTHER.CFG not found...", false},
      {"node1", false, "NODE1 not found...", false},  // a directory is no file
  };
  for (const auto& c : cases) {
    ResetDoorState();
    sp.Reset();
    int status = Start(c.line);
    if (c.starts) {
      EXPECT_EQ(status, -1) << c.line;
      EXPECT_TRUE(sp.ConsoleLines().empty()) << c.line;
      EXPECT_EQ(Door.DropFileType, c.local ? 0 : 2) << c.line;
      EXPECT_EQ(Door.BaudRate, c.local ? "LOCAL" : "38400") << c.line;
    } else {
      EXPECT_EQ(status, kExitStartupFailure) << c.line;
      EXPECT_EQ(sp.ConsoleClears(), 1) << c.line;
      EXPECT_EQ(sp.ConsoleLines(), std::vector<std::string>{c.message}) << c.line;
      EXPECT_TRUE(sp.ComOpens().empty()) << c.line;
    }
    EXPECT_TRUE(sp.BreakIgnored()) << c.line;
  }
}

TEST_F(InitTest, CommandLineFromArguments) {
  Put("door.cfg", Config(2));
  char prog[] = "vxdemo", cfg[] = "door.cfg", local[] = "local";
  char* argv[] = {prog, cfg, local, nullptr};
  SetCommandLine(3, argv);
  EXPECT_NO_THROW(InitDoor());
  EXPECT_EQ(Door.DropFileType, 0);  // local: the drop file was never looked for
  EXPECT_EQ(Door.UserName, "Mara Quill");
  EXPECT_EQ(sp.FreshSeeds(), 1) << "the random numbers are seeded per run";
}

TEST_F(InitTest, LocalSessionSetsTheSysopAsCaller) {
  Put("door.cfg", Config(5));  // PCBOARD.SYS, which does not exist
  sp.SetTime(12, 34, 56, 50);
  ASSERT_EQ(Start("DOOR.CFG LOCAL"), -1);
  EXPECT_EQ(Door.SecurityLevel, 100);
  EXPECT_EQ(Door.TimeLeft, 999);
  EXPECT_EQ(Door.UserName, "Mara Quill");
  EXPECT_EQ(Door.BaudRate, "LOCAL");
  EXPECT_EQ(Door.ComPort, 0);
  EXPECT_EQ(Door.GraphicsMode, 1);
  EXPECT_EQ(Door.UserLocation, "N/A");
  EXPECT_EQ(Door.DropFileType, 0);
  EXPECT_EQ(Door.BbsName, "The Harbour BBS");
  EXPECT_EQ(Door.StatusColor, 0x1F);
  EXPECT_TRUE(sp.ComOpens().empty());
  // Screen: text window rows 1 to 23, cursor shown, status line drawn.
  EXPECT_EQ(Door.WindowTop, 1);
  EXPECT_EQ(Door.WindowBottom, 23);
  EXPECT_EQ(Door.WindowLeft, 1);
  EXPECT_EQ(Door.WindowRight, 80);
  EXPECT_TRUE(sp.CursorVisible());
  EXPECT_EQ(sp.Row(24), StatusRow24());
  EXPECT_EQ(sp.Attr(24, 1), 0x1F);
  // 45296.5 rounds to the even 45296.
  EXPECT_EQ(Door.LastActivity, 45296);
  EXPECT_EQ(Door.MinuteMark, 45296);
}

TEST_F(InitTest, PlainTextCallerKeepsTheOldLocalScreen) {
  Put("door.cfg", Config(2));
  std::string sys = DoorSys("COM0:", "38400");
  sys.replace(sys.find("GR\r\n"), 2, "NG");
  Put("node1/door.sys", sys);
  PutCell(5, 5, 'Q', 7);
  ASSERT_EQ(Start("DOOR.CFG"), -1);
  EXPECT_EQ(Door.GraphicsMode, 0);
  EXPECT_EQ(CellChar(5, 5), 'Q');
  EXPECT_EQ(sp.RowTrim(24), "");  // the status line comes with the first tick
}

TEST_F(InitTest, DropFileSessionOpensThePortWithTheBaudRate) {
  Put("door.cfg", Config(2));
  Put("node1/DOOR.SYS", DoorSys("COM2:", "38400"));
  ASSERT_EQ(Start("DOOR.CFG"), -1);
  EXPECT_EQ(Door.DropFileType, 2);
  EXPECT_EQ(Door.UserName, "Jonas Peregrine");
  EXPECT_EQ(Door.DropFileDiskName, "node1/DOOR.SYS");
  ASSERT_EQ(sp.ComOpens().size(), 1u);
  const ComOpenCall& open = sp.ComOpens()[0];
  EXPECT_EQ(open.port, 2);
  EXPECT_EQ(open.irq, 0);
  EXPECT_EQ(open.data_bits, 8);
  EXPECT_EQ(open.parity, 0);
  EXPECT_EQ(open.baud, 38400);
  EXPECT_EQ(open.flow, 3);
  EXPECT_EQ(open.mode, 0);
  // The clear came before the port was open: the caller saw nothing.
  EXPECT_EQ(sp.Sent(), "");

  // A caller at the BBS's own keyboard: no port.
  ResetDoorState();
  sp.Reset();
  Put("node1/DOOR.SYS", DoorSys("COM0:", "38400"));
  ASSERT_EQ(Start("DOOR.CFG"), -1);
  EXPECT_EQ(Door.DropFileType, 2);
  EXPECT_TRUE(sp.ComOpens().empty());

  // DOOR32.SYS over telnet uses port 1 with the line's rate.
  ResetDoorState();
  sp.Reset();
  Put("door.cfg", Config(6));
  Put("node1/door32.sys", "2\n7\n115200\nHarbour BBS 2.1\n17\nJonas\nJ\n50\n90\n1\n1\n");
  ASSERT_EQ(Start("DOOR.CFG"), -1);
  ASSERT_EQ(sp.ComOpens().size(), 1u);
  EXPECT_EQ(sp.ComOpens()[0].port, 1);
  EXPECT_EQ(sp.ComOpens()[0].baud, 115200);
}

// A node with nobody on it helps no one: the door ends at once, and the
// caller's minutes stay in the drop file as the BBS wrote it.
TEST_F(InitTest, ALineThatCannotBeOpenedEndsTheStartAndLeavesTheDropFile) {
  Put("door.cfg", Config(2));
  std::string drop = DoorSys("COM1:", "38400");
  Put("node1/DOOR.SYS", drop);
  sp.FailComOpen("COM1: cannot open /dev/ttyUSB7: No such file or directory");
  EXPECT_EQ(Start("DOOR.CFG"), kExitStartupFailure);
  EXPECT_EQ(sp.ComOpens().size(), 1u);
  EXPECT_EQ(sp.ConsoleLines(),
            std::vector<std::string>{"COM1: cannot open /dev/ttyUSB7: No such file or directory"});
  EXPECT_EQ(Slurp("node1/DOOR.SYS"), drop);
  EXPECT_EQ(sp.ComCloses(), 0);
  EXPECT_EQ(sp.Sent(), "");
}

// A caller who comes with no minutes left ends as time-up before the door
// shows anything, and the BBS gets 0 back, never a negative time.
TEST_F(InitTest, NoMinutesLeftEndsAtOnceAsTimeUp) {
  Put("door.cfg", Config(2));
  for (const char* minutes : {"0", "-3"}) {
    ResetDoorState();
    sp.Reset();
    std::string sys = DoorSys("COM1:", "38400");
    Put("node1/DOOR.SYS", sys.replace(sys.find("\r\n90\r\n") + 2, 2, minutes));
    ASSERT_EQ(LineOf(Slurp("node1/DOOR.SYS"), 19), minutes);
    EXPECT_EQ(Start("DOOR.CFG"), kExitTimeUp) << minutes;
    EXPECT_EQ(Door.TimeLeft, 0);
    std::string back = Slurp("node1/DOOR.SYS");
    EXPECT_EQ(LineOf(back, 18), "0") << minutes;
    EXPECT_EQ(LineOf(back, 19), "0") << minutes;
    EXPECT_EQ(sp.Sent(), "") << minutes;
    EXPECT_EQ(sp.ComCloses(), 1) << minutes;
  }
}

TEST_F(InitTest, DropFileProblemsEndTheStart) {
  struct Case {
    std::string config, file, content, message;
  } cases[] = {
      {Config(2), "", "", "NODE1\\DOOR.SYS not found..."},
      {Config(1, "NODE1\\", 12), "node1/DORINFO1.DEF", "x\r\n",
       "NODE1\\DORINFO12.DEF not found..."},
      {Config(2, "NODE1"), "node1/DOOR.SYS", "x\r\n", "NODE1DOOR.SYS not found..."},
      {Config(9), "", "", "DOOR.CFG: drop-file type 9 is not one of 1 to 6"},
      {Config(0), "", "", "DOOR.CFG: drop-file type 0 is not one of 1 to 6"},
      {Config(5), "node1/PCBOARD.SYS", std::string(60, ' '),
       "NODE1\\PCBOARD.SYS is 60 bytes; a record needs 128"},
      {Config(6), "node1/DOOR32.SYS", "2\n-1\n38400\n",
       "NODE1\\DOOR32.SYS: line 2: comm type 2 (telnet) needs the socket handle, found \"-1\""},
      {"BBS\r\nSysop\r\n", "", "", "DOOR.CFG: ends after line 2: expected the drop-file path"},
  };
  for (const auto& c : cases) {
    ResetDoorState();
    sp.Reset();
    fs::remove_all("node1");
    fs::create_directories("node1");
    Put("door.cfg", c.config);
    if (!c.file.empty()) Put(c.file, c.content);
    EXPECT_EQ(Start("DOOR.CFG"), kExitStartupFailure) << c.message;
    EXPECT_EQ(sp.ConsoleClears(), 1) << c.message;
    EXPECT_EQ(sp.ConsoleLines(), std::vector<std::string>{c.message});
    EXPECT_TRUE(sp.ComOpens().empty()) << c.message;
  }
}

TEST(ExampleConfigurations, EachStartsASessionAtTheConsole) {
  struct Case {
    const char* config;
    int16_t type;
    const char* user;
  } cases[] = {
      {"door.cfg", 2, "Jonas Peregrine"},
      {"dorinfo.cfg", 1, "JONAS PEREGRINE"},
      {"callinfo.cfg", 3, "JONAS PEREGRINE"},
      {"chain.cfg", 4, "Jonas Peregrine"},
      {"pcboard.cfg", 5, "JONAS PEREGRINE          "},
      {"door32.cfg", 6, "Jonas Peregrine"},
  };
  fs::path old = fs::current_path();
  fs::current_path(VANTRA_SOURCE_DIR);
  ScriptedPlatform sp;
  InstallPlatform(&sp);
  for (const auto& c : cases) {
    ResetDoorState();
    sp.Reset();
    SetCommandLine(std::string("examples/") + c.config);
    EXPECT_NO_THROW(InitDoor()) << c.config << ": " << ::testing::PrintToString(sp.ConsoleLines());
    EXPECT_EQ(Door.DropFileType, c.type) << c.config;
    EXPECT_EQ(Door.UserName, c.user) << c.config;
    EXPECT_EQ(Door.ComPort, 0) << c.config;
    EXPECT_EQ(Door.TimeLeft, 60) << c.config;
    EXPECT_EQ(Door.StatusColor, 0x1F) << c.config;
    EXPECT_TRUE(sp.ComOpens().empty()) << c.config;
  }
  InstallPlatform(nullptr);
  fs::current_path(old);
}

}  // namespace
}  // namespace vantra::test
