// The probe for the caller's character set, at the start of the session.
//
// Under VANTRA_CHARSET=auto an ANSI caller's terminal is asked before the
// first screen: the cursor is saved, its position asked, a two-byte UTF-8
// character (U+00E9) sent, the position asked again, and the cursor put
// back over the blanked cells. A UTF-8 terminal moves one column, a CP437
// terminal two (it draws both bytes); a terminal that answers nothing, or
// otherwise, stays CP437. Plain-text and AVATAR callers are not asked.
#pragma once

#include <string>

namespace vantra {

// How long the start waits for the two answers, in hundredths of a second.
constexpr int kCharsetProbeHundredths = 50;
// How long after it a report that comes late is still taken for one (and
// dropped) instead of the caller's keys.
constexpr double kLateReportSeconds = 5.0;

// Sets Door.CallerCharset from the setting, asking the terminal under
// "auto" (remote ANSI sessions only), and takes in what the terminal told.
void StartCallerCharset();

// The answer of a UTF-8 probe: from two cursor reports, the columns the
// probe character took (1 UTF-8, 2 CP437), 0 when `answer` holds no two
// reports on one row.
int ProbeColumns(const std::string& answer);

}  // namespace vantra
