// ANSI music to the caller, and the probe that finds the caller's emulation.
//
// Music goes out as ESC "[MF", the tune, ^N; the local interpreter plays it
// on the speaker before the ^N leaves, so the caller's terminal starts when
// the local tune is over.
//
// The probe is black on black, ^Y, a blank, byte 20 and a cursor-position
// request. An ANSI terminal shows three glyphs and answers ESC[1;4R; an
// AVATAR terminal takes ^Y blank 20 as twenty blanks and answers ESC[1;21R.
// It goes straight to the line, past the local interpreter, so the sysop's
// screen and the colour pair ChangeColor remembers are left alone.
#include "terminal/music.h"

#include "platform/platform.h"
#include "session/clock.h"
#include "session/door_state.h"
#include "session/serial.h"
#include "terminal/cursor.h"
#include "terminal/output.h"

namespace vantra {

namespace {

// Seconds from `start` to now on the seconds-since-midnight clock. The clock
// restarts at midnight (and reads 86400 and a little during the first
// second of the day, so it drops either at midnight or one second later);
// a negative difference therefore means the day turned over.
float SecondsSince(float start) {
  float elapsed = ClockSeconds() - start;
  if (elapsed < 0) elapsed += 86400.0f;
  return elapsed;
}

bool EndsWith(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() &&
         text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// One second, or less when a key is pressed at the local keyboard. The key
// is not taken: it reaches the door's next key input.
void PauseForLocalKey(float seconds) {
  float start = ClockSeconds();
  while (!CurrentPlatform().LocalKeyWaiting() && SecondsSince(start) < seconds) {
    CurrentPlatform().IdleWait(10);
  }
}

}  // namespace

void PlayAnsiMusic(const std::string& music) {
  if (Door.GraphicsMode == 0) return;
  SendText("\x1b[MF" + music + "\x0e");
}

int16_t DetectTerminal() {
  static const std::string kProbe = "\x1b[30;40m\x19\x20\x14\x1b[6n";
  static const std::string kAnsiAnswer = "\x1b[1;4R";
  static const std::string kAvatarAnswer = "\x1b[1;21R";

  ComFlushInput();
  ClearScreen();
  ComWriteString(kProbe);
  PauseForLocalKey(1.0f);

  float start = ClockSeconds();
  std::string answer;
  for (;;) {
    bool got = false;
    if (ComCharsWaiting() > 0) {
      answer.push_back(char(ComReadChar()));
      got = true;
    }
    if (EndsWith(answer, kAnsiAnswer)) return 1;
    if (EndsWith(answer, kAvatarAnswer)) return 2;
    if (SecondsSince(start) >= 1.1f) return 0;
    // Only the tail of the answer matters; keep the string short however
    // much noise arrives.
    if (answer.size() > 64) answer.erase(0, answer.size() - 16);
    if (!got) CurrentPlatform().IdleWait(10);
  }
}

}  // namespace vantra
