// Split-screen chat between the sysop and the caller.
#pragma once

#include <string>

namespace vantra {

// The chat itself. Its loop serves the sysop keys on every round through
// the check it is given (SysopChat in sysop_keys.h gives it SysopKeyCheck,
// so F10 during a chat opens a second chat on top of the first). Returns on
// the sysop's ESC.
void RunChat(void (*sysop_key_check)(std::string& key));

}  // namespace vantra
