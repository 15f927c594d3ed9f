// A WAV file of 16-bit mono PCM that stays readable while it grows.
//
// The header's sizes are rewritten after every append, so a door that is
// killed between tones still leaves a complete file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace vantra {

class WavWriter {
 public:
  WavWriter() = default;
  WavWriter(const WavWriter&) = delete;
  WavWriter& operator=(const WavWriter&) = delete;
  ~WavWriter() { Close(); }

  // Creates (or truncates) the file; false with `error` set on failure.
  bool Open(const std::string& path, int sample_rate, std::string& error);
  bool IsOpen() const { return fd_ >= 0; }
  // Appends samples and brings the header up to date.
  bool Append(const int16_t* samples, size_t count);
  void Close();

 private:
  bool WriteHeader();
  int fd_ = -1;
  int rate_ = 0;
  uint32_t data_bytes_ = 0;
};

}  // namespace vantra
