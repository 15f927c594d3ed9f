// The common test fixture: a fresh DoorState, DriverState and scripted
// platform for every test, and helpers to set up a session.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "vantra/testing.h"

namespace vantra::test {

class DoorTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A local session's screen as InitDoor leaves it (window 1..80 x 1..23,
  // attribute 7, cursor at 1,1), without reading any file.
  void StartLocalScreen(int16_t graphics_mode = kGraphicsAnsi);
  // As StartLocalScreen, with the kit open on COM1 as a remote session.
  void StartRemoteScreen(int16_t graphics_mode = kGraphicsAnsi);
  // An ANSI caller on COM1 ready for every key wait: 30 minutes left, the
  // chat's colours set, the clocks started, 2 s of idle budget.
  void StartCallerSession();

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

// What the caller's terminal shows: `wire` (every byte sent since the
// session's screen was set up blank) run through a second copy of the
// interpreter on a blank 80x25 screen with no window, then the session's
// own interpreter state and video memory put back as they were. The local
// screen is built from the same bytes but also by local-only steps (window
// changes, the status line, a shell's restore); comparing the two shows a
// caller who was left behind.
struct CallerScreen {
  std::vector<std::string> rows;            // rows[0] is row 1, 80 bytes each
  std::vector<std::vector<uint8_t>> attrs;  // attrs[0][0] is row 1, column 1

  static CallerScreen Of(const std::string& wire);
  // "" when rows first..last of the local screen hold the same characters
  // and attributes; else the first row that differs, both ways.
  std::string DifferenceFromLocal(const ScriptedPlatform& local, int first, int last) const;
};

// Bytes written as a C++ string with embedded NULs: B("\x16\x01\x1e").
inline std::string B(const char* s, size_t n) { return std::string(s, n); }

}  // namespace vantra::test
