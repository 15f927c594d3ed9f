// The demos' common screen style.
#include "demo/style.h"

#include "terminal/color.h"
#include "terminal/cursor.h"
#include "widgets/input_field.h"
#include "widgets/window.h"

namespace vantra {

void StandardWindow(int16_t top, int16_t left, int16_t bottom, int16_t right) {
  MakeWindow(top, left, bottom, right, "", "", 1, 9, 0, 1, 0);
}

// Row and column count from the screen's corner, not the window's: row 11 in a box whose top is 9.
// Background 1 must match StandardWindow's fill.
void WindowText(int16_t row, int16_t col, const std::string& text) {
  PrintAt(row, col, text, 7, 1);
}

void StandardPrompt() {
  ContinuePrompt("Press [|MENTER|B] to continue.", 9, 0, 23, 1);
}

// Each window goes before its text, which it would otherwise paint over. A text window with top 0
// ends the drawing early, so any lines given with it are dropped.
void DrawDemoFrame(const DemoFrame& f) {
  ChangeColor(0, 0);
  ClearScreen();
  const WindowRect& t = f.title_window;
  StandardWindow(t.top, t.left, t.bottom, t.right);
  for (const PlacedText& p : f.titles) WindowText(p.row, p.col, p.text);
  const WindowRect& w = f.text_window;
  if (w.top == 0) return;
  StandardWindow(w.top, w.left, w.bottom, w.right);
  for (const PlacedText& p : f.lines) WindowText(p.row, p.col, p.text);
}

}  // namespace vantra
