// INPUTDATA, the input field, and the continue prompt built on it.
#pragma once

#include <cstdint>
#include <string>

namespace vantra {

std::string INPUTDATA(int16_t field_length, int16_t fore_color, int16_t back_color,
                      const std::string& preset_text, const std::string& echo_mask,
                      const std::string& auto_return);
void ContinuePrompt(const std::string& text, int16_t fore_color, int16_t back_color, int16_t row,
                    int16_t col);

}  // namespace vantra
