// Direct video-memory routines: rectangles between the screen and a cell
// buffer, and a string written with one attribute.
//
// Offsets are computed the way the PC adapter lays its memory out (80
// columns, 160 bytes per row, pages page_size apart) and go through the
// bounds-checked PeekByte/PokeByte, so a rectangle or string that runs off
// the buffer loses the cells that fall outside; nothing else is touched.
//
// The two kinds of routine test the adapter differently on purpose: the
// rectangles treat only a CRT base of 0x?D4 as colour (and only then use a
// page offset), the string routine treats only 0x?B4 as monochrome. The
// rectangles always step 160 bytes per row; the string routine takes its row
// length from the BIOS column count.
//
// With NoWait 0 every cell waits for the start of a display retrace (bit 0
// of the CRT status port). Each wait gives up after a bounded number of port
// reads, so a status port that never toggles slows the copy down but never
// hangs it. On a monochrome adapter the rectangles copy without waiting: it
// shows no snow and has no colour status port to watch.
#include "terminal/video_rect.h"

#include <cstddef>

#include "platform/platform.h"
#include "platform/video.h"

namespace vantra {

namespace {

constexpr int kRetraceReads = 4000;  // per wait; a real retrace comes far sooner
constexpr int64_t kRowBytes = VideoRam::kRowBytes;

bool InRetrace(uint16_t status_port) {
  return (CurrentPlatform().ReadPort(status_port) & 1) != 0;
}

// Wait for the beginning of the next retrace: first let a retrace in
// progress end, then wait for the next one to start.
void WaitForRetraceStart(uint16_t status_port) {
  for (int i = 0; i < kRetraceReads && InRetrace(status_port); ++i) {
  }
  for (int i = 0; i < kRetraceReads && !InRetrace(status_port); ++i) {
  }
}

uint16_t PeekCell(int64_t offset) {
  if (offset < 0) return 0;
  std::size_t o = std::size_t(offset);
  return uint16_t(PeekByte(o) | (uint16_t(PeekByte(o + 1)) << 8));
}

void PokeCell(int64_t offset, uint16_t cell) {
  if (offset < 0) return;
  std::size_t o = std::size_t(offset);
  PokeByte(o, uint8_t(cell & 0xFF));
  PokeByte(o + 1, uint8_t(cell >> 8));
}

struct RectLayout {
  int64_t first;  // byte offset of the top-left cell
  int rows;
  int cells;
  bool wait;  // snow-free copy on a colour adapter
  uint16_t status_port;
};

RectLayout LayOutRect(int16_t top, int16_t left, int16_t bottom, int16_t right, int16_t page,
                      int16_t no_wait) {
  const VideoRam& v = Video();
  bool colour = (v.crtc_base & 0xFF) == 0xD4;
  int64_t page_offset = colour ? int64_t(page) * v.page_size : 0;
  RectLayout l;
  l.first = page_offset + CellOffset(top, left);
  l.rows = int(bottom) - int(top) + 1;
  l.cells = int(right) - int(left) + 1;
  l.wait = no_wait == 0 && colour;
  l.status_port = uint16_t(v.crtc_base + 6);
  return l;
}

}  // namespace

void SaveVideoRect(CellBuffer& buffer, int16_t top, int16_t left, int16_t bottom, int16_t right,
                   int16_t page, int16_t no_wait) {
  RectLayout l = LayOutRect(top, left, bottom, right, page, no_wait);
  if (l.rows <= 0 || l.cells <= 0) return;
  std::size_t needed = std::size_t(l.rows) * std::size_t(l.cells);
  if (buffer.size() < needed) buffer.resize(needed);
  std::size_t i = 0;
  for (int r = 0; r < l.rows; ++r) {
    int64_t offset = l.first + r * kRowBytes;
    for (int c = 0; c < l.cells; ++c, ++i, offset += 2) {
      if (l.wait) WaitForRetraceStart(l.status_port);
      buffer[i] = PeekCell(offset);
    }
  }
}

void RestoreVideoRect(const CellBuffer& buffer, int16_t top, int16_t left, int16_t bottom,
                      int16_t right, int16_t page, int16_t no_wait) {
  RectLayout l = LayOutRect(top, left, bottom, right, page, no_wait);
  if (l.rows <= 0 || l.cells <= 0) return;
  std::size_t i = 0;
  for (int r = 0; r < l.rows; ++r) {
    int64_t offset = l.first + r * kRowBytes;
    for (int c = 0; c < l.cells; ++c, ++i, offset += 2) {
      if (i >= buffer.size()) return;  // a short buffer restores what it holds
      if (l.wait) WaitForRetraceStart(l.status_port);
      PokeCell(offset, buffer[i]);
    }
  }
}

void WriteVideoString(const std::string& text, int16_t row, int16_t col, int16_t attr, int16_t page,
                      int16_t no_wait) {
  if (text.empty()) return;
  const VideoRam& v = Video();
  int64_t offset = CellOffset(row, col, v.columns);
  bool mono = (v.crtc_base & 0xFF) == 0xB4;
  if (!mono) offset += int64_t(page) * v.page_size;
  uint16_t status_port = uint16_t(v.crtc_base + 6);
  uint16_t high = uint16_t(uint8_t(attr)) << 8;
  for (unsigned char ch : text) {
    if (no_wait == 0) WaitForRetraceStart(status_port);
    PokeCell(offset, uint16_t(high | ch));
    offset += 2;
  }
}

}  // namespace vantra
