// The sysop's two-row status line on rows 24 and 25.
#pragma once

#include <string>

namespace vantra {

void ShowStatusLine();
// The two 80-character rows as ShowStatusLine writes them.
std::string StatusRow24();
std::string StatusRow25();

}  // namespace vantra
