// A machine that does nothing: the clock stands still at noon, there is no
// line, no key, no sound and no console; the shell and the break key are
// ignored and Random always gives 0.5. For programs that only drive the
// output interpreter into video memory (a viewer, a benchmark); such a
// program overrides what it needs, a real clock or a console, say.
#pragma once

#include <cstdlib>

#include "platform/platform.h"

namespace vantra {

class NullPlatform : public Platform {
 public:
  void GetTime(int16_t& hours, int16_t& minutes, int16_t& seconds, int16_t& hundredths) override {
    hours = 12;
    minutes = seconds = hundredths = 0;
  }
  std::string ReadLocalKey() override { return ""; }
  bool LocalKeyWaiting() override { return false; }
  // Bit 0 changes at every read, so a wait for the display retrace never
  // hangs.
  uint8_t ReadPort(uint16_t) override { return toggle_ ^= 1; }
  void Tone(int, double) override {}
  int16_t ComOpen(int16_t, int16_t&, int16_t, int16_t, int32_t, int16_t, int16_t) override {
    return -1;
  }
  void ComClose() override {}
  int16_t ComCharsWaiting() override { return 0; }
  int16_t ComReadChar() override { return 0; }
  int16_t ComWriteChar(uint8_t) override { return 0; }
  void ComWriteString(const std::string&) override {}
  int16_t ComCarrierLost() override { return 0; }
  void ComSetDTR(int16_t) override {}
  void ComFlushInput() override {}
  void RunShell() override {}
  void IgnoreBreak() override {}
  void SeedRandom(uint32_t) override {}
  double Random() override { return 0.5; }
  [[noreturn]] void EndProgram(int status) override { std::exit(status); }
  WaitReport IdleWait(int) override { return {}; }
  void ConsoleClear() override {}
  void ConsolePrint(const std::string&) override {}

 private:
  uint8_t toggle_ = 0;
};

}  // namespace vantra
