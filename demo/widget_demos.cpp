// The dialog-box and save/restore demos.
#include "demo/widget_demos.h"

#include <cstdint>
#include <string>
#include <vector>

#include "demo/style.h"
#include "input/keys.h"
#include "terminal/color.h"
#include "terminal/cursor.h"
#include "terminal/screen_save.h"
#include "terminal/video_rect.h"
#include "widgets/dialog.h"
#include "widgets/window.h"

namespace vantra {

namespace {

std::string WaitKey() {
  int16_t source = 0;
  return GetKey(source);
}

// The box on the right of the dialog-box demo, rows 9 to 15.
void ExplanationBox(int16_t col, const std::string& a, const std::string& b, const std::string& c) {
  StandardWindow(9, 40, 15, 70);
  WindowText(11, col, a);
  WindowText(12, col, b);
  WindowText(13, col, c);
}

// Items 1 to count read Item #1, Item #2, ...; element 0 is not used.
std::vector<std::string> NumberedItems(int count) {
  std::vector<std::string> items{""};
  for (int n = 1; n <= count; ++n) items.push_back("Item #" + std::to_string(n));
  return items;
}

// A box at rows 9 to 15, columns 15 to 28 that ignores ESC, then the item
// chosen in the box on the right.
void ChooseAndReport(const std::vector<std::string>& items) {
  int16_t n = DialogBox(items, 9, 15, 5, 10, "N", "N", "N", 1, 9, 0, 1, 7);
  StandardWindow(9, 40, 15, 70);
  std::string chosen = n >= 1 && size_t(n) < items.size() ? items[size_t(n)] : "";
  WindowText(12, 47, chosen + " selected.");
  PrintAt(14, 44, "Press a key to continue.", 13, 1);
  WaitKey();
}

struct SavedWindow {
  int16_t top, left, bottom, right;
  int16_t border_type, border_color, shade_color, back_color;
  CellBuffer cells;
};

}  // namespace

void DialogBoxDemo() {
  ChangeColor(0, 0);
  ClearScreen();
  MakeWindow(1, 1, 5, 80, "", "", 1, 9, 0, 1, 0);
  WindowText(2, 8, "With VANTRA you have a scrollable Dialog Box to use in your");
  WindowText(3, 7, "programs.  Turn NUM LOCK on so you can use the keypad to move the bar");
  WindowText(4, 35, "up and down.");
  MakeWindow(20, 1, 22, 80, "", "", 1, 9, 0, 1, 0);
  WindowText(21, 4, "[2]=Down  [8]=Up [3]=PgDn [9]=PgUp [7]=Top [1]=Bottom [ENTER]=Select Item");

  ExplanationBox(43, "Here is a mini dialog box", "which contains only five",
                 "items.  Please select one.");
  ChooseAndReport(NumberedItems(5));

  ExplanationBox(42, "Now here is a dialog box", "which contains fifty",
                 "choices.  Please select one.");
  ChooseAndReport(NumberedItems(50));
}

void SaveRestoreDemo() {
  ChangeColor(0, 0);
  ClearScreen();
  MakeWindow(1, 30, 3, 49, "", "", 1, 9, 0, 1, 0);
  WindowText(2, 32, "GET/RESTORE Demo");
  MakeWindow(5, 2, 8, 79, "", "", 1, 9, 0, 1, 0);
  WindowText(6, 8, "With GetANSIScreen and PutANSIScreen, you can save and restore");
  WindowText(7, 8, "parts of the screen.  Press any key (ESC to EXIT):");
  if (WaitKey() == "\x1b") return;

  SavedWindow windows[] = {
      {10, 12, 14, 34, 1, 8, 8, 2, CellBuffer(1001)},
      {12, 20, 18, 74, 2, 9, 9, 4, CellBuffer(1001)},
      {10, 38, 22, 42, 3, 4, 4, 5, CellBuffer(1001)},
      {14, 19, 16, 61, 1, 9, 0, 1, CellBuffer(2001)},
  };
  for (SavedWindow& w : windows) {
    GetANSIScreen(w.cells, w.top, w.left, w.bottom, w.right);
    MakeWindow(w.top, w.left, w.bottom, w.right, "", "", w.border_type, w.border_color,
               w.shade_color, w.back_color, 0);
  }
  WindowText(15, 21, "Press any key to make windows disappear");

  // The most recent window first, so each restore brings back what lay
  // beneath it, parts of the earlier windows included.
  for (int i = 3; i >= 0; --i) {
    WaitKey();
    const SavedWindow& w = windows[i];
    PutANSIScreen(w.cells, w.top, w.left, w.bottom, w.right, "N");
  }
  StandardPrompt();
}

}  // namespace vantra
