// Text-mode video memory and the BIOS data-area values that go with it.
//
// One buffer stands for the adapter's memory: 8 display pages of 4096 bytes,
// each page 80x25 cells of (character, attribute). Page 0 is what the
// sysop's console shows. The segment the library computes (0xB800 colour,
// 0xB000 monochrome) selects nothing here: both name this one buffer.
//
// Every access is bounds-checked: a write outside the buffer is dropped and
// a read outside it gives 0, so no byte stream can corrupt memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace vantra {

struct VideoRam {
  static constexpr int kColumns = 80;
  static constexpr int kRows = 25;
  static constexpr int kRowBytes = kColumns * 2;
  static constexpr int kPageBytes = 4096;
  static constexpr int kPages = 8;
  static constexpr std::size_t kSize = std::size_t{kPageBytes} * kPages;

  uint8_t bytes[kSize];

  // BIOS data area (segment 0x40).
  uint16_t crtc_base = 0x3D4;   // offset 0x63: 0x3D4 colour, 0x3B4 mono
  uint8_t columns = 80;         // offset 0x4A
  uint16_t page_size = 4096;    // offset 0x4C
  uint8_t video_mode = 3;       // get-video-mode service: 3 colour text, 7 mono

  // The hardware cursor (set-cursor-position service, page 0), 1-based.
  int16_t cursor_row = 1;
  int16_t cursor_col = 1;
  bool cursor_visible = true;

  // Bumped on every change, so a console can skip a redraw cheaply.
  uint32_t generation = 0;
};

// Byte offset of the cell at 1-based (row, col) from the start of a page of
// `columns` columns (two bytes a cell: character, then attribute). Signed,
// so a position above or left of the page comes out negative and a caller
// can reject it.
constexpr int64_t CellOffset(int64_t row, int64_t col, int64_t columns = VideoRam::kColumns) {
  return ((row - 1) * columns + (col - 1)) * 2;
}

// The PC's colour numbers (attribute bits 0-2 and 4-6: blue = 1, red = 4)
// and ANSI's (SGR 30-37 and 40-47: red = 1, blue = 4) differ in the order of
// their bits. The swap is its own inverse: the same table takes a PC colour
// to its ANSI number and an ANSI number to its PC colour.
inline constexpr int kPcAnsiColorSwap[8] = {0, 4, 2, 6, 1, 5, 3, 7};
constexpr int AnsiColorOfPc(int pc) { return kPcAnsiColorSwap[pc & 7]; }
constexpr int PcColorOfAnsi(int ansi) { return kPcAnsiColorSwap[ansi & 7]; }

// The one adapter of the process.
VideoRam& Video();

// Reset the buffer to blanks in attribute 7 and the BIOS values to a colour
// 80x25 adapter.
void ResetVideo();

inline void PokeByte(std::size_t offset, uint8_t value) {
  VideoRam& v = Video();
  if (offset < VideoRam::kSize) {
    v.bytes[offset] = value;
    ++v.generation;
  }
}

inline uint8_t PeekByte(std::size_t offset) {
  const VideoRam& v = Video();
  return offset < VideoRam::kSize ? v.bytes[offset] : 0;
}

// Cell of page 0 at 1-based (row, col); outside 1..25 x 1..80 nothing happens.
inline void PutCell(int row, int col, uint8_t ch, uint8_t attr) {
  if (row < 1 || row > VideoRam::kRows || col < 1 || col > VideoRam::kColumns) return;
  VideoRam& v = Video();
  const auto o = std::size_t(CellOffset(row, col));
  v.bytes[o] = ch;
  v.bytes[o + 1] = attr;
  ++v.generation;
}

inline uint8_t CellChar(int row, int col) {
  if (row < 1 || row > VideoRam::kRows || col < 1 || col > VideoRam::kColumns) return 0;
  return Video().bytes[std::size_t(CellOffset(row, col))];
}

inline uint8_t CellAttr(int row, int col) {
  if (row < 1 || row > VideoRam::kRows || col < 1 || col > VideoRam::kColumns) return 0;
  return Video().bytes[std::size_t(CellOffset(row, col)) + 1];
}

// The video BIOS scroll services (INT 10h functions 6 and 7) on page 0,
// 0-based bounds as the BIOS takes them. Lines 0 (or more than the height)
// blanks the rectangle; freed rows are spaces in attr. Bounds are clipped
// to the screen; a rectangle whose top lies below its bottom or whose left
// lies right of its right is left alone.
void BiosScrollUp(int top, int left, int bottom, int right, int lines, uint8_t attr);
void BiosScrollDown(int top, int left, int bottom, int right, int lines, uint8_t attr);

}  // namespace vantra
