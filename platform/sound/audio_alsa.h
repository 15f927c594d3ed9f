// Sound through the ALSA default device, when the machine has the library
// (loaded at the first tone that needs it).
#pragma once

#include <cstddef>
#include <cstdint>

namespace vantra {

class AlsaOutput {
 public:
  AlsaOutput() = default;
  AlsaOutput(const AlsaOutput&) = delete;
  AlsaOutput& operator=(const AlsaOutput&) = delete;
  ~AlsaOutput() { Close(); }

  // Opens the default playback device for 16-bit mono; false when there is
  // none (or no sound library on the machine). Prints nothing.
  bool Open(int sample_rate);
  bool IsOpen() const { return pcm_ != nullptr; }
  // Plays the samples; blocks while the device's buffer is full.
  void Write(const int16_t* samples, size_t count);
  // Lets what is buffered play out, then closes.
  void Close();

 private:
  void* pcm_ = nullptr;
};

// True when the sound library is loaded in this process.
bool SoundLibraryLoaded();

}  // namespace vantra
