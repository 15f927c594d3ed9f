// The Wall as callers meet it, on the scripted platform: no modem, no BBS.
// Each test writes a door configuration and a drop file into a temporary
// folder, runs the door with RunDoor as main does, queues what the caller
// types and looks at the screen, the bytes on the line and the wall's data
// file afterwards.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "vantra/door_testing.h"
#include "wall.h"
#include "wall_file.h"

namespace wall {
namespace {

using namespace vantra;

class WallTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sp.Reset();  // 12:00:00, blank screen, carrier on
    char pattern[] = "/tmp/wall-test-XXXXXX";
    dir_ = std::string(mkdtemp(pattern)) + "/";
    settings_ = {dir_ + "WALL.DAT", std::string(WALL_SOURCE_DIR) + "/WALL"};
    Config(2);
  }
  void TearDown() override {
    InstallPlatform(nullptr);
    std::filesystem::remove_all(dir_);
  }
  // The door configuration with drop-file type `type` (2 DOOR.SYS, 1 DORINFO1.DEF).
  void Config(int type) {
    Write("wall.cfg", "The Harbour BBS\r\nMara Quill\r\n" + dir_ + "\r\n" + std::to_string(type) +
                          "\r\n15,1\r\n9,0\r\n14,0\r\n7,0\r\n1\r\n");
  }

  void Write(const std::string& name, const std::string& data) {
    std::ofstream(dir_ + name, std::ios::binary) << data;
  }
  std::string Read(const std::string& name) {
    std::ifstream in(dir_ + name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  // A caller on COM1 as DOOR.SYS describes him; `graphics` is line 20.
  void StartCaller(const std::string& graphics) {
    std::string lines[21] = {"",      "COM1:", "38400", "8",  "1", "38400", "Y", "N",
                             "Y",     "Y",     "Jonas Peregrine", "Ashford, KY",
                             "555",   "555",   "",      "100", "12", "01/01/25",
                             "3600",  "60",    graphics};
    std::string door_sys;
    for (int i = 1; i <= 20; ++i) door_sys += lines[i] + "\r\n";
    Write("DOOR.SYS", door_sys);
    args_ = {dir_ + "wall.cfg"};
  }
  // An AVATAR caller: DORINFO1.DEF says emulation 2.
  void StartAvatarCaller() {
    Config(1);
    Write("DORINFO1.DEF",
          "THE HARBOUR BBS\r\nMARA\r\nQUILL\r\nCOM1\r\n38400 BAUD,N,8,1\r\n0\r\nJONAS\r\n"
          "PEREGRINE\r\nASHFORD, KY\r\n2\r\n100\r\n60\r\n-1\r\n");
    args_ = {dir_ + "wall.cfg"};
  }
  // The sysop trying the door at his own keyboard.
  void StartLocal() { args_ = {dir_ + "wall.cfg", "LOCAL"}; }

  // What the caller types, one piece per wait of the door: piece i arrives
  // i seconds from now.
  void Type(const std::vector<std::string>& pieces) {
    for (size_t i = 0; i < pieces.size(); ++i) {
      sp.At(double(i + 1), [this, piece = pieces[i]] { sp.QueueCallerBytes(piece); });
    }
  }

  // Runs the door to its end; fails the test if it waits for more input
  // than the script gives.
  int Run() {
    try {
      return RunDoor(sp, args_, [this](Door& door) { RunWall(door, settings_); });
    } catch (const ScriptStalled& e) {
      ADD_FAILURE() << "the door waited for input: " << e.what() << "\n" << ScreenText();
      return -1;
    }
  }

  std::string ScreenText() {
    std::string s;
    for (const std::string& row : sp.LastScreen()) s += row + "\n";
    return s;
  }
  // Row r (1..25) of the sysop's screen as the session left it.
  std::string Row(int r) { return sp.LastScreen()[size_t(r - 1)]; }

  ScriptedPlatform sp;
  std::string dir_;
  std::vector<std::string> args_;
  WallSettings settings_;
};

TEST_F(WallTest, ACallerWritesALineThatIsStoredAndShownAsPlainText) {
  StartCaller("GR");
  // W on the menu, a line with a pipe code and an escape sequence, L leaves.
  Type({"W", "Hello |Rthere\x1b[2J\r", "L"});
  Run();

  // The escape sequence the caller typed is no key: it is dropped whole.
  EXPECT_EQ(Read("WALL.DAT"), "12:00\tJonas Peregrine\tHello |Rthere\n");
  // The newest line is the first of the wall, shown as typed: the "|R" is
  // text.
  std::string row6 = Row(6);
  EXPECT_EQ(row6.substr(4, 5), "12:00");
  EXPECT_EQ(row6.substr(10, 15), "Jonas Peregrine");
  EXPECT_EQ(row6.substr(31, 14), "Hello |Rthere ");
  EXPECT_NE(sp.Sent().find("Hello |Rthere"), std::string::npos);
  EXPECT_NE(Row(22).find("Thank you"), std::string::npos) << ScreenText();
  // The art and the frame went to the caller too.
  EXPECT_NE(Row(2).find("T H E   W A L L"), std::string::npos) << ScreenText();
  EXPECT_NE(Row(5).find(" The last callers "), std::string::npos) << ScreenText();
}

TEST_F(WallTest, TheWallShowsTheLastTenNewestFirst) {
  std::string data;
  for (int i = 1; i <= 12; ++i) {
    data += "11:" + std::string(i < 10 ? "0" : "") + std::to_string(i) + "\tCaller " +
            std::to_string(i) + "\tmessage number " + std::to_string(i) + "\n";
  }
  Write("WALL.DAT", data);
  StartLocal();
  sp.QueueLocalKey("\x1b");  // ESC leaves the menu
  Run();

  for (int i = 12, row = 6; i >= 3; --i, ++row) {
    EXPECT_NE(Row(row).find("message number " + std::to_string(i) + " "), std::string::npos)
        << "row " << row << "\n" << ScreenText();
  }
  EXPECT_EQ(ScreenText().find("message number 2 "), std::string::npos);
  EXPECT_EQ(Read("WALL.DAT"), data);  // looking changes nothing
}

TEST_F(WallTest, OneLinePerCallAndAnEmptyLineIsNotWritten) {
  StartCaller("GR");
  // ENTER alone writes nothing; then a line; a second W is refused with a
  // prompt (ENTER), then L.
  Type({"W", "\r", "W", "first words\r", "W", "\r", "L"});
  Run();
  EXPECT_EQ(Read("WALL.DAT"), "12:00\tJonas Peregrine\tfirst words\n");
}

TEST_F(WallTest, TheInputFieldHoldsNoMoreThanALineOfTheWall) {
  StartCaller("GR");
  Type({"W", std::string(60, 'x') + "\r", "L"});
  Run();
  EXPECT_EQ(Read("WALL.DAT"), "12:00\tJonas Peregrine\t" + std::string(kMessageLength, 'x') + "\n");
}

TEST_F(WallTest, AWallThatCannotBeWrittenIsToldAndTheDoorGoesOn) {
  settings_.data_file = dir_ + "missing/WALL.DAT";
  StartCaller("GR");
  Type({"W", "lost words\r", "\r", "L"});  // the second ENTER answers the prompt
  Run();
  EXPECT_NE(sp.Sent().find("The wall could not be written, sorry."), std::string::npos);
  EXPECT_EQ(sp.Sent().find(dir_), std::string::npos);  // no path shown to the caller
  EXPECT_FALSE(std::filesystem::exists(settings_.data_file));
}

TEST_F(WallTest, APlainTextCallerGetsNoEscapeCodes) {
  Write("WALL.DAT", "11:00\tAnn\tsaw the |Rred |Wlight\n");
  StartCaller("NG");
  Type({"w", "plain words\r", "l"});
  Run();
  EXPECT_EQ(sp.Sent().find('\x1b'), std::string::npos);
  EXPECT_NE(sp.Sent().find("11:00 Ann" + std::string(kNameLength - 3, ' ') +
                           " saw the |Rred |Wlight\r\n"),
            std::string::npos);
  EXPECT_NE(sp.Sent().find("(W)rite on the wall, (L)eave: "), std::string::npos);
  EXPECT_EQ(Read("WALL.DAT"),
            "11:00\tAnn\tsaw the |Rred |Wlight\n12:00\tJonas Peregrine\tplain words\n");
}

TEST_F(WallTest, AnAvatarCallerGetsTheTitleInsteadOfTheAnsiArt) {
  StartAvatarCaller();
  Type({"L"});
  Run();
  EXPECT_EQ(sp.Sent().find("\x1b["), std::string::npos);  // no ANSI sequence
  EXPECT_NE(Row(2).find("The Wall of The Harbour BBS"), std::string::npos) << ScreenText();
  EXPECT_NE(Row(10).find("Nobody has written on the wall yet."), std::string::npos);
}

TEST_F(WallTest, ALostCarrierEndsTheSessionWithTheDropFileWrittenBack) {
  StartCaller("GR");
  sp.AtIdleWait(1, [this] { sp.SetCarrier(false); });
  EXPECT_EQ(Run(), kExitCarrierLost);
  EXPECT_NE(Read("DOOR.SYS").find("\r\n60\r\nGR\r\n"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(settings_.data_file));
}

TEST(WallSettingsTest, TheDoorsOwnArguments) {
  WallSettings s{"WALL.DAT", ""};
  std::string error;
  EXPECT_TRUE(ParseSettings({"--data", "/srv/wall.dat", "--art", "/srv/WALL"}, s, error));
  EXPECT_EQ(s.data_file, "/srv/wall.dat");
  EXPECT_EQ(s.art_file, "/srv/WALL");
  EXPECT_FALSE(ParseSettings({"wall.dat"}, s, error));
  EXPECT_NE(error.find("wall.dat"), std::string::npos);
}

}  // namespace
}  // namespace wall
