// The sound device reached through a helper program (vxsound).
//
// A door never loads the sound library itself: a program linked without a
// dynamic loader cannot, and a door that plays nothing should map none of
// it. At the first tone that needs the device the door starts the helper
// with one end of a socket pair as its standard input and output; the
// helper opens the device and answers whether it has one, then plays each
// tone it is sent and answers when the device has taken it (so a tone
// takes its real time on the door's side, as when the door played it).
//
// The wire (machine words of the one machine):
//   door -> helper  uint32 sample rate, once
//   helper -> door  'Y' (a device is open) or 'N' (none), once
//   door -> helper  a tone: int32 frequency in Hz (0 = rest), uint32 samples
//   helper -> door  'K' when the device has taken the tone
// The door closing its end lets what is buffered play out; the helper then
// exits. A helper that is missing, answers 'N', dies or stops answering
// means silence from then on, never a failure of the door.
//
// Where the helper is: VANTRA_SOUND_HELPER (a path), else vxsound beside
// the door's own program, else where it was installed.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vantra {

// What plays the samples in the helper (ALSA there, a recording in tests).
class SoundDevice {
 public:
  virtual ~SoundDevice() = default;
  virtual bool Open(int sample_rate) = 0;
  // Blocks while the device's buffer is full.
  virtual void Write(const int16_t* samples, size_t count) = 0;
  // Lets what is buffered play out, then closes.
  virtual void Close() = 0;
};

// The door's side.
class HelperOutput {
 public:
  HelperOutput() = default;
  HelperOutput(const HelperOutput&) = delete;
  HelperOutput& operator=(const HelperOutput&) = delete;
  ~HelperOutput() { Close(); }

  // Starts the helper and waits for its answer; false when there is no
  // helper or no device (nothing is left running then).
  bool Open(int sample_rate);
  bool IsOpen() const { return fd_ >= 0; }
  // Sends one tone and waits until the device has taken it; false (and
  // closed) when the helper is gone or does not answer in time.
  bool Play(int freq_hz, uint32_t samples);
  // Lets what is buffered play out and waits for the helper to end.
  void Close();

 private:
  void Abandon();
  int fd_ = -1;
  pid_t pid_ = -1;
  int rate_ = 0;
};

// The square wave (or silence for 0 and inaudible frequencies) of `count`
// samples at `sample_rate`, starting at the rising edge: what the device
// plays and a recording keeps.
void SquareWave(int freq_hz, size_t count, std::vector<int16_t>& out, int sample_rate = 44100);

// The path of the helper program to start, "" when there is none.
std::string FindSoundHelper();

// The helper's side: serves one door on `fd` until the door closes its
// end or sends what no door sends. Returns the helper's exit status.
int ServeTones(int fd, SoundDevice& device);

}  // namespace vantra
