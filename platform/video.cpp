// Video memory and the BIOS scroll services over it.
#include "platform/video.h"

#include <algorithm>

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

void CopyRow(int from, int to, int left, int right) {
  VideoRam& v = Video();
  std::memmove(&v.bytes[std::size_t(to) * VideoRam::kRowBytes + std::size_t(left) * 2],
               &v.bytes[std::size_t(from) * VideoRam::kRowBytes + std::size_t(left) * 2],
               std::size_t(right - left + 1) * 2);
}

void BlankRow(int row, int left, int right, uint8_t attr) {
  VideoRam& v = Video();
  for (int c = left; c <= right; ++c) {
    std::size_t o = std::size_t(row) * VideoRam::kRowBytes + std::size_t(c) * 2;
    v.bytes[o] = ' ';
    v.bytes[o + 1] = attr;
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
  for (int r = top; r + lines <= bottom; ++r) CopyRow(r + lines, r, left, right);
  for (int r = bottom - lines + 1; r <= bottom; ++r) BlankRow(r, left, right, attr);
  ++Video().generation;
}

void BiosScrollDown(int top, int left, int bottom, int right, int lines, uint8_t attr) {
  if (!Clip(top, left, bottom, right)) return;
  int height = bottom - top + 1;
  if (lines <= 0 || lines >= height) lines = height;
  for (int r = bottom; r - lines >= top; --r) CopyRow(r - lines, r, left, right);
  for (int r = top; r < top + lines; ++r) BlankRow(r, left, right, attr);
  ++Video().generation;
}

}  // namespace vantra
