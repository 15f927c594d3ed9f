// The one output path: every byte to the local interpreter, then the line.
#pragma once

#include <string>

namespace vantra {

void SendRaw(const std::string& text);

}  // namespace vantra
