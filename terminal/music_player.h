// The PC music notation (the BASIC PLAY language): notes A-G with # + -,
// lengths 1-64 and dots, L, O0-O6, < >, T32-T255, P, N0-N84, MN ML MS, MF
// MB. Invalid notation is played as far as it makes sense and skipped where
// it does not.
//
// ParseMusic is an engine, text in and notes out; PlayMusicString alone
// plays them, through the platform's speaker Tone(). The interpreter plays
// every tune it reads with it, and ANSI music (terminal/music) goes through
// the interpreter, so the player sits here, under both: in terminal/music
// it would close a chain of includes from the interpreter back to itself.
#pragma once

#include <string>
#include <vector>

namespace vantra {

struct Note {
  int freq_hz;          // 0 = rest
  double milliseconds;  // sounding time
};

// The tones (and rests, freq 0) a music string stands for, in order. The
// silent part of a note that is not played legato comes as its own rest.
std::vector<Note> ParseMusic(const std::string& music);

// Plays a music string on the current platform's speaker.
void PlayMusicString(const std::string& music);

}  // namespace vantra
