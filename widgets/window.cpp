// MakeWindow: a framed window drawn on both sides of the session.
//
// The frame goes out row by row: one cursor sequence, the border pieces,
// the interior as one run of spaces (a repeat code for an AVATAR caller),
// and a colour change only where the colour pair changes (ChangeColor drops
// the repeats). Border type 1 is lit at the top and left and shaded at the
// right and bottom; types 2 and 3 are one colour. The window leaves the
// colours at black on black.
//
// Where callers hand in something the frame cannot hold, the window stays
// safe rather than drawing garbage: a border type other than 1, 2 or 3 is
// drawn as type 2 (the single line in one colour, as the dialog box also
// treats it), a window narrower or lower than two cells or one that does
// not lie inside rows 1-23 and columns 1-80 is not drawn at all, and a
// title longer than the inner width is cut to it, so nothing is written
// over the corners or off the screen.
#include "widgets/window.h"

#include <algorithm>

#include "session/door_state.h"
#include "session/text.h"
#include "terminal/color.h"
#include "terminal/cursor.h"
#include "terminal/output.h"

namespace vantra {

namespace {

struct BorderChars {
  char top_left, top_right, horizontal, bottom_left, bottom_right, vertical;
};

constexpr BorderChars kSingle{'\xDA', '\xBF', '\xC4', '\xC0', '\xD9', '\xB3'};
constexpr BorderChars kDouble{'\xC9', '\xBB', '\xCD', '\xC8', '\xBC', '\xBA'};

int16_t TitleCol(int16_t left, int16_t right, const std::string& title) {
  return Round16((double(left) + double(right) - double(title.size()) + 1) / 2);
}

}  // namespace

void MakeWindow(int16_t top, int16_t left, int16_t bottom, int16_t right, const std::string& title,
                const std::string& bottom_title, int16_t border_type, int16_t border_color,
                int16_t shade_color, int16_t back_color, int16_t title_color) {
  if (Door.GraphicsMode == kGraphicsPlain) return;
  if (bottom < top + 1 || right < left + 1) return;
  if (top < 1 || bottom > 23 || left < 1 || right > 80) return;

  const BorderChars& b = border_type == 3 ? kDouble : kSingle;
  const bool shaded = border_type == 1;
  const int16_t n = int16_t(right - left - 1);
  const std::string top_text = title.substr(0, std::size_t(n));
  const std::string bottom_text = bottom_title.substr(0, std::size_t(n));

  ChangeColor(border_color, back_color);
  PositionCursor(top, left);
  SendRaw(std::string(1, b.top_left));
  SendRepeat(std::string(std::size_t(n), b.horizontal));
  if (shaded) ChangeColor(shade_color, back_color);
  SendRaw(std::string(1, b.top_right));

  ChangeColor(title_color, back_color);
  PositionCursor(top, TitleCol(left, right, top_text));
  SendRaw(top_text);

  for (int16_t r = int16_t(top + 1); r <= bottom - 1; ++r) {
    PositionCursor(r, left);
    ChangeColor(border_color, back_color);
    SendRaw(std::string(1, b.vertical));
    ChangeColor(0, back_color);
    // The local cursor now stands right of the left side, so this is the
    // inner width; it is never negative even if the cursor stands elsewhere.
    int fill = std::max(0, int(right) - int(Door.CursorCol));
    SendRepeat(std::string(std::size_t(fill), ' '));
    ChangeColor(border_color, back_color);
    if (shaded) ChangeColor(shade_color, back_color);
    SendRaw(std::string(1, b.vertical));
  }

  PositionCursor(bottom, left);
  ChangeColor(border_color, back_color);
  SendRaw(std::string(1, b.bottom_left));
  if (shaded) ChangeColor(shade_color, back_color);
  SendRepeat(std::string(std::size_t(n), b.horizontal));
  SendRaw(std::string(1, b.bottom_right));

  ChangeColor(title_color, back_color);
  PositionCursor(bottom, TitleCol(left, right, bottom_text));
  SendRaw(bottom_text);

  ChangeColor(0, 0);
}

}  // namespace vantra
