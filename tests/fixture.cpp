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

std::string DoorTest::TempDir() {
  if (temp_dir_.empty()) {
    char pattern[] = "/tmp/vantra-test-XXXXXX";
    char* dir = mkdtemp(pattern);
    temp_dir_ = dir ? std::string(dir) + "/" : "/tmp/";
  }
  return temp_dir_;
}

}  // namespace vantra::test
