// The probe for the caller's character set. Its waits are input rounds
// (local keys left alone, the line watched, 10 ms idle waits), so a hang-up
// ends it as it ends any key wait.
//
// Bytes the caller sends while the probe waits (other than the two
// reports) are dropped: the session has not begun, there is nothing yet
// they could answer. A byte that came in during the last wait is still
// read, although the half second may have run out in that wait.
#include "input/charset_probe.h"

#include <string>
#include <utility>
#include <vector>

#include "input/input_round.h"
#include "platform/platform.h"
#include "session/clock.h"
#include "session/door_state.h"
#include "session/serial.h"
#include "terminal/charset.h"

namespace vantra {

namespace {

// Save, report, U+00E9, report. The restore and blanking follow the answer.
const char kProbe[] = "\x1b[s\x1b[6n\xc3\xa9\x1b[6n";

// The cursor reports ESC [ row ; col R in `text`, in order.
std::vector<std::pair<int, int>> Reports(const std::string& text) {
  std::vector<std::pair<int, int>> found;
  for (size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != '\x1b' || text[i + 1] != '[') continue;
    int n[2] = {0, 0}, k = 0;
    bool digits = false;
    size_t j = i + 2;
    for (; j < text.size() && j < i + 16; ++j) {
      const char c = text[j];
      if (c >= '0' && c <= '9') {
        n[k] = n[k] * 10 + (c - '0');
        digits = true;
      } else if (c == ';' && k == 0 && digits) {
        k = 1;
        digits = false;
      } else {
        break;
      }
    }
    if (k == 1 && digits && j < text.size() && text[j] == 'R') {
      found.emplace_back(n[0], n[1]);
      i = j;
    }
  }
  return found;
}

int16_t AskTerminal() {
  ComWriteString(kProbe);
  RoundRules rules;
  rules.local = RoundRules::Local::kLeave;
  rules.wait_ms = 10;
  InputRound round(rules);
  std::string answer;
  int columns = 0;
  const double start = ClockSeconds();
  bool gone = false;
  for (;;) {
    // A clock set back (a negative time) ends the wait as if it were over.
    const double waited = SecondsSince(start);
    if (waited < 0 || waited >= kCharsetProbeHundredths / 100.0) break;
    const RoundResult r = round.Next();
    if (r.gone) {
      gone = true;
      break;
    }
    if (r.caller < 0) continue;
    answer.push_back(char(r.caller));
    if (answer.size() > 256) answer.erase(0, answer.size() - 32);
    if (answer.back() == 'R' && (columns = ProbeColumns(answer)) != 0) break;
  }
  // A terminal too far away to answer in time answers later: its reports
  // must not reach the door's first key wait as an ESC and keys.
  if (columns == 0 && !gone) {
    const int missing = 2 - int(Reports(answer).size());
    if (missing > 0) ExpectLateReports(missing, kLateReportSeconds);
  }
  // Back where the cursor was, over blanked cells: nothing stays behind. A
  // terminal that gave no answer is taken as CP437, which drew two cells.
  const int blank = columns == 1 ? 1 : 2;
  ComWriteString("\x1b[u" + std::string(size_t(blank), ' ') + "\x1b[u");
  return columns == 1 ? kCharsetUtf8 : kCharsetCp437;
}

}  // namespace

int ProbeColumns(const std::string& answer) {
  const auto reports = Reports(answer);
  if (reports.size() < 2) return 0;
  const auto& before = reports[reports.size() - 2];
  const auto& after = reports.back();
  if (before.first != after.first) return 0;
  const int moved = after.second - before.second;
  return moved == 1 || moved == 2 ? moved : 0;
}

void StartCallerCharset() {
  Platform& platform = CurrentPlatform();
  const std::string setting = platform.ComCharsetSetting();
  Door.CallerCharset = kCharsetCp437;
  if (Door.ComPort != 0 && setting == "utf8") {
    Door.CallerCharset = kCharsetUtf8;
  } else if (Door.ComPort != 0 && setting == "auto" && Door.GraphicsMode == kGraphicsAnsi &&
             !ComCarrierLost()) {
    Door.CallerCharset = AskTerminal();
  }
  ApplyCallerCharset();
  NoteCallerTerminal();
}

}  // namespace vantra
