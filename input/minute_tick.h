// The once-a-minute tick: the idle limit, one minute off TimeLeft, the end
// at 0, the status-line redraw.
#pragma once

#include <cstdint>

namespace vantra {

// May end the program.
void MinuteTick();

// The idle limit the tick applies, in seconds; 0 switches it off.
// kDefaultIdleLimit unless a door sets another.
constexpr int32_t kDefaultIdleLimit = 180;
void SetIdleLimit(int32_t seconds);

// The caller's time is up: TimeLeft 0, the local screen cleared, the drop
// file written back and the program ended with kExitTimeUp.
[[noreturn]] void EndTimeUp();

}  // namespace vantra
