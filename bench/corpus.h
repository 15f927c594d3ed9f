// The benchmark corpus: ANSI and AVATAR screens made here, byte for byte the
// same on every run (a fixed-seed generator), so figures from two runs or
// two machines are about the same bytes.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace vantra::bench {

struct CorpusEntry {
  std::string name;   // short name, also the file name without extension
  std::string ext;    // "ANS" or "AVT"
  std::string bytes;  // the screen stream as a door sends it
};

// Every corpus stream, each about `size` bytes (cut at a whole screen or
// line, never inside a sequence):
//  text          plain text lines, CR LF
//  colour_ansi   an SGR sequence before every character
//  colour_avatar ^V^A before every character
//  repeat_avatar ^V^H, ^Y runs of up to 255 and ^V^Y patterns
//  scroll_ansi   coloured block art many screens tall (it scrolls)
//  mixed_ansi    whole screens: clear, boxes, positioned text, colour
//                every few characters, ESC[nC gaps, ESC[K, ESC[s/u
//  animation_ansi
//                ANSImation frames: redrawn from ESC[1;1H with rows and
//                blank rows as runs of CR LF, ESC[s before almost every
//                colour run, art scrolling in at the bottom between frames
//  background_scroll_ansi
//                art lines under a background colour that stays in force
//                while they scroll (so every scroll blanks in that colour)
std::vector<CorpusEntry> MakeCorpus(std::size_t size);

// A realistic ANSI file of at least `size` bytes: mixed screens and
// scrolling art in turn.
std::string MakeDisplayFile(std::size_t size);

}  // namespace vantra::bench
