// Driving the demonstration door in tests: an operator who acts each time
// the door waits for a key, and screen snapshots to compare.
#pragma once

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "fixture.h"

namespace vantra::test {

// The scripted machine with someone at it: each step runs the next time
// the door waits for a key (GetKey's idle wait) with no local key queued.
// A step looks at the screen and queues the next keys. Short waits (the
// dialog box's wait for the rest of a cursor sequence, the emulation probe)
// go by untouched.
class Operator : public ScriptedPlatform {
 public:
  void Then(std::function<void()> step) { steps_.push_back(std::move(step)); }
  void ThenKeys(std::vector<std::string> keys) {
    Then([this, keys] { QueueLocalKeys(keys); });
  }
  size_t StepsLeft() const { return steps_.size(); }

  WaitReport IdleWait(int max_ms) override {
    if (max_ms >= kKeyWaitMs && LocalKeysQueued() == 0 && !steps_.empty()) {
      auto step = std::move(steps_.front());
      steps_.pop_front();
      step();
      if (LocalKeysQueued() > 0) return {};
    }
    return ScriptedPlatform::IdleWait(max_ms);
  }

 private:
  std::deque<std::function<void()>> steps_;
};

// The 25 rows as a person sees them: characters, and attributes, where a
// blank keeps only its background (its foreground shows nowhere).
struct Shot {
  std::vector<std::string> rows;
  std::vector<std::vector<uint8_t>> attrs;

  static Shot Take(const ScriptedPlatform& p) {
    Shot s;
    for (int r = 1; r <= 25; ++r) {
      s.rows.push_back(p.Row(r));
      std::vector<uint8_t> a;
      for (int c = 1; c <= 80; ++c) {
        uint8_t attr = p.Attr(r, c);
        a.push_back(p.Row(r)[size_t(c - 1)] == ' ' ? uint8_t(attr & 0xF0) : attr);
      }
      s.attrs.push_back(a);
    }
    return s;
  }
  std::string Text(int row, int col, size_t length) const {
    return rows[size_t(row - 1)].substr(size_t(col - 1), length);
  }
  uint8_t Attr(int row, int col) const { return attrs[size_t(row - 1)][size_t(col - 1)]; }
  uint8_t Char(int row, int col) const { return uint8_t(rows[size_t(row - 1)][size_t(col - 1)]); }
  bool RowsEmpty(int first, int last) const {
    for (int r = first; r <= last; ++r) {
      if (rows[size_t(r - 1)] != std::string(80, ' ')) return false;
    }
    return true;
  }
  // Rows first..last are the same in both.
  bool SameRows(const Shot& o, int first, int last) const {
    for (int r = first; r <= last; ++r) {
      if (rows[size_t(r - 1)] != o.rows[size_t(r - 1)]) return false;
      if (attrs[size_t(r - 1)] != o.attrs[size_t(r - 1)]) return false;
    }
    return true;
  }
};

// A fixture whose platform is the operator.
class OperatedTest : public DoorTest {
 protected:
  void SetUp() override {
    DoorTest::SetUp();
    InstallPlatform(&op);
  }
  // A caller on COM1 as InitDoor leaves one, with time to spare.
  void StartCaller(int16_t graphics_mode) {
    StartRemoteScreen(graphics_mode);
    Door.TimeLeft = 60;
    Door.LastActivity = Door.MinuteMark = ClockSecondsRounded();
  }
  Operator op;
};

}  // namespace vantra::test
