#include "fixture.h"

#include <cstdlib>
#include <filesystem>

namespace vantra::test {

void DoorTest::SetUp() {
  ResetProcessState();
  sp.Reset();
  InstallPlatform(&sp);
}

void DoorTest::TearDown() {
  // The platform is a member of the fixture and dies with it, so the installed pointer is dropped
  // first.
  InstallPlatform(nullptr);
  if (!temp_dir_.empty()) {
    std::error_code ec;
    std::filesystem::remove_all(temp_dir_, ec);
  }
}

void DoorTest::StartLocalScreen(int16_t graphics_mode) {
  InitLocalScreen();
  SetTextWindow(1, 1, 80, 23);
  Door.GraphicsMode = graphics_mode;
  Door.StatusColor = 0x1F;
  Door.NodeNumber = 1;
}

void DoorTest::StartRemoteScreen(int16_t graphics_mode) {
  StartLocalScreen(graphics_mode);
  Door.ComPort = 1;
  int16_t irq = 0;
  ComOpen(1, irq, 8, 0, 38400, 3, 0);
}

void DoorTest::StartCallerSession() {
  StartRemoteScreen(kGraphicsAnsi);
  Door.TimeLeft = 30;
  Door.SecurityLevel = 50;
  Door.LastActivity = Door.MinuteMark = ClockSecondsRounded();
  Door.ChatFrameColor = 0x1F;
  Door.ChatTitleColor = 0x1E;
  Door.ChatTextColor = 7;
  sp.SetIdleBudget(2);
}

CallerScreen CallerScreen::Of(const std::string& wire) {
  // Whole copies, because the replay overwrites these globals in place.
  const DoorState door = Door;
  const DriverState driver = Driver;
  const VideoRam video = Video();

  ResetDoorState();
  InitLocalScreen();
  SetTextWindow(1, 1, 80, 25);
  Door.ComPort = 0;  // a cursor report in the wire is not answered again
  // Bytes go straight to the interpreter, since SendRaw would also handle the line.
  for (char byte : wire) AnsiAvatarDriver(uint8_t(byte));
  CallerScreen screen;
  for (int r = 1; r <= 25; ++r) {
    std::string row;
    std::vector<uint8_t> attrs;
    for (int c = 1; c <= 80; ++c) {
      row.push_back(char(CellChar(r, c)));
      attrs.push_back(CellAttr(r, c));
    }
    screen.rows.push_back(row);
    screen.attrs.push_back(attrs);
  }

  Door = door;
  Driver = driver;
  Video() = video;
  return screen;
}

std::string CallerScreen::DifferenceFromLocal(const ScriptedPlatform& local, int first,
                                              int last) const {
  for (int r = first; r <= last; ++r) {
    std::string attrs_here, attrs_there;
    // Rows and columns count from 1, the vectors from 0: row 3, column 5 is rows[2][4].
    bool same = local.Row(r) == rows[size_t(r - 1)];
    for (int c = 1; c <= 80; ++c) same = same && local.Attr(r, c) == attrs[size_t(r - 1)][size_t(c - 1)];
    if (same) continue;
    // When only an attribute differs, both rows print alike and this column alone locates the
    // mismatch.
    std::string where;
    for (int c = 1; c <= 80; ++c) {
      if (local.Row(r)[size_t(c - 1)] != rows[size_t(r - 1)][size_t(c - 1)] ||
          local.Attr(r, c) != attrs[size_t(r - 1)][size_t(c - 1)]) {
        where = std::to_string(c);
        break;
      }
    }
    return "row " + std::to_string(r) + " differs from column " + where + "\n  sysop:  [" +
           local.Row(r) + "]\n  caller: [" + rows[size_t(r - 1)] + "]";
  }
  return "";
}

std::string DoorTest::TempDir() {
  if (temp_dir_.empty()) {
    // mkdtemp writes the name over the X's, so this must be a writable array.
    char pattern[] = "/tmp/vantra-test-XXXXXX";
    char* dir = mkdtemp(pattern);
    temp_dir_ = dir ? std::string(dir) + "/" : "/tmp/";
  }
  return temp_dir_;
}

}  // namespace vantra::test
