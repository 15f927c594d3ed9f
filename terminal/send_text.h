// SendText: the output path with the pipe colour codes obeyed.
#pragma once

#include <string>

namespace vantra {

// As SendRaw, with pipe colour codes ("|" and a colour letter) obeyed.
void SendText(const std::string& text);

}  // namespace vantra
