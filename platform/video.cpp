// Video memory and the BIOS scroll services over it.
#include "platform/video.h"

#include <algorithm>
#include <cstring>

namespace vantra {

namespace {
VideoRam g_video = [] {
  VideoRam v{};
  for (std::size_t i = 0; i < VideoRam::kSize; i += 2) {
    v.bytes[i] = ' ';
    v.bytes[i + 1] = 7;
  }
  return v;
}();

// Clip a BIOS rectangle to the screen; false when nothing is left of it.
bool Clip(int& top, int& left, int& bottom, int& right) {
  if (top > bottom || left > right) return false;
  top = std::max(top, 0);
  left = std::max(left, 0);
  bottom = std::min(bottom, VideoRam::kRows - 1);
  right = std::min(right, VideoRam::kColumns - 1);
  return top <= bottom && left <= right;
}

// Rows from..from+count-1 to to..to+count-1, columns left..right (0-based).
// A full-width rectangle is one block of memory: one move.
void CopyRows(int from, int to, int count, int left, int right) {
  if (count <= 0) return;
  VideoRam& v = Video();
  const std::size_t width = std::size_t(right - left + 1) * 2;
  if (width == VideoRam::kRowBytes) {
    std::memmove(&v.bytes[std::size_t(CellOffset(to + 1, 1))], &v.bytes[std::size_t(CellOffset(from + 1, 1))],
                 width * std::size_t(count));
    return;
  }
  // Overlapping rows go in the order that reads each before it is written.
  for (int k = 0; k < count; ++k) {
    const int r = to < from ? k : count - 1 - k;
    std::memmove(&v.bytes[std::size_t(CellOffset(to + r + 1, left + 1))],
                 &v.bytes[std::size_t(CellOffset(from + r + 1, left + 1))], width);
  }
}

// Four blank cells to a word store: a clear of the window is on the path of
// every form feed.
void BlankRows(int top, int bottom, int left, int right, uint8_t attr) {
  VideoRam& v = Video();
  const uint8_t blank[8] = {' ', attr, ' ', attr, ' ', attr, ' ', attr};
  for (int row = top; row <= bottom; ++row) {
    uint8_t* cell = &v.bytes[std::size_t(CellOffset(row + 1, left + 1))];
    int cells = right - left + 1;
    for (; cells >= 4; cells -= 4, cell += 8) std::memcpy(cell, blank, 8);
    for (; cells > 0; --cells, cell += 2) std::memcpy(cell, blank, 2);
  }
}
}  // namespace

VideoRam& Video() { return g_video; }

void ResetVideo() {
  VideoRam& v = g_video;
  for (std::size_t i = 0; i < VideoRam::kSize; i += 2) {
    v.bytes[i] = ' ';
    v.bytes[i + 1] = 7;
  }
  v.crtc_base = 0x3D4;
  v.columns = 80;
  v.page_size = 4096;
  v.video_mode = 3;
  v.cursor_row = v.cursor_col = 1;
  v.cursor_visible = true;
  ++v.generation;
}

void BiosScrollUp(int top, int left, int bottom, int right, int lines, uint8_t attr) {
  if (!Clip(top, left, bottom, right)) return;
  int height = bottom - top + 1;
  if (lines <= 0 || lines >= height) lines = height;
  CopyRows(top + lines, top, height - lines, left, right);
  BlankRows(bottom - lines + 1, bottom, left, right, attr);
  ++Video().generation;
}

void BiosScrollDown(int top, int left, int bottom, int right, int lines, uint8_t attr) {
  if (!Clip(top, left, bottom, right)) return;
  int height = bottom - top + 1;
  if (lines <= 0 || lines >= height) lines = height;
  CopyRows(top, top + lines, height - lines, left, right);
  BlankRows(top, top + lines - 1, left, right, attr);
  ++Video().generation;
}

}  // namespace vantra
