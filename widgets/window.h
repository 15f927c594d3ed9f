// MakeWindow: a framed window on both sides.
#pragma once

#include <cstdint>
#include <string>

namespace vantra {

void MakeWindow(int16_t top, int16_t left, int16_t bottom, int16_t right, const std::string& title,
                const std::string& bottom_title, int16_t border_type, int16_t border_color,
                int16_t shade_color, int16_t back_color, int16_t title_color);

}  // namespace vantra
