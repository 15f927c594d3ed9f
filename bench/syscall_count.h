// Counts of the write(2) and send(2) calls made by the library's code: the
// benchmark is linked with --wrap=write and --wrap=send, so every call from
// the library's objects passes through here first.
#pragma once

#include <cstdint>

namespace vantra::bench {

struct WriteCalls {
  int64_t calls = 0;  // write + send
  int64_t bytes = 0;  // bytes asked for
};

WriteCalls CountedWrites();

}  // namespace vantra::bench
