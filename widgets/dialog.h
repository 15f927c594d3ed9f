// DialogBox: a scrollable list with a selection bar.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vantra {

// Items are used from index 1; element 0 is not used.
int16_t DialogBox(const std::vector<std::string>& items, int16_t top, int16_t left, int16_t rows,
                  int16_t width, const std::string& sort_flag, const std::string& hot_key_select,
                  const std::string& escape_exits, int16_t border_type, int16_t border_color,
                  int16_t shade_color, int16_t back_color, int16_t item_color);
int16_t IsLetterKey(const std::string& key);
void SortStrings(std::vector<std::string>& items, int16_t count);

}  // namespace vantra
