// The DOS clock and the countdown of the caller's minutes.
#pragma once

#include <cstdint>

namespace vantra {

void GetDosTime(int16_t& hours, int16_t& minutes, int16_t& seconds, int16_t& hundredths);

// Seconds since midnight with hundredths, single precision; the first
// second after midnight reads as 86400 and more.
float ClockSeconds();

// ClockSeconds rounded to whole seconds (halves to even).
int32_t ClockSecondsRounded();

// Once-a-minute tick: idle limit, one minute off TimeLeft, end at 0,
// status-line redraw. May end the program.
void MinuteTick();

}  // namespace vantra
