// The once-a-minute tick: the idle limit, one minute off TimeLeft, the end
// at 0, the status-line redraw.
#pragma once

namespace vantra {

// May end the program.
void MinuteTick();

}  // namespace vantra
