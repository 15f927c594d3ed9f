// The look every demo screen shares: the standard window, window text, the
// continue prompt, and the frame of title and text windows.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vantra {

// MakeWindow with empty titles, border type 1, light blue and black on blue.
void StandardWindow(int16_t top, int16_t left, int16_t bottom, int16_t right);
// PrintAt in light grey on blue, pipe colour codes obeyed.
void WindowText(int16_t row, int16_t col, const std::string& text);
// "Press [ENTER] to continue." on row 23, waiting for ENTER.
void StandardPrompt();

struct PlacedText {
  int16_t row, col;
  std::string text;
};

struct WindowRect {
  int16_t top, left, bottom, right;
};

struct DemoFrame {
  WindowRect title_window;
  std::vector<PlacedText> titles;
  WindowRect text_window;  // top 0: the demo has none
  std::vector<PlacedText> lines;
};

// Black on black, ClearScreen, then the title window and its text, the text
// window and its lines, in that order, all as window text.
void DrawDemoFrame(const DemoFrame& frame);

}  // namespace vantra
