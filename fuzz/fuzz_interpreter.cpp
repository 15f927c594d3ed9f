// The local ANSI/AVATAR interpreter on any byte stream, cut anywhere.
//
// Input: one byte for the window and the emulation, one for the cut, then
// the stream. The stream goes through the output path in two calls split at
// the cut. Afterwards the cursor lies inside the window's rows, the attribute is a
// byte, the other video pages and the rows below the window are untouched,
// and the hardware cursor is on the screen. The cursor's column may lie
// right of the window after a tab, which goes to the next tab stop up to
// column 80 whatever the window.
#include "fuzz_support.h"

using namespace vantra;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::FreshSession();
  fuzz::Input in{data, size};
  const uint8_t shape = in.Byte();
  const uint8_t cut = in.Byte();
  InitLocalScreen();
  // A full window or a small one in the middle, as the chat and widgets use.
  if (shape & 1) {
    SetTextWindow(int16_t(5 + (shape >> 4)), 4, int16_t(40 + (shape >> 3)), 12);
  } else {
    SetTextWindow(1, 1, 80, 23);
  }
  // Nothing saved yet: a restore goes to the window's corner, as after
  // InitLocalScreen on the full screen.
  Door.SavedCursorCol = Door.WindowLeft;
  Door.SavedCursorRow = Door.WindowTop;
  Door.GraphicsMode = int16_t((shape >> 1) % 3);
  const fuzz::VideoCopy before;
  const int bottom = Door.WindowBottom;

  std::string stream = in.Rest();
  size_t at = stream.empty() ? 0 : cut % (stream.size() + 1);
  for (size_t i = 0; i < at; ++i) AnsiAvatarDriver(uint8_t(stream[i]));
  SendRaw(stream.substr(at));

  // A tab may take the cursor past the window's right edge up to column 80.
  FUZZ_CHECK(Door.CursorCol >= Door.WindowLeft && Door.CursorCol <= 80);
  FUZZ_CHECK(Door.CursorRow >= Door.WindowTop && Door.CursorRow <= Door.WindowBottom);
  FUZZ_CHECK(Door.CurrentAttr >= 0 && Door.CurrentAttr <= 0xFF);
  FUZZ_CHECK(Video().cursor_row >= 1 && Video().cursor_row <= 25);
  FUZZ_CHECK(Video().cursor_col >= 1 && Video().cursor_col <= 80);
  FUZZ_CHECK(before.OtherPagesSame());
  FUZZ_CHECK(before.RowsSame(bottom + 1, 25));
  FUZZ_CHECK(Driver.MusicText.size() <= 65536);
  FUZZ_CHECK(Driver.PatternText.size() <= 256);
  return 0;
}
