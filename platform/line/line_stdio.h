// The caller on standard input and output: the BBS bridges its connection
// to the door's stdin/stdout and speaks the protocol itself.
#pragma once

#include <memory>

#include "platform/line/line.h"

namespace vantra {

std::unique_ptr<LineKit> OpenStdioLine();

}  // namespace vantra
