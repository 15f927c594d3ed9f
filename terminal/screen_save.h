// Save a rectangle of the local screen and redraw it on both sides.
#pragma once

#include <cstdint>
#include <string>

#include "terminal/video_rect.h"

namespace vantra {

void GetANSIScreen(CellBuffer& buffer, int16_t top, int16_t left, int16_t bottom, int16_t right);
void PutANSIScreen(const CellBuffer& buffer, int16_t top, int16_t left, int16_t bottom,
                   int16_t right, const std::string& trim_rows);
int16_t ScreenBufferSize(int16_t top, int16_t left, int16_t bottom, int16_t right);
void SendBlink();

}  // namespace vantra
