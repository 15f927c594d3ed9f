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

// Seconds from `mark` to `now`, two readings of the seconds-since-midnight
// clock (ClockSeconds, TimeOfDay, or either rounded to whole seconds),
// across midnight: the difference is taken on the nearer side of the day,
// in [-43200, 43200). So the first second of the day, which ClockSeconds
// reads as 86400 and TimeOfDay as 0, is the same second for both. A
// negative result is a mark ahead of `now`: a reading rounded up to the
// next whole second, or a clock set back.
double SecondsBetween(double mark, double now);

// SecondsBetween(mark, ClockSeconds()): the seconds from `mark` to now.
// Negative when the mark is ahead of the clock: a measure of idleness takes
// that as no time, a wait as its end (the clock was set back, and the wait
// cannot tell how long it has waited).
double SecondsSince(double mark);

}  // namespace vantra
