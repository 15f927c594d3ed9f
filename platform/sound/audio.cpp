// Speaker tones: WAV recording, the sound device or the terminal bell.
#include "platform/sound/audio.h"
#include "platform/rounding.h"
#include "platform/system/monotonic.h"

#include <errno.h>
#include <time.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace vantra {

namespace {
bool IsBell(int freq_hz, double ms) {
  return freq_hz == 3150 && ms < 200;
}
}  // namespace

void SleepMilliseconds(double milliseconds) {
  // The negated comparison also turns away NaN, which a plain "milliseconds <= 0" would let
  // through.
  if (!(milliseconds > 0)) return;
  SleepUntilNs(MonotonicNs() + int64_t(milliseconds * 1e6));
}

void Speaker::Choose() {
  const char* wav = std::getenv("VANTRA_WAV");
  if (wav && *wav) {
    std::string error;
    if (wav_.Open(wav, kSampleRate, error)) {
      output_ = Output::kWav;
      return;
    }
    problem_ = "VANTRA_WAV: " + error;
  }
  const char* audio = std::getenv("VANTRA_AUDIO");
  bool device_off = audio && std::strcmp(audio, "off") == 0;
  if (!device_off && device_.Open(kSampleRate)) {
    output_ = Output::kDevice;
    return;
  }
  output_ = Output::kSilent;
}

bool Speaker::MayBeHeard(bool listening) const {
  if (output_ == Output::kUnchosen) {
    const char* wav = std::getenv("VANTRA_WAV");
    return listening || (wav && *wav);
  }
  return output_ == Output::kWav || (output_ == Output::kDevice && listening);
}

bool Speaker::Heard(bool listening) {
  if (output_ == Output::kUnchosen) {
    if (!MayBeHeard(listening)) return false;
    Choose();
  }
  return MayBeHeard(listening);
}

void Speaker::Tone(int freq_hz, double milliseconds, bool listening) {
  if (!(milliseconds > 0)) return;
  if (milliseconds > kLongestToneMs) milliseconds = kLongestToneMs;
  if (!Heard(listening)) {
    if (IsBell(freq_hz, milliseconds) && listening && ring_bell_) ring_bell_();
    return;
  }
  // Sample counts follow the running total, so rounding never drifts.
  total_ms_ += milliseconds;
  int64_t target = RoundHalfAway(total_ms_ * kSampleRate / 1000.0);
  size_t count = size_t(target - samples_);
  samples_ = target;
  switch (output_) {
    case Output::kWav:
      SquareWave(freq_hz, count, buffer_, kSampleRate);
      if (!wav_.Append(buffer_.data(), buffer_.size()) && problem_.empty()) {
        problem_ = "VANTRA_WAV: cannot write the recording";
      }
      SleepMilliseconds(milliseconds);
      break;
    case Output::kDevice:
      // The helper makes the wave; a helper gone means silence from now on.
      if (!device_.Play(freq_hz, uint32_t(count))) output_ = Output::kSilent;
      break;
    default: break;
  }
}

void Speaker::Close() {
  device_.Close();
  wav_.Close();
  if (output_ != Output::kUnchosen) output_ = Output::kSilent;
}

}  // namespace vantra
