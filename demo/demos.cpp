// The feature demos. Everything goes through the library's output path, so
// the sysop's screen shows what the caller sees.
#include "demo/demos.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "demo/songs.h"
#include "demo/style.h"
#include "input/detect.h"
#include "input/keys.h"
#include "platform/platform.h"
#include "session/door_state.h"
#include "terminal/color.h"
#include "terminal/cursor.h"
#include "terminal/music.h"
#include "terminal/output.h"
#include "terminal/send_text.h"
#include "widgets/dialog.h"
#include "widgets/input_field.h"
#include "widgets/window.h"

namespace vantra {

namespace {

const std::string kEsc = "\x1b";
const std::string kLine(1, '\xC4');  // the single horizontal line

std::string WaitKey() {
  int16_t source = 0;
  return GetKey(source);
}

// INT(r * n) for a fresh random r in [0, 1); kept below n even if the
// product rounds up to it.
int16_t RandomBelow(int n) {
  int v = int(CurrentPlatform().Random() * n);
  return int16_t(std::clamp(v, 0, n - 1));
}

// Puts GraphicsMode back however the demo is left, an ended program
// included (the scripted platform ends it by throwing). While the demo
// switches emulations, a session that ends inside it writes the caller's
// own emulation back to the BBS, not the one being shown.
struct GraphicsModeKeeper {
  int16_t saved = Door.GraphicsMode;
  GraphicsModeKeeper() { Door.WriteBackGraphicsMode = saved; }
  ~GraphicsModeKeeper() {
    Door.GraphicsMode = saved;
    Door.WriteBackGraphicsMode = -1;
  }
};

// One line of the picture: blue ends, light blue between, the long middle
// as one repeat run (an AVATAR repeat code on an AVATAR line).
void PictureLine(int16_t row, int16_t col, int run) {
  PositionCursor(row, col);
  SendText(kLine + "|B");
  SendRepeat(std::string(size_t(run), '\xC4'));
  SendText("|b" + kLine);
}

// The same calls make ANSI sequences or AVATAR codes, by GraphicsMode.
void DrawPicture() {
  ChangeColor(0, 0);
  ClearScreen();
  ChangeColor(1, 0);
  for (int16_t i = 2; i <= 9; ++i) PictureLine(i, int16_t(i + 4), 70 - 2 * i);
  PrintAt(11, 31, "V A N T R A", 15, 0);
  ChangeColor(1, 0);
  for (int16_t i = 13; i <= 20; ++i) PictureLine(i, int16_t(26 - i), 2 * i + 26);
}

}  // namespace

void AnsiAvatarDemo() {
  GraphicsModeKeeper keeper;
  DrawDemoFrame({{1, 30, 3, 49},
                 {{2, 32, "ANSI/AVATAR Demo"}},
                 {5, 6, 12, 74},
                 {{6, 8, "VANTRA has a built in ANSI/AVATAR 0,0+ DRIVER for you\r\n"},
                  {7, 8, "to use, eliminating the need for ANSI.SYS to be installed.  The\r\n"},
                  {8, 8, "driver writes directly to video memory, for greatest speed and\r\n"},
                  {9, 8, "efficiency.  Any ANSI/AVATAR file (unlimited size!) can be\r\n"},
                  {10, 8, "displayed.  Make sure you are using an ANSI terminal, then press\r\n"},
                  {11, 8, "any key (ESC to EXIT):"}}});
  if (WaitKey() == kEsc) return;

  Door.GraphicsMode = kGraphicsAnsi;
  DrawPicture();
  StandardPrompt();

  ChangeColor(0, 0);
  ClearScreen();
  StandardWindow(1, 2, 5, 79);
  WindowText(2, 8, "Now look at the same file, except this time in AVATAR!  The");
  WindowText(3, 8, "display speed typically increases 25-30% compared to ANSI.");
  WindowText(4, 8, "Set your terminal to AVATAR, then press any key (ESC to EXIT):");
  if (WaitKey() == kEsc) return;

  Door.GraphicsMode = kGraphicsAvatar;
  DrawPicture();
  StandardPrompt();
}

void ColorCodeDemo() {
  DrawDemoFrame({{1, 31, 3, 49},
                 {{2, 33, "COLOR CODE Demo"}},
                 {5, 2, 9, 79},
                 {{6, 6, "You can embed color codes in text to change colors on the fly instead"},
                  {7, 6, "of using ChangeColor commands.  A color code is a pipe ('|') followed"},
                  {8, 6, "by a single letter representing the color you wish to change to:"}}});
  PositionCursor(11, 1);
  ChangeColor(1, 0);
  SendText("            b = BLUE, |gg = GREEN, |cc = CYAN, |rr = RED, |mM = MAGENTA,\r\n");
  SendText("            |yy = BROWN, |ww = LIGHT GREY, |LL = DARK GREY, |BB = LIGHT BLUE,\r\n");
  SendText("            |GG = LIGHT GREEN, |CC = LIGHT CYAN, |RR = LIGHT RED,\r\n");
  SendText("            |MM = PURPLE, |YY = YELLOW, |WW = WHITE\r\n\n");
  ChangeColor(7, 0);
  SendRaw("FOR EXAMPLE:\r\n\n");
  SendRaw("   |wThis is an |Yexample |wof a |Rtext string |wwith |Gembeded color codes!\r\n");
  SendText("         |wThis is an |Yexample |wof a |Rtext string |wwith |Gembeded color codes!");
  StandardPrompt();
}

void DetectionDemo() {
  DrawDemoFrame({{1, 25, 4, 54},
                 {{2, 27, "ANSI/AVATAR DETECTION Demo"}, {3, 33, "Press any key"}},
                 {0, 0, 0, 0},
                 {}});
  WaitKey();
  ChangeColor(0, 0);
  int16_t result = DetectTerminal();
  PrintAt(11, 26, "The |YTERMINAL |wdetected is ", 7, 0);
  switch (result) {
    case kGraphicsPlain: SendText("|YNONE"); break;
    case kGraphicsAnsi: SendText("|YANSI"); break;
    case kGraphicsAvatar: SendText("|YAVATAR"); break;
    default: break;
  }
  StandardPrompt();
}

void InputDemo() {
  DrawDemoFrame(
      {{1, 33, 3, 46},
       {{2, 35, "INPUT Demo"}},
       {5, 2, 9, 79},
       {{6, 4, "With the command INPUTDATA, you can get INPUT into your programs.  You can"},
        {7, 4, "set the input field text and length beforehand, and you can control the"},
        {8, 4, "colors of the field."}}});
  PrintAt(12, 18, "See what I mean?  ", 5, 0);
  INPUTDATA(25, 15, 1, " Yes I do!", "", "");
  StandardPrompt();
}

void MakeWindowDemo() {
  DrawDemoFrame({{1, 31, 3, 49},
                 {{2, 33, "MakeWindow Demo"}},
                 {5, 2, 8, 79},
                 {{6, 8, "Using the MakeWindow command, you can make windows of any size, with"},
                  {7, 8, "different bordertypes, different colors, etc.  Press a key to see!"}}});
  WaitKey();
  for (int n = 0; n < 10; ++n) {
    // The values are drawn in this order; a recorded run repeats exactly.
    int16_t top = int16_t(RandomBelow(5) + 10);
    int16_t bottom = std::min<int16_t>(int16_t(top + RandomBelow(10) + 1), 22);
    int16_t left = int16_t(RandomBelow(70) + 2);
    int16_t right = std::min<int16_t>(int16_t(left + RandomBelow(50) + 1), 79);
    int16_t border_type = int16_t(RandomBelow(3) + 1);
    int16_t back_color = RandomBelow(8);
    int16_t border_color = 0, shade_color = 0;
    do {
      border_color = RandomBelow(16);
      shade_color = RandomBelow(16);
    } while (border_color == back_color || shade_color == back_color);
    int16_t title_color = RandomBelow(16);
    MakeWindow(top, left, bottom, right, "", "", border_type, border_color, shade_color, back_color,
               title_color);
  }
  StandardPrompt();
}

void MusicDemo() {
  DrawDemoFrame({{1, 33, 3, 46},
                 {{2, 35, "MUSIC Demo"}},
                 {5, 2, 8, 79},
                 {{6, 8, "The ANSI\\AVATAR driver supports ANSI music.  Turn MUSIC ON in your"},
                  {7, 8, "terminal program, then choose a song:"}}});
  std::vector<std::string> songs = SongTitles();
  int16_t choice = DialogBox(songs, 10, 30, 5, 18, "Y", "Y", "Y", 1, 9, 0, 1, 7);
  if (choice == -1) return;
  PlayAnsiMusic(SongTune(choice));
  StandardPrompt();
}

}  // namespace vantra
