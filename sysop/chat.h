// Split-screen chat between the sysop and the caller.
#pragma once

namespace vantra {

void SysopChat();

}  // namespace vantra
