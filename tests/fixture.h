// The common test fixture: a fresh DoorState, DriverState and scripted
// platform for every test, and helpers to set up a session.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "vantra/testing.h"

namespace vantra::test {

class DoorTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A local session's screen as InitDoor leaves it (window 1..80 x 1..23,
  // attribute 7, cursor at 1,1), without reading any file.
  void StartLocalScreen(int16_t graphics_mode = 1);
  // As StartLocalScreen, with the kit open on COM1 as a remote session.
  void StartRemoteScreen(int16_t graphics_mode = 1);

  // A fresh temporary directory for files of this test ("/tmp/.../").
  std::string TempDir();

  ScriptedPlatform sp;

 private:
  std::string temp_dir_;
};

// Runs `f`; the exit status when it ended the program, else -1.
inline int EndStatus(const std::function<void()>& f) {
  try {
    f();
  } catch (const ProgramEnded& end) {
    return end.status;
  }
  return -1;
}

// Bytes written as a C++ string with embedded NULs: B("\x16\x01\x1e").
inline std::string B(const char* s, size_t n) { return std::string(s, n); }

}  // namespace vantra::test
