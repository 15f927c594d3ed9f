// Sound through the ALSA default device, when the machine has the library
// (loaded when the device is opened). Only the sound helper (vxsound) opens
// it; a door reaches the device through the helper (sound_helper.h).
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/sound/sound_helper.h"

namespace vantra {

class AlsaOutput : public SoundDevice {
 public:
  AlsaOutput() = default;
  AlsaOutput(const AlsaOutput&) = delete;
  AlsaOutput& operator=(const AlsaOutput&) = delete;
  ~AlsaOutput() override { Close(); }

  // Opens the default playback device for 16-bit mono; false when there is
  // none (or no sound library on the machine). Prints nothing.
  bool Open(int sample_rate) override;
  bool IsOpen() const { return pcm_ != nullptr; }
  // Plays the samples; blocks while the device's buffer is full.
  void Write(const int16_t* samples, size_t count) override;
  // Lets what is buffered play out, then closes.
  void Close() override;

 private:
  void* pcm_ = nullptr;
};

}  // namespace vantra
