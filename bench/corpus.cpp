// Generators of the benchmark corpus. Each stream is built from whole units
// (a line, a screen) until it reaches the asked size, so no stream ends
// inside a sequence. The generator is a fixed-seed LCG: same bytes always.
#include "bench/corpus.h"

#include <algorithm>
#include <cstdint>

namespace vantra::bench {

namespace {

constexpr char kEsc = 27, kAvatarCommand = 22, kAvatarRepeat = 25, kFormFeed = 12;

struct Lcg {
  uint32_t state;
  uint32_t Next() {
    state = state * 1664525u + 1013904223u;
    return state >> 8;
  }
  int Below(int n) { return int(Next() % uint32_t(n)); }
  int Between(int lo, int hi) { return lo + Below(hi - lo + 1); }
};

const char* const kWords[] = {
    "the",    "caller", "door",  "modem",  "node",   "sysop",   "bulletin", "message",
    "file",   "area",   "upload", "ratio", "time",   "left",    "minutes",  "welcome",
    "back",   "board",  "night", "echo",   "mail",   "network", "download", "games",
    "score",  "player", "turn",  "empire", "dragon", "trade",   "gold",     "ship",
    "press",  "any",    "key",   "to",     "return", "menu",    "option",   "quit",
};

// Shading, blocks and lines of code page 437 (no 255: that byte is the
// telnet IAC and needs doubling, which plain art rarely asks for).
const uint8_t kBlocks[] = {0xB0, 0xB1, 0xB2, 0xDB, 0xDC, 0xDD, 0xDE, 0xDF, 0xFE, 0xFA};

std::string Sgr(Lcg& r) {
  std::string s = "\x1b[";
  if (r.Below(3) == 0) s += "0;";
  if (r.Below(2) == 0) s += "1;";
  s += '3';
  s += std::to_string(r.Below(8));
  s += ";4";
  s += std::to_string(r.Below(8));
  s += 'm';
  return s;
}

std::string Cup(int row, int col) {
  return "\x1b[" + std::to_string(row) + ";" + std::to_string(col) + "H";
}

std::string TextWords(Lcg& r) {
  std::string line;
  const int target = r.Between(20, 79);
  while (true) {
    std::string w = kWords[r.Below(int(sizeof kWords / sizeof *kWords))];
    if (r.Below(8) == 0) w[0] = char(w[0] - 'a' + 'A');
    if (r.Below(10) == 0) w += r.Below(2) ? "," : ".";
    if (int(line.size() + w.size() + 1) > target) break;
    if (!line.empty()) line += ' ';
    line += w;
  }
  return line;
}

std::string TextLine(Lcg& r) { return TextWords(r) + "\r\n"; }

std::string ColourAnsiUnit(Lcg& r) {
  std::string s;
  for (int i = 0; i < 79; ++i) {
    s += Sgr(r);
    s += char(r.Below(3) ? 'A' + r.Below(26) : kBlocks[r.Below(10)]);
  }
  return s + "\r\n";
}

std::string ColourAvatarUnit(Lcg& r) {
  std::string s;
  for (int i = 0; i < 79; ++i) {
    s += kAvatarCommand;
    s += char(1);
    s += char(r.Below(128));
    s += char(r.Below(3) ? 'A' + r.Below(26) : kBlocks[r.Below(10)]);
  }
  return s + "\r\n";
}

// One AVATAR screen of long runs: a clear, then per row a colour, a
// position and runs of up to 255 cells, and some multi-byte patterns.
std::string RepeatAvatarUnit(Lcg& r) {
  std::string s(1, kFormFeed);
  for (int row = 1; row <= 23; ++row) {
    s += kAvatarCommand;
    s += char(8);
    s += char(row);
    s += char(1);
    int left = 80 * (r.Below(4) + 1);  // some rows spill over several lines
    while (left > 0) {
      s += kAvatarCommand;
      s += char(1);
      s += char(r.Below(128));
      if (r.Below(4) == 0) {
        const int len = r.Between(2, 6);
        const int count = std::min(left / len, r.Between(5, 40));
        if (count <= 0) break;
        s += kAvatarCommand;
        s += char(25);
        s += char(len);
        for (int i = 0; i < len; ++i) s += char(kBlocks[r.Below(10)]);
        s += char(count);
        left -= len * count;
      } else {
        const int count = std::min(left, r.Between(40, 255));
        s += kAvatarRepeat;
        s += char(kBlocks[r.Below(10)]);
        s += char(count);
        left -= count;
      }
    }
  }
  return s;
}

// A line of block art: colour runs of 3..12 cells over 79 columns.
std::string ScrollUnit(Lcg& r) {
  std::string s;
  int col = 0;
  while (col < 79) {
    s += Sgr(r);
    const int run = std::min(79 - col, r.Between(3, 12));
    const uint8_t ch = kBlocks[r.Below(10)];
    s.append(std::size_t(run), char(ch));
    col += run;
  }
  return s + "\r\n";
}

// A whole screen as art packs and door menus look: clear, a double box
// with a title, menu lines at positions, colour every few characters,
// ESC[nC gaps, ESC[K at line ends, a saved and restored cursor.
std::string MixedUnit(Lcg& r) {
  std::string s = "\x1b[0m\x1b[2J\x1b[H";
  const int top = r.Between(1, 4), height = r.Between(12, 18);
  const int left = r.Between(1, 10), width = r.Between(50, 68);
  s += "\x1b[1;34;40m" + Cup(top, left) + char(0xC9);
  s.append(std::size_t(width - 2), char(0xCD));
  s += char(0xBB);
  for (int row = top + 1; row < top + height - 1; ++row) {
    s += Cup(row, left) + char(0xBA) + "\x1b[" + std::to_string(width - 2) + "C" + char(0xBA);
  }
  s += Cup(top + height - 1, left) + char(0xC8);
  s.append(std::size_t(width - 2), char(0xCD));
  s += char(0xBC);
  s += Cup(top, left + 3) + "\x1b[1;33;44m " + TextWords(r).substr(0, 18) + " ";
  for (int row = top + 2; row < top + height - 2; ++row) {
    s += Cup(row, left + 3) + "\x1b[1;37m[\x1b[1;36m" + char('A' + r.Below(26)) + "\x1b[1;37m] ";
    std::string text = TextWords(r);
    text = text.substr(0, std::min<std::size_t>(text.size(), std::size_t(width - 12)));
    std::size_t pos = 0;
    while (pos < text.size()) {
      const std::size_t run = std::size_t(r.Between(3, 9));
      s += "\x1b[" + std::string(r.Below(2) ? "1;" : "0;") + "3" + std::to_string(r.Between(1, 7)) +
           "m" + text.substr(pos, run);
      pos += run;
    }
  }
  s += "\x1b[s" + Cup(23, 1) + "\x1b[0;36m";
  for (int i = 0; i < 3; ++i) s += ScrollUnit(r);
  s += "\x1b[K\x1b[u\x1b[0m";
  for (int row = top + height; row <= 22; ++row) s += Cup(row, 1) + "\x1b[K" + TextLine(r);
  return s;
}

// A line of art under a background colour set at its start: the colours
// inside change only the foreground, so the background stays in force over
// the CR LF and every scroll blanks the new bottom row in it.
std::string BackgroundScrollUnit(Lcg& r) {
  std::string s = "\x1b[4" + std::to_string(r.Below(8)) + "m";
  int col = 0;
  const int width = r.Between(60, 79);
  while (col < width) {
    s += "\x1b[" + std::string(r.Below(2) ? "1;" : "") + "3" + std::to_string(r.Below(8)) + "m";
    const int run = std::min(width - col, r.Between(2, 10));
    for (int i = 0; i < run; ++i) s += char(r.Below(2) ? kBlocks[r.Below(10)] : 'a' + r.Below(26));
    col += run;
  }
  if (r.Below(4) == 0) s += "\x1b[K";
  return s + "\r\n";
}

// One frame of an ANSImation as such files are written: the screen redrawn
// from the top (ESC[1;1H, then the rows one under the other with CR LF,
// blank rows as runs of CR LF), the cursor saved before almost every run of
// colour, and art scrolling in at the bottom between frames.
std::string AnimationUnit(Lcg& r) {
  std::string s = "\x1b[1;1H";
  for (int row = 1; row <= 22;) {
    if (r.Below(6) == 0) {
      const int blank = r.Between(1, 3);
      for (int i = 0; i < blank; ++i) s += "\r\n";
      row += blank;
      continue;
    }
    int col = r.Below(4) == 0 ? r.Between(1, 20) : 0;
    if (col > 0) s += "\x1b[" + std::to_string(col) + "C";
    while (col < 79) {
      s += "\x1b[s";
      if (r.Below(3)) s += Sgr(r);
      const int run = std::min(79 - col, r.Between(2, 14));
      s.append(std::size_t(run), char(kBlocks[r.Below(10)]));
      col += run;
    }
    s += "\r\n";
    ++row;
  }
  s += "\x1b[23;1H";
  const int scrolled = r.Between(2, 8);
  for (int i = 0; i < scrolled; ++i) s += ScrollUnit(r);
  return s;
}

template <typename Unit>
std::string Fill(std::size_t size, uint32_t seed, Unit unit) {
  Lcg r{seed};
  std::string s;
  while (s.size() < size) s += unit(r);
  return s;
}

}  // namespace

std::vector<CorpusEntry> MakeCorpus(std::size_t size) {
  return {
      {"text", "ANS", Fill(size, 1, TextLine)},
      {"colour_ansi", "ANS", Fill(size, 2, ColourAnsiUnit)},
      {"colour_avatar", "AVT", Fill(size, 3, ColourAvatarUnit)},
      {"repeat_avatar", "AVT", Fill(size, 4, RepeatAvatarUnit)},
      {"scroll_ansi", "ANS", Fill(size, 5, ScrollUnit)},
      {"mixed_ansi", "ANS", Fill(size, 6, MixedUnit)},
      {"animation_ansi", "ANS", Fill(size, 8, AnimationUnit)},
      {"background_scroll_ansi", "ANS", Fill(size, 9, BackgroundScrollUnit)},
  };
}

std::string MakeDisplayFile(std::size_t size) {
  Lcg r{7};
  std::string s;
  while (s.size() < size) {
    s += MixedUnit(r);
    for (int i = 0; i < 30; ++i) s += ScrollUnit(r);
  }
  return s;
}

}  // namespace vantra::bench
