// The DOS clock in seconds since midnight, and the once-a-minute tick.
//
// A tick is due after more than 60 whole seconds since the last one and
// the new mark is the time of the tick itself, so a counted minute lasts at
// least 61 seconds. The idle limit is looked at only when a tick is due.
// Both differences add a day when they come out negative, which carries
// them across midnight.
#include "session/clock.h"

#include "platform/platform.h"
#include "session/door_state.h"
#include "session/exit.h"
#include "session/text.h"
#include "sysop/status_line.h"

namespace vantra {

namespace {

constexpr int32_t kDay = 86400;
constexpr int32_t kMinute = 60;
constexpr double kIdleLimit = 180.0;

// H * 3600 + M * 60 + S + hundredths / 100, stored in single precision.
float TimeOfDay() {
  int16_t h, m, s, hs;
  GetDosTime(h, m, s, hs);
  int32_t whole = int32_t(h) * 3600 + int32_t(m) * 60 + s;
  return float(double(whole) + hs / 100.0);
}

}  // namespace

void GetDosTime(int16_t& hours, int16_t& minutes, int16_t& seconds, int16_t& hundredths) {
  CurrentPlatform().GetTime(hours, minutes, seconds, hundredths);
}

float ClockSeconds() {
  float t = TimeOfDay();
  if (t <= 1.0f) t += float(kDay);  // the first second after midnight
  return t;
}

int32_t ClockSecondsRounded() {
  return Round32(ClockSeconds());
}

void MinuteTick() {
  int32_t now = Round32(TimeOfDay());
  int32_t elapsed = now - Door.MinuteMark;
  if (elapsed < 0) elapsed += kDay;
  if (elapsed <= kMinute) return;

  double idle = double(ClockSeconds()) - double(Door.LastActivity);
  if (idle < 0) idle += kDay;
  if (idle >= kIdleLimit) {
    CurrentPlatform().ConsoleClear();
    ExitDoorAndEnd(kExitIdle);
  }

  int32_t left = int32_t(Door.TimeLeft) - 1;
  Door.TimeLeft = int16_t(left < -32768 ? -32768 : left);
  if (Door.TimeLeft <= 0) {
    CurrentPlatform().ConsoleClear();
    ExitDoorAndEnd(kExitTimeUp);
  }

  ShowStatusLine();
  Door.MinuteMark = now;
}

}  // namespace vantra
