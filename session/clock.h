// The DOS clock.
#pragma once

#include <cstdint>

namespace vantra {

void GetDosTime(int16_t& hours, int16_t& minutes, int16_t& seconds, int16_t& hundredths);

// Seconds since midnight with hundredths, single precision; the first
// second after midnight reads as 86400 and more.
float ClockSeconds();

// ClockSeconds rounded to whole seconds (halves to even).
int32_t ClockSecondsRounded();

// H * 3600 + M * 60 + S + hundredths / 100, single precision, without the
// first-second rule of ClockSeconds: what the minute tick counts in.
float TimeOfDay();

}  // namespace vantra
