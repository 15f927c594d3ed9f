// Display files: any file byte for byte, .ANS and .AVT by name.
#pragma once

#include <cstdint>
#include <string>

namespace vantra {

void DisplayFile(const std::string& name);
int16_t DisplayAnsiFile(const std::string& name);
int16_t DisplayAvatarFile(const std::string& name);
int16_t DisplayAnyFile(const std::string& name);

}  // namespace vantra
