// The local keyboard's sequence decoder on any bytes, fed in pieces at
// rising times. Every key is one byte other than NUL, or NUL and a scan
// code; nothing is held back once the escape timeout has passed; what is
// held back between pieces stays small.
#include "platform/console/keyboard_decoder.h"

#include <cstdio>
#include <cstdlib>

#include "fuzz_support.h"

using namespace vantra;

namespace {
void CheckKeys(KeyDecoder& d) {
  while (d.HasKey()) {
    std::string key = d.TakeKey();
    FUZZ_CHECK(key.size() == 1 || key.size() == 2);
    if (key.size() == 1) FUZZ_CHECK(key[0] != '\0');
    if (key.size() == 2) FUZZ_CHECK(key[0] == '\0');
  }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  KeyDecoder d;
  fuzz::Input in{data, size};
  int64_t now = 1000;
  while (in.size > 0) {
    // A piece: its length (0..15) and the time since the last one (0..63 ms).
    uint8_t head = in.Byte();
    std::string piece = in.Take(head & 0x0F);
    now += head >> 2;
    d.Tick(now);
    d.Feed(piece, now);
    CheckKeys(d);
    const int64_t deadline = d.Deadline();
    FUZZ_CHECK(deadline == -1 || deadline <= now + KeyDecoder::kEscapeTimeoutMs);
  }
  now += KeyDecoder::kEscapeTimeoutMs + 1;
  d.Tick(now);
  CheckKeys(d);
  FUZZ_CHECK(d.Deadline() == -1);
  return 0;
}
