// The PC music notation, as the BASIC PLAY statement reads it.
//
// Notes A-G (# or + sharp, - flat, then a length 1-64 and dots), L length,
// O0-O6 octave, < > octave down and up, T32-T255 tempo in quarter notes per
// minute, P pause (length and dots), N0-N84 note by number (0 a rest),
// MN normal (7/8 sounds, 1/8 silent), ML legato (all of it), MS staccato
// (3/4), MF MB foreground/background (we always play in the foreground).
// Start: T120 L4 O4 MN. Each dot makes a note half as long again.
//
// Pitch: equal temperament with A of octave 2 at 440 Hz. Each octave runs
// from C to B; N1 is C of octave 0, so A of octave 2 is N34.
//
// Input that is not notation plays as far as it can: unknown letters and
// stray characters are skipped, values out of range are clamped (lengths,
// octaves, tempo) or ignored (N above 84, a 0 length); "X" and "=" need a
// program's variables, which a door has not, so they are skipped to the
// next ";". No note sounds longer than 10 s and no tune longer than 5 min.
#include "terminal/music_player.h"

#include <algorithm>
#include <cctype>

#include "platform/platform.h"
#include "platform/rounding.h"

namespace vantra {

namespace {

constexpr int kNoteA2 = 34;
constexpr double kLongestNoteMs = 10000;
constexpr double kLongestTuneMs = 5 * 60 * 1000;

// Semitones of C D E F G A B above C.
int SemitoneOf(char letter) {
  switch (letter) {
    case 'C': return 0;
    case 'D': return 2;
    case 'E': return 4;
    case 'F': return 5;
    case 'G': return 7;
    case 'A': return 9;
    case 'B': return 11;
    default: return -1;
  }
}

// 2^(k/12): the equal-tempered semitones of one octave, so that a note's
// frequency needs no pow (and the library no libm).
constexpr double kSemitone[12] = {
    1,
    1.0594630943592953,
    1.122462048309373,
    1.189207115002721,
    1.2599210498948732,
    1.3348398541700344,
    1.4142135623730951,
    1.4983070768766815,
    1.5874010519681994,
    1.681792830507429,
    1.7817974362806785,
    1.8877486253633868,
};

int FrequencyOf(int note_number) {
  int steps = note_number - kNoteA2;
  int octave = steps >= 0 ? steps / 12 : -((11 - steps) / 12);
  double f = 440.0 * kSemitone[steps - octave * 12];
  for (; octave > 0; --octave) f *= 2;
  for (; octave < 0; ++octave) f /= 2;
  return int(RoundHalfAway(f));
}

class Reader {
 public:
  explicit Reader(const std::string& text) : text_(text) {}

  bool AtEnd() {
    SkipBlanks();
    return pos_ >= text_.size();
  }
  char Next() {
    SkipBlanks();
    return pos_ < text_.size() ? char(std::toupper(uint8_t(text_[pos_++]))) : '\0';
  }
  char Peek() {
    SkipBlanks();
    return pos_ < text_.size() ? char(std::toupper(uint8_t(text_[pos_]))) : '\0';
  }
  // A decimal number if one follows (-1 when none); huge values saturate.
  int Number() {
    if (!std::isdigit(uint8_t(Peek()))) return -1;
    int value = 0;
    while (pos_ < text_.size() && std::isdigit(uint8_t(text_[pos_]))) {
      value = std::min(value * 10 + (text_[pos_] - '0'), 100000);
      ++pos_;
    }
    return value;
  }
  int Dots() {
    int dots = 0;
    while (Peek() == '.') {
      ++pos_;
      ++dots;
    }
    return dots;
  }
  void SkipPast(char c) {
    while (pos_ < text_.size() && text_[pos_++] != c) {
    }
  }

 private:
  void SkipBlanks() {
    while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t')) ++pos_;
  }
  const std::string& text_;
  size_t pos_ = 0;
};

struct Player {
  int tempo = 120;
  int length = 4;
  int octave = 4;
  double sounding = 7.0 / 8.0;  // MN
  double total_ms = 0;
  std::vector<Note> notes;

  double Duration(int len, int dots) const {
    double ms = 4.0 / len * 60000.0 / tempo;
    for (int d = 0; d < dots && ms < kLongestNoteMs; ++d) ms *= 1.5;
    return std::min(ms, kLongestNoteMs);
  }

  void Add(int freq, double ms) {
    ms = std::min(ms, kLongestTuneMs - total_ms);
    if (ms <= 0) return;
    total_ms += ms;
    notes.push_back({freq, ms});
  }

  // A note (or rest, freq 0) with the articulation of the music mode.
  void Play(int freq, double ms) {
    if (freq == 0) {
      Add(0, ms);
      return;
    }
    double on = ms * sounding;
    Add(freq, on);
    if (ms - on > 0) Add(0, ms - on);
  }

  bool Full() const { return total_ms >= kLongestTuneMs; }
};

int LengthOr(int value, int fallback) {
  if (value < 1) return fallback;  // none, or 0: ignored
  return std::min(value, 64);
}

}  // namespace

std::vector<Note> ParseMusic(const std::string& music) {
  Player p;
  Reader in(music);
  while (!in.AtEnd() && !p.Full()) {
    char c = in.Next();
    int semitone = SemitoneOf(c);
    if (semitone >= 0) {
      char accidental = in.Peek();
      if (accidental == '#' || accidental == '+') {
        ++semitone;
        in.Next();
      } else if (accidental == '-') {
        --semitone;
        in.Next();
      }
      int len = LengthOr(in.Number(), p.length);
      int dots = in.Dots();
      int number = p.octave * 12 + semitone + 1;
      p.Play(FrequencyOf(number), p.Duration(len, dots));
      continue;
    }
    switch (c) {
      case 'L': p.length = LengthOr(in.Number(), p.length); break;
      case 'O': {
        int o = in.Number();
        if (o >= 0) p.octave = std::min(o, 6);
        break;
      }
      case '<': p.octave = std::max(p.octave - 1, 0); break;
      case '>': p.octave = std::min(p.octave + 1, 6); break;
      case 'T': {
        int t = in.Number();
        if (t >= 0) p.tempo = std::clamp(t, 32, 255);
        break;
      }
      case 'P': {
        int len = LengthOr(in.Number(), p.length);
        int dots = in.Dots();
        p.Add(0, p.Duration(len, dots));
        break;
      }
      case 'N': {
        int n = in.Number();
        int dots = in.Dots();
        if (n < 0 || n > 84) break;
        double ms = p.Duration(p.length, dots);
        p.Play(n == 0 ? 0 : FrequencyOf(n), ms);
        break;
      }
      case 'M': {
        switch (in.Peek()) {
          case 'N': p.sounding = 7.0 / 8.0; break;
          case 'L': p.sounding = 1.0; break;
          case 'S': p.sounding = 3.0 / 4.0; break;
          case 'F':
          case 'B': break;    // always in the foreground
          default: continue;  // a lone M: the next letter is its own
        }
        in.Next();
        break;
      }
      case 'X':
      case '=': in.SkipPast(';'); break;
      default: break;  // anything else is not notation: skipped
    }
  }
  return p.notes;
}

// The line is looked at between notes: a caller who hangs up ends the tune
// there, not after it.
void PlayMusicString(const std::string& music) {
  Platform& platform = CurrentPlatform();
  for (const Note& n : ParseMusic(music)) {
    if (platform.HangupRequested() || platform.ComCarrierLost()) return;
    platform.Tone(n.freq_hz, n.milliseconds);
  }
}

}  // namespace vantra
