// The PC speaker on Linux: square-wave tones that take their real time.
//
// Where the tones go is chosen at the first tone:
// - VANTRA_WAV=path: every tone and rest is recorded into that WAV file
//   (16-bit mono PCM, 44100 Hz, square waves), which stays readable after
//   each tone; tones still take their time.
// - else the sound device (ALSA's default, played by the sound helper,
//   sound_helper.h), unless VANTRA_AUDIO=off or there is none;
// - else silence, and the bell (3150 Hz, about 71 ms, the interpreter's
//   BEL) rings the sysop's terminal instead.
//
// No time is spent on a sound nobody hears: the sound device plays only
// while somebody listens (the caller of Tone says), and silence takes no
// time at all. Only a recording keeps every tone's real time, as a tune
// played on the speaker would take it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/sound/sound_helper.h"
#include "platform/sound/audio_wav.h"

namespace vantra {

class Speaker {
 public:
  static constexpr int kSampleRate = 44100;
  static constexpr double kLongestToneMs = 60000;

  // ring_bell rings the sysop's terminal when there is no sound.
  explicit Speaker(std::function<void()> ring_bell) : ring_bell_(std::move(ring_bell)) {}

  // A tone of freq_hz (0 = rest) for the given time; returns when it is
  // over, at once when it is not heard (`listening`: somebody is at the
  // machine's console).
  void Tone(int freq_hz, double milliseconds, bool listening);
  // True when a tone would be heard or recorded. Chooses the output only
  // when it may matter, so a door nobody listens to opens no device.
  bool Heard(bool listening);
  // What Heard would answer, without choosing: before the first choice,
  // whether Heard would choose (and so perhaps start the sound helper and
  // wait for it). A door hands the caller his output before that.
  bool MayBeHeard(bool listening) const;
  // Lets the last tone play out and closes the device or file.
  void Close();
  // What went wrong with the chosen output, "" when nothing did.
  const std::string& Problem() const { return problem_; }

 private:
  enum class Output { kUnchosen, kWav, kDevice, kSilent };
  void Choose();

  std::function<void()> ring_bell_;
  Output output_ = Output::kUnchosen;
  WavWriter wav_;
  HelperOutput device_;
  std::string problem_;
  double total_ms_ = 0;  // time of all tones so far
  int64_t samples_ = 0;  // samples written so far
  std::vector<int16_t> buffer_;
};

// Sleeps for the given milliseconds of real time (signals do not cut it).
void SleepMilliseconds(double milliseconds);

}  // namespace vantra
