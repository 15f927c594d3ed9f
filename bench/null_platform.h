// The interpreter benchmarks run on the do-nothing machine, so that their
// figures are about the interpreter and nothing else.
#pragma once

#include "platform/null_platform.h"

namespace vantra::bench {

using NullPlatform = vantra::NullPlatform;

}  // namespace vantra::bench
