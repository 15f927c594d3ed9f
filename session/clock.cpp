// The DOS clock in seconds since midnight. The once-a-minute tick that
// counts the caller's time down runs one floor up (input/minute_tick.cpp),
// since it ends the session and redraws the status line.
#include "session/clock.h"

#include "platform/platform.h"
#include "session/door_state.h"
#include "session/text.h"

namespace vantra {

namespace {

constexpr int32_t kDay = 86400;

}  // namespace

// H * 3600 + M * 60 + S + hundredths / 100, stored in single precision.
float TimeOfDay() {
  int16_t h, m, s, hs;
  GetDosTime(h, m, s, hs);
  int32_t whole = int32_t(h) * 3600 + int32_t(m) * 60 + s;
  return float(double(whole) + hs / 100.0);
}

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

double SecondsBetween(double mark, double now) {
  // Both readings lie in [0, 86402): one day added or taken is enough.
  double d = now - mark;
  if (d >= kDay / 2) {
    d -= kDay;
  } else if (d < -kDay / 2) {
    d += kDay;
  }
  return d;
}

double SecondsSince(double mark) {
  return SecondsBetween(mark, double(ClockSeconds()));
}

}  // namespace vantra
