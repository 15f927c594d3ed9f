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

struct DemoFrame {
  int16_t title_top, title_left, title_bottom, title_right;
  std::vector<PlacedText> titles;
  // The text window; text_top 0 means the demo has none.
  int16_t text_top, text_left, text_bottom, text_right;
  std::vector<PlacedText> lines;
};

// Black on black, ClearScreen, then the title window and its text, the text
// window and its lines, in that order, all as window text.
void DrawDemoFrame(const DemoFrame& frame);

}  // namespace vantra
