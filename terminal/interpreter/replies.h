// The interpreter's replies to the caller: what a request in the stream
// asks the terminal to answer (the cursor position report to ESC[6n). The
// parser only queues them; the output path sends them in their place, after
// the bytes before the request and before its final byte, so the screen's
// side never writes to the line on its own.
#pragma once

#include <string>

namespace vantra {

// ESC "[" rr ";" cc "R" with the interpreter's cursor, each number in at
// least two decimal digits.
std::string CursorReport();

void QueueDriverReply(const std::string& reply);

// Sends what is queued through the serial service (nothing goes out in a
// local session: the service has no port) and empties the queue.
void SendDriverReplies();

}  // namespace vantra
