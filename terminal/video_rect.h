// Direct video-memory routines: copy rectangles, write a string.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vantra {

// A screen rectangle, row after row from its top-left cell; low byte the
// character, high byte the attribute.
using CellBuffer = std::vector<uint16_t>;

// The buffer grows to the rectangle's size when it is smaller.
void SaveVideoRect(CellBuffer& buffer, int16_t top, int16_t left, int16_t bottom, int16_t right,
                   int16_t page, int16_t no_wait);
void RestoreVideoRect(const CellBuffer& buffer, int16_t top, int16_t left, int16_t bottom,
                      int16_t right, int16_t page, int16_t no_wait);
void WriteVideoString(const std::string& text, int16_t row, int16_t col, int16_t attr, int16_t page,
                      int16_t no_wait);

}  // namespace vantra
