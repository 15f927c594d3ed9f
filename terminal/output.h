// The one output path: every byte to the local interpreter, then the line.
#pragma once

#include <string>

namespace vantra {

void SendRaw(const std::string& text);

// One round of the session while output waits for a line that holds it
// back: the sysop's keys and the clock. InitDoor installs the input
// floor's round (OutputWaitSysopRound); without one the wait only watches
// the hang-up and the carrier.
using OutputWaitRound = void (*)();
void SetOutputWaitRound(OutputWaitRound round);

}  // namespace vantra
