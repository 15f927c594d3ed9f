// The demos' common screen style.
#include "demo/style.h"

#include "terminal/color.h"
#include "terminal/cursor.h"
#include "widgets/input.h"
#include "widgets/window.h"

namespace vantra {

void StandardWindow(int16_t top, int16_t left, int16_t bottom, int16_t right) {
  MakeWindow(top, left, bottom, right, "", "", 1, 9, 0, 1, 0);
}

void WindowText(int16_t row, int16_t col, const std::string& text) {
  PrintAt(row, col, text, 7, 1);
}

void StandardPrompt() { ContinuePrompt("Press [|MENTER|B] to continue.", 9, 0, 23, 1); }

void DrawDemoFrame(const DemoFrame& f) {
  ChangeColor(0, 0);
  ClearScreen();
  StandardWindow(f.title_top, f.title_left, f.title_bottom, f.title_right);
  for (const PlacedText& t : f.titles) WindowText(t.row, t.col, t.text);
  if (f.text_top == 0) return;
  StandardWindow(f.text_top, f.text_left, f.text_bottom, f.text_right);
  for (const PlacedText& t : f.lines) WindowText(t.row, t.col, t.text);
}

}  // namespace vantra
