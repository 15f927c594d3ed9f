// RIFF/WAVE writer: "RIFF" size "WAVE", a 16-byte "fmt " chunk (PCM, 1
// channel, 16 bits), then the "data" chunk. Little-endian throughout.
#include "platform/sound/audio_wav.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <vector>

namespace vantra {

namespace {

void Put16(uint8_t* p, uint16_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}
// Shifting out the low byte first gives the same file on any host: 44100 (0xAC44) becomes 44 AC 00
// 00.
void Put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}

bool PwriteAll(int fd, const void* data, size_t n, off_t at) {
  const uint8_t* p = static_cast<const uint8_t*>(data);
  while (n > 0) {
    // The explicit offset lets header rewrites and appended samples share the descriptor without
    // moving a file position. A short write resumes where it stopped.
    ssize_t w = ::pwrite(fd, p, n, at);
    if (w < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += w;
    n -= size_t(w);
    at += w;
  }
  return true;
}

constexpr size_t kHeaderBytes = 44;
// Keeps the RIFF size within 32 bits.
constexpr uint32_t kMaxDataBytes = 0xFFFFFFFFu - kHeaderBytes;

}  // namespace

bool WavWriter::Open(const std::string& path, int sample_rate, std::string& error) {
  Close();
  fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd_ < 0) {
    error = path + ": " + std::strerror(errno);
    return false;
  }
  rate_ = sample_rate;
  data_bytes_ = 0;
  if (!WriteHeader()) {
    // The message is built before Close, which may change errno.
    error = path + ": " + std::strerror(errno);
    Close();
    return false;
  }
  return true;
}

bool WavWriter::WriteHeader() {
  uint8_t h[kHeaderBytes];
  std::memcpy(h, "RIFF", 4);
  // The RIFF size leaves out its own first 8 bytes: 100 samples are 200 data bytes, giving 36 +
  // 200 = 236.
  Put32(h + 4, uint32_t(kHeaderBytes - 8) + data_bytes_);
  std::memcpy(h + 8, "WAVEfmt ", 8);
  Put32(h + 16, 16);                   // fmt chunk size
  Put16(h + 20, 1);                    // PCM
  Put16(h + 22, 1);                    // mono
  Put32(h + 24, uint32_t(rate_));      // samples per second
  Put32(h + 28, uint32_t(rate_) * 2);  // bytes per second
  Put16(h + 32, 2);                    // block align
  Put16(h + 34, 16);                   // bits per sample
  std::memcpy(h + 36, "data", 4);
  Put32(h + 40, data_bytes_);
  return PwriteAll(fd_, h, sizeof h, 0);
}

bool WavWriter::Append(const int16_t* samples, size_t count) {
  if (fd_ < 0) return false;
  // Samples beyond the size limit are dropped. Once the file is full, count becomes 0 and the call
  // returns true without writing.
  if (count > (kMaxDataBytes - data_bytes_) / 2) count = (kMaxDataBytes - data_bytes_) / 2;
  if (count == 0) return true;
  std::vector<uint8_t> bytes(count * 2);
  for (size_t i = 0; i < count; ++i) Put16(&bytes[i * 2], uint16_t(samples[i]));
  // Samples go in before the header counts them. If this write fails, data_bytes_ is unchanged, so
  // the header keeps the old length and the next append starts at the same offset.
  if (!PwriteAll(fd_, bytes.data(), bytes.size(), off_t(kHeaderBytes + data_bytes_))) return false;
  data_bytes_ += uint32_t(bytes.size());
  return WriteHeader();
}

void WavWriter::Close() {
  if (fd_ < 0) return;
  ::close(fd_);
  // The -1 makes a second Close, such as the destructor's, do nothing, and makes Append return
  // false.
  fd_ = -1;
}

}  // namespace vantra
