// The probe that finds the caller's emulation.
//
// The probe is black on black, ^Y, a blank, byte 20 and a cursor-position
// request. An ANSI terminal shows three glyphs and answers ESC[1;4R (a
// UTF-8 caller gets the glyphs as characters, one column each, and answers
// the same); an AVATAR terminal takes ^Y blank 20 as twenty blanks and
// answers ESC[1;21R. Behind the request, in the same write, the colours in
// force before the probe are put back and the screen is cleared again: a
// terminal reports where the cursor was when it read the request, so the
// answer is the same, and what the probe drew never stays, black on black
// or not. It all goes straight to the line, past the local interpreter, so
// the sysop's screen and the colour pair ChangeColor remembers are left
// alone. Its waits are input rounds, so a hang-up ends them as it ends any
// key wait.
#include "input/detect.h"

#include <string>

#include "input/charset_probe.h"
#include "input/input_round.h"
#include "session/clock.h"
#include "session/door_state.h"
#include "session/serial.h"
#include "terminal/color.h"
#include "terminal/cursor.h"

namespace vantra {

namespace {

bool EndsWith(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() &&
         text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// What follows the probe's request: the caller's screen as ClearScreen
// left it. The local screen never saw the probe, so its attribute is what
// the caller's terminal had before it. A plain-text session clears
// nothing: the three cells behind the cursor are blanked in the
// terminal's own colours and the cursor put back.
std::string AfterProbe() {
  switch (Door.GraphicsMode) {
    case kGraphicsAnsi: return AttributeCode(uint8_t(Door.CurrentAttr)) + "\x1b[2J\x1b[H";
    case kGraphicsAvatar: return AttributeCode(uint8_t(Door.CurrentAttr)) + "\x0c";
    default: return "\x1b[0m\b\b\b   \b\b\b";
  }
}

}  // namespace

int16_t DetectTerminal() {
  static const std::string kProbe = "\x1b[30;40m\x19\x20\x14\x1b[6n";
  static const std::string kAnsiAnswer = "\x1b[1;4R";
  static const std::string kAvatarAnswer = "\x1b[1;21R";

  ComFlushInput();
  ClearScreen();
  ComWriteString(kProbe + AfterProbe());

  // First a pause of one second that a local key ends early (the key stays
  // for the door's next read), then 1.1 seconds for the answer to come in.
  // The answer is taken in during the pause already: an idle wait returns
  // at once while received bytes lie unread, so a pause that left them in
  // the buffer would spin. A complete answer ends the wait there and then;
  // only the tail of the answer is compared, so the result is the same.
  RoundRules rules;
  rules.local = RoundRules::Local::kLook;
  rules.wait_ms = 10;
  InputRound round(rules);
  bool pausing = true;
  float start = ClockSeconds();
  std::string answer;
  for (;;) {
    RoundResult r = round.Next();
    // A caller who has gone (or a BBS that hung up) answers nothing: no
    // need to wait the rest of the two seconds, the door's next key wait
    // ends the session.
    if (r.gone) return kGraphicsPlain;
    if (r.caller >= 0) {
      answer.push_back(char(r.caller));
      if (EndsWith(answer, kAnsiAnswer)) return kGraphicsAnsi;
      if (EndsWith(answer, kAvatarAnswer)) return kGraphicsAvatar;
      // Keep the string short however much noise arrives.
      if (answer.size() > 64) answer.erase(0, answer.size() - kAvatarAnswer.size());
    }
    // A clock set back (a negative time) ends a wait as if it were over.
    const double waited = SecondsSince(start);
    if (pausing) {
      if (r.local_waiting || waited < 0 || waited >= 1.0f) {
        pausing = false;
        start = ClockSeconds();
      }
    } else if (waited < 0 || waited >= 1.1f) {
      // No answer yet from a terminal that may still give one: it is
      // dropped when it comes, not taken for keys.
      if (answer.find('R') == std::string::npos) ExpectLateReports(1, kLateReportSeconds);
      return kGraphicsPlain;
    }
  }
}

}  // namespace vantra
