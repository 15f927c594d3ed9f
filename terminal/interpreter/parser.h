// The interpreter's parser: the byte stream to screen operations. One state
// machine for both emulations (ANSI escape sequences and AVATAR codes) with
// its state stored in DriverState::Phase, so a byte's handler is chosen by
// one switch and a sequence cut anywhere between two calls reads as one
// piece. What a byte draws goes to the screen (screen.h) in runs:
// all the text between two control bytes in one call. What a byte asks of
// the caller's side (the cursor report) goes to the reply queue
// (replies.h).
#pragma once

#include <cstddef>
#include <cstdint>

namespace vantra {

// Interprets bytes from the start of `bytes` and returns how many it took.
// It stops before a byte whose effect reaches beyond the screen (a bell, the
// end of a tune, a cursor report request), so the output path can send the
// bytes before it first; such a byte, when it is the first, is taken alone.
std::size_t ParseBytes(const uint8_t* bytes, std::size_t count);

// Argument bytes of the AVATAR command byte after ^V, from the command
// table (0 for commands without arguments and for bytes that are none).
int AvatarCommandArguments(int command);

}  // namespace vantra
