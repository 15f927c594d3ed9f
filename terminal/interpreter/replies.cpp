// The reply queue of the interpreter; see replies.h.
#include "terminal/interpreter/replies.h"

#include "session/door_state.h"
#include "session/serial.h"
#include "session/text.h"

namespace vantra {

std::string CursorReport() {
  auto append_two_digits = [](std::string& s, int v) {
    // Only 0 to 9 are padded, so row 5, column 12 gives ESC[05;12R.
    if (v >= 0 && v < 10) s += '0';
    s += DecimalText(v);
  };
  std::string report = "\x1b[";
  append_two_digits(report, Door.CursorRow);
  report += ';';
  append_two_digits(report, Door.CursorCol);
  report += 'R';
  return report;
}

// Appends, so several reports queued before a send go out in request order.
void QueueDriverReply(const std::string& reply) { Driver.Replies += reply; }

void SendDriverReplies() {
  if (Driver.Replies.empty()) return;
  std::string replies;
  // The queue is emptied before the write, so a reply added during it waits for the next call.
  replies.swap(Driver.Replies);
  ComWriteString(replies);
}

}  // namespace vantra
