// A line to the caller for the POSIX serial kit: a serial device, a socket
// speaking telnet, or standard input/output. The POSIX platform's nine kit
// operations forward to the open LineKit; line_open.h opens one.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace vantra {

class LineKit {
 public:
  virtual ~LineKit() = default;
  virtual int16_t CharsWaiting() = 0;
  virtual int16_t ReadChar() = 0;            // 0 at once when none waits
  virtual int16_t WriteChar(uint8_t b) = 0;  // may gather until Flush
  virtual void WriteString(const std::string& bytes) = 0;
  virtual void FlushOutput() = 0;  // hand gathered bytes to the line
  virtual int16_t CarrierLost() = 0;
  virtual void SetDTR(int16_t on) = 0;
  virtual void FlushInput() = 0;
  virtual void Close() = 0;  // put the line back as it was
  // A descriptor the idle wait can poll for input, or -1.
  virtual int PollFd() const = 0;
  // Bytes already taken from the line that wait to be read; asks the line
  // nothing (what the line itself holds shows in a poll of PollFd()).
  virtual int16_t Buffered() { return CharsWaiting(); }
  // The idle wait's poll of PollFd() ended with these events (0: none):
  // takes in what the line has and looks at its carrier. True when the
  // door has something to look at: received bytes, or the carrier gone.
  virtual bool Polled(short /*revents*/) { return true; }
  // True when the caller uses standard input/output (no local console then).
  virtual bool UsesStdio() const { return false; }
};

}  // namespace vantra
